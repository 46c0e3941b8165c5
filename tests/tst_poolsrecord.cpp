// The pools of the verifiable draws: what the reader makes of whole, repeated and torn files, and
// names that need quoting read back as written.

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "core/poolsrecord.h"
#include "testsupport.h"

using TPools = QMap<int, QStringList>;

// Checks that the writer and the reader of the pools CSV agree on one format, and that the paths
// and the seed file belonging to a winners record are worked out and read as expected. Qt Test
// runs the parse, path and seed tests once for each row of the slot with the same name plus
// "_data". The two append tests instead build their bytes with PoolsCsv and hand them back to
// Parse. The tests share no state, and those that touch the disk work in a temporary folder of
// their own.
class TestPoolsRecord : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void namesReadBackAsWritten();
    void appendAfterTornLine();
    void filesBesideTheRecord_data();
    void filesBesideTheRecord();
    void seedReadOrTheReasonWhyNot_data();
    void seedReadOrTheReasonWhyNot();
};

void TestPoolsRecord::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TPools>("pools");
    QTest::addColumn<int>("problems");
    // The first three bytes are the UTF-8 byte order mark; a later row cuts them off with
    // sliced(3) to get the bare header line.
    const QByteArray header = "\xEF\xBB\xBF" + QStringLiteral("轮次,照片").toUtf8() + "\r\n";
    QTest::newRow("empty") << QByteArray() << TPools() << 0;
    QTest::newRow("two draws") << header + "1,a.jpg\r\n1,b.jpg\r\n2,c.jpg\r\n"
                               << TPools { { 1, { "a.jpg", "b.jpg" } }, { 2, { "c.jpg" } } } << 0;
    QTest::newRow("LF, no header, no mark")
        << QByteArray("1,a.jpg\n1,b.jpg\n") << TPools { { 1, { "a.jpg", "b.jpg" } } } << 0;
    QTest::newRow("a draw written again: the last run")
        << header + "1,a.jpg\r\n1,b.jpg\r\n1,c.jpg\r\n"
        << TPools { { 1, { "a.jpg", "b.jpg", "c.jpg" } } } << 0;
    // Only rows that follow each other add up. Draw 2 ends the first run of draw 1, so the later
    // "1,c.jpg" replaces a.jpg instead of joining it.
    QTest::newRow("a draw started again after another")
        << header + "1,a.jpg\r\n2,b.jpg\r\n1,c.jpg\r\n"
        << TPools { { 1, { "c.jpg" } }, { 2, { "b.jpg" } } } << 0;
    // Without a line end "1,b.jp" counts as a problem, although it has a number and a name: a cut
    // name must not pass for a photo.
    QTest::newRow("torn last line is no row")
        << header + "1,a.jpg\r\n1,b.jp" << TPools { { 1, { "a.jpg" } } } << 1;
    // The added comma makes three fields of the torn line. That is one problem and also ends the
    // run, so the pool is a.jpg, b.jpg and not a.jpg twice.
    QTest::newRow("closed torn line ends the run")
        << header + "1,a.jpg\r\n1,b.jp,\r\n1,a.jpg\r\n1,b.jpg\r\n"
        << TPools { { 1, { "a.jpg", "b.jpg" } } } << 1;
    // One problem per line; the last number does not fit a 32-bit int.
    QTest::newRow("bad numbers") << header + "0,a.jpg\r\n-1,b.jpg\r\nx,c.jpg\r\n99999999999,d\r\n"
                                 << TPools() << 4;
    QTest::newRow("no name, three fields, open quote") << header + "1,\r\n1,a,b\r\n1,\"a.jpg\r\n"
                                                       << TPools() << 3;
    QTest::newRow("header later is a bad line")
        << header + "1,a.jpg\r\n" + header.sliced(3) << TPools { { 1, { "a.jpg" } } } << 1;
    // Each invalid byte turns into one U+FFFD and the row is kept, with no problem counted.
    QTest::newRow("not UTF-8") << QByteArray("1,\xFF\xFE.jpg\r\n")
                               << TPools { { 1, { "\uFFFD\uFFFD.jpg" } } } << 0;
}

void TestPoolsRecord::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TPools, pools);
    QFETCH(int, problems);
    const PoolsCsv::TParsed parsed = PoolsCsv::Parse(bytes);
    QCOMPARE(parsed.pools, pools);
    // Only the number of problems is compared, so their wording can change freely.
    QCOMPARE(parsed.problems.size(), problems);
}

void TestPoolsRecord::namesReadBackAsWritten()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("pools.csv"));
    // A comma, quotes, a leading equals sign, a leading apostrophe and non-ASCII letters: whatever
    // the writer does to protect these, the reader must undo exactly.
    const QStringList first = { QStringLiteral("a, b.jpg"), QStringLiteral("\"q\".jpg"),
        QStringLiteral("=1+1.jpg"), QStringLiteral("'-x.jpg"), QStringLiteral("张三.jpg") };
    const QStringList second = { QStringLiteral("b.jpg") };
    QVERIFY(PoolsCsv::Append(path, 1, first));
    QVERIFY(PoolsCsv::Append(path, 2, second));
    const PoolsCsv::TParsed parsed = PoolsCsv::Parse(TestFiles::Read(path));
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(parsed.pools, (TPools { { 1, first }, { 2, second } }));
    QVERIFY(parsed.problems.isEmpty());
    QVERIFY(TestFiles::Read(path).startsWith("\xEF\xBB\xBF"));
}

