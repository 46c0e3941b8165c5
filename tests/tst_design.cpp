// Design mode driven with the mouse as the window system delivers it (enter, leave, moves with no
// button held, a press's grab), and the frame's placement saved at close.

#include <QCheckBox>
#include <QCursor>
#include <QTest>
#include <QWindow>

#include "drag/unitDrag.h"
#include "windowsupport.h"

namespace
{

const QString kCaption
    = QStringLiteral("【设 计 模 式】 -- 在这里单击鼠标左键后可改变照片位置和大小。");
// The frame stays where the feature file puts it: no centring, no natural size.
const QByteArray kOptions = "[General]\nbolPhotoCenter=False\nbolPhotoDefaultSize=False\n"
                            "bolBkMusic=False\nbolEndMusic=False\nbolAutoSaveFeature=True\n";
const QRect kPlacement(100, 50, 300, 200);
const QByteArray kFeature = "[Photo]\nLeft=100\nTop=50\nWidth=300\nHeight=200\n";

// A point of a widget in the coordinates of the main window's own window.
QPoint InWindow(TfrmMain &frm, QWidget *widget, QPoint local)
{
    return widget->mapTo(&frm, local);
}

// The pointer as a window system moves it: the cursor position follows the events (Qt asks it
// where the mouse is when a widget under it is hidden or shown).
void MoveTo(TfrmMain &frm, QPoint inWindow)
{
    QCursor::setPos(frm.mapToGlobal(inWindow));
    QTest::mouseMove(frm.windowHandle(), inWindow);
}

void MoveOver(TfrmMain &frm, QWidget *widget, QPoint local)
{
    MoveTo(frm, InWindow(frm, widget, local));
}

void Press(TfrmMain &frm, QWidget *widget, QPoint local, Qt::MouseButton button = Qt::LeftButton)
{
    MoveOver(frm, widget, local);
    QTest::mousePress(frm.windowHandle(), button, {}, InWindow(frm, widget, local));
}

void Release(TfrmMain &frm, QWidget *widget, QPoint local, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseRelease(frm.windowHandle(), button, {}, InWindow(frm, widget, local));
}

void Click(TfrmMain &frm, QWidget *widget, QPoint local, Qt::MouseButton button = Qt::LeftButton)
{
    Press(frm, widget, local, button);
    Release(frm, widget, local, button);
}

// A left-button drag from a point of a widget by offset, in two moves, as a hand would.
void Drag(TfrmMain &frm, QWidget *widget, QPoint local, QPoint offset)
{
    const QPoint from = InWindow(frm, widget, local);
    Press(frm, widget, local);
    MoveTo(frm, from + offset / 2);
    MoveTo(frm, from + offset);
    QTest::mouseRelease(frm.windowHandle(), Qt::LeftButton, {}, from + offset);
}

void ClickBox(TfrmMain &frm, QCheckBox *box)
{
    // On the tick mark: the caption's width depends on the font.
    Click(frm, box, QPoint(8, box->height() / 2));
}

bool HandlesShown()
{
    const TPointRec &rec = G_DragClass->PointRec();
    bool all = true, none = true;
    for (int i = 0; i < DragGeometry::kHandleCount; ++i) {
        all = all && rec.At(i)->isVisible();
        none = none && !rec.At(i)->isVisible();
    }
    if (!all && !none)
        qWarning("some handles shown, others hidden");
    return all;
}

// The eight handles stand around the frame, on the stage.
void VerifyHandlesAround(TfrmMain &frm)
{
    const TPointRec &rec = G_DragClass->PointRec();
    const QRect frame = frm.pnlPhoto->geometry();
    QCOMPARE(rec.LeftTop->parentWidget(), frm.pnlRight);
    QCOMPARE(rec.LeftTop->pos(), frame.topLeft() - QPoint(6, 6));
    QCOMPARE(rec.RightButton->pos(), QPoint(frame.x() + frame.width(), frame.y() + frame.height()));
    QCOMPARE(rec.TopMid->pos(), QPoint(frame.x() + frame.width() / 2 - 3, frame.y() - 6));
}

int Registered()
{
    return int(G_DragClass->ConList().size());
}

} // namespace

