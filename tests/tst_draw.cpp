// The photo library and the draw cycle, driven tick by tick through the timer.

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QRandomGenerator>
#include <QTest>
#include <QToolButton>

#include "core/drawlogic.h"
#include "windowsupport.h"

// Runs the main form against a throwaway installation and checks what a user would see: the
// picture, the status bar, the buttons, the timer interval, the sounds and the dialogs. A typical
// test writes photos and options first, then starts the form, because both are read at start-up.
// It calls btnBeginClick to start a draw, Tick to run timer steps, and btnBeginClick again to ask
// for a stop, which a later tick completes. G_strCurrentPhoto, G_intLastIndex and
// G_bolStopRequested are globals shared with the form, so tests read them right after the step
// they check. A slot ending in _data supplies the rows for the slot of the same name.
class TestDraw : public QObject
{
    Q_OBJECT
private slots:
    void pickRules();
    void listingAndWarnings();
    void photoCountPanel_data();
    void photoCountPanel();
    void sameFolderTwiceDoesNothing();
    void changeFolderThroughTheBrowser();
    void slowDownTable_data();
    void slowDownTable();
    void stopWithoutSlowDown();
    void stopActsWithinAStopStep_data();
    void stopActsWithinAStopStep();
    void slowDownSwitchedOffWhileStopping();
    void startWhileStoppingStartsAfresh();
    void startOnEmptyLibraryWarns();
    void badIntervalRunsAt50_data();
    void badIntervalRunsAt50();
    void soundOptions();
    void frameCentredForEachPhoto();
    void badPhotosAreReportedOnceAndTheDrawGoesOn();
    void folderLoadedDuringDrawTakesEffectNextTick();
    void replacedPhotoIsNeverShownStale();
    void shownPhotoAlwaysMatchesThePath();
    void tickAsksForThePictureTheRestAskedFor_data();
    void tickAsksForThePictureTheRestAskedFor();
};

void TestDraw::pickRules()
{
    // A fixed seed gives the same picks on each run, so a failure can be repeated.
    QRandomGenerator random(7);
    // Never the last index; a library of one gives its photo.
    for (int i = 0; i < 200; ++i)
        QVERIFY(DrawLogic::DrawIndex(5, 3, random) != 3);
    QCOMPARE(DrawLogic::DrawIndex(1, 0, random), 0);
    // With two photos and index 0 used last, only index 1 is left, so the result does not depend
    // on the generator.
    QCOMPARE(DrawLogic::DrawIndex(2, 0, random), 1);

    TestInstall install;
    install.AddBackground();
    TestFiles::WriteJpeg(install.Path("photos/a.jpg"), 20, 20, Qt::red);
    TestFiles::WriteJpeg(install.Path("photos/b.jpg"), 30, 30, Qt::blue);
    auto frm = StartManual(install);
    QCOMPARE(frm->strLoadedImage, QStringLiteral("b.jpg")); // the load's pick is never index 0
    // Two photos and no repeats leave one choice per tick, so the names must alternate. The run
    // opens with b.jpg even though the load had already picked it: the first tick is not held to
    // differ from that pick.
    frm->btnBeginClick();
    QStringList shown;
    for (int i = 0; i < 5; ++i) {
        Tick(*frm);
        shown << frm->strLoadedImage;
        QCOMPARE(frm->StatusBar->PanelText(2), QStringLiteral("照片位置: ") + G_strCurrentPhoto);
    }
    QCOMPARE(shown, QStringList({ "b.jpg", "a.jpg", "b.jpg", "a.jpg", "b.jpg" }));

    // A pick on an empty library clears the name and keeps the rest.
    frm->tlstPictures.clear();
    // Both globals are copied before the pick, since the check is that an empty library leaves
    // them as they were.
    const int last = G_intLastIndex;
    const QString current = G_strCurrentPhoto;
    frm->PickRandomPicture();
    QVERIFY(frm->strLoadedImage.isEmpty());
    QCOMPARE(G_intLastIndex, last);
    QCOMPARE(G_strCurrentPhoto, current);
}

