// The photos of a folder prepared ahead of the draws: the pass after a folder is loaded, the
// pictures it keeps in the cache folder, a cache folder that cannot be used, photos the pass
// cannot read, and photos copied into or taken out of the folder while the program runs.

#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include "core/drawlogic.h"
#include "media/photopipeline.h"
#include "widgets/winnergrid.h"
#include "widgets/winnerspage.h"
#include "windowsupport.h"

class TestPrepare : public QObject
{
    Q_OBJECT
private slots:
    void preparedAheadAndWarmAtTheNextStart_data();
    void preparedAheadAndWarmAtTheNextStart();
    void drawPausesThePreparation();
    void drawWorksWithoutTheCacheFolder_data();
    void drawWorksWithoutTheCacheFolder();
    void unreadablePhotoIsReportedWithoutABox_data();
    void unreadablePhotoIsReportedWithoutABox();
    void anotherFolderStopsThePreparation();
    void photosCopiedInOrTakenOutAreFollowed();
    void folderChangedDuringADrawWaitsForItsEnd();
    void photoStillBeingCopiedIsWaitedFor();
};

namespace
{

const QString kData = QStringLiteral(TAVEL_TEST_DATA "/jpeg/");

// count photos of different sizes and colours, none of them a copy of another.
void AddPhotos(TestInstall &install, int count)
{
    const Qt::GlobalColor colours[] = { Qt::red, Qt::blue, Qt::darkGreen, Qt::magenta };
    for (int i = 1; i <= count; ++i)
        TestFiles::WriteJpeg(
            install.Path(QStringLiteral("photos/p%1.jpg").arg(i, 2, 10, QChar('0'))), 600 + 7 * i,
            420 + 5 * i, colours[i % 4]);
    install.AddBackground();
}

void WaitForPreparation(TfrmMain &frm, int photos)
{
    // The pass runs below everything else: give it time on a busy machine.
    QTRY_VERIFY_WITH_TIMEOUT(
        frm.Photos().PassTotal() == photos && !frm.Photos().PassRunning(), 30000);
}

// A draw of a few ticks, stopped and come to rest.
void Draw(TfrmMain &frm, int ticks)
{
    frm.btnBeginClick();
    for (int i = 0; i < ticks; ++i)
        Tick(frm);
    frm.btnBeginClick();
    for (int i = 0; i < 20 && frm.DrawState() != TDrawState::Idle; ++i)
        Tick(frm);
    QCOMPARE(frm.DrawState(), TDrawState::Idle);
}

bool PicturesOnShow(TfrmMain &frm)
{
    if (frm.Grid()->isVisibleTo(&frm)) {
        for (int i = 0; i < frm.Grid()->Count(); ++i)
            if (!frm.Grid()->Tile(i).picture.ok)
                return false;
        return frm.Grid()->Count() > 0;
    }
    return !frm.PhotoOnShow().isEmpty() && frm.imgBMP->Picture().ok;
}

QString Report(TfrmMain &frm)
{
    auto *report = frm.WinnersPage()->findChild<QPlainTextEdit *>();
    return report ? report->toPlainText() : QString();
}

} // namespace

void TestPrepare::preparedAheadAndWarmAtTheNextStart_data()
{
    QTest::addColumn<QByteArray>("prizes");
    QTest::newRow("one winner, the frame") << QByteArray();
    QTest::newRow("four at once, the grid's tiles")
        << QStringLiteral("[1]\nName=三等奖\nCount=8\nPerDraw=4\n").toUtf8();
}

