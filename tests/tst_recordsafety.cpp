// The record's promise through the real window, under the conditions that break it: a photo folder
// pulled out with the drive, a disk that fills up and frees again, a write that stops part-way, a
// second window on the same installation, photo names the record cannot keep.

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringEncoder>
#include <QTest>

#include <csignal>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/winnersrecord.h"
#include "widgets/winnerspage.h"
#include "windowsupport.h"

namespace
{

// A file where the record's folder should be (the folder and its record gone): nothing can be
// written under it, as on a full disk, until the file is removed.
void BlockRecords(TestInstall &install)
{
    QDir(install.Path("Records")).removeRecursively();
    TestFiles::Write(install.Path("Records"), "in the way");
}

QString Report(TfrmMain &frm)
{
    return frm.WinnersPage()->findChild<QPlainTextEdit *>()->toPlainText();
}

// The file size limit of this process, put back when destroyed: past it a write stops part-way
// (EFBIG), as on a disk that has just filled up.
class TFileSizeLimit
{
public:
    explicit TFileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_before);
        rlimit limit = m_before;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_before); }

private:
    rlimit m_before {};
};

} // namespace

class TestRecordSafety : public QObject
{
    Q_OBJECT
private slots:
    void vanishedFolderRecordsNobodyAgain_data();
    void vanishedFolderRecordsNobodyAgain();
    void waitingWinnersAreWrittenWhenSpaceComesBack();
    void closeWithWaitingWinnersAsksFirst();
    void partialWriteIsNeverDuplicated();
    void oneWindowKeepsTheRecord();
    void lineBreakInANameKeepsThePhotoOut();
    void recordProblemsAreReported();
    void exportSaysWhatTheWorkbookLeftOut();
};

void TestRecordSafety::vanishedFolderRecordsNobodyAgain_data()
{
    QTest::addColumn<bool>("duringDraw");
    QTest::newRow("gone before the start") << false;
    QTest::newRow("gone before the draw's first photo") << true;
}

// A drive pulled out after the first prize's draw: neither the start nor a stop forced by the
// missing folder records the first winner again for the next prize.
void TestRecordSafety::vanishedFolderRecordsNobodyAgain()
{
    QFETCH(bool, duringDraw);
    TestInstall install;
    install.AddDefaults(4);
    TestFiles::Write(install.Path("Setting/PRIZES.INI"),
        QStringLiteral("[1]\nName=一等奖\nCount=1\n[2]\nName=二等奖\nCount=3\n").toUtf8());
    install.WriteOptions("[General]\nbolExcludeWinners=True\n");
    auto frm = StartManual(install);
    DrawOnce(*frm);
    const QString record = install.Path("Records/winners.csv");
    QCOMPARE(RecordRows(record).size(), 1);

    if (duringDraw)
        frm->btnBeginClick();
    QVERIFY(QDir().rename(install.Path("photos"), install.Path("pulled")));
    for (int press = 0; press < 3; ++press) {
        if (frm->DrawState() == TDrawState::Idle)
            frm->btnBeginClick();
        if (frm->DrawState() != TDrawState::Idle)
            Tick(*frm);
        QCOMPARE(frm->DrawState(), TDrawState::Idle);
    }
    QCOMPARE(RecordRows(record).size(), 1);
    QVERIFY(frm->UnsavedWinners().isEmpty());
    const QStringList messages = install.dialogs.Texts("message");
    QVERIFY(!messages.isEmpty());
    for (const QString &message : messages)
        QVERIFY2(message.startsWith(QStringLiteral("照片目录已不存在")), qPrintable(message));
    // A start on the folder gone draws nothing at all.
    QVERIFY(messages.last().startsWith(QStringLiteral("照片目录已不存在，无法开始抽奖")));
    // The stage still names the first prize's winner, or the second prize a draw began for.
    QCOMPARE(frm->PrizeLine()->text(),
        duringDraw ? QStringLiteral("二等奖  0 / 3") : QStringLiteral("一等奖  1 / 1"));
}

