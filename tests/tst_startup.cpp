// Start-up of the main window in a temporary installation folder, its show, activation and close
// steps, and the routing of keys and mouse buttons.

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QTest>
#include <QToolButton>

#include "core/errors.h"
#include "widgets/winnerspage.h"
#include "windowsupport.h"

namespace
{

// Every file and folder below root with its size and modification time, to see that nothing
// was written there.
QStringList TreeOf(const QString &root)
{
    // Each entry reads "path size milliseconds", so a rewrite that keeps the size still shows
    // through the modification time.
    QStringList tree;
    // The Hidden flag lists dot files as well; without it a hidden file written below root would
    // go unnoticed.
    QDirIterator it(
        root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        tree << QStringLiteral("%1 %2 %3")
                    .arg(info.filePath())
                    .arg(info.size())
                    .arg(info.lastModified().toMSecsSinceEpoch());
    }
    // The iterator promises no order, so the list is sorted to let two snapshots of the same tree
    // compare equal.
    tree.sort();
    return tree;
}

} // namespace

// Each test lays out its own TestInstall folder, starts a window from it and then compares the
// widgets, the G_ globals and the files on disk with what was laid out. The globals belong to the
// process and outlive a window, so a test cannot count on their being untouched when it begins.
class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void firstStartWritesDefaults();
    void existingOptionsAreKeptWhateverTheCurrentFolder();
    void startupFallbacks_data();
    void startupFallbacks();
    void missingBackgroundEndsStartupInOneBox();
    void missingPhotoFolderEndsStartupAtTheLastLoad();
    void activationFollowsTheFile();
    void closeSavesPlacementOnlyWithAutoSave();
    void failedSaveKeepsTheWindowOpen();
    void spaceMovesFocusAndStartsOnce();
    void escapeLeavesFullScreenAlways();
    void rightDoubleClickStartsAndStops();
    void installedProgramWritesOnlyInTheUsersFolder();
};

void TestStartup::firstStartWritesDefaults()
{
    // No options file is written before Start(), so start-up has to create it itself. The three
    // photos give the counts and names checked below.
    TestInstall install;
    install.AddDefaults(3);
    auto frm = install.Start();

    QVERIFY(install.dialogs.boxes.isEmpty());
    QCOMPARE(install.OptionsText(), DefaultOptionsText(install.Folder()));
    // The placement file must not appear yet: it is written when the window closes.
    QVERIFY(!QFile::exists(install.Feature()));
    QCOMPARE(frm->pnlPhoto->geometry(), QRect(0, 0, 800, 600));
    QVERIFY(frm->pnlPhoto->isHidden());
    QCOMPARE(frm->cmbPhotoShowTimer->currentText(), QStringLiteral("50"));
    QCOMPARE(frm->StatusBar->PanelText(1), QStringLiteral(" 照片数量:3张"));
    // The list holds bare file names. The folder is kept apart in strPicturesPath, without a
    // closing slash, which is why the check of G_strCurrentPhoto below puts one between the two.
    QCOMPARE(frm->tlstPictures, QStringList({ "p01.jpg", "p02.jpg", "p03.jpg" }));
    QCOMPARE(frm->strPicturesPath, install.Path("photos"));
    QCOMPARE(frm->btnBegin->text(), QStringLiteral("Begin"));
    QVERIFY(!frm->tmr1->Enabled());
    // The text "50" in the interval box and this number must agree. It is set at the end of a
    // successful start-up; the two tests of failed start-ups below find 0 here.
    QCOMPARE(G_intBaseInterval, 50);
    QCOMPARE(frm->imgBMP->size(), QSize(200, 200));
    QCOMPARE(frm->bgMain->Picture().size(), QSize(64, 48));
    // The pick made by the load is never the first name.
    QVERIFY(G_intLastIndex != 0);
    QCOMPARE(G_strCurrentPhoto, install.Path("photos/") + frm->strLoadedImage);
    // The version text carries its own closing blank, which separates it from whatever follows it.
    QCOMPARE(G_strVersion.right(1), QStringLiteral(" "));

    // The title, the pressed options button and the status panels are checked on the shown window,
    // the state the operator meets.
    frm->show();
    QCOMPARE(frm->windowTitle(), QStringLiteral("Corvuna照片抽奖软件"));
    QVERIFY(frm->tbOptions->isChecked());
    QVERIFY(frm->StatusBar->PanelText(0).startsWith(QStringLiteral(" 版本：v")));
    QVERIFY(frm->StatusBar->PanelText(0).endsWith(QStringLiteral(" [免费版]")));
    QCOMPARE(frm->StatusBar->PanelText(2), QString());
}

