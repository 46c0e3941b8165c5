// The check of the verifiable draws anyone can run afterwards: a genuine party passes; a row
// changed by hand, a photo taken out of the folder, another seed, a pool changed or an earlier
// winner put back in a pool fail on the draws they touch; inputs that cannot be used say so.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/drawverifier.h"
#include "core/poolsrecord.h"
#include "core/sealeddraw.h"
#include "draw/party.h"
#include "testsupport.h"

namespace
{

// A party of three verifiable draws over six photos, winners left out of later draws: one winner,
// one winner, then two at once.
struct TParty3 {
    QTemporaryDir dir;
    TInstallation installation { dir.filePath(QStringLiteral("tavelmira")) };
    QString photos = dir.filePath(QStringLiteral("photos"));
    QList<QStringList> winners; // per draw

    // voidFirst: the first draw is taken back ("作废本轮") before the second.
    explicit TParty3(bool voidFirst = false)
    {
        QStringList names;
        for (int i = 1; i <= 6; ++i) {
            names << QStringLiteral("p%1.jpg").arg(i);
            TestFiles::Write(photos + u'/' + names.last(), "photo");
        }
        TestFiles::Write(installation.SettingFolder() + QStringLiteral("/OPTIONS.INI"),
            "[General]\nbolExcludeWinners=True\n");
        TParty party(installation);
        party.Read();
        QStringList left = names;
        for (int size : { 1, 1, 2 }) {
            TSeal seal;
            QString error;
            if (!party.SealNextDraw(left, &seal, &error))
                qFatal("%s", qPrintable(error));
            QList<TWinnerRow> rows;
            QStringList won;
            for (int position :
                SealedDraw::Winners(seal.seed, seal.draw, int(seal.pool.size()), size)) {
                TWinnerRow row;
                row.time = QStringLiteral("2026-12-18T20:0%1:00+08:00").arg(seal.draw);
                row.name = row.photo = seal.pool.at(position);
                row.folder = photos;
                row.status = kWon;
                row.poolSize = int(seal.pool.size());
                row.draw = seal.draw;
                row.poolDigest = SealedDraw::PoolDigest(seal.pool);
                rows << row;
                won << row.photo;
                left.removeAll(row.photo);
            }
            if (!party.Write(rows, &error))
                qFatal("%s", qPrintable(error));
            winners << won;
            if (voidFirst && seal.draw == 1) {
                if (!party.VoidLastDraw(QDateTime::currentDateTime(), &error))
                    qFatal("void: %s", qPrintable(error));
                left << won; // back in the draw
            }
        }
    }
    QString Record() const { return installation.WinnersFile(); }
    QString Seed() const { return SealFiles::SeedFor(Record()); }
    QString Pools() const { return SealFiles::PoolsFor(Record()); }
    QByteArray SeedBytes() const { return *SealedDraw::SeedFromText(TestFiles::Read(Seed())); }

    // The lines of the draws ("第 k 轮：…", their notes left out), and the exit status.
    std::pair<QStringList, int> Verify() const
    {
        QStringList lines;
        const int status = DrawVerifier::Run(Record(), Seed(), &lines);
        QStringList draws;
        for (const QString &line : lines)
            if (line.startsWith(u'第'))
                draws << line;
        return { draws, status };
    }
};

// The draws whose line is no "OK", by number.
QList<int> Failed(const QStringList &lines)
{
    QList<int> failed;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (!lines.at(i).endsWith(QStringLiteral("：OK")))
            failed << int(i + 1);
    return failed;
}

} // namespace

class TestDrawVerifier : public QObject
{
    Q_OBJECT
private slots:
    void genuinePartyPasses();
    void voidedWinnersDrawAgain();
    void tamperingFailsTheDrawsItTouches_data();
    void tamperingFailsTheDrawsItTouches();
    void anotherSeedFailsItsDraws();
    void unusableInputsSayWhy_data();
    void unusableInputsSayWhy();
    void outsidePhotosAreNotedAndExclusionsNeedTheSettings();
};

void TestDrawVerifier::genuinePartyPasses()
{
    TParty3 party;
    QStringList lines;
    QCOMPARE(DrawVerifier::Run(party.Record(), party.Seed(), &lines), 0);
    QCOMPARE(lines.first(),
        QStringLiteral("种子的承诺值：") + SealedDraw::Commitment(party.SeedBytes()));
    QCOMPARE(party.Verify().first, QStringList({ "第 1 轮：OK", "第 2 轮：OK", "第 3 轮：OK" }));
    QCOMPARE(lines.last(), QStringLiteral("全部 3 轮核对无误。"));
}