// Every cut of a first and a second write: the pools written whole read back, a cut one never
// passes for whole, and the next append closes the cut.
void TestPoolsRecord::appendAfterTornLine()
{
    // Appended returns just the bytes to add after the given content, which is why the two results
    // are joined to get the whole file.
    const QByteArray one = PoolsCsv::Appended({}, 1, { "a.jpg", "b.jpg" });
    const QByteArray two = PoolsCsv::Appended(one, 2, { "c.jpg", "d.jpg" });
    const QByteArray whole = one + two;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("pools.csv"));
    // Stops one byte short of the whole, so draw 2 is cut at every step. With the cut at
    // one.size() - 1, only the last byte of draw 1 is gone, and b.jpg must already be missing.
    for (qsizetype cut = 0; cut < whole.size(); ++cut) {
        const QByteArray torn = whole.left(cut);
        const PoolsCsv::TParsed read = PoolsCsv::Parse(torn);
        if (cut < one.size())
            QVERIFY2(!read.pools.contains(1) || read.pools.value(1) == QStringList { "a.jpg" },
                qPrintable(QString::number(cut)));
        QVERIFY(!read.pools.contains(2) || read.pools.value(2) == QStringList { "c.jpg" });
        // The draw started again after the crash, by the party's append, which looks at the
        // file's end only.
        TestFiles::Write(path, torn);
        QVERIFY(PoolsCsv::Append(path, 3, { "e.jpg", "f.jpg" }));
        const QByteArray again = TestFiles::Read(path);
        // The torn bytes stay in place; what follows them must equal what Appended makes from the
        // full content.
        QCOMPARE(again, torn + PoolsCsv::Appended(torn, 3, { "e.jpg", "f.jpg" }));
        QCOMPARE(PoolsCsv::Parse(again).pools.value(3), (QStringList { "e.jpg", "f.jpg" }));
    }
}

void TestPoolsRecord::filesBesideTheRecord_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("pools");
    QTest::addColumn<QString>("seed");
    QTest::newRow("the party's") << "/d/Records/winners.csv"
                                 << "/d/Records/pools.csv"
                                 << "/d/Records/seed.txt";
    QTest::newRow("archived") << "/d/Records/winners-20261217-230501.csv"
                              << "/d/Records/winners-20261217-230501-pools.csv"
                              << "/d/Records/winners-20261217-230501-seed.txt";
    // A bare file name gives paths that start with "./".
    QTest::newRow("relative") << "winners.csv"
                              << "./pools.csv"
                              << "./seed.txt";
}

void TestPoolsRecord::filesBesideTheRecord()
{
    QFETCH(QString, record);
    QFETCH(QString, pools);
    QFETCH(QString, seed);
    QCOMPARE(SealFiles::PoolsFor(record), pools);
    QCOMPARE(SealFiles::SeedFor(record), seed);
}

void TestPoolsRecord::seedReadOrTheReasonWhyNot_data()
{
    const QByteArray digits = QByteArray(64, 'a');
    QTest::addColumn<QByteArray>("content"); // "<none>": no file; "<folder>": a folder
    QTest::addColumn<bool>("read");
    QTest::addColumn<bool>("reason");
    QTest::newRow("64 hex digits and a line end") << digits + "\r\n" << true << false;
    // A missing file is the one case with neither a seed nor a reason, so callers can tell "no
    // seed here" from "seed unusable".
    QTest::newRow("no such file") << QByteArray("<none>") << false << false;
    QTest::newRow("a folder in its place") << QByteArray("<folder>") << false << true;
    QTest::newRow("digits missing") << digits.first(63) << false << true;
    QTest::newRow("no hex") << QByteArray(64, 'z') << false << true;
    // The first 64 characters alone would be a valid seed, so this fails if the reader ignores
    // what follows them.
    QTest::newRow("far longer than a seed")
        << digits + QByteArray(2000, ' ') + digits << false << true;
}

void TestPoolsRecord::seedReadOrTheReasonWhyNot()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, read);
    QFETCH(bool, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("seed.txt"));
    if (content == "<folder>")
        QVERIFY(QDir().mkpath(path));
    else if (content != "<none>")
        TestFiles::Write(path, content);
    QString why;
    const std::optional<QByteArray> seed = SealFiles::ReadSeed(path, &why);
    QCOMPARE(seed.has_value(), read);
    // Two hex digits make one byte, so 64 digits give 32. The check above has already ended the
    // test if the seed is absent here.
    if (read)
        QCOMPARE(seed->size(), 32);
    QCOMPARE(!why.isEmpty(), reason);
}

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestPoolsRecord)
#include "tst_poolsrecord.moc"
