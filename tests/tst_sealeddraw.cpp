// The draw anyone can check: the picks, the seed's text and commitment and the pool's digest
// against values an independent HMAC-SHA256 computed, and the picks' fairness.

#include <QtTest>

#include "core/sealeddraw.h"

// Checks the draw in two ways: fixed rows pin exact results for known seeds, and the last three
// tests check properties, such as the range of a pick, an even spread and no photo winning twice.
// Qt Test runs a slot that has a _data partner once for each row the partner adds. The expected
// values are constants, so a change to the sorting, the picking or the text formats shows up as a
// failing row.
class TestSealedDraw : public QObject
{
    Q_OBJECT
private slots:
    void winnersFollowTheSeed_data();
    void winnersFollowTheSeed();
    void poolDigest_data();
    void poolDigest();
    void commitment_data();
    void commitment();
    void seedText_data();
    void seedText();
    void newSeedsDiffer();
    void picksHaveNoBias();
    void everyPhotoOnceWhenAllWin();
};

namespace
{

// Bytes 0 to 31 in rising order, so reading them in another order changes the results. The hex
// text also holds letters, which the upper-case and not-hex rows of seedText_data need.
const QByteArray kCounting
    = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
const QByteArray kOnes = QByteArray(32, char(0xff));
// SHA-256 of "party".
const QByteArray kParty
    = QByteArray::fromHex("1d0fea39ec33ff7543f345be85d1ccd34d6d864297d4151b737802cb294a338c");

// The Chinese names make the expected values depend on the text encoding. The names a1, a10 and a2
// tell a sort by characters from one that reads the numbers.
const QStringList kMixed = { QStringLiteral("张三.jpg"), QStringLiteral("李四.jpg"),
    QStringLiteral("王五.jpg"), QStringLiteral("赵六.jpg"), QStringLiteral("a1.jpg"),
    QStringLiteral("a10.jpg"), QStringLiteral("a2.jpg") };

// p200.jpg down to p001.jpg: the pool's own order is not the order picks index.
QStringList Numbered()
{
    QStringList names;
    // Padding to three digits turns 7 into p007.jpg, so sorting by characters equals sorting by
    // number. Unpadded, p10.jpg would come before p2.jpg.
    for (int i = 200; i >= 1; --i)
        names << QStringLiteral("p%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
    return names;
}

// Winners returns positions in the sorted pool, so the names must be looked up in that same list
// and not in the pool as given. The order of the draw is kept: the rows compare whole lists, and
// the right names in the wrong order fail.
QStringList WinnerNames(const QByteArray &seed, int draw, const QStringList &pool, int count)
{
    const QStringList sorted = SealedDraw::SortedPool(pool);
    QStringList names;
    for (int position : SealedDraw::Winners(seed, draw, int(sorted.size()), count))
        names << sorted.at(position);
    return names;
}

} // namespace

// Expected winners computed once with Python's hmac and hashlib by the rule in sealeddraw.h.
void TestSealedDraw::winnersFollowTheSeed_data()
{
    QTest::addColumn<QByteArray>("seed");
    QTest::addColumn<int>("draw");
    QTest::addColumn<QStringList>("pool");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("winners");
    // Unsorted, so that mixing up the two orders shows: position 1 is b.jpg in the sorted pool but
    // a.jpg in this list.
    const QStringList three
        = { QStringLiteral("b.jpg"), QStringLiteral("a.jpg"), QStringLiteral("c.jpg") };
    QTest::newRow("one photo") << kCounting << 1 << QStringList { QStringLiteral("a.jpg") } << 1
                               << QStringList { QStringLiteral("a.jpg") };
    QTest::newRow("three, one winner")
        << kCounting << 1 << three << 1 << QStringList { QStringLiteral("b.jpg") };
    QTest::newRow("three, two winners")
        << kCounting << 2 << three << 2
        << QStringList { QStringLiteral("a.jpg"), QStringLiteral("c.jpg") };
    QTest::newRow("three, all win, a repeat skipped")
        << kOnes << 3 << three << 3
        << QStringList { QStringLiteral("a.jpg"), QStringLiteral("c.jpg"),
               QStringLiteral("b.jpg") };
    QTest::newRow("chinese and ascii names")
        << kOnes << 7 << kMixed << 5
        << QStringList { QStringLiteral("李四.jpg"), QStringLiteral("a2.jpg"),
               QStringLiteral("赵六.jpg"), QStringLiteral("张三.jpg"), QStringLiteral("a10.jpg") };
    QTest::newRow("every name of seven")
        << kCounting << 9 << kMixed << 7
        << QStringList { QStringLiteral("张三.jpg"), QStringLiteral("a1.jpg"),
               QStringLiteral("a10.jpg"), QStringLiteral("赵六.jpg"), QStringLiteral("王五.jpg"),
               QStringLiteral("李四.jpg"), QStringLiteral("a2.jpg") };
    QTest::newRow("200 photos, draw 12")
        << kParty << 12 << Numbered() << 1 << QStringList { QStringLiteral("p079.jpg") };
    QTest::newRow("200 photos, draw 5, four winners")
        << kParty << 5 << Numbered() << 4
        << QStringList { QStringLiteral("p139.jpg"), QStringLiteral("p054.jpg"),
               QStringLiteral("p043.jpg"), QStringLiteral("p030.jpg") };
    QTest::newRow("200 photos, draw 44, ten winners")
        << kParty << 44 << Numbered() << 10
        << QStringList { QStringLiteral("p157.jpg"), QStringLiteral("p117.jpg"),
               QStringLiteral("p198.jpg"), QStringLiteral("p057.jpg"), QStringLiteral("p041.jpg"),
               QStringLiteral("p094.jpg"), QStringLiteral("p130.jpg"), QStringLiteral("p095.jpg"),
               QStringLiteral("p142.jpg"), QStringLiteral("p060.jpg") };
    // Asking for too many is no error: three winners from one photo give that photo once.
    QTest::newRow("more winners than photos")
        << kCounting << 1 << QStringList { QStringLiteral("a.jpg") } << 3
        << QStringList { QStringLiteral("a.jpg") };
}

void TestSealedDraw::winnersFollowTheSeed()
{
    QFETCH(QByteArray, seed);
    QFETCH(int, draw);
    QFETCH(QStringList, pool);
    QFETCH(int, count);
    QFETCH(QStringList, winners);
    QCOMPARE(WinnerNames(seed, draw, pool, count), winners);
}

void TestSealedDraw::poolDigest_data()
{
    QTest::addColumn<QStringList>("pool");
    QTest::addColumn<QString>("digest");
    QTest::newRow("one") << QStringList { QStringLiteral("a.jpg") }
                         << QStringLiteral("509b0d4641a7c3ba");
    QTest::newRow("three, unsorted")
        << QStringList { QStringLiteral("b.jpg"), QStringLiteral("a.jpg"), QStringLiteral("c.jpg") }
        << QStringLiteral("f51a71fe85231c56");
    QTest::newRow("chinese, utf-8") << kMixed << QStringLiteral("d7f044604bbc5b6f");
    QTest::newRow("200") << Numbered() << QStringLiteral("bb1bf9c0e21d36fb");
    // An empty pool still has a digest of the usual 16 digits, not an empty text.
    QTest::newRow("empty") << QStringList() << QStringLiteral("e3b0c44298fc1c14");
}

void TestSealedDraw::poolDigest()
{
    QFETCH(QStringList, pool);
    QFETCH(QString, digest);
    // PoolDigest gets the list already sorted, so these rows cover SortedPool too.
    QCOMPARE(SealedDraw::PoolDigest(SealedDraw::SortedPool(pool)), digest);
}

void TestSealedDraw::commitment_data()
{
    QTest::addColumn<QByteArray>("seed");
    QTest::addColumn<QString>("commitment");
    // The text is 16 groups of four lower-case hex digits with single blanks between. The literal
    // is split in two, and the blank ending its first half belongs to the expected text.
    QTest::newRow("counting") << kCounting
                              << QStringLiteral("630d cd29 66c4 3366 9112 5448 bbb2 5b4f f412 a49c "
                                                "732d b2c8 abc1 b858 1bd7 10dd");
    QTest::newRow("ones") << kOnes
                          << QStringLiteral("af96 1376 0f72 635f bdb4 4a5a 0a63 c39f 12af 30f9 "
                                            "50a6 ee5c 971b e188 e89c 4051");
}

void TestSealedDraw::commitment()
{
    QFETCH(QByteArray, seed);
    QFETCH(QString, commitment);
    QCOMPARE(SealedDraw::Commitment(seed), commitment);
}

void TestSealedDraw::seedText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    const QByteArray hex = kCounting.toHex();
    QTest::newRow("as written") << hex << true;
    QTest::newRow("with a line end") << hex + "\r\n" << true;
    QTest::newRow("upper case") << hex.toUpper() << true;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("one digit short") << hex.chopped(1) << false;
    QTest::newRow("one digit more") << hex + "0" << false;
    // The copy is needed because replace changes the array in place. The bytes 0a and 1a become 0g
    // and 1g while the length stays 64, so a check of the length alone would miss this.
    QTest::newRow("not hex") << QByteArray(hex).replace('a', 'g') << false;
    // The inserted blank makes 65 characters and chopping one brings back 64, so the length looks
    // right here as well. QByteArray::fromHex skips characters that are not hex digits and would
    // not report the blank.
    QTest::newRow("blank inside") << QByteArray(hex).insert(10, ' ').chopped(1) << false;
    QTest::newRow("utf-8 mark") << "\xEF\xBB\xBF" + hex << false;
}