// A draw taken back gives its winner back to the draws: in the next pool, and no fault there.
void TestDrawVerifier::voidedWinnersDrawAgain()
{
    TParty3 party(true);
    QCOMPARE(party.Verify(),
        std::make_pair(QStringList({ "第 1 轮：OK", "第 2 轮：OK", "第 3 轮：OK" }), 0));
    const QString pools = QString::fromUtf8(TestFiles::Read(party.Pools()));
    QVERIFY(pools.contains(QStringLiteral("2,") + party.winners.first().first()));
}

void TestDrawVerifier::tamperingFailsTheDrawsItTouches_data()
{
    QTest::addColumn<QString>("tampering");
    QTest::addColumn<QList<int>>("failed");
    QTest::addColumn<QStringList>("why"); // in the line of each failed draw
    QTest::newRow("winner of draw 2 changed in the record")
        << "record" << QList<int> { 2, 3 }
        << QStringList { "中奖者不符",
               "已中奖的照片仍在候选名单中" }; // draw 3's pool has the new winner
    QTest::newRow("winner of draw 2 taken out of the folder")
        << "photo" << QList<int> { 1, 2 }
        << QStringList { "照片目录中没有这些照片", "照片目录中没有这些照片" };
    QTest::newRow("a photo of draw 3's pool renamed in pools.csv")
        << "pool" << QList<int> { 3 } << QStringList { "候选摘要不符" };
    QTest::newRow("draw 1's winner put back in draw 3's pool")
        << "again" << QList<int> { 3 } << QStringList { "已中奖的照片仍在候选名单中" };
    QTest::newRow("draw 2's rows taken out of pools.csv")
        << "no pool" << QList<int> { 2 } << QStringList { "候选名单文件中没有这一轮" };
}

void TestDrawVerifier::tamperingFailsTheDrawsItTouches()
{
    QFETCH(QString, tampering);
    QFETCH(QList<int>, failed);
    QFETCH(QStringList, why);
    TParty3 party;
    const QString second = party.winners.at(1).first();
    QByteArray pools = TestFiles::Read(party.Pools());
    if (tampering == "record") {
        // Another photo of draw 2's pool, as a hand could have typed it.
        const QStringList pool = PoolsCsv::Parse(pools).pools.value(2);
        const QString other = pool.at((pool.indexOf(second) + 1) % pool.size());
        QByteArray record = TestFiles::Read(party.Record());
        record.replace(
            QByteArray(",") + second.toUtf8() + ",", QByteArray(",") + other.toUtf8() + ",");
        TestFiles::Write(party.Record(), record);
    } else if (tampering == "photo") {
        QVERIFY(QFile::remove(party.photos + u'/' + second));
    } else if (tampering == "pool") {
        const QString pooled = PoolsCsv::Parse(pools).pools.value(3).first();
        pools.replace("3," + pooled.toUtf8(), "3,x" + pooled.toUtf8());
        TestFiles::Write(party.Pools(), pools);
    } else if (tampering == "again") {
        TestFiles::Write(
            party.Pools(), pools + "3," + party.winners.at(0).first().toUtf8() + "\r\n");
    } else if (tampering == "no pool") {
        PoolsCsv::TParsed parsed = PoolsCsv::Parse(pools);
        QByteArray kept;
        for (int draw : { 1, 3 })
            kept += PoolsCsv::Appended(kept, draw, parsed.pools.value(draw));
        TestFiles::Write(party.Pools(), kept);
    }
    const auto [lines, status] = party.Verify();
    QCOMPARE(status, 1);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(Failed(lines), failed);
    for (int i = 0; i < failed.size(); ++i)
        QVERIFY2(
            lines.at(failed.at(i) - 1).contains(why.at(i)), qPrintable(lines.at(failed.at(i) - 1)));
}