void TestPrepare::preparedAheadAndWarmAtTheNextStart()
{
    QFETCH(QByteArray, prizes);
    constexpr int kPhotos = 12;
    TestInstall install;
    AddPhotos(install, kPhotos);
    if (!prizes.isEmpty())
        TestFiles::Write(install.Path("Setting/PRIZES.INI"), prizes);
    const QString count = DrawLogic::PhotoCountText(kPhotos, 0);
    {
        auto frm = StartManual(install);
        QStringList panel;
        connect(&frm->Photos(), &TPhotoPipeline::PassProgress, frm.get(),
            [&] { panel << frm->StatusBar->PanelText(1); });
        WaitForPreparation(*frm, kPhotos);
        // The progress, then the count as at any other time.
        QVERIFY2(panel.contains(QStringLiteral("准备照片 0/%1").arg(kPhotos)),
            qPrintable(panel.join('|')));
        QVERIFY2(panel.contains(QStringLiteral("准备照片 %1/%2").arg(kPhotos - 1).arg(kPhotos)),
            qPrintable(panel.join('|')));
        QVERIFY2(frm->StatusBar->PanelText(1).startsWith(count),
            qPrintable(frm->StatusBar->PanelText(1)));
        // Every photo decoded once, into the cache folder, and not into the memory.
        QCOMPARE(frm->Photos().Decodes(), qint64(kPhotos));
        QCOMPARE(frm->Photos().CacheBytes(), qint64(0));
        QVERIFY(frm->Photos().Store()->Bytes() > 0);

        // The draw's ticks take every picture from the cache folder: not one photo is decoded.
        // The winners at rest included: nothing is left to decode once the workers are done.
        Draw(*frm, 8);
        frm->Photos().WaitForIdle();
        QVERIFY(PicturesOnShow(*frm));
        QCOMPARE(frm->Photos().Decodes(), qint64(kPhotos));
        QVERIFY(frm->Photos().StoreHits() > 0);
        QVERIFY(install.dialogs.boxes.isEmpty());
    }

    // The next start on the same folder is warm without decoding a photo.
    auto again = StartManual(install);
    WaitForPreparation(*again, int(again->Pool().size()));
    QCOMPARE(again->Photos().Decodes(), qint64(0));
    Draw(*again, 8);
    again->Photos().WaitForIdle();
    QVERIFY(PicturesOnShow(*again));
    QCOMPARE(again->Photos().Decodes(), qint64(0));
    QVERIFY(again->Photos().StoreHits() > 0);
    QVERIFY(install.dialogs.boxes.isEmpty());
}

void TestPrepare::drawPausesThePreparation()
{
    constexpr int kPhotos = 24;
    TestInstall install;
    AddPhotos(install, kPhotos);
    auto frm = StartManual(install);
    // The operator starts a draw as the first photo has been prepared.
    QString panelAtStart;
    int doneAtStart = -1;
    connect(&frm->Photos(), &TPhotoPipeline::PassProgress, frm.get(), [&](int done) {
        if (done == 1 && doneAtStart < 0) {
            doneAtStart = done;
            frm->btnBeginClick();
            panelAtStart = frm->StatusBar->PanelText(1);
        }
    });
    QTRY_VERIFY_WITH_TIMEOUT(doneAtStart == 1, 30000);
    QCOMPARE(frm->DrawState(), TDrawState::Drawing);
    // The draw shows the count it draws from; the pass finishes the photos it has begun and
    // begins no more.
    QVERIFY2(
        panelAtStart.startsWith(DrawLogic::PhotoCountText(kPhotos, 0)), qPrintable(panelAtStart));
    for (int i = 0; i < 6; ++i)
        Tick(*frm);
    QTest::qWait(600); // longer than the window waits before it resumes a pass
    QVERIFY(frm->Photos().PassDone() <= doneAtStart + QThread::idealThreadCount());
    QVERIFY(frm->Photos().PassRunning());
    QVERIFY2(!frm->StatusBar->PanelText(1).startsWith(QStringLiteral("准备照片")),
        qPrintable(frm->StatusBar->PanelText(1)));

    // Its end resumes the pass.
    frm->btnBeginClick();
    Tick(*frm);
    QCOMPARE(frm->DrawState(), TDrawState::Idle);
    WaitForPreparation(*frm, kPhotos);
    QVERIFY2(!frm->StatusBar->PanelText(1).startsWith(QStringLiteral("准备照片")),
        qPrintable(frm->StatusBar->PanelText(1)));
    QVERIFY(install.dialogs.boxes.isEmpty());
}

