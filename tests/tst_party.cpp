// The party's record as a model, with no window: rows that wait for a disk that refuses them and
// go once it takes them again, one party a record at a time, a new party only once every winner
// is on disk, and what the record's reader said; the files a prize names for its own music and
// background, checked before a draw needs them.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include "core/poolsrecord.h"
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

QString Fixture(const QString &name)
{
    return QStringLiteral(TAVEL_TEST_DATA "/") + name;
}

// A file of size bytes that starts with head and holds nothing else (a sparse file: it takes no
// room on the disk, but whoever reads it all reads every byte).
void WriteLarge(const QString &path, const QByteArray &head, qint64 size)
{
    TestFiles::Write(path, head);
    QFile file(path);
    QVERIFY(file.resize(size));
}

// The files a prize of the installation may name for its music and background, each named after
// what is wrong with it.
void LayOutPrizeMedia(const TInstallation &installation)
{
    const QString assets = installation.AssetFolder();
    const QByteArray tones = TestFiles::Read(Fixture("wav/two_tones_s16_mono.wav"));
    TestFiles::Write(assets + "Sounds/tones.wav", tones);
    TestFiles::Write(assets + "Sounds/header-without-samples.wav", tones.first(44));
    TestFiles::Write(assets + "Sounds/text-named.wav", "no sound in here\n");
    WriteLarge(assets + "Sounds/over-1-GB.wav", tones, (qint64(1) << 30) + 1);
    QVERIFY(QDir().mkpath(assets + "Sounds/folder-named.wav"));
    QImage gold(32, 24, QImage::Format_RGB32);
    gold.fill(Qt::yellow);
    QVERIFY(QDir().mkpath(assets + "Background"));
    QVERIFY(gold.save(assets + "Background/gold.bmp", "BMP"));
    for (const QString name :
        { "truncated-in-header.jpg", "text-named.jpg", "header-65500x65500.jpg" })
        TestFiles::Write(assets + "Background/" + name, TestFiles::Read(Fixture("jpeg/" + name)));
    WriteLarge(assets + "Background/zeros-2-GB.bmp", "BM", qint64(2) << 30);
    QVERIFY(QDir().mkpath(assets + "Background/folder-named.png"));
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
    void prizesFollowTheParty();
    void oneReplacementForEachAbsentWinner_data();
    void oneReplacementForEachAbsentWinner();
    void prizeMediaServesOrIsNamed_data();
    void prizeMediaServesOrIsNamed();
    void prizeMediaFollowsItsFiles();
    void poolAndRowsOfADraw();
    void sealedDrawsKeepTheirSeedAndNumbers();
    void drawNumberAfterUnnumberedDraws();
    void noSealWithoutSeedOrPool_data();
    void noSealWithoutSeedOrPool();
    void newPartyTakesSeedAndPoolsAlong();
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

// The prize the next draw is for and how many it takes follow the rows as they come; the
// operator's choice holds until it is let go; an absent winner gives the slot back and brings the
// draw back to that prize; a rename keeps the prize's winners; a new party starts afresh.
void TestParty::prizesFollowTheParty()
{
    QTemporaryDir dir;
    const TInstallation installation(dir.filePath(QStringLiteral("tavelmira")));
    TestFiles::Write(installation.PrizesFile(),
        QStringLiteral("[1]\nName=三等奖\nCount=3\nPerDraw=2\n[2]\nName=一等奖\nCount=1\n")
            .toUtf8());
    TParty party(installation);
    party.ReadPrizes();
    auto third = [](const QString &photo) {
        TWinnerRow row = Row(photo);
        row.prize = QStringLiteral("三等奖");
        return row;
    };
    QCOMPARE(party.CurrentPrize(), std::optional<int>(0));
    QCOMPARE(party.NextDrawSize(10), 2);
    QCOMPARE(party.NextDrawSize(1), 1); // no more than the photos left

    QVERIFY(party.Write({ third("a"), third("b") }));
    QCOMPARE(party.NextDrawSize(10), 1); // one slot left
    QVERIFY(party.Write({ third("c") }));
    QCOMPARE(party.CurrentPrize(), std::optional<int>(1));
    // The stage names the prize its winners won while they rest there, then the next.
    party.SetPrizeOnStage(QStringLiteral("三等奖"));
    QCOMPARE(party.PrizeLineText(), QStringLiteral("三等奖  3 / 3"));

    party.ChoosePrize(0);
    QCOMPARE(party.CurrentPrize(), std::optional<int>(0));
    party.ChoosePrize(7); // no such prize: the choice stays
    QCOMPARE(party.CurrentPrize(), std::optional<int>(0));
    party.ChoosePrize(std::nullopt);
    QCOMPARE(party.CurrentPrize(), std::optional<int>(1));

    // The newest winner did not come.
    QVERIFY(party.MarkAbsent(0, QDateTime::currentDateTime()));
    QCOMPARE(party.Rows().Rows().last().status, kAbsent);
    QCOMPARE(party.Rows().Rows().last().photo, QStringLiteral("c.jpg"));
    QCOMPARE(party.Filled().value(QStringLiteral("三等奖")), 2);
    QCOMPARE(party.CurrentPrize(), std::optional<int>(0));
    QVERIFY(!party.MarkAbsent(3, QDateTime::currentDateTime())); // only three winners

    QList<TPrize> renamed = party.PrizeList().prizes;
    renamed[0].name = QStringLiteral("纪念品");
    renamed[0].formerNames = { QStringLiteral("三等奖") };
    QVERIFY(party.WritePrizes(renamed));
    QCOMPARE(party.Filled().value(QStringLiteral("纪念品")), 2);

    QString archived;
    QCOMPARE(party.PrizeLineText(), QStringLiteral("纪念品  2 / 3"));
    QVERIFY(party.Archive(QDateTime::currentDateTime(), &archived));
    QVERIFY(party.Filled().isEmpty());
    // A new party has nobody on the stage.
    QCOMPARE(party.PrizeLineText(), QStringLiteral("纪念品  0 / 3"));
    QCOMPARE(party.CurrentPrize(), std::optional<int>(0));
    QCOMPARE(party.NextDrawSize(10), 2);
}

void TestParty::oneReplacementForEachAbsentWinner_data()
{
    QTest::addColumn<int>("perDraw");
    QTest::addColumn<int>("absent");

    for (const int perDraw : { 1, 5, 10 })
        for (const int absent : { 1, 2 })
            if (absent <= perDraw)
                QTest::addRow("%d a draw, %d absent", perDraw, absent) << perDraw << absent;
}

// Winners of a batch who did not come are replaced one for one; the prize's batches after that
// are as they would have been.
void TestParty::oneReplacementForEachAbsentWinner()
{
    QFETCH(int, perDraw);
    QFETCH(int, absent);
    QTemporaryDir dir;
    const TInstallation installation(dir.filePath(QStringLiteral("tavelmira")));
    TestFiles::Write(installation.PrizesFile(),
        QStringLiteral("[1]\nName=三等奖\nCount=30\nPerDraw=%1\n[2]\nName=一等奖\nCount=1\n")
            .arg(perDraw)
            .toUtf8());
    TParty party(installation);
    party.ReadPrizes();
    auto batch = [&](const QString &time, int size, const QString &tag) {
        QList<TWinnerRow> rows;
        for (int i = 0; i < size; ++i) {
            TWinnerRow row = Row(tag + QString::number(i));
            row.time = time;
            row.prize = QStringLiteral("三等奖");
            rows << row;
        }
        QVERIFY(party.Write(rows));
    };
    batch(QStringLiteral("2026-12-18T20:00:00+08:00"), perDraw, QStringLiteral("a"));
    batch(QStringLiteral("2026-12-18T20:01:00+08:00"), perDraw, QStringLiteral("b"));
    QCOMPARE(party.NextDrawSize(100), perDraw);

    // The last batch's newest winners, one after the other, as the stage's key marks them.
    for (int i = 0; i < absent; ++i) {
        const std::optional<qsizetype> newest = party.NewestPresentOfLastDraw();
        QCOMPARE(newest, std::optional<qsizetype>(i));
        QCOMPARE(party.Winner(*newest).photo, QStringLiteral("b%1.jpg").arg(perDraw - 1 - i));
        QVERIFY(party.MarkAbsent(*newest, QDateTime::currentDateTime()));
    }
    QCOMPARE(party.CurrentPrize(), std::optional<int>(0));
    QCOMPARE(party.NextDrawSize(100), absent);
    QCOMPARE(party.NextDrawSize(1), 1); // no more than the photos left
    if (absent == perDraw)
        QVERIFY(!party.NewestPresentOfLastDraw()); // nobody of that draw is left to mark

    batch(QStringLiteral("2026-12-18T20:02:00+08:00"), absent, QStringLiteral("r"));
    QCOMPARE(party.Filled().value(QStringLiteral("三等奖")), 2 * perDraw);
    QCOMPARE(party.NextDrawSize(100), std::min(perDraw, 30 - 2 * perDraw));
    // The replacements are the last draw now.
    QCOMPARE(party.NewestPresentOfLastDraw(), std::optional<qsizetype>(0));
    QCOMPARE(party.Winner(0).photo, QStringLiteral("r%1.jpg").arg(absent - 1));
}

void TestParty::prizeMediaServesOrIsNamed_data()
{
    // The prize's Music= and Background=; "<assets>" stands for the folder of the bundled files.
    QTest::addColumn<QString>("music");
    QTest::addColumn<QString>("background");
    // What the page says of each, empty when it serves (or is not named).
    QTest::addColumn<QString>("musicProblem");
    QTest::addColumn<QString>("backgroundProblem");

    const QString unplayable = QStringLiteral("音乐文件无法播放");
    const QString unreadable = QStringLiteral("背景图片无法读取");
    QTest::newRow("none") << ""
                          << ""
                          << ""
                          << "";
    QTest::newRow("both serve, relative") << "Sounds/tones.wav"
                                          << "Background/gold.bmp"
                                          << ""
                                          << "";
    QTest::newRow("both serve, absolute") << "<assets>Sounds/tones.wav"
                                          << "<assets>Background/gold.bmp"
                                          << ""
                                          << "";
    QTest::newRow("missing") << "Sounds/none.wav"
                             << "none.bmp"
                             << "音乐文件不存在"
                             << "背景图片不存在";
    QTest::newRow("folders named as files")
        << "Sounds/folder-named.wav"
        << "Background/folder-named.png" << unplayable << unreadable;
    QTest::newRow("the folders themselves") << "Sounds"
                                            << "Background/" << unplayable << unreadable;
    QTest::newRow("text under a sound's or a picture's name")
        << "Sounds/text-named.wav"
        << "Background/text-named.jpg" << unplayable << unreadable;
    QTest::newRow("a header and nothing after it")
        << "Sounds/header-without-samples.wav"
        << "Background/truncated-in-header.jpg" << unplayable << unreadable;
    QTest::newRow("too large to read")
        << "Sounds/over-1-GB.wav"
        << "Background/header-65500x65500.jpg" << unplayable << unreadable;
    QTest::newRow("gigabytes of nothing") << ""
                                          << "Background/zeros-2-GB.bmp"
                                          << "" << unreadable;
}

// A file that serves is what the stage plays or shows; one that does not is one line of the
// page, and the default stands in for it.
void TestParty::prizeMediaServesOrIsNamed()
{
    QFETCH(QString, music);
    QFETCH(QString, background);
    QFETCH(QString, musicProblem);
    QFETCH(QString, backgroundProblem);

    QTemporaryDir dir;
    const TInstallation installation(dir.filePath(QStringLiteral("tavelmira")));
    LayOutPrizeMedia(installation);
    music.replace(QStringLiteral("<assets>"), installation.AssetFolder());
    background.replace(QStringLiteral("<assets>"), installation.AssetFolder());
    TPrize prize { QStringLiteral("一等奖"), 1, 1 };
    prize.music = music;
    prize.background = background;

    TPrizeMedia media(installation);
    QCOMPARE(media.Check({ prize }), !musicProblem.isEmpty() || !backgroundProblem.isEmpty());
    QStringList problems;
    if (!musicProblem.isEmpty())
        problems << "一等奖：" + musicProblem + "：" + installation.AssetPath(music);
    if (!backgroundProblem.isEmpty())
        problems << "一等奖：" + backgroundProblem + "：" + installation.AssetPath(background);
    QCOMPARE(media.Problems(), problems);
    // Checked again with nothing changed: the same, and no news.
    QVERIFY(!media.Check({ prize }));
    QCOMPARE(media.Problems(), problems);

    const QString defaultMusic = installation.SoundFile(QStringLiteral("music.wav"));
    QCOMPARE(media.Music(&prize),
        music.isEmpty() || !musicProblem.isEmpty() ? defaultMusic : installation.AssetPath(music));
    QCOMPARE(media.Music(nullptr), defaultMusic);
    const QImage shown = media.Background(&prize);
    if (background.isEmpty() || !backgroundProblem.isEmpty()) {
        QVERIFY(shown.isNull());
    } else {
        QCOMPARE(shown.size(), QSize(32, 24));
        QCOMPARE(shown.pixelColor(5, 5), QColor(Qt::yellow));
    }
    QVERIFY(media.Background(nullptr).isNull());
}

// A file mended, spoilt or taken away after the first check counts at the next; a name far too
// long for any file system is still one line of the page.
void TestParty::prizeMediaFollowsItsFiles()
{
    QTemporaryDir dir;
    const TInstallation installation(dir.filePath(QStringLiteral("tavelmira")));
    const QString sounds = installation.AssetFolder() + "Sounds/";
    TPrize prize { QStringLiteral("一等奖"), 1, 1 };
    prize.music = QStringLiteral("Sounds/一等奖.wav");
    TPrizeMedia media(installation);
    QVERIFY(media.Check({ prize }));
    QCOMPARE(media.Problems().size(), 1);
    QVERIFY(media.Problems().first().startsWith("一等奖：音乐文件不存在："));

    TestFiles::Write(sounds + "一等奖.wav", TestFiles::Read(Fixture("wav/two_tones_s16_mono.wav")));
    QVERIFY(media.Check({ prize }));
    QVERIFY(media.Problems().isEmpty());
    QCOMPARE(media.Music(&prize), installation.AssetPath(prize.music));

    // Replaced by something that is no sound: the default plays even before the next check.
    TestFiles::Write(sounds + "一等奖.wav", "RIFF, but no WAVE");
    QCOMPARE(media.Music(&prize), installation.SoundFile(QStringLiteral("music.wav")));
    QVERIFY(media.Check({ prize }));
    QVERIFY(media.Problems().first().startsWith("一等奖：音乐文件无法播放："));

    // A prize that no longer names it leaves nothing behind.
    prize.music.clear();
    QVERIFY(media.Check({ prize }));
    QVERIFY(media.Problems().isEmpty());

    prize.music = QString(100000, u'长') + QStringLiteral(".wav");
    prize.background = QStringLiteral("Background/") + QString(5000, u'x');
    QVERIFY(media.Check({ prize }));
    const QStringList lines = media.Problems();
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith("一等奖：音乐文件不存在：") && lines[0].endsWith("长长.wav")
            && lines[0].size() < 300,
        qPrintable(lines[0]));
    QVERIFY2(lines[1].startsWith("一等奖：背景图片不存在：") && lines[1].endsWith("xx")
            && lines[1].size() < 300,
        qPrintable(lines[1]));
}

