// The photo image repaints only what its pictures cover: what reaches the screen must still be
// exactly the new picture, centred, over the frame in design mode and over the stage otherwise,
// whatever the picture before it covered.

#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include "core/framing.h"
#include "widgets/controls.h"

class TestImagePaint : public QObject
{
    Q_OBJECT
private slots:
    void screenShowsOnlyTheNewPicture_data();
    void screenShowsOnlyTheNewPicture();
    void stageShadedOnlyWherePictureLeavesIt_data();
    void stageShadedOnlyWherePictureLeavesIt();
    void stageNotPaintedUnderAPhoto_data();
    void stageNotPaintedUnderAPhoto();
};

namespace
{

const QColor kFrame(200, 200, 200);
const QColor kStage(20, 90, 40);

// A picture prepared for the image as the pipeline would: the photo fitted into size.
TDecodedPicture PictureOf(QSize upright, QSize size, const QColor &colour)
{
    TDecodedPicture picture;
    picture.ok = true;
    picture.uprightSize = upright;
    picture.drawSize = upright.scaled(size, Qt::KeepAspectRatio);
    picture.area = QRect(QPoint(0, 0), picture.drawSize);
    picture.image = QImage(picture.drawSize, QImage::Format_RGB32);
    picture.image.fill(colour);
    return picture;
}

// What the window shows on the screen (the offscreen platform hands back its backing store).
QColor OnScreen(QWidget &window, QPoint at)
{
    return window.screen()->grabWindow(window.winId()).toImage().pixelColor(at);
}

} // namespace

void TestImagePaint::screenShowsOnlyTheNewPicture_data()
{
    QTest::addColumn<QSize>("first");
    QTest::addColumn<QSize>("second");
    QTest::addColumn<bool>("design");
    QTest::addColumn<bool>("onStage"); // the frame on a stage with a picture, not a plain window
    QTest::newRow("wide, then narrow") << QSize(800, 600) << QSize(300, 400) << false << false;
    QTest::newRow("narrow, then wide") << QSize(300, 400) << QSize(800, 600) << false << false;
    QTest::newRow("wide, then flatter") << QSize(800, 600) << QSize(800, 200) << false << false;
    QTest::newRow("same size") << QSize(800, 600) << QSize(800, 600) << false << false;
    QTest::newRow("design: wide, then narrow")
        << QSize(800, 600) << QSize(300, 400) << true << false;
    QTest::newRow("design: narrow, then flatter")
        << QSize(300, 400) << QSize(800, 200) << true << false;
    QTest::newRow("stage: wide, then narrow")
        << QSize(800, 600) << QSize(300, 400) << false << true;
    QTest::newRow("stage: narrow, then flatter")
        << QSize(300, 400) << QSize(800, 200) << false << true;
    QTest::newRow("stage: flatter, then wide")
        << QSize(800, 200) << QSize(800, 600) << false << true;
}

void TestImagePaint::screenShowsOnlyTheNewPicture()
{
    QFETCH(QSize, first);
    QFETCH(QSize, second);
    QFETCH(bool, design);
    QFETCH(bool, onStage);
    QWidget window;
    window.resize(400, 300);
    QPalette stage = window.palette();
    stage.setColor(QPalette::Window, kStage);
    window.setPalette(stage);
    window.setAutoFillBackground(true);
    QWidget *under = &window;
    if (onStage) {
        // The stage's own picture, of the stage's colour: it paints only where the photo does not.
        auto *background = new TRzBackground(&window);
        background->setGeometry(window.rect());
        QImage picture(window.size(), QImage::Format_RGB32);
        picture.fill(kStage);
        background->SetPicture(picture);
        under = background;
    }
    auto *frame = new TPhotoFrame(under);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Button, kFrame);
    frame->setPalette(palette);
    frame->setGeometry(window.rect());
    frame->SetDesignLook(design);
    auto *image = new TImage(frame);
    image->setGeometry(frame->rect());
    if (onStage)
        static_cast<TRzBackground *>(under)->SetPhotosOver({ image });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    image->SetPicture(PictureOf(first, image->size(), Qt::red));
    const QSize firstDrawn = first.scaled(image->size(), Qt::KeepAspectRatio);
    const QRect firstRect(Framing::PictureOffset(image->size(), firstDrawn), firstDrawn);
    QTRY_COMPARE(OnScreen(window, firstRect.bottomRight() - QPoint(1, 1)), QColor(Qt::red));

    image->SetPicture(PictureOf(second, image->size(), Qt::blue));
    const QSize drawn = second.scaled(image->size(), Qt::KeepAspectRatio);
    const QRect rect(Framing::PictureOffset(image->size(), drawn), drawn);
    // Centred in the image, with the same margin on either side.
    QVERIFY(qAbs(rect.left() - (image->width() - 1 - rect.right())) <= 1);
    QVERIFY(qAbs(rect.top() - (image->height() - 1 - rect.bottom())) <= 1);
    QTRY_COMPARE(OnScreen(window, rect.topLeft() + QPoint(1, 1)), QColor(Qt::blue));
    const QImage screen = window.screen()->grabWindow(window.winId()).toImage();
    // Around it the frame in design mode (its caption is empty here), the stage otherwise.
    const QColor around = design ? kFrame : kStage;
    for (int y = 5; y < window.height(); y += 10) {
        for (int x = 5; x < window.width(); x += 10) {
            const QColor expected = rect.contains(x, y) ? QColor(Qt::blue) : around;
            QCOMPARE(screen.pixelColor(x, y), expected);
        }
    }
}

