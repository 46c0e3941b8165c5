// The photo image repaints only what its pictures cover: what reaches the screen must still be
// exactly the new picture over the frame, whatever the picture before it covered.

#include <QScreen>
#include <QTest>

#include "widgets/controls.h"

class TestImagePaint : public QObject
{
    Q_OBJECT
private slots:
    void screenShowsOnlyTheNewPicture_data();
    void screenShowsOnlyTheNewPicture();
};

namespace {

const QColor kFrame(200, 200, 200);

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
    QTest::newRow("wide, then narrow") << QSize(800, 600) << QSize(300, 400);
    QTest::newRow("narrow, then wide") << QSize(300, 400) << QSize(800, 600);
    QTest::newRow("wide, then flatter") << QSize(800, 600) << QSize(800, 200);
    QTest::newRow("same size") << QSize(800, 600) << QSize(800, 600);
}

void TestImagePaint::screenShowsOnlyTheNewPicture()
{
    QFETCH(QSize, first);
    QFETCH(QSize, second);
    QWidget window;
    window.resize(400, 300);
    auto *frame = new TPhotoFrame(&window);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Button, kFrame);
    frame->setPalette(palette);
    frame->setGeometry(window.rect());
    auto *image = new TImage(frame);
    image->setGeometry(frame->rect());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    image->SetPicture(PictureOf(first, image->size(), Qt::red));
    const QSize firstDrawn = first.scaled(image->size(), Qt::KeepAspectRatio);
    QTRY_COMPARE(OnScreen(window, QPoint(firstDrawn.width() - 2, firstDrawn.height() - 2)),
                 QColor(Qt::red));

    image->SetPicture(PictureOf(second, image->size(), Qt::blue));
    const QSize drawn = second.scaled(image->size(), Qt::KeepAspectRatio);
    QTRY_COMPARE(OnScreen(window, QPoint(1, 1)), QColor(Qt::blue));
    const QImage screen = window.screen()->grabWindow(window.winId()).toImage();
    for (int y = 5; y < window.height(); y += 10) {
        for (int x = 5; x < window.width(); x += 10) {
            const QColor expected = x < drawn.width() && y < drawn.height() ? QColor(Qt::blue)
                                                                            : kFrame;
            QCOMPARE(screen.pixelColor(x, y), expected);
        }
    }
}

QTEST_MAIN(TestImagePaint)
#include "tst_imagepaint.moc"