void TestDraw::listingAndWarnings()
{
    TestInstall install;
    install.AddDefaults(2);
    auto frm = StartManual(install);
    // The folder mixes what is listed with what is not. Upper-case extensions and .jpeg count; a
    // hidden file, a PNG and a directory named f.jpg do not. B.JPG between a.jpg and c.jpeg shows
    // that sorting ignores case, as a case-sensitive sort would put it first.
    const QString folder = install.Path("mixed");
    TestFiles::WriteJpeg(folder + "/a.jpg", 10, 10);
    TestFiles::WriteJpeg(folder + "/B.JPG", 10, 10);
    TestFiles::WriteJpeg(folder + "/c.jpeg", 10, 10);
    TestFiles::WriteJpeg(folder + "/.e.jpg", 10, 10);
    TestFiles::Write(folder + "/d.png", "png");
    QDir().mkpath(folder + "/f.jpg");
    frm->LoadPictureFolder(folder);
    QCOMPARE(frm->tlstPictures, QStringList({ "a.jpg", "B.JPG", "c.jpeg" }));
    // Files left out raise no warning as long as at least one photo was found.
    QVERIFY(install.dialogs.boxes.isEmpty());

    // An empty folder: the warning names the folder as passed, and it is the library now, as it
    // would be at the next start, which reads it from the options.
    const QString empty = install.Path("empty/");
    QDir().mkpath(empty);
    frm->LoadPictureFolder(empty);
    QCOMPARE(install.dialogs.Texts("warning"),
        QStringList { empty + "\r\n指定的目录中没有软件所支持的照片格式【jpg文件】,请添加！" });
    QVERIFY(frm->tlstPictures.isEmpty());
    // The warning kept the trailing separator of the argument, but the stored path drops it.
    QCOMPARE(frm->strPicturesPath, install.Path("empty"));
    frm->btnBeginClick(); // nothing to draw from: a warning, no draw
    QCOMPARE(install.dialogs.Texts("warning").size(), 2);
    QVERIFY(!frm->tmr1->Enabled());

    // Photos put into it after the warning are found when it is chosen again.
    TestFiles::WriteJpeg(empty + "g.jpg", 10, 10);
    // This text equals the stored path, which for a library with photos means no new listing. With
    // an empty library the folder has to be read again, or g.jpg would not be found until another
    // folder was chosen.
    frm->LoadPictureFolder(install.Path("empty"));
    QCOMPARE(frm->tlstPictures, QStringList { "g.jpg" });
    QCOMPARE(install.dialogs.Texts("warning").size(), 2);
}

void TestDraw::photoCountPanel_data()
{
    QTest::addColumn<QStringList>("files"); // a name ending in '/' is a folder
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tip");

    QTest::newRow("photos only") << QStringList { "a.jpg", "b.jpeg" } << " 照片数量:2张"
                                 << "";
    // Three names count as photos: a.jpg, B.JPEG and c.Jpe. Two are reported as left out, d.png
    // and e.heic. The hidden photo and the folder f.jpg appear in neither number, nor in the tip.
    QTest::newRow("files left out")
        << QStringList { "a.jpg", "B.JPEG", "c.Jpe", "d.png", "e.heic", ".hidden.jpg", "f.jpg/" }
        << " 照片数量:3张（2 个文件未参加）"
        << "d.png\ne.heic";
    // The files are created in the order z, y, x but the tip lists them sorted, so it does not
    // depend on the order of creation.
    QTest::newRow("no photos, files left out")
        << QStringList { "z.webp", "y.png", "x.heic" } << " 照片数量:0张（3 个文件未参加）"
        << "x.heic\ny.png\nz.webp";
    QTest::newRow("empty folder") << QStringList {} << " 照片数量:0张"
                                  << "";
    QTest::newRow("only a hidden photo and a folder")
        << QStringList { ".a.jpg", "b/" } << " 照片数量:0张"
        << "";
}

