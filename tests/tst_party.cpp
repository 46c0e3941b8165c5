// The party's record as a model, with no window: rows that wait for a disk that refuses them and
// go once it takes them again, one party a record at a time, a new party only once every winner
// is on disk, and what the record's reader said.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include "draw/party.h"
#include "testsupport.h"

namespace
{

TWinnerRow Row(const QString &photo)
{
    return { QStringLiteral("2026-12-18T20:00:00+08:00"), QStringLiteral("一等奖"), photo,
        QString(), photo + QStringLiteral(".jpg"), QStringLiteral("/photos"), kWon, 10 };
}

QStringList Photos(const QList<TWinnerRow> &rows)
{
    QStringList photos;
    for (const TWinnerRow &row : rows)
        photos << row.photo;
    return photos;
}

} // namespace

class TestParty : public QObject
{
    Q_OBJECT
private slots:
    void rowsWaitForTheDiskAndGoOnce();
    void oneLockAtATime();
    void newPartyOnlyWithEveryWinnerOnDisk();
    void readerAndAppenderSayWhatTheyDid();
};

void TestParty::rowsWaitForTheDiskAndGoOnce()
{
    QTemporaryDir dir;
    const TInstallation installation(dir.filePath(QStringLiteral("tavelmira")));
    TParty party(installation);
    bool mayTry = false;
    party.SetRetry(10, [&] { return mayTry; });
    QSignalSpy changed(&party, &TParty::Changed);
    // A file where the record's folder should be: nothing can be written under it.
    TestFiles::Write(installation.RecordsFolder(), "in the way");

    QString error;
    QVERIFY(!party.Write({ Row("a") }, &error));
    QVERIFY(error.startsWith(QStringLiteral("Unable to write to")));
    QVERIFY(!party.Write({ Row("b"), Row("c") }));
    QCOMPARE(Photos(party.Unsaved()), QStringList({ "a.jpg", "b.jpg", "c.jpg" }));
    QCOMPARE(party.Saved(), 0);

    // Room again, but no try is allowed yet (a draw runs): nothing moves.
    QVERIFY(QFile::remove(installation.RecordsFolder()));
    QTest::qWait(100);
    QCOMPARE(party.Unsaved().size(), 3);
    QVERIFY(changed.isEmpty());

    mayTry = true;
    QTRY_VERIFY(party.Unsaved().isEmpty());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(party.Saved(), 3);
    QCOMPARE(Photos(TWinnersRecord(installation.WinnersFile()).Read().rows),
        QStringList({ "a.jpg", "b.jpg", "c.jpg" }));
    // The next write goes alone.
    QVERIFY(party.Write({ Row("d") }));
    QCOMPARE(TWinnersRecord(installation.WinnersFile()).Read().rows.size(), 4);
}

void TestParty::oneLockAtATime()
{
    QTemporaryDir dir;
    const TInstallation installation(dir.filePath(QStringLiteral("tavelmira")));
    {
        TParty first(installation);
        QVERIFY(first.Lock());
        TParty second(installation);
        QVERIFY(!second.Lock());
    }
    TParty next(installation);
    QVERIFY(next.Lock());
}

void TestParty::newPartyOnlyWithEveryWinnerOnDisk()
{
    QTemporaryDir dir;
    const TInstallation installation(dir.filePath(QStringLiteral("tavelmira")));
    TParty party(installation);
    QVERIFY(party.Write({ Row("a") }));
    // The record put aside and a folder in its place: the next winner waits.
    QVERIFY(QFile::rename(installation.WinnersFile(), installation.WinnersFile() + ".kept"));
    TestFiles::Write(installation.WinnersFile() + QStringLiteral("/x"), "");
    QVERIFY(!party.Write({ Row("b") }));
    QString archived, error;
    QVERIFY(!party.Archive(QDateTime::currentDateTime(), &archived, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(party.Rows().Size(), 2);

    QVERIFY(QDir(installation.WinnersFile()).removeRecursively());
    QVERIFY(QFile::rename(installation.WinnersFile() + ".kept", installation.WinnersFile()));
    QVERIFY(party.RetryUnsaved());
    QVERIFY(party.Archive(QDateTime::currentDateTime(), &archived, &error));
    QCOMPARE(party.Rows().Size(), 0);
    QCOMPARE(Photos(TWinnersRecord(archived).Read().rows), QStringList({ "a.jpg", "b.jpg" }));
    QVERIFY(!QFile::exists(installation.WinnersFile()));
}

void TestParty::readerAndAppenderSayWhatTheyDid()
{
    QTemporaryDir dir;
    const TInstallation installation(dir.filePath(QStringLiteral("tavelmira")));
    QStringEncoder gb18030("GB18030");
    TestFiles::Write(installation.WinnersFile(),
        gb18030(QString::fromUtf8(
            WinnersCsv::Header().mid(3) + WinnersCsv::Line(Row("张伟")) + "\"broken,\r\n")));
    TParty party(installation);
    party.Read();
    QCOMPARE(Photos(party.Rows().Rows()), QStringList { "张伟.jpg" });
    QVERIFY(party.Problems().contains(WinnersCsv::kReadAsGb18030));
    QVERIFY(party.Problems().filter(QStringLiteral("第 3 行")).size() == 1);

    QVERIFY(party.Write({ Row("李娜") }));
    QVERIFY(!party.Problems().contains(WinnersCsv::kReadAsGb18030));
    QVERIFY(party.Problems().contains(WinnersCsv::kRewrittenAsUtf8));
    QCOMPARE(Photos(TWinnersRecord(installation.WinnersFile()).Read().rows),
        QStringList({ "张伟.jpg", "李娜.jpg" }));
}

QTEST_MAIN(TestParty)
#include "tst_party.moc"