class TestDesign : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void designOptionFromAnEarlierRunIsIgnored();
    void optionFileDisagreesWithTheBox_data();
    void optionFileDisagreesWithTheBox();
    void handOverMoveAndResize();
    void stageClickUntickAndTickAgain();
    void rightPressOnTheFrameShowsHandlesOnly();
    void frameMadeEmptyByAHandleIsSavedUsable();
    void closeAppliesLowerLimits_data();
    void closeAppliesLowerLimits();
    void closeWithoutAutoSaveLeavesFeatureFile_data();
    void closeWithoutAutoSaveLeavesFeatureFile();
    void restoreFallsBackToDefaults_data();
    void restoreFallsBackToDefaults();

private:
    // A window on a fresh installation after one short draw, which shows the frame.
    void StartDrawn(const QByteArray &options = kOptions);
    // Ticks the box and moves over the photo, then over the frame: the hand-over.
    void HandOver();
    QPoint Middle() const { return frm->pnlPhoto->rect().center(); }
    QPoint OnStage() const { return { frm->bgMain->width() - 30, frm->bgMain->height() - 30 }; }

    std::unique_ptr<TestInstall> install;
    std::unique_ptr<TfrmMain> frm;
};

void TestDesign::init()
{
    install = std::make_unique<TestInstall>();
    install->AddDefaults(3);
}

void TestDesign::cleanup()
{
    frm.reset();
    install.reset();
}

void TestDesign::StartDrawn(const QByteArray &options)
{
    install->WriteOptions(options);
    TestFiles::Write(install->Feature(), kFeature);
    frm = install->Start();
    frm->tmr1->SetManual(true);
    frm->show();
    QVERIFY(QTest::qWaitForWindowExposed(frm.get()));
    QCOMPARE(frm->pnlPhoto->geometry(), kPlacement);
    frm->btnBeginClick();
    Tick(*frm);
    frm->btnBeginClick();
    Tick(*frm);
    QVERIFY(!frm->tmr1->Enabled());
    QVERIFY(frm->pnlPhoto->isVisible());
    QCOMPARE(frm->pnlPhoto->geometry(), kPlacement);
    QCOMPARE(frm->imgBMP->geometry(), frm->pnlPhoto->rect());
}

void TestDesign::HandOver()
{
    ClickBox(*frm, frm->chkDesignMode);
    QVERIFY(frm->chkDesignMode->isChecked());
    MoveOver(*frm, frm->imgBMP, Middle());
    QVERIFY(frm->imgBMP->isHidden());
    MoveOver(*frm, frm->pnlPhoto, Middle() + QPoint(2, 1));
    QCOMPARE(Registered(), 1);
}