// The pool leaves the record's winners out when asked to, and a draw's rows carry the pool it
// picked from: the library's, or a verifiable draw's sealed one with its number and digest.
void TestParty::poolAndRowsOfADraw()
{
    QTemporaryDir dir;
    const TInstallation installation(dir.filePath(QStringLiteral("tavelmira")));
    const QString folder = dir.filePath(QStringLiteral("photos"));
    const QStringList photos { "a.jpg", "b.jpg", "c.jpg" };
    const TNamesList names;
    const QDateTime now = QDateTime::currentDateTime();
    TParty party(installation);
    party.Read();
    QVERIFY(party.RebuildPool(folder, photos, names, true));
    QCOMPARE(party.Pool(), QList<int>({ 0, 1, 2 }));
    QVERIFY(!party.RebuildPool(folder, photos, names, true));

    const QList<TWinnerRow> rows
        = party.WinnerRows({ folder + "/b.jpg", QString() }, folder, names, now);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().photo, QStringLiteral("b.jpg"));
    QCOMPARE(rows.first().folder, folder);
    QCOMPARE(rows.first().poolSize, 3);
    QCOMPARE(rows.first().draw, 0);
    QVERIFY(rows.first().poolDigest.isEmpty());
    QVERIFY(party.Write(rows));
    QVERIFY(party.RebuildPool(folder, photos, names, true));
    QCOMPARE(party.Pool(), QList<int>({ 0, 2 }));

    TSeal seal;
    QVERIFY(party.SealNextDraw({ "c.jpg", "a.jpg" }, &seal));
    party.SetDrawSeal(seal);
    const TWinnerRow sealed = party.WinnerRows({ folder + "/c.jpg" }, folder, names, now).first();
    QCOMPARE(sealed.draw, 2);
    QCOMPARE(sealed.poolSize, 2);
    QCOMPARE(sealed.poolDigest, SealedDraw::PoolDigest({ "a.jpg", "c.jpg" }));
    QVERIFY(party.RebuildPool(folder, photos, names, false));
    QCOMPARE(party.Pool(), QList<int>({ 0, 1, 2 }));
}

