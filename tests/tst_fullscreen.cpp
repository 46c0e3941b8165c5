// Full-screen mode: entering and leaving by every route, the options panel around it, the photo
// frame kept in the middle of a stage that changes size, and a draw that runs through the switch.

#include <QApplication>
#include <QCheckBox>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include "windowsupport.h"

namespace
{

std::unique_ptr<TfrmMain> ShowWindow(TestInstall &install)
{
    auto frm = install.Start();
    frm->tmr1->SetManual(true);
    frm->showMaximized();
    if (!QTest::qWaitForWindowExposed(frm.get()))
        qFatal("the main window was not exposed");
    frm->FormActivate();
    return frm;
}

// A left double-click as X delivers it: press, release, the second press as a double-click,
// release.
void DoubleClick(QWidget *widget, QPoint at)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

void Switch(TfrmMain &frm, const QString &route)
{
    if (route == "toolbar")
        QTest::mouseClick(frm.ToolButton5, Qt::LeftButton);
    else if (route == "escape")
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &frm,
            Qt::Key_Escape); // where X sends it
    else if (route == "stage")
        DoubleClick(frm.bgMain, QPoint(frm.bgMain->width() - 20, frm.bgMain->height() - 20));
    else if (route == "photo")
        DoubleClick(frm.imgBMP, frm.imgBMP->rect().center());
    else
        QFAIL(qPrintable("no route " + route));
}

} // namespace

class TestFullScreen : public QObject
{
    Q_OBJECT
private slots:
    void enterAndLeave_data();
    void enterAndLeave();
    void escapeInNormalModeMovesNothing();
    void photoFrameFollowsTheStage_data();
    void photoFrameFollowsTheStage();
    void drawRunsOnThroughTheSwitch();
    void largeWinnerStaysOnShowThroughFullScreen();
    void naturalSizeOffGivesTheDesignedFrame_data();
    void naturalSizeOffGivesTheDesignedFrame();
};

void TestFullScreen::enterAndLeave_data()
{
    QTest::addColumn<bool>("panelOpen");
    QTest::addColumn<QString>("enter");
    QTest::addColumn<QString>("leave");
    QTest::newRow("panel open, toolbar, Esc") << true << "toolbar"
                                              << "escape";
    QTest::newRow("panel closed, toolbar, Esc") << false << "toolbar"
                                                << "escape";
    QTest::newRow("panel open, stage twice") << true << "stage"
                                             << "stage";
    QTest::newRow("panel closed, photo twice") << false << "photo"
                                               << "photo";
    QTest::newRow("panel open, stage then photo") << true << "stage"
                                                  << "photo";
}