void TestDesign::designOptionFromAnEarlierRunIsIgnored()
{
    StartDrawn(kOptions + "bolDesignMode=True\n");
    QVERIFY(!frm->chkDesignMode->isChecked());
    frm->imgBMP->setCursor(Qt::CrossCursor);
    MoveOver(*frm, frm->imgBMP, Middle());
    MoveOver(*frm, frm->imgBMP, Middle() + QPoint(2, 1));
    QVERIFY(frm->imgBMP->isVisible());
    QCOMPARE(frm->imgBMP->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(Registered(), 0);
    QVERIFY(!HandlesShown());
    QVERIFY(install->OptionsText().contains("bolDesignMode=True\n"));

    // Uncovered some other way, the frame is still not handed over while the box is clear.
    frm->imgBMP->hide();
    MoveOver(*frm, frm->pnlPhoto, Middle());
    MoveOver(*frm, frm->pnlPhoto, Middle() + QPoint(1, 1));
    QCOMPARE(Registered(), 0);
    QVERIFY(!HandlesShown());
}

void TestDesign::optionFileDisagreesWithTheBox_data()
{
    QTest::addColumn<QByteArray>("designLine");
    QTest::newRow("False") << QByteArray("bolDesignMode=False\n");
    QTest::newRow("lower-case true") << QByteArray("bolDesignMode=true\n");
    QTest::newRow("missing") << QByteArray();
}

void TestDesign::optionFileDisagreesWithTheBox()
{
    QFETCH(QByteArray, designLine);
    StartDrawn();
    const QColor photo = frm->pnlPhoto->grab().toImage().pixelColor(5, 5);
    ClickBox(*frm, frm->chkDesignMode);
    QVERIFY(install->OptionsText().contains("bolDesignMode=True\n"));
    install->WriteOptions(kOptions + designLine); // an edit by hand while the program runs

    MoveOver(*frm, frm->imgBMP, Middle());
    QVERIFY(frm->imgBMP->isHidden());
    // The frame shows its own background and caption where the photo was.
    QCOMPARE(frm->pnlPhoto->Caption(), kCaption);
    const QImage uncovered = frm->pnlPhoto->grab().toImage();
    QCOMPARE(uncovered.pixelColor(5, 5), frm->pnlPhoto->palette().color(QPalette::Button));
    QVERIFY(uncovered.pixelColor(5, 5) != photo);
    bool text = false;
    for (int y = Middle().y() - 5; y <= Middle().y() + 5; ++y)
        for (int x = 0; x < uncovered.width() && !text; ++x)
            text = uncovered.pixelColor(x, y).lightness() < 100;
    QVERIFY(text);

    // Every move over the frame asks the file again, and it keeps saying no.
    MoveOver(*frm, frm->pnlPhoto, Middle() + QPoint(2, 1));
    MoveOver(*frm, frm->pnlPhoto, Middle() + QPoint(4, 2));
    QCOMPARE(Registered(), 0);
    QVERIFY(!HandlesShown());
    QVERIFY(frm->pnlPhoto->cursor().shape() != Qt::SizeAllCursor);

    MoveOver(*frm, frm->bgMain, OnStage());
    QVERIFY(frm->imgBMP->isVisible());

    // Once the file says "True", the next move over the uncovered frame hands it over.
    install->WriteOptions(kOptions + "bolDesignMode=True\n");
    MoveOver(*frm, frm->imgBMP, Middle());
    MoveOver(*frm, frm->pnlPhoto, Middle() + QPoint(2, 1));
    QCOMPARE(Registered(), 1);
    QVERIFY(HandlesShown());
}

void TestDesign::handOverMoveAndResize()
{
    StartDrawn();
    ClickBox(*frm, frm->chkDesignMode);
    QVERIFY(install->OptionsText().endsWith("bolDesignMode=True\n"));
    // Ticking alone changes nothing on the stage.
    QVERIFY(frm->imgBMP->isVisible());
    QVERIFY(!HandlesShown());

    MoveOver(*frm, frm->imgBMP, Middle());
    QVERIFY(frm->imgBMP->isHidden());
    QCOMPARE(Registered(), 0);
    MoveOver(*frm, frm->pnlPhoto, Middle() + QPoint(2, 1));
    QCOMPARE(Registered(), 1);
    QCOMPARE(G_DragClass->ConList().first().data(), frm->pnlPhoto);
    QVERIFY(HandlesShown());
    VerifyHandlesAround(*frm);
    QCOMPARE(frm->pnlPhoto->cursor().shape(), Qt::SizeAllCursor);

    Drag(*frm, frm->pnlPhoto, Middle(), QPoint(40, 25));
    QCOMPARE(frm->pnlPhoto->geometry(), kPlacement.translated(40, 25));
    QVERIFY(frm->imgBMP->isHidden()); // the mouse never left the frame
    VerifyHandlesAround(*frm);

    // Onto the bottom-right handle: leaving the frame shows the photo, the handles stay.
    TDragPoint *corner = G_DragClass->PointRec().RightButton;
    MoveOver(*frm, frm->pnlPhoto, QPoint(frm->pnlPhoto->width() - 2, frm->pnlPhoto->height() - 2));
    MoveOver(*frm, corner, QPoint(3, 3));
    QVERIFY(frm->imgBMP->isVisible());
    QVERIFY(HandlesShown());
    Drag(*frm, corner, QPoint(3, 3), QPoint(30, 20));
    QCOMPARE(frm->pnlPhoto->geometry(), QRect(140, 75, 330, 220));
    QCOMPARE(frm->imgBMP->geometry(), frm->pnlPhoto->rect()); // the photo follows the frame
    VerifyHandlesAround(*frm);

    // The top-left handle moves the frame's left and top edges; the others stay.
    Drag(*frm, G_DragClass->PointRec().LeftTop, QPoint(3, 3), QPoint(-20, -10));
    QCOMPARE(frm->pnlPhoto->geometry(), QRect(120, 65, 350, 230));

    QVERIFY(frm->close());
    QCOMPARE(TestFiles::Read(install->Feature()),
        QByteArray("[Photo]\nLeft=120\nTop=65\nWidth=350\nHeight=230\n"));
    QCOMPARE(Registered(), 1); // one hand-over for the whole run
}

void TestDesign::stageClickUntickAndTickAgain()
{
    StartDrawn();
    HandOver();
    QVERIFY(HandlesShown());

    MoveOver(*frm, frm->bgMain, OnStage());
    QVERIFY(frm->imgBMP->isVisible());
    Click(*frm, frm->bgMain, OnStage());
    QVERIFY(!HandlesShown());
    QCOMPARE(frm->btnBegin->text(), QStringLiteral("Begin"));

    // The next press on the uncovered frame brings them back around it.
    MoveOver(*frm, frm->imgBMP, Middle());
    QVERIFY(frm->imgBMP->isHidden());
    MoveOver(*frm, frm->pnlPhoto, Middle() + QPoint(1, 1));
    QVERIFY(!HandlesShown());
    Click(*frm, frm->pnlPhoto, Middle() + QPoint(1, 1));
    QVERIFY(HandlesShown());
    VerifyHandlesAround(*frm);

    // Leaving the frame for the box has shown the photo already; unticking shows it in any case.
    MoveOver(*frm, frm->chkDesignMode, QPoint(8, 8));
    QVERIFY(frm->imgBMP->isVisible());
    frm->imgBMP->hide();
    ClickBox(*frm, frm->chkDesignMode);
    QVERIFY(!frm->chkDesignMode->isChecked());
    QVERIFY(frm->imgBMP->isVisible());
    QVERIFY(install->OptionsText().endsWith("bolDesignMode=False\n"));
    QVERIFY(!HandlesShown());
    QCOMPARE(frm->pnlPhoto->geometry(), kPlacement);

    // Unticked, the photo covers the frame and keeps it: a drag over it moves nothing.
    Drag(*frm, frm->imgBMP, Middle(), QPoint(30, 30));
    QCOMPARE(frm->pnlPhoto->geometry(), kPlacement);
    QVERIFY(frm->imgBMP->isVisible());

    // Ticked again: no second hand-over; the handles wait for a press on the frame.
    ClickBox(*frm, frm->chkDesignMode);
    QVERIFY(install->OptionsText().endsWith("bolDesignMode=True\n"));
    MoveOver(*frm, frm->imgBMP, Middle());
    QVERIFY(frm->imgBMP->isHidden());
    MoveOver(*frm, frm->pnlPhoto, Middle() + QPoint(1, 1));
    QCOMPARE(Registered(), 1);
    QVERIFY(!HandlesShown());
    Drag(*frm, frm->pnlPhoto, Middle(), QPoint(-30, 10));
    QVERIFY(HandlesShown());
    QCOMPARE(frm->pnlPhoto->geometry(), kPlacement.translated(-30, 10));
    VerifyHandlesAround(*frm);
}

void TestDesign::rightPressOnTheFrameShowsHandlesOnly()
{
    StartDrawn();
    HandOver();
    Click(*frm, frm->bgMain, OnStage());
    QVERIFY(!HandlesShown());
    const QStringList soundBefore = install->sound.calls;

    MoveOver(*frm, frm->imgBMP, Middle());
    QVERIFY(frm->imgBMP->isHidden());
    Press(*frm, frm->pnlPhoto, Middle(), Qt::RightButton);
    QVERIFY(HandlesShown());
    // A move with only the right button held drags nothing.
    MoveOver(*frm, frm->pnlPhoto, Middle() + QPoint(25, 25));
    Release(*frm, frm->pnlPhoto, Middle() + QPoint(25, 25), Qt::RightButton);
    QCOMPARE(frm->pnlPhoto->geometry(), kPlacement);
    QCOMPARE(frm->btnBegin->text(), QStringLiteral("Begin"));
    QVERIFY(!frm->tmr1->Enabled());
    QCOMPARE(install->sound.calls, soundBefore);

    // The photo itself still starts the draw with the right button.
    MoveOver(*frm, frm->bgMain, OnStage());
    QVERIFY(frm->imgBMP->isVisible());
    Click(*frm, frm->bgMain, OnStage(), Qt::RightButton);
    QCOMPARE(frm->btnBegin->text(), QStringLiteral("End"));
}

void TestDesign::frameMadeEmptyByAHandleIsSavedUsable()
{
    StartDrawn();
    HandOver();
    // The right side dragged past the left one: the frame has no width left.
    TDragPoint *right = G_DragClass->PointRec().RightMid;
    MoveOver(*frm, right, QPoint(3, 3));
    Drag(*frm, right, QPoint(3, 3), QPoint(-400, 0));
    QCOMPARE(frm->pnlPhoto->geometry(), QRect(100, 50, 0, 200));
    QCOMPARE(G_DragClass->ControlBounds(frm->pnlPhoto).width, -100);

    QVERIFY(frm->close());
    QCOMPARE(frm->pnlPhoto->geometry(), QRect(100, 50, 800, 200));
    QCOMPARE(TestFiles::Read(install->Feature()),
        QByteArray("[Photo]\nLeft=100\nTop=50\nWidth=800\nHeight=200\n"));
}

void TestDesign::closeAppliesLowerLimits_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("saved");
    QTest::newRow("9 wide") << QRect(20, 30, 9, 300) << QRect(20, 30, 800, 300);
    QTest::newRow("10 wide") << QRect(20, 30, 10, 300) << QRect(20, 30, 10, 300);
    QTest::newRow("10 high") << QRect(20, 30, 300, 10) << QRect(20, 30, 300, 10);
    QTest::newRow("9 wide and 9 high") << QRect(20, 30, 9, 9) << QRect(20, 30, 800, 600);
    QTest::newRow("empty, off the top left") << QRect(-5, -9, 0, 0) << QRect(-5, -9, 800, 600);
}