// The count panel says what the folder just listed holds, at start and after a change, and
// shows all of its text.
void TestDraw::photoCountPanel()
{
    QFETCH(QStringList, files);
    QFETCH(QString, text);
    QFETCH(QString, tip);

    TestInstall install;
    install.AddBackground();
    QDir().mkpath(install.Path("photos"));
    const auto fill = [&](const QString &folder) {
        QDir().mkpath(folder);
        for (const QString &name : files) {
            // The folder case has to come first: "f.jpg/" matches none of the other endings and
            // would reach WriteJpeg as a file name.
            if (name.endsWith(u'/'))
                QDir().mkpath(folder + "/" + name);
            else if (name.endsWith(".png") || name.endsWith(".heic") || name.endsWith(".webp"))
                TestFiles::Write(folder + "/" + name, "not a JPEG");
            else
                TestFiles::WriteJpeg(folder + "/" + name, 10, 10);
        }
    };
    fill(install.Path("photos"));
    auto frm = StartManual(install);
    // The window is really shown because the last check measures the panel's width, which needs a
    // finished layout.
    frm->show();
    QVERIFY(QTest::qWaitForWindowExposed(frm.get()));
    QLabel *panel = frm->StatusBar->Panel(1);
    QCOMPARE(frm->StatusBar->PanelText(1), text);
    QCOMPARE(panel->toolTip(), tip);

    // After a folder with other numbers, and a file left out of its own.
    const QString before = install.Path("before");
    TestFiles::WriteJpeg(before + "/p.jpg", 10, 10);
    TestFiles::WriteJpeg(before + "/q.jpg", 10, 10);
    TestFiles::Write(before + "/notes.txt", "x");
    // For the row "photos only" this folder also holds 2 photos, so the left-out part and the tip
    // are what tell a refreshed panel from a stale one.
    frm->LoadPictureFolder(before);
    QCOMPARE(frm->StatusBar->PanelText(1), QStringLiteral(" 照片数量:2张（1 个文件未参加）"));
    QCOMPARE(panel->toolTip(), QStringLiteral("notes.txt"));

    const QString other = install.Path("other");
    fill(other);
    frm->LoadPictureFolder(other);
    QCOMPARE(frm->StatusBar->PanelText(1), text);
    QCOMPARE(panel->toolTip(), tip);
    // The layout may adjust the panel only when events are next handled, so the width is polled.
    // contentsRect leaves out the margins, where no text can be drawn.
    QTRY_VERIFY(panel->contentsRect().width() >= panel->fontMetrics().horizontalAdvance(text));
}

void TestDraw::sameFolderTwiceDoesNothing()
{
    TestInstall install;
    install.AddDefaults(2);
    auto frm = StartManual(install);
    const QString folder = install.Path("photos");
    // The photo is added on disk without telling the form. The count therefore shows whether a
    // call really listed the folder: 2 means it did not, 3 means it did.
    TestFiles::WriteJpeg(folder + "/p09.jpg", 10, 10);
    frm->LoadPictureFolder(folder); // the same text as stored: not listed again
    QCOMPARE(frm->tlstPictures.size(), 2);
    frm->LoadPictureFolder(folder + "/"); // with its separator: listed again, stored the same
    QCOMPARE(frm->tlstPictures.size(), 3);
    QCOMPARE(frm->strPicturesPath, folder);
}

void TestDraw::changeFolderThroughTheBrowser()
{
    TestInstall install;
    install.AddDefaults(2);
    auto frm = StartManual(install);
    const QByteArray before = install.OptionsText();
    // An answer without a value plays the part of a cancelled folder dialog.
    install.dialogs.folderAnswer.reset();
    frm->btnChangePathClick();
    QCOMPARE(install.dialogs.lastPrompt, QStringLiteral("请选择要显示的照片："));
    // The dialog opens at the folder in use, so the user starts from the current choice.
    QCOMPARE(install.dialogs.lastSelected, install.Path("photos"));
    QCOMPARE(install.OptionsText(), before); // cancelled: nothing written

    const QString other = install.Path("other");
    QDir().mkpath(other);
    install.dialogs.folderAnswer = other;
    frm->btnChangePathClick();
    // The new folder is in the options straight after the click, even though it holds no photos.
    // The newline in the pattern marks the end of the value, so a stored trailing separator would
    // fail here.
    QVERIFY(install.OptionsText().contains(("strPhotosPath=" + other + "\n").toUtf8()));
    QCOMPARE(install.dialogs.Texts("warning").size(), 1); // no photos there
    QVERIFY(frm->tlstPictures.isEmpty());
    QCOMPARE(frm->StatusBar->PanelText(1), QStringLiteral(" 照片数量:0张"));
}