// The seed is made at the first seal and kept across a restart; draws are numbered from 1,
// their pools written sorted before they start; an absent mark names its winner's draw.
void TestParty::sealedDrawsKeepTheirSeedAndNumbers()
{
    QTemporaryDir dir;
    const TInstallation installation(dir.filePath(QStringLiteral("tavelmira")));
    TSeal first;
    QByteArray seedText;
    {
        TParty party(installation);
        party.Read();
        QVERIFY(party.Commitment().isEmpty());
        QString error;
        QVERIFY2(
            party.SealNextDraw({ "c.jpg", "a.jpg", "b.jpg" }, &first, &error), qPrintable(error));
        QCOMPARE(first.draw, 1);
        QCOMPARE(first.pool, QStringList({ "a.jpg", "b.jpg", "c.jpg" }));
        seedText = TestFiles::Read(party.SeedFile());
        QCOMPARE(SealedDraw::SeedFromText(seedText), first.seed);
        QCOMPARE(party.Commitment(), SealedDraw::Commitment(first.seed));
        TWinnerRow won = Row("a");
        won.draw = first.draw;
        won.poolDigest = SealedDraw::PoolDigest(first.pool);
        QVERIFY(party.Write({ won }));
        QVERIFY(party.MarkAbsent(0, QDateTime::currentDateTime()));
        QCOMPARE(party.Rows().Rows().last().draw, 1);
        QCOMPARE(party.Rows().Rows().last().status, kAbsent);
    }
    TParty again(installation);
    again.Read();
    TSeal second;
    QVERIFY(again.SealNextDraw({ "b.jpg", "c.jpg" }, &second));
    QCOMPARE(second.seed, first.seed);
    QCOMPARE(second.draw, 2);
    QCOMPARE(TestFiles::Read(again.SeedFile()), seedText);
    const PoolsCsv::TParsed pools = PoolsCsv::Parse(TestFiles::Read(again.PoolsFile()));
    QCOMPARE(pools.pools.value(1), first.pool);
    QCOMPARE(pools.pools.value(2), second.pool);
    QVERIFY(pools.problems.isEmpty());

    // Revealed after the last draw: written beside the record, and no draw is sealed with it any
    // more; a new party takes it along to the archive and starts with a seed of its own.
    QString error;
    QCOMPARE(again.RevealSeed(&error), SealedDraw::SeedText(first.seed));
    QCOMPARE(SealedDraw::SeedFromText(TestFiles::Read(again.RevealedFile())), first.seed);
    QVERIFY(again.SeedRevealed());
    TSeal third;
    QVERIFY(!again.SealNextDraw({ "c.jpg" }, &third, &error));
    QVERIFY2(error.contains(QStringLiteral("种子已经公布")), qPrintable(error));
    QString archived;
    QVERIFY2(again.Archive(QDateTime::currentDateTime(), &archived, &error), qPrintable(error));
    QVERIFY(!again.SeedRevealed());
    QVERIFY(QFileInfo::exists(SealFiles::RevealedFor(archived)));
    QVERIFY2(again.SealNextDraw({ "c.jpg" }, &third, &error), qPrintable(error));
    QVERIFY(third.seed != first.seed);
    QCOMPARE(third.draw, 1);
}

