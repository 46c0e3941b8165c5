#include <QLabel>
#include <QTest>

#include "widgets/controls.h"
#include "widgets/nameplate.h"
#include "widgets/stageview.h"
#include "widgets/winnergrid.h"

// A stage window follows the stage it mirrors, made of the same widgets: every place mapped by
// one factor, its own pictures kept until the photo on show changes, the stage's pictures
// standing in where it has none.
class TestStageView : public QObject
{
    Q_OBJECT
private slots:
    void composedInStackingOrder();
    void followsTheFrameAndItsLines();
    void followsTheGrid();
};

namespace
{

TDecodedPicture Solid(QSize size, const QColor &colour)
{
    TDecodedPicture picture;
    picture.ok = true;
    picture.uprightSize = size;
    picture.drawSize = size;
    picture.area = QRect(QPoint(), size);
    picture.image = QImage(size, QImage::Format_RGB32);
    picture.image.fill(colour);
    return picture;
}

// A stage of 960x540 and a view of twice its size, shown side by side.
struct TStages {
    QWidget stageWidget;
    TStageWidgets stage;
    TStageView view;

    TStages()
        : stage(TStageWidgets::Build(&stageWidget))
    {
        stageWidget.resize(960, 540);
        stage.background->setGeometry(stageWidget.rect());
        view.resize(1920, 1080);
    }
};

} // namespace