void TestDraw::slowDownTable_data()
{
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QList<uint>>("gaps");
    // Each tick of the slow-down adds 200 ms until the interval has reached 1000 or more, and the
    // tick after that ends the draw. From 10 this gives 210, 410, 610, 810, 1010; from 200 it
    // stops at exactly 1000, one step sooner.
    QTest::newRow("10") << "10" << QList<uint> { 210, 410, 610, 810, 1010 };
    QTest::newRow("30") << "30" << QList<uint> { 230, 430, 630, 830, 1030 };
    QTest::newRow("50") << "50" << QList<uint> { 250, 450, 650, 850, 1050 };
    QTest::newRow("70") << "70" << QList<uint> { 270, 470, 670, 870, 1070 };
    QTest::newRow("90") << "90" << QList<uint> { 290, 490, 690, 890, 1090 };
    QTest::newRow("100") << "100" << QList<uint> { 300, 500, 700, 900, 1100 };
    QTest::newRow("200") << "200" << QList<uint> { 400, 600, 800, 1000 };
    QTest::newRow("300") << "300" << QList<uint> { 500, 700, 900, 1100 };
}

void TestDraw::slowDownTable()
{
    QFETCH(QString, interval);
    QFETCH(QList<uint>, gaps);
    TestInstall install;
    install.AddDefaults(3);
    install.WriteOptions(("[General]\nbolSlowResultPhoto=True\nstrPhotoShowTimer=" + interval
        + "\nbolEndMusic=True\n")
                             .toUtf8());
    auto frm = StartManual(install);
    frm->btnBeginClick();
    QCOMPARE(frm->tmr1->Interval(), interval.toUInt());
    Tick(*frm);
    Tick(*frm);
    frm->btnBeginClick(); // stop request
    // The button text and the controls change back at the stop request, while the timer still has
    // the whole slow-down to run.
    QCOMPARE(frm->tbStart->text(), QStringLiteral("开 始"));
    QVERIFY(frm->cmbPhotoShowTimer->isEnabled());
    QList<uint> seen;
    int ticks = 0;
    QString previous = frm->strLoadedImage;
    // The limit of 20 turns a draw that never ends into a failed count instead of a hanging test.
    while (frm->tmr1->Enabled() && ticks < 20) {
        Tick(*frm);
        ++ticks;
        QVERIFY(frm->strLoadedImage != previous); // every tick shows another photo
        previous = frm->strLoadedImage;
        // The ending tick switches the timer off and sets its interval back, so its value is not
        // one of the gaps.
        if (frm->tmr1->Enabled())
            seen << frm->tmr1->Interval();
    }
    // One tick per gap plus the one that ends the draw: from 50, five gaps and so six ticks.
    QCOMPARE(ticks, gaps.size() + 1);
    QCOMPARE(seen, gaps);
    // At rest the interval is 50 whatever the option says; the next start sets it from the option
    // again.
    QCOMPARE(frm->tmr1->Interval(), 50u);
    QVERIFY(!G_bolStopRequested);
    // Only the last two calls matter here: the running sound has to be stopped before the result
    // sound is played once.
    QCOMPARE(install.sound.calls.mid(install.sound.calls.size() - 2),
        QStringList({ "stop", "once " + install.Path("Sounds/result.wav") }));
}

void TestDraw::stopWithoutSlowDown()
{
    TestInstall install;
    install.AddDefaults(3);
    auto frm = StartManual(install);
    frm->btnBeginClick();
    QCOMPARE(frm->btnBegin->text(), QStringLiteral("End"));
    QCOMPARE(frm->tbStart->text(), QStringLiteral("结 束"));
    QVERIFY(frm->tbStart->isChecked());
    QVERIFY(!frm->chkBkMusic->isEnabled());
    QVERIFY(!frm->cmbPhotoShowTimer->isEnabled());
    // The stage has no tip during a draw. It gets one back at the stop request, before the ending
    // tick has run.
    QVERIFY(frm->bgMain->toolTip().isEmpty());
    Tick(*frm);
    QVERIFY(frm->pnlPhoto->isVisible() || !frm->isVisible());
    // isHidden reads the panel's own flag, so this also holds when the form is not on screen,
    // where isVisible would be false for every child.
    QVERIFY(!frm->pnlPhoto->isHidden());
    QCOMPARE(frm->imgBMP->geometry(), frm->pnlPhoto->rect()); // the image fills the frame
    frm->btnBeginClick();
    QVERIFY(frm->tmr1->Enabled()); // still running until the next tick
    QVERIFY(!frm->bgMain->toolTip().isEmpty());
    Tick(*frm);
    QVERIFY(!frm->tmr1->Enabled());
    const QString winner = G_strCurrentPhoto;
    QCOMPARE(frm->StatusBar->PanelText(2), QStringLiteral("照片位置: ") + winner);
    QVERIFY(frm->imgBMP->HasPicture());
}