void TestPrepare::drawWorksWithoutTheCacheFolder_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("problem");
    QTest::newRow("cannot be created") << false << QStringLiteral("Unable to create");
    QTest::newRow("cannot be written") << true << QStringLiteral("Unable to write");
}

void TestPrepare::drawWorksWithoutTheCacheFolder()
{
    QFETCH(bool, readOnly);
    QFETCH(QString, problem);
    constexpr int kPhotos = 6;
    TestInstall install;
    AddPhotos(install, kPhotos);
    if (readOnly) {
        // As an earlier start left it, with its secret: without one the store could not start.
        QVERIFY(TPreparedStore(install.cacheFolder).Enabled());
        QFile folder(install.cacheFolder);
        QVERIFY(folder.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
        const QString probe = install.cacheFolder + QStringLiteral("/probe");
        if (QFile(probe).open(QIODevice::WriteOnly)) {
            QFile::remove(probe);
            folder.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("permissions do not stop this user's writes");
        }
    } else {
        // A file where the folder's parent would be.
        TestFiles::Write(install.cacheDir.filePath("file"), "not a folder");
        install.cacheFolder = install.cacheDir.filePath("file/tavelmira");
    }
    auto frm = StartManual(install);
    WaitForPreparation(*frm, kPhotos);
    // One line says so, beside the count.
    const QString panel = frm->StatusBar->PanelText(1);
    QVERIFY2(panel.startsWith(DrawLogic::PhotoCountText(kPhotos, 0)), qPrintable(panel));
    QVERIFY2(panel.contains(QStringLiteral("照片缓存：") + problem), qPrintable(panel));
    // Nothing is decoded for a store that cannot keep it (a folder that cannot be written to is
    // found out by the first writes).
    if (!readOnly)
        QCOMPARE(frm->Photos().Decodes(), qint64(0));

    Draw(*frm, 4);
    QVERIFY(PicturesOnShow(*frm));
    QVERIFY(frm->Photos().Decodes() > 0);
    QCOMPARE(frm->Photos().StoreHits(), qint64(0));
    QVERIFY(install.dialogs.boxes.isEmpty());
    if (readOnly)
        QFile(install.cacheFolder)
            .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestPrepare::unreadablePhotoIsReportedWithoutABox_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::newRow("no photo at all") << QStringLiteral("garbage.jpg");
    QTest::newRow("cut off in its header") << QStringLiteral("truncated-in-header.jpg");
    QTest::newRow("empty") << QStringLiteral("zero-bytes.jpg");
}

void TestPrepare::unreadablePhotoIsReportedWithoutABox()
{
    QFETCH(QString, fixture);
    TestInstall install;
    AddPhotos(install, 4);
    const QString broken = install.Path("photos/p05.jpg");
    QVERIFY(QFile::copy(kData + fixture, broken));
    auto frm = StartManual(install);
    WaitForPreparation(*frm, 5);
    QVERIFY(install.dialogs.boxes.isEmpty());
    const QString line = QStringLiteral("无法读取的照片：") + broken;
    QCOMPARE(Report(*frm).count(line), 1);

    // The pass again (the stage changed size): still told once.
    QSignalSpy progress(&frm->Photos(), &TPhotoPipeline::PassProgress);
    frm->bgMain->resize(700, 560);
    frm->FormResize();
    QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && progress.last().at(0).toInt() == 5, 30000);
    QCOMPARE(Report(*frm).count(line), 1);
    QVERIFY(install.dialogs.boxes.isEmpty());
}