// Switched on mid-party: the draws before count, whether or not they were numbered.
void TestParty::drawNumberAfterUnnumberedDraws()
{
    QTemporaryDir dir;
    const TInstallation installation(dir.filePath(QStringLiteral("tavelmira")));
    TParty party(installation);
    TWinnerRow first = Row("a"), second = Row("b"), third = Row("c");
    second.time = QStringLiteral("2026-12-18T20:05:00+08:00");
    third.time = second.time; // one draw of two winners
    QVERIFY(party.Write({ first }));
    QVERIFY(party.Write({ second, third }));
    QCOMPARE(party.NextDrawNumber(), 3);
    TWinnerRow numbered = Row("d");
    numbered.time = QStringLiteral("2026-12-18T20:10:00+08:00");
    numbered.draw = 7;
    QVERIFY(party.Write({ numbered }));
    QCOMPARE(party.NextDrawNumber(), 8);
}

void TestParty::noSealWithoutSeedOrPool_data()
{
    QTest::addColumn<QByteArray>("seedFile"); // empty: none
    QTest::addColumn<bool>("poolsBlocked");
    QTest::newRow("empty seed file") << QByteArray("\n") << false;
    QTest::newRow("seed cut short") << QByteArray(63, 'a') << false;
    QTest::newRow("not hex") << QByteArray(64, 'x') << false;
    QTest::newRow("huge seed file") << QByteArray(1 << 20, 'a') << false;
    QTest::newRow("pools cannot be written") << QByteArray() << true;
}