void TestDraw::stopActsWithinAStopStep_data()
{
    QTest::addColumn<QString>("interval");
    QTest::addColumn<bool>("slowDown");
    QTest::addColumn<uint>("afterStop"); // the interval once the stop is asked for
    QTest::addColumn<int>("ticksToRest");
    // A stop that needs no further slow-down steps cuts the interval to 100 at most: 10000 and 300
    // become 100, while 50 stays. A slow-down ends at once when the interval is already 1000 or
    // more, so 10000 and 2000 are cut as well. At 300 it still has steps to take: 500, 700, 900
    // and 1100, then the ending tick, five in all.
    QTest::newRow("10 s, no slow-down") << "10000" << false << 100u << 1;
    QTest::newRow("10 s, slow-down that ends at once") << "10000" << true << 100u << 1;
    QTest::newRow("2 s, slow-down that ends at once") << "2000" << true << 100u << 1;
    QTest::newRow("300 ms, no slow-down") << "300" << false << 100u << 1;
    QTest::newRow("300 ms, slow-down unchanged") << "300" << true << 300u << 5;
    QTest::newRow("50 ms, no slow-down: already short") << "50" << false << 50u << 1;
}

// A stop during a long interval is not left waiting for the rest of it: the tick that ends the
// draw comes after a short step. A slow-down that has steps to take keeps them.
void TestDraw::stopActsWithinAStopStep()
{
    QFETCH(QString, interval);
    QFETCH(bool, slowDown);
    QFETCH(uint, afterStop);
    QFETCH(int, ticksToRest);
    TestInstall install;
    install.AddDefaults(3);
    install.WriteOptions(("[General]\nbolSlowResultPhoto=" + QString(slowDown ? "True" : "False")
        + "\nstrPhotoShowTimer=" + interval + "\n")
                             .toUtf8());
    auto frm = StartManual(install);
    frm->btnBeginClick();
    Tick(*frm);
    frm->btnBeginClick();
    QCOMPARE(frm->tmr1->Interval(), afterStop);
    int ticks = 0;
    while (frm->tmr1->Enabled() && ticks < 20) {
        Tick(*frm);
        ++ticks;
    }
    QCOMPARE(ticks, ticksToRest);
    QCOMPARE(frm->tmr1->Interval(), 50u);
    // The next draw runs at its own pace again.
    frm->btnBeginClick();
    // The short stop step must not leak into the user's setting, so a new start has to bring back
    // the full interval.
    QCOMPARE(frm->tmr1->Interval(), interval.toUInt());
}

void TestDraw::slowDownSwitchedOffWhileStopping()
{
    TestInstall install;
    install.AddDefaults(3);
    install.WriteOptions("[General]\nbolSlowResultPhoto=True\nstrPhotoShowTimer=50\n");
    auto frm = StartManual(install);
    frm->FormActivate();
    frm->btnBeginClick();
    Tick(*frm);
    frm->btnBeginClick();
    Tick(*frm);
    QVERIFY(frm->tmr1->Enabled());
    // From 50 the slow-down would need six ticks and only one has run. With the box cleared the
    // very next tick has to end the draw, so the setting is read at each step and not just at the
    // stop request.
    frm->chkSlowResultPhoto->setChecked(false);
    Tick(*frm);
    QVERIFY(!frm->tmr1->Enabled());
    QCOMPARE(frm->tmr1->Interval(), 50u);
}

void TestDraw::startWhileStoppingStartsAfresh()
{
    TestInstall install;
    install.AddDefaults(3);
    install.WriteOptions("[General]\nbolSlowResultPhoto=True\nstrPhotoShowTimer=70\n");
    auto frm = StartManual(install);
    frm->btnBeginClick();
    Tick(*frm);
    frm->btnBeginClick(); // Stopping
    Tick(*frm);
    frm->btnBeginClick(); // starts again: the draw runs as the controls show
    QVERIFY(!G_bolStopRequested);
    QCOMPARE(frm->tmr1->Interval(), 70u);
    // A slow-down from 70 ends after six ticks, so eight are enough to expose one that survived
    // the restart.
    for (int i = 0; i < 8; ++i)
        Tick(*frm);
    QVERIFY(frm->tmr1->Enabled());
    QCOMPARE(frm->btnBegin->text(), QStringLiteral("End"));
}