void TestStartup::existingOptionsAreKeptWhateverTheCurrentFolder()
{
    TestInstall install;
    install.AddDefaults();
    // Both values differ from what a first start would give: 200 instead of 50 for the interval. A
    // file that was overwritten or ignored would therefore show.
    const QByteArray own = "[General]\nbolBkMusic=False\nstrPhotoShowTimer=200\n";
    install.WriteOptions(own);
    QTemporaryDir elsewhere;
    const QString before = QDir::currentPath();
    QDir::setCurrent(elsewhere.path());
    auto frm = install.Start();
    // The current folder is shared by the whole process. It is put back before the first check,
    // because a failing check returns from the function at once and would leave the later tests in
    // a folder that is about to be deleted.
    QDir::setCurrent(before);
    QCOMPARE(install.OptionsText(), own);
    QCOMPARE(frm->cmbPhotoShowTimer->currentText(), QStringLiteral("200"));
    // A settings path taken relative to the current folder would have created Setting here.
    QVERIFY(!QFile::exists(elsewhere.path() + "/Setting"));
}

void TestStartup::startupFallbacks_data()
{
    QTest::addColumn<QByteArray>("options");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<bool>("defaultPhotos");

    // The stored folder does not exist, so the installation's own photos folder is used. The
    // interval of 30 from the same file must survive that fallback.
    QTest::newRow("photo folder moved away")
        << QByteArray("[General]\nstrPhotosPath=/nonexistent/photos/\nstrPhotoShowTimer=30\n")
        << "30" << true;
    // An interval of blanks and a tab counts as absent and gives 50, just like a missing key.
    QTest::newRow("background missing, interval blank")
        << QByteArray("[General]\nstrBackgroundPath=/nonexistent/bg.bmp\nstrPhotoShowTimer=  \t\n")
        << "50" << true;
    // Text that is not a number stays in the box as it was written; start-up neither replaces it
    // nor reports it.
    QTest::newRow("interval in letters")
        << QByteArray("[General]\nstrPhotoShowTimer=fast\n") << "fast" << true;
    QTest::newRow("no keys at all") << QByteArray("[General]\n") << "50" << true;
}

void TestStartup::startupFallbacks()
{
    QFETCH(QByteArray, options);
    QFETCH(QString, interval);
    QFETCH(bool, defaultPhotos);
    TestInstall install;
    install.AddDefaults(2);
    install.WriteOptions(options);
    auto frm = install.Start();
    // No box may appear for any of these rows. When one does, the error texts go into the failure
    // message.
    QVERIFY2(install.dialogs.boxes.isEmpty(), qPrintable(install.dialogs.Texts("error").join('|')));
    QCOMPARE(frm->cmbPhotoShowTimer->currentText(), interval);
    if (defaultPhotos)
        QCOMPARE(frm->strPicturesPath, install.Path("photos"));
    QCOMPARE(frm->bgMain->Picture().size(), QSize(64, 48));
    QCOMPARE(install.OptionsText(), options); // the file keeps its values
}

// A photo exists but the background does not. The checks show how far start-up gets: the options
// file is written and the interval text is filled in, then the background fails, so the photo list
// stays empty and the base interval stays 0.
void TestStartup::missingBackgroundEndsStartupInOneBox()
{
    TestInstall install;
    TestFiles::WriteJpeg(install.Path("photos/a.jpg"), 10, 10);
    auto frm = install.Start();
    QCOMPARE(install.dialogs.boxes.size(), 1);
    QCOMPARE(install.dialogs.boxes[0].kind, QStringLiteral("error"));
    QVERIFY(install.dialogs.boxes[0].text.contains("bg.bmp"));
    QCOMPARE(frm->cmbPhotoShowTimer->currentText(), QStringLiteral("50"));
    QVERIFY(frm->tlstPictures.isEmpty());
    // The 50 left by an earlier test in the same process would show here, so this also proves that
    // the number does not carry over.
    QCOMPARE(G_intBaseInterval, 0);
    QCOMPARE(install.OptionsText(), DefaultOptionsText(install.Folder()));
    frm->show(); // the window still opens
    QVERIFY(frm->isVisible());
}