void TestImagePaint::stageShadedOnlyWherePictureLeavesIt_data()
{
    QTest::addColumn<QSize>("pictureSize");
    QTest::addColumn<bool>("translucent");
    QTest::newRow("smaller picture") << QSize(200, 100) << false;
    QTest::newRow("picture wider than the stage") << QSize(600, 100) << false;
    QTest::newRow("picture covering the stage") << QSize(500, 400) << false;
    QTest::newRow("translucent picture") << QSize(200, 100) << true;
}

// The stage looks as if it had been shaded all over and the picture drawn on top.
void TestImagePaint::stageShadedOnlyWherePictureLeavesIt()
{
    QFETCH(QSize, pictureSize);
    QFETCH(bool, translucent);
    QImage picture(
        pictureSize, translucent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    picture.fill(translucent ? QColor(0, 0, 255, 128) : QColor(Qt::blue));
    for (int x = 0; x < picture.width(); x += 7)
        picture.setPixelColor(x, x % picture.height(), QColor(Qt::red));

    QWidget window;
    window.resize(400, 300);
    auto *stage = new TRzBackground(&window);
    QPalette palette = stage->palette();
    palette.setColor(QPalette::Button, QColor(250, 240, 10));
    palette.setColor(QPalette::Base, QColor(10, 20, 200));
    stage->setPalette(palette);
    stage->setGeometry(window.rect());
    stage->SetPicture(picture);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QImage expected(window.size(), QImage::Format_RGB32);
    {
        QPainter painter(&expected);
        QLinearGradient gradient(0, 0, 0, expected.height());
        gradient.setColorAt(0, QColor(250, 240, 10));
        gradient.setColorAt(1, QColor(10, 20, 200));
        painter.fillRect(expected.rect(), gradient);
        painter.drawImage(QPoint((expected.width() - picture.width()) / 2,
                              (expected.height() - picture.height()) / 2),
            picture);
    }
    const auto screen = [&] {
        return window.screen()
            ->grabWindow(window.winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    QTRY_COMPARE(screen(), expected);

    // A repaint of a few separate rectangles (the tiles of a grid), inside the picture, across
    // its edge and beside it, paints them as the whole paint does and nothing else.
    QRegion tiles;
    for (const QRect &tile : { QRect(180, 130, 30, 30), QRect(90, 140, 40, 20),
             QRect(5, 5, 20, 280), QRect(300, 240, 90, 50) })
        tiles += tile;
    QImage repainted(window.size(), QImage::Format_RGB32);
    repainted.fill(Qt::magenta);
    // render() puts the region's top left corner at the offset it is given.
    stage->render(&repainted, tiles.boundingRect().topLeft(), tiles, QWidget::DrawChildren);
    for (int y = 0; y < repainted.height(); ++y)
        for (int x = 0; x < repainted.width(); ++x) {
            const QRgb wanted
                = tiles.contains(QPoint(x, y)) ? expected.pixel(x, y) : QColor(Qt::magenta).rgb();
            if (repainted.pixel(x, y) != wanted)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
        }
}

void TestImagePaint::stageNotPaintedUnderAPhoto_data()
{
    QTest::addColumn<QSize>("photo"); // the photo's upright size, fitted into the 200x150 image
    QTest::addColumn<bool>("translucent");
    QTest::addColumn<bool>("prepared"); // false: prepared for another size of the image
    QTest::addColumn<QRect>("frame"); // the image's frame on the stage (the image at 20,20 in it)
    QTest::addColumn<bool>("beside"); // the frame beside the stage (above it), not on it
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("covered"); // the stage leaves out what the photo covers
    const QRect frame(50, 40, 240, 190);
    QTest::newRow("wide photo") << QSize(400, 200) << false << true << frame << false << false
                                << true;
    QTest::newRow("frame beside the stage")
        << QSize(400, 200) << false << true << frame << true << false << true;
    QTest::newRow("photo clipped by its frame")
        << QSize(400, 200) << false << true << QRect(50, 40, 120, 190) << false << false << true;
    QTest::newRow("clipped, frame beside the stage")
        << QSize(400, 200) << false << true << QRect(50, 40, 120, 190) << true << false << true;
    QTest::newRow("translucent photo")
        << QSize(400, 200) << true << true << frame << false << false << false;
    QTest::newRow("photo prepared for another size")
        << QSize(400, 200) << false << false << frame << false << false << false;
    QTest::newRow("frame hidden") << QSize(400, 200) << false << true << frame << false << true
                                  << false;
}

// A photo of another shape than its frame: the stage paints only where the picture leaves it,
// and the whole looks as if the stage had been painted first and the photo on top.
void TestImagePaint::stageNotPaintedUnderAPhoto()
{
    QFETCH(QSize, photo);
    QFETCH(bool, translucent);
    QFETCH(bool, prepared);
    QFETCH(QRect, frame);
    QFETCH(bool, beside);
    QFETCH(bool, hidden);
    QFETCH(bool, covered);
    QImage backdrop(400, 300, QImage::Format_RGB32);
    backdrop.fill(QColor(30, 160, 60));
    QWidget window; // the stage in it a little off its corner, as a window's stage is
    window.resize(backdrop.size() + QSize(30, 20));
    auto *stage = new TRzBackground(&window);
    stage->setGeometry(QRect(QPoint(10, 15), backdrop.size()));
    stage->SetPicture(backdrop);
    auto *panel = new TPhotoFrame(beside ? &window : static_cast<QWidget *>(stage));
    panel->setGeometry(beside ? frame.translated(stage->pos()) : frame);
    auto *image = new TImage(panel);
    image->setGeometry(20, 20, 200, 150);
    TDecodedPicture picture = PictureOf(photo, prepared ? image->size() : QSize(100, 75), Qt::blue);
    if (translucent) {
        picture.image = picture.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        picture.image.fill(QColor(0, 0, 255, 128));
    }
    image->SetPicture(picture);
    stage->SetPhotosOver({ image });
    panel->setHidden(hidden);

    // The stage alone, over a canvas of magenta.
    QImage alone(stage->size(), QImage::Format_RGB32);
    alone.fill(Qt::magenta);
    stage->render(&alone, QPoint(), QRegion(stage->rect()), QWidget::RenderFlags());
    const QSize drawn = photo.scaled(image->size(), Qt::KeepAspectRatio);
    const QRect onImage(Framing::PictureOffset(image->size(), drawn), drawn);
    const QRect photoOnStage
        = covered ? onImage.translated(frame.topLeft() + QPoint(20, 20)) & frame : QRect();
    for (int y = 0; y < alone.height(); ++y)
        for (int x = 0; x < alone.width(); ++x) {
            const QColor wanted
                = photoOnStage.contains(x, y) ? QColor(Qt::magenta) : backdrop.pixelColor(x, y);
            if (alone.pixelColor(x, y) != wanted)
                QFAIL(qPrintable(QStringLiteral("stage alone, pixel %1,%2").arg(x).arg(y)));
        }

    // With the photo: the stage painted first, the photo over it.
    QImage whole(window.size(), QImage::Format_RGB32);
    whole.fill(Qt::magenta);
    window.render(&whole);
    QImage expected = backdrop;
    if (!hidden) {
        QPainter painter(&expected);
        painter.setClipRect(frame);
        image->render(&painter, frame.topLeft() + QPoint(20, 20), QRegion(image->rect()),
            QWidget::RenderFlags());
    }
    QCOMPARE(whole.copy(stage->geometry()), expected);
}

QTEST_MAIN(TestImagePaint)
#include "tst_imagepaint.moc"