void TestDraw::startOnEmptyLibraryWarns()
{
    TestInstall install;
    install.AddBackground();
    QDir().mkpath(install.Path("photos"));
    auto frm = StartManual(install);
    QCOMPARE(install.dialogs.Texts("warning").size(), 1); // at start-up
    frm->btnBeginClick();
    QCOMPARE(install.dialogs.Texts("warning").size(), 2);
    // The last text is the one from the click. It names the folder with a separator at its end.
    QVERIFY(install.dialogs.Texts("warning").last().startsWith(install.Path("photos/") + "\r\n"));
    QVERIFY(!frm->tmr1->Enabled());
    QCOMPARE(frm->btnBegin->text(), QStringLiteral("Begin"));
    // The start is refused before any sound is touched, so not even a "stop" is recorded.
    QVERIFY(install.sound.calls.isEmpty());
}

void TestDraw::badIntervalRunsAt50_data()
{
    QTest::addColumn<QString>("text");
    // Zero, a negative number, letters, an empty text, a fraction, and a number beyond the 32-bit
    // unsigned range of 4294967295 must all fall back to 50 rather than be rounded, cut or
    // wrapped.
    for (const char *text : { "0", "-30", "abc", "", "12.5", "99999999999" })
        QTest::newRow(text) << QString::fromLatin1(text);
}

void TestDraw::badIntervalRunsAt50()
{
    QFETCH(QString, text);
    QCOMPARE(DrawLogic::IntervalFromText(text), 50u);
    // Spaces around a valid number are accepted.
    QCOMPARE(DrawLogic::IntervalFromText(" 200 "), 200u);
}

void TestDraw::soundOptions()
{
    TestInstall install;
    install.AddDefaults(3);
    install.WriteOptions("[General]\nbolBkMusic=False\nbolEndMusic=False\n");
    auto frm = StartManual(install);
    frm->btnBeginClick();
    Tick(*frm);
    QVERIFY(install.sound.calls.isEmpty());
    frm->btnBeginClick();
    Tick(*frm);
    // The stop call comes even when no music was started. With the end music off, no "once" call
    // follows it.
    QCOMPARE(install.sound.calls, QStringList { "stop" });
}

void TestDraw::frameCentredForEachPhoto()
{
    TestInstall install;
    install.AddBackground();
    TestFiles::WriteJpeg(install.Path("photos/a.jpg"), 100, 60);
    TestFiles::WriteJpeg(install.Path("photos/b.jpg"), 40, 80);
    install.WriteOptions("[General]\nbolPhotoCenter=True\nbolPhotoDefaultSize=True\n");
    auto frm = StartManual(install);
    frm->show();
    // The size is taken after show, because showing the form can still change the layout.
    const QSize stage = frm->bgMain->size();
    frm->btnBeginClick();
    for (int i = 0; i < 4; ++i) {
        Tick(*frm);
        const QSize natural = frm->strLoadedImage == "a.jpg" ? QSize(100, 60) : QSize(40, 80);
        // The halves are whole-number divisions. On a stage of 798 by 640 the 100 by 60 photo
        // would sit at 349, 290 and the 40 by 80 one at 379, 280, so the frame has to move with
        // each photo.
        QCOMPARE(frm->pnlPhoto->geometry(),
            QRect(QPoint((stage.width() - natural.width()) / 2,
                      (stage.height() - natural.height()) / 2),
                natural));
    }
}