void TestDesign::closeAppliesLowerLimits()
{
    QFETCH(QRect, frame);
    QFETCH(QRect, saved);
    install->WriteOptions("[General]\nbolAutoSaveFeature=True\n");
    {
        frm = install->Start();
        frm->pnlPhoto->setGeometry(frame);
        frm->show();
        QVERIFY(frm->close());
        QCOMPARE(frm->pnlPhoto->geometry(), saved); // the frame itself, not only the file
        QCOMPARE(TestFiles::Read(install->Feature()),
            QStringLiteral("[Photo]\nTop=%1\nLeft=%2\nWidth=%3\nHeight=%4\n")
                .arg(saved.y())
                .arg(saved.x())
                .arg(saved.width())
                .arg(saved.height())
                .toUtf8());
        frm.reset();
    }
    frm = install->Start();
    QCOMPARE(frm->pnlPhoto->geometry(), saved);
}

void TestDesign::closeWithoutAutoSaveLeavesFeatureFile_data()
{
    QTest::addColumn<QByteArray>("autoSaveLine");
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("lower-case true") << QByteArray("bolAutoSaveFeature=true\n");
    QTest::newRow("blank") << QByteArray("bolAutoSaveFeature=\n");
}

void TestDesign::closeWithoutAutoSaveLeavesFeatureFile()
{
    QFETCH(QByteArray, autoSaveLine);
    install->WriteOptions("[General]\n" + autoSaveLine);
    const QByteArray feature = "; placed by hand\n[Photo]\nLeft=7\nTop=8\nWidth=9\nHeight=5\n";
    TestFiles::Write(install->Feature(), feature);
    frm = install->Start();
    QCOMPARE(frm->pnlPhoto->geometry(), QRect(7, 8, 9, 5)); // no lower limit when restoring
    frm->pnlPhoto->setGeometry(-40, 60, 320, 240);
    frm->show();
    QVERIFY(frm->close());
    QCOMPARE(TestFiles::Read(install->Feature()), feature);
    QCOMPARE(frm->pnlPhoto->geometry(), QRect(-40, 60, 320, 240));
}

void TestDesign::restoreFallsBackToDefaults_data()
{
    QTest::addColumn<QByteArray>("feature");
    QTest::addColumn<QRect>("frame");
    QTest::newRow("no Photo section")
        << QByteArray("[Frame]\nLeft=5\nTop=6\nWidth=7\nHeight=8\n") << QRect(0, 0, 800, 600);
    QTest::newRow("some keys missing")
        << QByteArray("[Photo]\nTop=-30\nHeight=90\n") << QRect(0, -30, 800, 90);
    QTest::newRow("values that are no numbers")
        << QByteArray("[Photo]\nLeft=ten\nTop=\nWidth=1e3\nHeight=99999999999\n")
        << QRect(0, 0, 800, 600);
}

void TestDesign::restoreFallsBackToDefaults()
{
    QFETCH(QByteArray, feature);
    QFETCH(QRect, frame);
    TestFiles::Write(install->Feature(), feature);
    frm = install->Start();
    QVERIFY(install->dialogs.boxes.isEmpty());
    QCOMPARE(frm->pnlPhoto->geometry(), frame);
    QCOMPARE(TestFiles::Read(install->Feature()), feature);
}

QTEST_MAIN(TestDesign)
#include "tst_design.moc"