// Another seed recomputes other winners: the draws whose winners it changes fail, by the winners.
void TestDrawVerifier::anotherSeedFailsItsDraws()
{
    TParty3 party;
    const QByteArray other
        = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    const PoolsCsv::TParsed pools = PoolsCsv::Parse(TestFiles::Read(party.Pools()));
    QList<int> changed;
    for (int draw = 1; draw <= 3; ++draw) {
        const QStringList &pool = pools.pools.value(draw);
        QStringList picked;
        for (int position : SealedDraw::Winners(
                 other, draw, int(pool.size()), int(party.winners.at(draw - 1).size())))
            picked << pool.at(position);
        if (picked != party.winners.at(draw - 1))
            changed << draw;
    }
    QVERIFY(!changed.isEmpty());
    TestFiles::Write(party.Seed(), SealedDraw::SeedText(other).toLatin1() + "\n");
    const auto [lines, status] = party.Verify();
    QCOMPARE(status, 1);
    QCOMPARE(Failed(lines), changed);
    for (int draw : changed)
        QVERIFY(lines.at(draw - 1).contains(QStringLiteral("中奖者不符")));
}

void TestDrawVerifier::unusableInputsSayWhy_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says");
    QTest::newRow("no pools file") << "pools gone" << 2 << QStringLiteral("候选名单文件无法读取");
    QTest::newRow("seed damaged") << "seed" << 2 << QStringLiteral("种子文件无法使用");
    QTest::newRow("seed file missing") << "seed gone" << 2 << QStringLiteral("种子文件无法使用");
    QTest::newRow("record missing") << "record gone" << 2 << QStringLiteral("中奖记录无法读取");
    QTest::newRow("record is a folder")
        << "record folder" << 2 << QStringLiteral("中奖记录无法读取");
    QTest::newRow("record larger than any party's") << "huge" << 2 << QStringLiteral("文件过大");
    QTest::newRow("record is noise") << "noise" << 1 << QStringLiteral("没有可验证的抽奖");
    // Cut inside the digest of its last row, which still reads as a row (as a cut count does).
    QTest::newRow("record torn in draw 3") << "torn" << 1 << QStringLiteral("第 3 轮：本轮各行");
}

void TestDrawVerifier::unusableInputsSayWhy()
{
    QFETCH(QString, damage);
    QFETCH(int, status);
    QFETCH(QString, says);
    TParty3 party;
    if (damage == "pools gone")
        QVERIFY(QFile::remove(party.Pools()));
    else if (damage == "seed")
        TestFiles::Write(party.Seed(), "0123\n");
    else if (damage == "seed gone")
        QVERIFY(QFile::remove(party.Seed()));
    else if (damage == "record gone")
        QVERIFY(QFile::remove(party.Record()));
    else if (damage == "record folder")
        QVERIFY(QFile::remove(party.Record()) && QDir().mkpath(party.Record()));
    else if (damage == "huge") {
        // Sparse: no disk taken, and never read whole.
        QFile file(party.Record());
        QVERIFY(file.resize(qint64(600) << 20));
    } else if (damage == "noise") {
        QByteArray noise;
        for (int i = 0; i < 5000; ++i)
            noise += char((i * 7919) % 251) + QByteArray(i % 13 == 0 ? "\",\r\n" : "");
        TestFiles::Write(party.Record(), noise);
    } else if (damage == "torn") // the second winner of draw 3 cut off by a crash
        TestFiles::Write(party.Record(), TestFiles::Read(party.Record()).chopped(9));
    QStringList lines;
    QCOMPARE(DrawVerifier::Run(party.Record(), party.Seed(), &lines), status);
    QVERIFY2(lines.join(u'\n').contains(says), qPrintable(lines.join(u'\n')));
    if (status == 2)
        QCOMPARE(lines.size(), 1);
}

// Photos of the folder that no pool explains are noted without failing a draw; without the
// installation's settings beside the record the exclusions cannot be checked, and a note says so.
void TestDrawVerifier::outsidePhotosAreNotedAndExclusionsNeedTheSettings()
{
    TParty3 party;
    TestFiles::Write(party.photos + QStringLiteral("/late.jpg"), "photo");
    QVERIFY(QFile::remove(party.installation.SettingFolder() + QStringLiteral("/OPTIONS.INI")));
    QStringList lines;
    QCOMPARE(DrawVerifier::Run(party.Record(), party.Seed(), &lines), 0);
    const QString text = lines.join(u'\n');
    QCOMPARE(text.count(QStringLiteral("late.jpg")), 3);
    QCOMPARE(text.count(QStringLiteral("没有核对候选名单是否排除了已中奖者")), 3);
}

QTEST_GUILESS_MAIN(TestDrawVerifier)
#include "tst_drawverifier.moc"