void TestDraw::badPhotosAreReportedOnceAndTheDrawGoesOn()
{
    TestInstall install;
    install.AddBackground();
    TestFiles::WriteJpeg(install.Path("photos/good.jpg"), 30, 20);
    TestFiles::Write(install.Path("photos/empty.jpg"), "");
    TestFiles::Write(install.Path("photos/text.jpg"), "not a picture at all");
    // A valid picture in the wrong format: Qt could decode it, but a .jpg name with PNG content
    // has to be reported like the broken files.
    QImage png(8, 8, QImage::Format_RGB32);
    png.fill(Qt::green);
    png.save(install.Path("photos/png.jpg"), "PNG");
    auto frm = StartManual(install);
    int boxesDuringTicks = 0;
    // A failed QVERIFY only returns from this lambda, before the counter goes up, so the count
    // checked later would fall short too.
    install.dialogs.whileBoxOpen = [&] {
        // The draw holds its ticks while the box is open.
        QVERIFY(frm->tmr1->Paused());
        ++boxesDuringTicks;
    };
    frm->btnBeginClick();
    // Forty ticks over four photos make it nearly certain that every bad one is picked, and more
    // than once, which the check for single reports needs.
    for (int i = 0; i < 40; ++i)
        Tick(*frm);
    const QStringList messages = install.dialogs.Texts("message");
    QCOMPARE(messages.size(), 3); // each bad photo once, however often it was picked
    for (const char *name : { "empty.jpg", "text.jpg", "png.jpg" })
        QVERIFY(messages.contains(QStringLiteral("照片") + install.Path("photos/") + name
            + QStringLiteral("格式不正确！")));
    QCOMPARE(boxesDuringTicks, 3);
    frm->btnBeginClick();
    Tick(*frm);
    QVERIFY(!frm->tmr1->Enabled()); // the stop step ran, whatever was picked
}

void TestDraw::folderLoadedDuringDrawTakesEffectNextTick()
{
    TestInstall install;
    install.AddDefaults(4);
    auto frm = StartManual(install);
    frm->btnBeginClick();
    Tick(*frm);
    Tick(*frm);
    const QString other = install.Path("other");
    TestFiles::WriteJpeg(other + "/x.jpg", 20, 20);
    TestFiles::WriteJpeg(other + "/y.jpg", 20, 20);
    frm->LoadPictureFolder(other);
    // A single tick has to be enough: nothing picked or prepared from the old folder may still
    // come through.
    Tick(*frm);
    QVERIFY(G_strCurrentPhoto.startsWith(other + "/"));
    QCOMPARE(frm->StatusBar->PanelText(2), QStringLiteral("照片位置: ") + G_strCurrentPhoto);
}