// Winners that waited for a full disk are written once there is room: by the timer at rest, or
// by the next start at the latest, in order and once each.
void TestRecordSafety::waitingWinnersAreWrittenWhenSpaceComesBack()
{
    TestInstall install;
    install.AddDefaults(4);
    auto frm = StartManual(install);
    BlockRecords(install);
    const QString first = DrawOnce(*frm);
    QCOMPARE(frm->UnsavedWinners().size(), 1);
    QCOMPARE(install.dialogs.Texts("error").size(), 1);

    QVERIFY(QFile::remove(install.Path("Records")));
    const QString record = install.Path("Records/winners.csv");
    // The timer tries again without a word.
    QTRY_VERIFY_WITH_TIMEOUT(frm->UnsavedWinners().isEmpty(), 15000);
    QCOMPARE(RecordRows(record).size(), 1);
    QCOMPARE(RecordRows(record).first().folder + '/' + RecordRows(record).first().photo, first);

    // Full again: this time the start of the next draw writes them.
    BlockRecords(install);
    const QString second = DrawOnce(*frm);
    QCOMPARE(frm->UnsavedWinners().size(), 1);
    QVERIFY(QFile::remove(install.Path("Records")));
    frm->btnBeginClick();
    QVERIFY(frm->UnsavedWinners().isEmpty());
    QCOMPARE(RecordRows(record).size(), 1); // a new record: the folder was gone
    QCOMPARE(RecordRows(record).first().folder + '/' + RecordRows(record).first().photo, second);
    QCOMPARE(install.dialogs.Texts("error").size(), 2);
}

// A close with winners not on disk never goes silently: closed without an answer, the window
// stays; "save elsewhere" writes them to the file chosen and then closes.
void TestRecordSafety::closeWithWaitingWinnersAsksFirst()
{
    TestInstall install;
    install.AddDefaults(3);
    auto frm = ShowManual(install);
    BlockRecords(install);
    const QString winner = DrawOnce(*frm);
    QCOMPARE(frm->UnsavedWinners().size(), 1);

    install.dialogs.chooseAnswers = { -1 };
    QVERIFY(!frm->close());
    QVERIFY(frm->isVisible());
    QCOMPARE(install.dialogs.Texts("choose").size(), 1);
    QVERIFY(install.dialogs.Texts("choose").first().contains(QStringLiteral("1 位中奖者")));

    // Retry while the disk is still full, then save elsewhere.
    const QString elsewhere = install.Path("elsewhere/kept.csv");
    QDir().mkpath(install.Path("elsewhere"));
    install.dialogs.chooseAnswers = { 0, 1 };
    install.dialogs.saveAnswer = elsewhere;
    QVERIFY(frm->close());
    QCOMPARE(install.dialogs.Texts("choose").size(), 3);
    const QList<TWinnerRow> kept = RecordRows(elsewhere);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.first().folder + '/' + kept.first().photo, winner);
}

// A write that stops part-way is taken back whole, so a retry writes every winner of a grid once.
void TestRecordSafety::partialWriteIsNeverDuplicated()
{
    TestInstall install;
    install.AddDefaults(24);
    TestFiles::Write(install.Path("Setting/PRIZES.INI"),
        QStringLiteral("[1]\nName=三等奖\nCount=30\nPerDraw=10\n").toUtf8());
    install.WriteOptions("[General]\nbolExcludeWinners=True\n");
    auto frm = StartManual(install);
    const QString record = install.Path("Records/winners.csv");
    DrawOnce(*frm);
    const QByteArray before = TestFiles::Read(record);
    QCOMPARE(RecordRows(record).size(), 10);

    // Room for about half of the next grid's rows.
    frm->btnBeginClick();
    Tick(*frm);
    frm->btnBeginClick();
    {
        const TFileSizeLimit limit(rlim_t(before.size() + before.size() / 4));
        Tick(*frm);
    }
    QCOMPARE(frm->DrawState(), TDrawState::Idle);
    QCOMPARE(frm->UnsavedWinners().size(), 10);
    QCOMPARE(TestFiles::Read(record), before);

    QVERIFY(frm->RetryUnsaved());
    const QList<TWinnerRow> rows = RecordRows(record);
    QCOMPARE(rows.size(), 20);
    QSet<QString> photos;
    for (const TWinnerRow &row : rows)
        photos.insert(row.photo);
    QCOMPARE(photos.size(), 20);
}

// A second window on the same installation would keep its own view of the record: it says the
// record is in use and starts no further. The lock is the window's while it lives, and a process
// that dies holding it holds nothing.
void TestRecordSafety::oneWindowKeepsTheRecord()
{
    TestInstall install;
    install.AddDefaults(3);
    const QString lockFile = install.Path("Records/winners.lock");
    QVERIFY(QDir().mkpath(install.Path("Records")));
    // Another process holding the lock, forked before any window has started a thread: it takes
    // the lock, says so, and waits to be killed.
    int ready[2];
    QCOMPARE(pipe(ready), 0);
    const pid_t other = fork();
    if (other == 0) {
        QLockFile lock(lockFile);
        const char held = lock.tryLock(0) ? 'y' : 'n';
        if (write(ready[1], &held, 1) != 1)
            _exit(1);
        for (;;)
            pause();
    }
    char held = 0;
    QCOMPARE(read(ready[0], &held, 1), ssize_t(1));
    QCOMPARE(held, 'y');

    {
        auto second = install.Start();
        QVERIFY(second->RecordInUse());
        QCOMPARE(install.dialogs.Texts("error").size(), 1);
        QVERIFY(install.dialogs.Texts("error").first().startsWith(
            QStringLiteral("中奖记录正由另一个抽奖窗口使用")));
        // It changed nothing and saves nothing at its close.
        QVERIFY(second->close());
        QVERIFY(!QFile::exists(install.Feature()));
    }

    QCOMPARE(kill(other, SIGKILL), 0);
    int status = 0;
    QCOMPARE(waitpid(other, &status, 0), other);
    {
        auto frm = StartManual(install);
        QVERIFY(!frm->RecordInUse());
        QVERIFY(!QLockFile(lockFile).tryLock(0)); // the window's now
        DrawOnce(*frm);
        QCOMPARE(RecordRows(install.Path("Records/winners.csv")).size(), 1);
    }
    QLockFile after(lockFile);
    QVERIFY(after.tryLock(0)); // gone with the window
    QCOMPARE(install.dialogs.Texts("error").size(), 1);
}