void TestPrepare::anotherFolderStopsThePreparation()
{
    TestInstall install;
    AddPhotos(install, 8);
    const QString broken = install.Path("photos/z.jpg"); // the last the pass comes to
    QVERIFY(QFile::copy(kData + QStringLiteral("garbage.jpg"), broken));
    const QString other = install.Path("other");
    for (int i = 0; i < 3; ++i)
        TestFiles::WriteJpeg(other + QStringLiteral("/q%1.jpg").arg(i), 320, 240);
    auto frm = StartManual(install);
    // The operator picks another folder while the first is being prepared.
    bool switched = false;
    connect(&frm->Photos(), &TPhotoPipeline::PassProgress, frm.get(), [&](int done) {
        if (done == 1 && !switched) {
            switched = true;
            frm->LoadPictureFolder(other);
        }
    });
    QTRY_VERIFY_WITH_TIMEOUT(switched, 30000);
    WaitForPreparation(*frm, 3);
    // Nothing the first folder's pass found is told of the second.
    QVERIFY2(!Report(*frm).contains(broken), qPrintable(Report(*frm)));
    QVERIFY(install.dialogs.boxes.isEmpty());

    // The folder watched is the new one.
    TestFiles::WriteJpeg(other + QStringLiteral("/q3.jpg"), 320, 240);
    QTRY_COMPARE_WITH_TIMEOUT(frm->Pool().size(), 4, 20000);
}

void TestPrepare::photosCopiedInOrTakenOutAreFollowed()
{
    TestInstall install;
    AddPhotos(install, 4);
    install.WriteOptions("[General]\nbolExcludeWinners=True\n");
    const QString photos = install.Path("photos/");
    auto frm = StartManual(install);
    WaitForPreparation(*frm, 4);
    Draw(*frm, 4); // a winner, left out from now on
    QCOMPARE(frm->Pool().size(), 3);

    // Late arrivals copied in: they join the pool and are prepared, and the photos kept already
    // are not decoded again.
    for (int i = 5; i <= 7; ++i)
        TestFiles::WriteJpeg(photos + QStringLiteral("late%1.jpg").arg(i), 500 + i, 400, Qt::blue);
    QTRY_COMPARE_WITH_TIMEOUT(frm->Pool().size(), 6, 20000);
    QCOMPARE(frm->tlstPictures.size(), 7);
    WaitForPreparation(*frm, 6);
    QCOMPARE(frm->Photos().Decodes(), qint64(7));
    QVERIFY2(frm->StatusBar->PanelText(1).startsWith(DrawLogic::PhotoCountText(6, 0)),
        qPrintable(frm->StatusBar->PanelText(1)));
    Draw(*frm, 8);
    QCOMPARE(frm->Photos().Decodes(), qint64(7));
    QCOMPARE(frm->Pool().size(), 5);

    // Taken out and renamed: the pool follows, the winners still left out of it.
    QStringList inPool;
    for (int index : frm->Pool())
        inPool << frm->tlstPictures.at(index);
    for (int i = 0; i < 2; ++i)
        QVERIFY(QFile::remove(photos + inPool.at(i)));
    QVERIFY(QFile::rename(photos + inPool.at(2), photos + QStringLiteral("renamed.jpg")));
    QTRY_VERIFY_WITH_TIMEOUT(frm->tlstPictures.contains(QStringLiteral("renamed.jpg")), 20000);
    QCOMPARE(frm->tlstPictures.size(), 5);
    QCOMPARE(frm->Pool().size(), 3);
    QVERIFY(!frm->tlstPictures.contains(inPool.at(2)));
    QVERIFY2(frm->StatusBar->PanelText(1).startsWith(DrawLogic::PhotoCountText(3, 0)),
        qPrintable(frm->StatusBar->PanelText(1)));
    QVERIFY(install.dialogs.boxes.isEmpty());

    // Emptied: the count says so, and only a start asks for photos.
    for (const QString &photo : frm->tlstPictures)
        QVERIFY(QFile::remove(photos + photo));
    QTRY_VERIFY_WITH_TIMEOUT(frm->tlstPictures.isEmpty(), 20000);
    QVERIFY(frm->Pool().isEmpty());
    QCOMPARE(frm->StatusBar->PanelText(1), DrawLogic::PhotoCountText(0, 0));
    QVERIFY(install.dialogs.boxes.isEmpty());
    frm->btnBeginClick();
    QCOMPARE(frm->DrawState(), TDrawState::Idle);
    QCOMPARE(install.dialogs.Texts("warning").size(), 1);
}