void TestStageView::composedInStackingOrder()
{
    QWidget stage;
    const TStageWidgets w = TStageWidgets::Build(&stage);
    const QList<QWidget *> order { w.background, w.frame, w.grid, w.plate, w.prizeLine, w.notice,
        w.blank };
    QList<QWidget *> children;
    for (QObject *child : stage.children())
        children.append(qobject_cast<QWidget *>(child));
    QCOMPARE(children, order);
    QCOMPARE(w.image->parentWidget(), w.frame);
    for (QWidget *widget : order.mid(1))
        QVERIFY(widget->isHidden());
    for (QWidget *widget : order.mid(2))
        QVERIFY(widget->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The stage leaves out what the photo covers.
    w.frame->setGeometry(100, 50, 40, 30);
    w.frame->show();
    w.image->setGeometry(w.frame->rect());
    w.image->SetPicture(Solid(QSize(40, 30), Qt::blue));
    w.background->setGeometry(0, 0, 400, 300);
    w.background->SetPicture(QImage());
    QImage alone(400, 300, QImage::Format_RGB32);
    alone.fill(Qt::magenta);
    w.background->render(&alone, QPoint(), QRegion(0, 0, 400, 300), QWidget::RenderFlags());
    QCOMPARE(alone.pixelColor(110, 60), QColor(Qt::magenta));
    QVERIFY(alone.pixelColor(10, 10) != QColor(Qt::magenta));
}

void TestStageView::followsTheFrameAndItsLines()
{
    TStages s;
    TStageWidgets &stage = s.stage;
    TStageView &view = s.view;
    stage.frame->setGeometry(300, 100, 200, 150);
    stage.frame->show();
    stage.image->setGeometry(stage.frame->rect());
    stage.image->SetPicture(Solid(QSize(200, 150), Qt::red));
    stage.plate->SetText({ QStringLiteral("林小雨"), QStringLiteral("市场部") });
    stage.plate->setGeometry(300, 260, 200, 40);
    stage.plate->show();
    stage.prizeLine->setText(QStringLiteral("一等奖 0 / 1"));
    stage.prizeLine->setGeometry(380, 10, 200, 40);
    stage.prizeLine->show();

    view.Follow(stage, false, QStringLiteral("a.jpg"));
    QCOMPARE(view.Scale(), 2.0);
    QCOMPARE(view.Widgets().frame->geometry(), QRect(600, 200, 400, 300));
    QVERIFY(!view.Widgets().frame->isHidden());
    QCOMPARE(view.Image()->geometry(), QRect(0, 0, 400, 300));
    // No picture of its own yet: the stage's, until its own comes.
    QCOMPARE(view.FramePhoto(), QStringLiteral("a.jpg"));
    QCOMPARE(view.Image()->Picture().image.pixelColor(0, 0), QColor(Qt::red));
    QCOMPARE(view.Plate()->geometry(), QRect(600, 520, 400, 80));
    QCOMPARE(view.Plate()->Text().name, QStringLiteral("林小雨"));
    QVERIFY(!view.PrizeLine()->isHidden());
    QCOMPARE(view.PrizeLine()->text(), stage.prizeLine->text());
    QCOMPARE(view.PrizeLine()->geometry().center(), QRect(760, 20, 400, 80).center());
    QVERIFY(view.Notice()->isHidden());
    QVERIFY(view.Blank()->isHidden());

    // Its own picture of the same photo stays through the next changes of the stage.
    view.SetFramePicture(Solid(QSize(400, 300), Qt::green), QStringLiteral("a.jpg"));
    stage.notice->setText(QStringLiteral("所有奖项已抽完"));
    stage.notice->setGeometry(300, 450, 360, 40);
    stage.notice->show();
    stage.blank->show();
    view.Follow(stage, false, QStringLiteral("a.jpg"));
    QCOMPARE(view.Image()->Picture().image.pixelColor(0, 0), QColor(Qt::green));
    QVERIFY(!view.Notice()->isHidden());
    QVERIFY(!view.Blank()->isHidden());
    // Another photo on show: the stage's picture of it until the view's own comes.
    stage.image->SetPicture(Solid(QSize(200, 150), Qt::yellow));
    view.Follow(stage, false, QStringLiteral("b.jpg"));
    QCOMPARE(view.Image()->Picture().image.pixelColor(0, 0), QColor(Qt::yellow));
    QCOMPARE(view.FramePhoto(), QStringLiteral("b.jpg"));

    // Everything hidden on the stage goes from the view too.
    for (QWidget *widget : { static_cast<QWidget *>(stage.frame),
             static_cast<QWidget *>(stage.plate), static_cast<QWidget *>(stage.prizeLine),
             static_cast<QWidget *>(stage.notice), stage.blank })
        widget->hide();
    view.Follow(stage, false, QStringLiteral("b.jpg"));
    for (QWidget *widget : { static_cast<QWidget *>(view.Widgets().frame),
             static_cast<QWidget *>(view.Plate()), static_cast<QWidget *>(view.PrizeLine()),
             static_cast<QWidget *>(view.Notice()), view.Blank() })
        QVERIFY(widget->isHidden());
}

void TestStageView::followsTheGrid()
{
    TStages s;
    TStageWidgets &stage = s.stage;
    TStageView &view = s.view;
    const QList<Framing::TGridCell> cells { { QRect(10, 20, 100, 75), QRect(10, 95, 100, 20) },
        { QRect(120, 20, 100, 75), QRect(120, 95, 100, 20) } };
    stage.grid->setGeometry(stage.background->geometry());
    stage.grid->SetCells(cells, 24);
    stage.grid->SetPlatesVisible(true);
    stage.grid->SetTile(0, QStringLiteral("a.jpg"), Solid(QSize(100, 75), Qt::red));
    stage.grid->SetTile(1, QStringLiteral("b.jpg"), Solid(QSize(100, 75), Qt::blue));
    stage.grid->SetPlate(1, { QStringLiteral("陈静"), QString() });
    stage.grid->show();
    stage.frame->show();

    view.Follow(stage, true, QString());
    QVERIFY(view.Widgets().frame->isHidden());
    QCOMPARE(view.Grid()->Count(), 2);
    QCOMPARE(view.Grid()->Cells().at(1).photo, QRect(240, 40, 200, 150));
    QCOMPARE(view.Grid()->Cells().at(1).plate, QRect(240, 190, 200, 40));
    QCOMPARE(view.Grid()->Tile(1).photo, QStringLiteral("b.jpg"));
    QCOMPARE(view.Grid()->Tile(1).plate.name, QStringLiteral("陈静"));
    QVERIFY(view.Grid()->PlatesVisible());

    // A tile keeps its own picture while its photo stays; a new photo brings the stage's.
    view.SetTile(0, QStringLiteral("a.jpg"), Solid(QSize(200, 150), Qt::green));
    stage.grid->SetTile(1, QStringLiteral("c.jpg"), Solid(QSize(100, 75), Qt::yellow));
    view.Follow(stage, true, QString());
    QCOMPARE(view.Grid()->Tile(0).picture.image.pixelColor(0, 0), QColor(Qt::green));
    QCOMPARE(view.Grid()->Tile(1).photo, QStringLiteral("c.jpg"));
    QCOMPARE(view.Grid()->Tile(1).picture.image.pixelColor(0, 0), QColor(Qt::yellow));

    // The grid gone, the frame back.
    stage.grid->hide();
    stage.frame->setGeometry(0, 0, 100, 100);
    view.Follow(stage, false, QString());
    QVERIFY(view.Grid()->isHidden());
    QCOMPARE(view.Grid()->Count(), 0);
    QVERIFY(!view.Widgets().frame->isHidden());
}

QTEST_MAIN(TestStageView)
#include "tst_stageview.moc"