void TestSealedDraw::seedText()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    const std::optional<QByteArray> seed = SealedDraw::SeedFromText(text);
    QCOMPARE(seed.has_value(), valid);
    // Only an accepted text has a seed to read. Those rows differ in case and line end but must
    // give the same 32 bytes, and writing the seed back gives plain lower-case hex even for the
    // upper-case row.
    if (valid) {
        QCOMPARE(*seed, kCounting);
        QCOMPARE(SealedDraw::SeedText(*seed).toLatin1(), kCounting.toHex());
    }
}

void TestSealedDraw::newSeedsDiffer()
{
    const QByteArray first = SealedDraw::NewSeed();
    const QByteArray second = SealedDraw::NewSeed();
    QCOMPARE(first.size(), SealedDraw::kSeedBytes);
    QVERIFY(first != second);
    const QString text = SealedDraw::SeedText(first);
    // Two hex digits for each of the 32 bytes.
    QCOMPARE(text.size(), 64);
    QCOMPARE(text, text.toLower());
    QCOMPARE(SealedDraw::SeedFromText(text.toLatin1()), first);
}

// 300,000 picks over three photos: chi-square with two degrees of freedom below 13.82, which a
// fair draw exceeds once in a thousand seeds (this one is fixed).
void TestSealedDraw::picksHaveNoBias()
{
    constexpr int kPicks = 300000;
    int counts[3] = {};
    for (int pick = 1; pick <= kPicks; ++pick) {
        const int position = SealedDraw::Pick(kParty, 1, pick, 3);
        // Must come before the count: a failing QVERIFY leaves the function, so a position out of
        // range never indexes the array.
        QVERIFY(position >= 0 && position < 3);
        ++counts[position];
    }
    const double expected = kPicks / 3.0;
    double chiSquare = 0;
    // Each count should be near 100,000. If one is 950 too high and the others 475 too low, the
    // sum is 13.54 and passes; 960 and 480 give 13.82400 and fail.
    for (int count : counts)
        chiSquare += (count - expected) * (count - expected) / expected;
    QVERIFY2(chiSquare < 13.82,
        qPrintable(QStringLiteral("%1 %2 %3: %4")
                       .arg(counts[0])
                       .arg(counts[1])
                       .arg(counts[2])
                       .arg(chiSquare)));
}

void TestSealedDraw::everyPhotoOnceWhenAllWin()
{
    // Once sorted, n winners that equal 0 to n - 1 one by one can hold neither a repeat nor a gap.
    // The size is compared first, which keeps the index below in range.
    for (int n : { 2, 17, 200 }) {
        const QList<int> winners = SealedDraw::Winners(kOnes, 1, n, n);
        QCOMPARE(winners.size(), n);
        QList<int> sorted = winners;
        std::sort(sorted.begin(), sorted.end());
        for (int i = 0; i < n; ++i)
            QCOMPARE(sorted.at(i), i);
    }
    // With no photos there is no position to return, so the result is empty although three were
    // asked for.
    QVERIFY(SealedDraw::Winners(kOnes, 1, 0, 3).isEmpty());
}

// No window system is needed, so this main creates only a core application. The moc output is
// included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestSealedDraw)
#include "tst_sealeddraw.moc"