// A damaged seed is never replaced, and a pool that cannot be written starts no draw.
void TestParty::noSealWithoutSeedOrPool()
{
    QFETCH(QByteArray, seedFile);
    QFETCH(bool, poolsBlocked);
    QTemporaryDir dir;
    const TInstallation installation(dir.filePath(QStringLiteral("tavelmira")));
    TParty party(installation);
    if (!seedFile.isEmpty())
        TestFiles::Write(party.SeedFile(), seedFile);
    if (poolsBlocked)
        TestFiles::Write(party.PoolsFile() + QStringLiteral("/x"), "");
    TSeal seal;
    QString error;
    QVERIFY(!party.SealNextDraw({ "a.jpg" }, &seal, &error));
    QVERIFY(!error.isEmpty());
    if (!seedFile.isEmpty()) {
        QVERIFY(error.contains(party.SeedFile()));
        QCOMPARE(TestFiles::Read(party.SeedFile()), seedFile);
        QVERIFY(!QFile::exists(party.PoolsFile()));
        QVERIFY(party.Commitment().isEmpty());
    }
    QCOMPARE(seal.draw, 0);
}

void TestParty::newPartyTakesSeedAndPoolsAlong()
{
    QTemporaryDir dir;
    const TInstallation installation(dir.filePath(QStringLiteral("tavelmira")));
    TParty party(installation);
    TSeal seal;
    QVERIFY(party.SealNextDraw({ "a.jpg" }, &seal));
    TWinnerRow won = Row("a");
    won.draw = seal.draw;
    QVERIFY(party.Write({ won }));
    const QByteArray seedText = TestFiles::Read(party.SeedFile());
    QString archived, error;
    QVERIFY2(party.Archive(QDateTime::currentDateTime(), &archived, &error), qPrintable(error));
    QCOMPARE(TestFiles::Read(SealFiles::SeedFor(archived)), seedText);
    QCOMPARE(PoolsCsv::Parse(TestFiles::Read(SealFiles::PoolsFor(archived))).pools.value(1),
        QStringList { "a.jpg" });
    QVERIFY(!QFile::exists(party.SeedFile()));
    QVERIFY(!QFile::exists(party.PoolsFile()));
    TSeal next;
    QVERIFY(party.SealNextDraw({ "a.jpg" }, &next));
    QCOMPARE(next.draw, 1);
    QVERIFY(next.seed != seal.seed);
}

QTEST_MAIN(TestParty)
#include "tst_party.moc"