// A line break in a file name would come back from the record as another name, and the photo
// would win again: such a photo takes no part, and the report says which.
void TestRecordSafety::lineBreakInANameKeepsThePhotoOut()
{
    TestInstall install;
    install.AddDefaults(2);
    TestFiles::WriteJpeg(install.Path("photos/c01\n.jpg"), 40, 30);
    auto frm = StartManual(install);
    QCOMPARE(frm->tlstPictures, QStringList({ "p01.jpg", "p02.jpg" }));
    QVERIFY(Report(*frm).contains(QStringLiteral("未参加的文件：c01\\n.jpg")));
    QCOMPARE(frm->StatusBar->PanelText(1), QStringLiteral(" 照片数量:2张（1 个文件未参加）"));
}

// What the record's reader could not use is shown on the winners page, not dropped quietly, and
// a record a spreadsheet saved in GB18030 says it was read so, then rewritten.
void TestRecordSafety::recordProblemsAreReported()
{
    {
        TestInstall install;
        install.AddDefaults(2);
        TestFiles::Write(install.Path("Records/winners.csv"),
            WinnersCsv::Header() + "2026-12-17T20:00:00+08:00,,\"broken,,,,,,\r\n");
        auto frm = StartManual(install);
        QVERIFY2(
            Report(*frm).contains(QStringLiteral("中奖记录 第 2 行")), qPrintable(Report(*frm)));
        // The tip says what such a line is in a spreadsheet.
        QVERIFY(frm->WinnersPage()->findChild<QPlainTextEdit *>()->toolTip().contains(
            QStringLiteral("不算中奖者")));
    }
    TestInstall install;
    install.AddDefaults(3);
    TWinnerRow old { "2026-12-17T20:00:00+08:00", "", "张伟", "市场部", "p01.jpg",
        install.Path("photos"), kWon, 3 };
    QStringEncoder gb18030("GB18030");
    TestFiles::Write(install.Path("Records/winners.csv"),
        gb18030(QString::fromUtf8(WinnersCsv::Header().mid(3) + WinnersCsv::Line(old))));
    install.WriteOptions("[General]\nbolExcludeWinners=True\n");
    auto frm = StartManual(install);
    QVERIFY(Report(*frm).contains(WinnersCsv::kReadAsGb18030));
    QCOMPARE(frm->Pool().size(), 2); // the old winner stays out
    DrawOnce(*frm);
    QVERIFY(Report(*frm).contains(WinnersCsv::kRewrittenAsUtf8));
    QVERIFY(!Report(*frm).contains(WinnersCsv::kReadAsGb18030));
    const QList<TWinnerRow> rows = RecordRows(install.Path("Records/winners.csv"));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.first(), old);
}

// A name with a control character loses it in the workbook, whose cells would end there, and the
// export's message says where; the CSV keeps the rows as they are.
void TestRecordSafety::exportSaysWhatTheWorkbookLeftOut()
{
    TestInstall install;
    install.AddDefaults(2);
    TWinnerRow row { "2026-12-17T20:00:00+08:00", "", QStringLiteral("张\u0001伟"), "", "p01.jpg",
        install.Path("photos"), kWon, 2 };
    TestFiles::Write(
        install.Path("Records/winners.csv"), WinnersCsv::Header() + WinnersCsv::Line(row));
    auto frm = StartManual(install);
    install.dialogs.saveAnswer = install.Path("export/list");
    QDir().mkpath(install.Path("export"));
    frm->WinnersPage()->ExportButton()->click();
    const QStringList messages = install.dialogs.Texts("message");
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains(QStringLiteral("控制字符")), qPrintable(messages.first()));
    QCOMPARE(RecordRows(install.Path("export/list.csv")), QList<TWinnerRow> { row });
}

QTEST_MAIN(TestRecordSafety)
#include "tst_recordsafety.moc"