// The stored folder is missing and so is the default one it falls back to, since just the
// background is laid down. The background loads before the photos, so its picture is there while
// the list is empty.
void TestStartup::missingPhotoFolderEndsStartupAtTheLastLoad()
{
    TestInstall install;
    install.AddBackground();
    install.WriteOptions("[General]\nstrPhotosPath=/nonexistent/elsewhere\n");
    auto frm = install.Start();
    QCOMPARE(install.dialogs.boxes.size(), 1);
    QCOMPARE(install.dialogs.boxes[0].kind, QStringLiteral("error"));
    // The box names the default folder, the last one tried, not the one stored in the file.
    QVERIFY(install.dialogs.boxes[0].text.contains(install.Path("photos")));
    QCOMPARE(frm->bgMain->Picture().size(), QSize(64, 48));
    QVERIFY(frm->tlstPictures.isEmpty());
    QCOMPARE(G_intBaseInterval, 0);
}

void TestStartup::activationFollowsTheFile()
{
    TestInstall install;
    install.AddDefaults();
    // Three spellings of true are mixed on purpose, because a box is ticked for "True" and not for
    // "true".
    install.WriteOptions(
        "[General]\nbolSlowResultPhoto=True\nbolPhotoCenter=true\nbolEndMusic=TRUE\n"
        "bolBkMusic=True\nbolPhotoDefaultSize=False\n");
    auto frm = install.Start();
    // The handler is called directly, so the test does not depend on a window manager activating
    // the window.
    frm->FormActivate();
    QVERIFY(frm->chkSlowResultPhoto->isChecked());
    QVERIFY(!frm->chkPhotoCenter->isChecked());
    QVERIFY(frm->chkBkMusic->isChecked());
    // This key is not in the file at all; an absent key leaves the box clear.
    QVERIFY(!frm->chkDesignMode->isChecked());
    // A box that was ticked writes its state back; unchanged boxes write nothing.
    QCOMPARE(install.OptionsText(),
        QByteArray("[General]\nbolSlowResultPhoto=True\nbolPhotoCenter=true\nbolEndMusic=TRUE\n"
                   "bolBkMusic=True\nbolPhotoDefaultSize=False\n"));

    // An outside edit writes true in lower case while the box is ticked.
    install.WriteOptions("[General]\nbolSlowResultPhoto=True\nbolBkMusic=true\n");
    // chkBkMusic goes from ticked to clear because "true" does not count, and that change writes
    // False over the outside edit. chkSlowResultPhoto still reads True, does not change and leaves
    // its line alone.
    frm->FormActivate();
    QVERIFY(!frm->chkBkMusic->isChecked());
    QCOMPARE(install.OptionsText(),
        QByteArray("[General]\nbolSlowResultPhoto=True\nbolBkMusic=False\n"));

    // The file deleted while boxes are ticked: they clear and recreate it with their keys only.
    QFile::remove(install.Options());
    // By now chkSlowResultPhoto is the one box still ticked, as chkBkMusic was cleared by the
    // activation before. The recreated file therefore holds a single key.
    frm->FormActivate();
    QVERIFY(!frm->chkSlowResultPhoto->isChecked());
    QCOMPARE(install.OptionsText(), QByteArray("[General]\nbolSlowResultPhoto=False\n"));
}