void TestFullScreen::enterAndLeave()
{
    QFETCH(bool, panelOpen);
    QFETCH(QString, enter);
    QFETCH(QString, leave);
    TestInstall install;
    install.AddDefaults();
    auto frm = ShowWindow(install);
    if (!panelOpen)
        QTest::mouseClick(frm->tbOptions, Qt::LeftButton);
    QCOMPARE(frm->tbOptions->isChecked(), panelOpen);
    frm->pnlPhoto->setGeometry(100, 50, 300, 300); // the photo lies on the stage
    frm->pnlPhoto->show();
    const Qt::WindowStates normalState = frm->windowState();
    const QRect screen = frm->screen()->geometry();
    const WId window = frm->winId();

    Switch(*frm, enter);
    QVERIFY(frm->CoolBar->isHidden());
    QVERIFY(frm->StatusBar->isHidden());
    QCOMPARE(frm->pnlOptions->width(), 0);
    QCOMPARE(frm->tbOptions->isChecked(), panelOpen); // the panel's button is left alone
    QVERIFY(frm->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(frm->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(frm->windowHandle()->flags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(frm->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(frm->windowState().testFlag(Qt::WindowFullScreen));
    QCOMPARE(frm->geometry(), screen);
    QCOMPARE(frm->bgMain->size(), screen.size()); // only the stage is left
    QCOMPARE(frm->winId(), window); // the same window, not a new one
    QVERIFY(frm->isVisible());

    Switch(*frm, leave);
    QVERIFY(frm->CoolBar->isVisible());
    QVERIFY(frm->StatusBar->isVisible());
    QCOMPARE(frm->pnlOptions->width(), kOptionsPanelWidth);
    QCOMPARE(frm->tbOptions->isChecked(), panelOpen);
    QVERIFY(!frm->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(!frm->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!frm->windowHandle()->flags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(!frm->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(frm->windowState(), normalState); // maximized again
    QCOMPARE(frm->winId(), window);
    QCOMPARE(frm->bgMain->width(), frm->width() - kOptionsPanelWidth);

    if (!panelOpen) {
        // The panel came back open with its button released: the next click presses the button
        // and keeps the panel open, the one after closes it.
        QTest::mouseClick(frm->tbOptions, Qt::LeftButton);
        QVERIFY(frm->tbOptions->isChecked());
        QCOMPARE(frm->pnlOptions->width(), kOptionsPanelWidth);
        QTest::mouseClick(frm->tbOptions, Qt::LeftButton);
        QVERIFY(!frm->tbOptions->isChecked());
        QCOMPARE(frm->pnlOptions->width(), 0);
    }
    QVERIFY(install.dialogs.boxes.isEmpty());
    QVERIFY(!frm->tmr1->Enabled()); // a double-click is no start command
}

void TestFullScreen::escapeInNormalModeMovesNothing()
{
    TestInstall install;
    install.AddDefaults();
    auto frm = install.Start();
    frm->setGeometry(40, 30, 700, 500);
    frm->show();
    QVERIFY(QTest::qWaitForWindowExposed(frm.get()));
    QTest::mouseClick(frm->tbOptions, Qt::LeftButton); // the panel closed
    const QRect before = frm->geometry();
    const Qt::WindowFlags flags = frm->windowFlags();

    Switch(*frm, "escape");
    QCOMPARE(frm->pnlOptions->width(), kOptionsPanelWidth); // the leaving steps ran
    QVERIFY(!frm->tbOptions->isChecked());
    QVERIFY(frm->CoolBar->isVisible());
    QVERIFY(frm->StatusBar->isVisible());
    QCOMPARE(frm->geometry(), before);
    QCOMPARE(frm->windowState(), Qt::WindowNoState);
    QCOMPARE(frm->windowFlags(), flags);
}

void TestFullScreen::photoFrameFollowsTheStage_data()
{
    QTest::addColumn<QByteArray>("centre");
    QTest::newRow("centred") << QByteArray("True");
    QTest::newRow("not centred") << QByteArray("False");
    QTest::newRow("centred in lower case counts as not") << QByteArray("true");
}

void TestFullScreen::photoFrameFollowsTheStage()
{
    QFETCH(QByteArray, centre);
    const bool centred = centre == "True";
    TestInstall install;
    install.AddDefaults();
    install.WriteOptions("[General]\nbolPhotoCenter=" + centre + "\n");
    auto frm = ShowWindow(install);
    frm->pnlPhoto->setGeometry(10, 20, 300, 200);
    frm->pnlPhoto->show();
    auto verifyPlace = [&] {
        const QPoint expected = centred
            ? QPoint(HalfOf(frm->bgMain->width() - 300), HalfOf(frm->bgMain->height() - 200))
            : QPoint(10, 20);
        QCOMPARE(frm->pnlPhoto->pos(), expected);
        QCOMPARE(frm->pnlPhoto->size(), QSize(300, 200));
    };

    frm->ToolButton5Click();
    QCOMPARE(frm->bgMain->size(), frm->screen()->geometry().size());
    verifyPlace();
    frm->SetFullScreen(false);
    verifyPlace();
    frm->setWindowState(Qt::WindowNoState);
    frm->resize(640, 480);
    QTRY_COMPARE(frm->size(), QSize(640, 480));
    verifyPlace();

    // A hidden frame is left where it is: the draw places it when it shows it.
    frm->pnlPhoto->hide();
    frm->pnlPhoto->move(10, 20);
    frm->resize(600, 450);
    QTRY_COMPARE(frm->size(), QSize(600, 450));
    QCOMPARE(frm->pnlPhoto->pos(), QPoint(10, 20));
}

void TestFullScreen::drawRunsOnThroughTheSwitch()
{
    TestInstall install;
    install.AddDefaults(4);
    install.WriteOptions("[General]\nstrPhotoShowTimer=70\nbolBkMusic=True\n");
    auto frm = ShowWindow(install);
    frm->btnBeginClick();
    Tick(*frm);
    QCOMPARE(frm->tmr1->Interval(), 70u);
    const QStringList sound = install.sound.calls;
    QCOMPARE(sound, QStringList { "loop " + install.Path("Sounds/music.wav") });

    QStringList shown { G_strCurrentPhoto };
    for (const QString route : { "stage", "escape", "toolbar", "photo" }) {
        Switch(*frm, route);
        QVERIFY(frm->tmr1->Enabled());
        QCOMPARE(frm->tmr1->Interval(), 70u);
        QCOMPARE(frm->btnBegin->text(), QStringLiteral("End"));
        QCOMPARE(install.sound.calls, sound); // the music neither stopped nor started again
        Tick(*frm);
        QVERIFY(G_strCurrentPhoto != shown.last()); // the photos go on changing
        shown << G_strCurrentPhoto;
        QCOMPARE(frm->StatusBar->PanelText(2), QStringLiteral("照片位置: ") + G_strCurrentPhoto);
    }
    QVERIFY(frm->StatusBar->isVisible());
    QVERIFY(install.dialogs.boxes.isEmpty());
}

namespace
{

// Draws from a library of two until photo is the winner: the stop is asked for while the other
// photo is on show, and the tick that sees it shows the next pick, which is never the photo shown
// last.
void DrawUntil(TfrmMain &frm, const QString &photo)
{
    QCOMPARE(frm.tlstPictures.size(), 2);
    frm.btnBeginClick();
    Tick(frm);
    if (G_strCurrentPhoto == photo)
        Tick(frm);
    frm.btnBeginClick();
    Tick(frm);
    QVERIFY(!frm.tmr1->Enabled());
    QCOMPARE(G_strCurrentPhoto, photo);
    QCOMPARE(frm.PhotoOnShow(), photo);
}

// The winner fills its frame, the frame lies inside the stage (centred), and the screen shows
// the photo's colour in the middle of the frame and near its corners.
void VerifyWinnerOnShow(TfrmMain &frm, const QColor &colour)
{
    // The window settles (a window manager may resize it twice), and the picture is prepared anew
    // for the frame (on a busy machine the workers, which yield to everything else, take their
    // time).
    QTRY_VERIFY_WITH_TIMEOUT(frm.imgBMP->Picture().drawSize == frm.pnlPhoto->size(), 20000);
    const QRect frame = frm.pnlPhoto->geometry();
    QVERIFY2(QRect(QPoint(0, 0), frm.bgMain->size()).contains(frame),
        qPrintable(QStringLiteral("frame %1,%2 %3x%4 on a stage of %5x%6")
                       .arg(frame.x())
                       .arg(frame.y())
                       .arg(frame.width())
                       .arg(frame.height())
                       .arg(frm.bgMain->width())
                       .arg(frm.bgMain->height())));
    QVERIFY(qAbs(frame.center().x() - frm.bgMain->rect().center().x()) <= 1);
    QVERIFY(qAbs(frame.center().y() - frm.bgMain->rect().center().y()) <= 1);
    QCOMPARE(QSize(5640, 3172).scaled(frame.size(), Qt::KeepAspectRatio), frame.size());
    QCOMPARE(frm.imgBMP->Picture().area, QRect(QPoint(0, 0), frame.size()));
    const QImage stage = frm.pnlRight->grab().toImage();
    for (const QPoint at :
        { frame.center(), frame.topLeft() + QPoint(3, 3), frame.bottomRight() - QPoint(3, 3) }) {
        const QColor shown = stage.pixelColor(at);
        QVERIFY2(qAbs(shown.red() - colour.red()) < 40 && qAbs(shown.blue() - colour.blue()) < 40,
            qPrintable(shown.name()));
    }
}

} // namespace

void TestFullScreen::largeWinnerStaysOnShowThroughFullScreen()
{
    TestInstall install;
    install.AddBackground();
    // Larger than any screen the test runs on, as a camera photo is.
    TestFiles::WriteJpeg(install.Path("photos/big.jpg"), 5640, 3172, Qt::blue);
    TestFiles::WriteJpeg(install.Path("photos/small.jpg"), 200, 300, Qt::red);
    install.WriteOptions("[General]\nbolPhotoDefaultSize=True\nbolPhotoCenter=True\n"
                         "bolAutoSaveFeature=True\n");
    auto frm = ShowWindow(install);
    DrawUntil(*frm, install.Path("photos/big.jpg"));
    VerifyWinnerOnShow(*frm, Qt::blue);

    frm->ToolButton5Click();
    QCOMPARE(frm->bgMain->size(), frm->screen()->geometry().size());
    VerifyWinnerOnShow(*frm, Qt::blue);
    Switch(*frm, "escape");
    QVERIFY(frm->StatusBar->isVisible());
    VerifyWinnerOnShow(*frm, Qt::blue);

    // The placement saved at close is never larger than the stage.
    QVERIFY(frm->close());
    const QByteArray feature = TestFiles::Read(install.Feature());
    QVERIFY2(!feature.contains("Width=5640"), feature.constData());
}

void TestFullScreen::naturalSizeOffGivesTheDesignedFrame_data()
{
    QTest::addColumn<QByteArray>("feature");
    QTest::addColumn<QSize>("designed");
    QTest::newRow("none designed: the default") << QByteArray() << QSize(800, 600);
    QTest::newRow("a designed placement stays")
        << QByteArray("[Photo]\nTop=10\nLeft=20\nWidth=300\nHeight=200\n") << QSize(300, 200);
}

void TestFullScreen::naturalSizeOffGivesTheDesignedFrame()
{
    QFETCH(QByteArray, feature);
    QFETCH(QSize, designed);
    TestInstall install;
    install.AddBackground();
    TestFiles::WriteJpeg(install.Path("photos/big.jpg"), 5640, 3172, Qt::blue);
    TestFiles::WriteJpeg(install.Path("photos/small.jpg"), 200, 300, Qt::red);
    install.WriteOptions("[General]\nbolPhotoDefaultSize=True\nbolPhotoCenter=True\n");
    if (!feature.isEmpty())
        TestFiles::Write(install.Feature(), feature);
    auto frm = ShowWindow(install);
    DrawUntil(*frm, install.Path("photos/big.jpg"));
    QVERIFY(frm->pnlPhoto->size() != designed);

    QTest::mouseClick(frm->chkPhotoDefaultSize, Qt::LeftButton, {},
        QPoint(8, frm->chkPhotoDefaultSize->height() / 2));
    QVERIFY(!frm->chkPhotoDefaultSize->isChecked());
    QCOMPARE(frm->pnlPhoto->size(), designed);
    // Centred, with the picture centred in it and the stage, not the frame's design look, in the
    // margin around a picture of another shape.
    const QRect frame = frm->pnlPhoto->geometry();
    QVERIFY(qAbs(frame.center().x() - frm->bgMain->rect().center().x()) <= 1);
    QVERIFY(qAbs(frame.center().y() - frm->bgMain->rect().center().y()) <= 1);
    const QSize drawn = QSize(5640, 3172).scaled(designed, Qt::KeepAspectRatio);
    QTRY_COMPARE_WITH_TIMEOUT(frm->imgBMP->Picture().drawSize, drawn, 20000);
    QVERIFY(drawn.height() < designed.height());
    const QImage stage = frm->pnlRight->grab().toImage();
    const QImage bare = [&] {
        frm->pnlPhoto->hide();
        const QImage image = frm->pnlRight->grab().toImage();
        frm->pnlPhoto->show();
        return image;
    }();
    QVERIFY(stage.pixelColor(frame.center()).blue() > 240);
    const QPoint margin = frame.topLeft() + QPoint(frame.width() / 2, 2);
    QCOMPARE(stage.pixelColor(margin), bare.pixelColor(margin));
}

QTEST_MAIN(TestFullScreen)
#include "tst_fullscreen.moc"