void TestDraw::replacedPhotoIsNeverShownStale()
{
    TestInstall install;
    install.AddBackground();
    TestFiles::WriteJpeg(install.Path("photos/a.jpg"), 50, 50, Qt::red);
    TestFiles::WriteJpeg(install.Path("photos/b.jpg"), 50, 50, Qt::red);
    install.WriteOptions("[General]\nbolPhotoDefaultSize=True\n");
    auto frm = StartManual(install);
    frm->btnBeginClick();
    // With two photos and no repeats, two ticks show both, so both red pictures have been decoded
    // before the files change.
    Tick(*frm);
    Tick(*frm);
    // Replace both with blue pictures of another size while their red decodes are cached.
    TestFiles::WriteJpeg(install.Path("photos/a.jpg"), 60, 40, Qt::blue);
    TestFiles::WriteJpeg(install.Path("photos/b.jpg"), 60, 40, Qt::blue);
    for (const char *name : { "photos/a.jpg", "photos/b.jpg" }) {
        QFile file(install.Path(name));
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The new files may be written so soon after the old ones that a coarse file clock gives
        // them the same time. Moving it five seconds ahead makes the change visible. Qt needs the
        // file open to set its time.
        QVERIFY(file.setFileTime(
            QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    }
    Tick(*frm);
    const QImage shown = frm->imgBMP->Picture().image;
    QVERIFY(!shown.isNull());
    const QColor centre = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    // JPEG is lossy, so the colour is checked against limits and not for an exact blue.
    QVERIFY2(centre.blue() > 200 && centre.red() < 60, qPrintable(centre.name()));
    // The frame has to take the new size too; 50 by 50 would mean that old measurements were kept.
    QCOMPARE(frm->pnlPhoto->size(), QSize(60, 40));
}

void TestDraw::shownPhotoAlwaysMatchesThePath()
{
    // Each photo a colour of its own; through starts, stops, slow-downs and the real clock, the
    // picture on show is always the photo the status bar names.
    TestInstall install;
    install.AddBackground();
    const QList<Qt::GlobalColor> colours
        = { Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta, Qt::black, Qt::white };
    // The index sets both the colour and the size, so a mix-up shows in either. Photo c3.jpg is
    // yellow and 70 by 45.
    for (int i = 0; i < colours.size(); ++i)
        TestFiles::WriteJpeg(install.Path(QStringLiteral("photos/c%1.jpg").arg(i)), 40 + 10 * i,
            30 + 5 * i, colours[i]);
    install.WriteOptions("[General]\nstrPhotoShowTimer=10\nbolSlowResultPhoto=True\n"
                         "bolPhotoDefaultSize=True\nbolPhotoCenter=True\n");
    // Here the timer runs on its own, so ticks, decoding and clicks interleave as they do in use.
    auto frm = install.Start();
    frm->resize(1028, 750);
    // A hidden window gets no resize events: the stage takes the size a shown one would have.
    frm->pnlRight->resize(798, 640);
    frm->bgMain->resize(798, 640);
    frm->show();
    auto check = [&] {
        // The index is read back from the name on the status bar: "c3.jpg" has its dot at position
        // 2, so one character is taken from position 1, giving 3. The expected colour and size
        // follow from it.
        const QString name = frm->StatusBar->PanelText(2).section(QLatin1Char('/'), -1);
        const int index = name.mid(1, name.indexOf('.') - 1).toInt();
        const QImage shown = frm->imgBMP->Picture().image;
        QVERIFY(!shown.isNull());
        const QColor expected(colours[index]);
        const QColor got = shown.pixelColor(shown.width() / 2, shown.height() / 2);
        // The tolerance of 40 covers JPEG loss but cannot confuse two photos, whose colours differ
        // by a full 255 in at least one channel.
        QVERIFY2(qAbs(got.red() - expected.red()) < 40 && qAbs(got.green() - expected.green()) < 40
                && qAbs(got.blue() - expected.blue()) < 40,
            qPrintable(name + " shows " + got.name()));
        QCOMPARE(frm->pnlPhoto->size(), QSize(40 + 10 * index, 30 + 5 * index));
    };
    for (int round = 0; round < 3; ++round) {
        frm->btnBeginClick();
        QTest::qWait(150);
        // The bar and the picture are compared only when no tick is waiting. No events are handled
        // between this test and the check, so the form cannot move on in the meantime.
        QTRY_VERIFY(!frm->TickWaiting());
        if (frm->imgBMP->HasPicture())
            check();
        frm->btnBeginClick();
        // From 10 ms the slow-down gaps add up to 3050 ms, before any time spent decoding. The
        // limit of 10 seconds leaves room for a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(!frm->tmr1->Enabled(), 10000);
        check();
    }
}

void TestDraw::tickAsksForThePictureTheRestAskedFor_data()
{
    QTest::addColumn<int>("photos");
    QTest::addColumn<QByteArray>("prizes");
    QTest::newRow("single frame") << 1 << QByteArray();
    // Two photos with two winners per draw mean that each draw takes the whole library, so the
    // pictures asked for are known in advance. With one photo the same holds for the single frame.
    QTest::newRow("grid") << 2 << QByteArray("[1]\nName=三等奖\nCount=9\nPerDraw=2\n");
}

void TestDraw::tickAsksForThePictureTheRestAskedFor()
{
    // At rest a new stage size asks for the winners at their frames' new size; a start right
    // after asks the first tick for the very same pictures (every photo, the same frames). The
    // pipeline prepares each once and hands it back once: both must take it, or the tick waits
    // for ever.
    QFETCH(int, photos);
    QFETCH(QByteArray, prizes);
    TestInstall install;
    install.AddBackground();
    for (int i = 0; i < photos; ++i)
        TestFiles::WriteJpeg(install.Path(QStringLiteral("photos/p%1.jpg").arg(i)), 1600, 1200,
            i == 0 ? Qt::red : Qt::blue);
    if (!prizes.isEmpty())
        TestFiles::Write(install.Path("Setting/PRIZES.INI"), prizes);
    auto frm = ShowManual(install);
    // A finished draw is needed first, since only then are there winners on show to be asked for
    // again at the new size.
    DrawOnce(*frm);
    frm->pnlRight->resize(700, 560);
    frm->bgMain->resize(700, 560);
    frm->FormResize();
    // The start follows FormResize directly, with no events handled in this test between them, so
    // the request made at rest and the one for the first tick can overlap.
    frm->btnBeginClick();
    Tick(*frm);
    frm->btnBeginClick();
    Tick(*frm);
    // A tick still waiting for its picture would keep the draw from reaching Idle, so this is the
    // check that both requests were served.
    QCOMPARE(frm->DrawState(), TDrawState::Idle);
}

// The tests create widgets, so the main function generated here has to set up a QApplication,
// which it does when the test is built with Qt Widgets.
QTEST_MAIN(TestDraw)
#include "tst_draw.moc"