void TestStartup::closeSavesPlacementOnlyWithAutoSave()
{
    TestInstall install;
    install.AddDefaults();
    install.WriteOptions("[General]\nbolAutoSaveFeature=False\n");
    {
        // The inner scope destroys this window before the options are changed and the next one is
        // started.
        auto frm = install.Start();
        // The panel gets a negative left and top and a height of 9, just under the limit of 10, to
        // test the saving of signs and the correction of the height in one go.
        frm->pnlPhoto->setGeometry(-40, -7, 300, 9);
        frm->show();
        QVERIFY(frm->close());
        QVERIFY(!QFile::exists(install.Feature()));
    }
    install.WriteOptions("[General]\nbolAutoSaveFeature=True\n");
    {
        auto frm = install.Start();
        frm->pnlPhoto->setGeometry(-40, -7, 300, 9);
        frm->show();
        QVERIFY(frm->close());
        // The correction is applied to the panel itself as well as to the file; the width of 300
        // is left as it is.
        QCOMPARE(frm->pnlPhoto->size(), QSize(300, 600)); // a height below 10 becomes 600
        QCOMPARE(TestFiles::Read(install.Feature()),
            QByteArray("[Photo]\nTop=-7\nLeft=-40\nWidth=300\nHeight=600\n"));
    }
    // This window gets its geometry from FEATURE.INI alone, so the corrected height of 600 returns
    // and not the 9 that was set.
    auto again = install.Start(); // the next start restores it, negative values included
    QCOMPARE(again->pnlPhoto->geometry(), QRect(-40, -7, 300, 600));
}

void TestStartup::failedSaveKeepsTheWindowOpen()
{
    TestInstall install;
    install.AddDefaults();
    auto frm = install.Start();
    frm->show();
    // The feature file's place is taken by a folder: the write fails.
    QDir().mkpath(install.Feature());
    // close() returns false when the window refuses the close event. The save is attempted
    // although the test set no option for it, so the default options have automatic saving on.
    QVERIFY(!frm->close());
    QVERIFY(frm->isVisible());
    // Comparing the whole list also proves that the failure is reported once and not repeated.
    QCOMPARE(install.dialogs.Texts("error"),
        QStringList { QStringLiteral("Unable to write to ") + install.Feature() });
}

void TestStartup::spaceMovesFocusAndStartsOnce()
{
    TestInstall install;
    install.AddDefaults();
    auto frm = install.Start();
    frm->show();
    // Keyboard focus needs a window that is really on the screen, so the test waits for it before
    // setting the focus.
    QVERIFY(QTest::qWaitForWindowExposed(frm.get()));
    frm->FormActivate();
    frm->chkBkMusic->setFocus();
    // The box has to be ticked beforehand, or the check after the key would prove nothing.
    QVERIFY(frm->chkBkMusic->isChecked());
    // A focused check box normally toggles on Space. It stays ticked because the key goes to the
    // window, which moves the focus to btnNoFocus and starts the draw.
    QTest::keyClick(frm->chkBkMusic, Qt::Key_Space);
    QVERIFY(frm->chkBkMusic->isChecked());
    QCOMPARE(QApplication::focusWidget(), frm->btnNoFocus);
    // Starting twice for one key would have switched the draw off again and left "Begin"; the
    // single loop call below confirms the one start.
    QCOMPARE(frm->btnBegin->text(), QStringLiteral("End"));
    QCOMPARE(install.sound.calls, QStringList { "loop " + install.Path("Sounds/music.wav") });
}

void TestStartup::escapeLeavesFullScreenAlways()
{
    TestInstall install;
    install.AddDefaults();
    auto frm = install.Start();
    frm->show();
    frm->btnCloseClick();
    // Width 0 is the collapsed panel, the state Escape has to undo.
    QCOMPARE(frm->pnlOptions->width(), 0);
    QTest::keyClick(frm.get(), Qt::Key_Escape);
    QCOMPARE(frm->pnlOptions->width(), kOptionsPanelWidth);
    // The button was pressed at start-up; after Escape it is released even though the panel has
    // its full width again.
    QVERIFY(!frm->tbOptions->isChecked());
    QVERIFY(frm->StatusBar->isVisible());
}

void TestStartup::rightDoubleClickStartsAndStops()
{
    TestInstall install;
    install.AddDefaults();
    auto frm = install.Start();
    frm->show();
    QVERIFY(QTest::qWaitForWindowExposed(frm.get()));
    const QPoint at(20, 20);
    // As X delivers a double-click: press, release, the second press as a double-click, release.
    QTest::mousePress(frm->bgMain, Qt::RightButton, {}, at);
    QTest::mouseRelease(frm->bgMain, Qt::RightButton, {}, at);
    // The first press alone starts the draw, so the second one, arriving as a double-click event,
    // has to stop it. A handler for plain presses alone would miss it and leave the draw running.
    QCOMPARE(frm->btnBegin->text(), QStringLiteral("End"));
    QTest::mouseDClick(frm->bgMain, Qt::RightButton, {}, at);
    QTest::mouseRelease(frm->bgMain, Qt::RightButton, {}, at);
    QCOMPARE(frm->btnBegin->text(), QStringLiteral("Begin"));
    QVERIFY(G_bolStopRequested);
}