void TestPrepare::folderChangedDuringADrawWaitsForItsEnd()
{
    TestInstall install;
    AddPhotos(install, 4);
    auto frm = StartManual(install);
    WaitForPreparation(*frm, 4);
    const QStringList before = frm->tlstPictures;
    frm->btnBeginClick();
    for (int i = 0; i < 3; ++i)
        Tick(*frm);
    for (int i = 5; i <= 6; ++i)
        TestFiles::WriteJpeg(
            install.Path(QStringLiteral("photos/late%1.jpg").arg(i)), 500 + i, 400, Qt::blue);
    // Seen, and left for the draw's end: the draw goes on with the photos it started with.
    QTRY_VERIFY_WITH_TIMEOUT(frm->PhotoFolderChangeWaiting(), 20000);
    QCOMPARE(frm->tlstPictures, before);
    QCOMPARE(frm->Pool().size(), 4);
    for (int i = 0; i < 6; ++i) {
        Tick(*frm);
        QVERIFY(before.contains(QFileInfo(frm->PhotoOnShow()).fileName()));
    }
    QCOMPARE(frm->DrawState(), TDrawState::Drawing);

    frm->btnBeginClick();
    for (int i = 0; i < 20 && frm->DrawState() != TDrawState::Idle; ++i)
        Tick(*frm);
    QCOMPARE(frm->DrawState(), TDrawState::Idle);
    QTRY_COMPARE_WITH_TIMEOUT(frm->Pool().size(), 6, 20000);
    QVERIFY(!frm->PhotoFolderChangeWaiting());
    WaitForPreparation(*frm, 6);
    QCOMPARE(frm->Photos().Decodes(), qint64(6));
    QVERIFY(install.dialogs.boxes.isEmpty());
}

void TestPrepare::photoStillBeingCopiedIsWaitedFor()
{
    TestInstall install;
    AddPhotos(install, 2);
    auto frm = StartManual(install);
    WaitForPreparation(*frm, 2);
    // A slow copy from a phone: the photo appears and grows a little at a time, its header cut
    // off for longer than the folder takes to settle, with no more news of the folder meanwhile.
    const QString source = install.Path("late.jpg");
    TestFiles::WriteJpeg(source, 640, 480, Qt::blue);
    const QByteArray bytes = TestFiles::Read(source);
    QList<qsizetype> cuts;
    for (qsizetype cut = 12; cut <= 96; cut += 12)
        cuts << cut;
    cuts << bytes.size() / 3 << bytes.size() * 2 / 3 << bytes.size();
    QFile copy(install.Path("photos/late.jpg"));
    QVERIFY(copy.open(QIODevice::WriteOnly));
    qsizetype written = 0;
    for (qsizetype cut : cuts) {
        QCOMPARE(copy.write(bytes.mid(written, cut - written)), cut - written);
        QVERIFY(copy.flush());
        written = cut;
        QTest::qWait(200); // well within the settle time
    }
    copy.close();
    QCOMPARE(TestFiles::Read(copy.fileName()), bytes);

    QTRY_COMPARE_WITH_TIMEOUT(frm->Pool().size(), 3, 20000);
    WaitForPreparation(*frm, 3);
    // Prepared whole, not told as unreadable.
    QVERIFY2(!Report(*frm).contains(QStringLiteral("late.jpg")), qPrintable(Report(*frm)));
    QCOMPARE(frm->Photos().Decodes(), qint64(3));
    QVERIFY(install.dialogs.boxes.isEmpty());
}

QTEST_MAIN(TestPrepare)
#include "tst_prepare.moc"