// Installed in <prefix>/bin with its files in <prefix>/share/tavelmira, which a user cannot
// write to: the settings, the record and the export go to the user's data folder, made at the
// first start with its parents; photos, background and sounds come from the shared folder.
void TestStartup::installedProgramWritesOnlyInTheUsersFolder()
{
    TestInstall install;
    const QString share = install.Path("usr/share/tavelmira/");
    for (int i = 1; i <= 3; ++i)
        TestFiles::WriteJpeg(share + QStringLiteral("photos/p%1.jpg").arg(i), 40 + i, 30);
    QImage background(64, 48, QImage::Format_RGB32);
    background.fill(Qt::darkGreen);
    QVERIFY(QDir().mkpath(share + "Background"));
    QVERIFY(background.save(share + "Background/bg.bmp", "BMP"));
    // The bin folder is made but no program is put in it; exePath merely tells start-up where it
    // is supposed to run from.
    QVERIFY(QDir().mkpath(install.Path("usr/bin")));
    install.exePath = install.Path("usr/bin/tavelmira");
    // The snapshot is taken once all shipped files are in place and before the first start, so any
    // later difference comes from the program.
    const QStringList shipped = TreeOf(install.Path("usr"));

    const QByteArray xdgBefore = qgetenv("XDG_DATA_HOME");
    // The user's data folder follows this variable, so pointing it into the temporary folder keeps
    // the test out of the real home. None of the folders on this path exist yet.
    qputenv("XDG_DATA_HOME", QFile::encodeName(install.Path("home/.local/share")));
    const QString data = install.Path("home/.local/share/tavelmira/");
    {
        // The draw is driven by Tick() here, one step at a time, instead of by a running timer.
        auto frm = StartManual(install);
        QVERIFY2(
            install.dialogs.boxes.isEmpty(), qPrintable(install.dialogs.Texts("error").join('|')));
        // The defaults name the shared folder, although the file holding them lies in the user's
        // folder.
        QCOMPARE(TestFiles::Read(data + "Setting/OPTIONS.INI"), DefaultOptionsText(share));
        QCOMPARE(frm->strPicturesPath, share + "photos");
        QCOMPARE(frm->tlstPictures.size(), 3);
        QCOMPARE(frm->bgMain->Picture().size(), QSize(64, 48));

        // Begin, a tick, End and another tick make one whole draw: the music loops, stops, and the
        // result sound plays once. The sound files do not exist; the calls are merely recorded.
        frm->btnBeginClick();
        Tick(*frm);
        frm->btnBeginClick();
        Tick(*frm);
        QCOMPARE(install.sound.calls,
            QStringList({ "loop " + share + "Sounds/music.wav", "stop",
                "once " + share + "Sounds/result.wav" }));
        QVERIFY(
            TestFiles::Read(data + "Records/winners.csv").contains(frm->strLoadedImage.toUtf8()));

        frm->WinnersPage()->ExportButton()->click(); // the fake dialog answers Cancel
        // The suggested path is recorded even though the dialog is cancelled, so the export folder
        // can be checked without writing a file.
        QVERIFY2(install.dialogs.lastSuggested.startsWith(data + "Records/"),
            qPrintable(install.dialogs.lastSuggested));

        frm->show();
        QVERIFY(frm->close());
        QVERIFY(QFile::exists(data + "Setting/FEATURE.INI"));
    }
    // A variable that was not set reads back as a null array and has to be removed again, because
    // an empty value is not the same as no value.
    if (xdgBefore.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", xdgBefore);
    // Paths, sizes and times must all match: a draw, an export request and a saving close have
    // left the shared files alone.
    QCOMPARE(TreeOf(install.Path("usr")), shipped);
}

// This main function creates a QApplication, which the widgets need before the first one is made.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
