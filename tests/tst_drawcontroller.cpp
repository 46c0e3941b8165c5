// The draw with no window: a manual timer, a stage given as a shape, and the controller's signals.
// The single frame and the grid go through the same tick; a stop slows down to rest or ends at
// once; a photo that cannot be read is told once and never wins; a folder gone stops the draw on
// the photos it showed; a photo changed on disk is never shown from its old picture.

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "core/framing.h"
#include "core/sealeddraw.h"
#include "draw/drawcontroller.h"
#include "media/photopipeline.h"
#include "testsupport.h"

namespace
{

// A folder of photos, a pipeline and a controller drawing from them on a stage of 800 x 600.
struct TDrawBench {
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("photos"));
    TPhotoPipeline pipeline;
    TDrawController draw { pipeline };
    TStageShape shape;
    bool slowDown = false;
    QList<QList<TShownTile>> shown;
    QStringList unreadable;
    QList<QPair<QStringList, bool>> ended;

    explicit TDrawBench(int photos, const QStringList &broken = {})
    {
        QDir().mkpath(folder);
        QStringList files;
        for (int i = 0; i < photos; ++i) {
            const QString name = QStringLiteral("p%1.jpg").arg(i);
            TestFiles::WriteJpeg(folder + u'/' + name, 160 + 8 * i, 120, Qt::green);
            files << name;
        }
        for (const QString &name : broken) {
            TestFiles::Write(folder + u'/' + name, "no JPEG at all");
            files << name;
        }
        QList<int> pool;
        for (int i = 0; i < files.size(); ++i)
            pool << i;
        draw.SetPhotos({ folder, files, pool });
        shape.stage = QSize(800, 600);
        shape.frame = QRect(10, 10, 200, 150);
        draw.SetStage([this] { return shape; });
        draw.SetSlowDown([this] { return slowDown; });
        draw.SetBaseInterval(50);
        draw.Timer()->SetManual(true);
        QObject::connect(&draw, &TDrawController::Shown,
            [this](const QList<TShownTile> &tiles) { shown << tiles; });
        QObject::connect(&draw, &TDrawController::Unreadable,
            [this](const QString &photo) { unreadable << photo; });
        QObject::connect(
            &draw, &TDrawController::Ended, [this](const QStringList &winners, bool gone) {
                ended.append({ winners, gone });
            });
    }

    // One tick as the clock gives it, waiting (without sleeping) until its pictures are shown.
    bool Tick()
    {
        draw.Timer()->Fire();
        return QTest::qWaitFor([this] { return !draw.TickWaiting(); }, 10000);
    }

    // The photos of the last tick that showed a picture.
    QStringList LastShown() const
    {
        QStringList photos;
        for (const TShownTile &tile : shown.last())
            if (tile.picture.ok)
                photos << tile.photo;
        return photos;
    }
};

} // namespace

class TestDrawController : public QObject
{
    Q_OBJECT
private slots:
    void singleFrameDrawsToRest_data();
    void singleFrameDrawsToRest();
    void gridTicksDifferentPhotosAndRestsOnThemAll();
    void bigDrawWinsBeyondItsTiles_data();
    void bigDrawWinsBeyondItsTiles();
    void sealedDrawRestsOnItsPicks_data();
    void sealedDrawRestsOnItsPicks();
    void sealedDrawStoppedWhileATickWaits_data();
    void sealedDrawStoppedWhileATickWaits();
    void unreadablePhotoIsToldOnceAndNeverWins();
    void folderGoneStopsOnThePhotosShown_data();
    void folderGoneStopsOnThePhotosShown();
    void changedPhotoIsNeverShownFromItsOldPicture();
    void newLibraryTakesEffectAtTheNextTick();
    void otherViewGetsEveryPictureAtItsOwnSize();
};

void TestDrawController::singleFrameDrawsToRest_data()
{
    QTest::addColumn<bool>("slowDown");
    QTest::addColumn<uint32_t>("interval");
    QTest::newRow("at once") << false << 50u;
    QTest::newRow("slowing down") << true << 50u;
    QTest::newRow("long interval, stop step") << false << 2000u;
}

void TestDrawController::singleFrameDrawsToRest()
{
    QFETCH(bool, slowDown);
    QFETCH(uint32_t, interval);
    TDrawBench bench(4);
    bench.slowDown = slowDown;
    bench.draw.Start(1, interval);
    QCOMPARE(bench.draw.State(), TDrawState::Drawing);
    for (int i = 0; i < 6; ++i) {
        QVERIFY(bench.Tick());
        QCOMPARE(bench.shown.last().size(), 1);
        const TShownTile &tile = bench.shown.last().first();
        QVERIFY(tile.picture.ok);
        QCOMPARE(tile.photo, bench.folder + u'/' + bench.draw.Photos().files.at(tile.index));
        // Never the same photo twice in a row, and placed in the frame by the frame's rule.
        if (bench.shown.size() > 1)
            QVERIFY(bench.shown.at(bench.shown.size() - 2).first().photo != tile.photo);
        QCOMPARE(tile.place, bench.shape.frame);
    }
    bench.draw.Stop();
    QCOMPARE(bench.draw.State(), TDrawState::Stopping);
    QVERIFY(bench.draw.StopRequested());
    if (interval > DrawLogic::kStopStepMs && !slowDown)
        QCOMPARE(bench.draw.Timer()->Interval(), uint32_t(DrawLogic::kStopStepMs));
    int ticks = 0;
    QList<uint32_t> intervals;
    while (bench.ended.isEmpty() && ticks < 100) {
        QVERIFY(bench.Tick());
        intervals << bench.draw.Timer()->Interval();
        ++ticks;
    }
    QCOMPARE(bench.ended.size(), 1);
    QCOMPARE(bench.draw.State(), TDrawState::Idle);
    QVERIFY(!bench.draw.Timer()->Enabled());
    QCOMPARE(bench.draw.Timer()->Interval(), 50u); // back on the base interval
    // The winner is the photo the last tick showed.
    QCOMPARE(bench.ended.first().first, bench.LastShown());
    QVERIFY(!bench.ended.first().second);
    if (slowDown) {
        QVERIFY(ticks > 3);
        QVERIFY(std::is_sorted(intervals.begin(), intervals.end() - 1));
    } else {
        QCOMPARE(ticks, 1);
    }
}

void TestDrawController::gridTicksDifferentPhotosAndRestsOnThemAll()
{
    TDrawBench bench(9);
    bench.shape.cells = { QRect(0, 0, 200, 150), QRect(200, 0, 200, 150), QRect(400, 0, 200, 150),
        QRect(600, 0, 200, 150) };
    bench.draw.Start(4, 50);
    for (int tick = 0; tick < 5; ++tick) {
        QVERIFY(bench.Tick());
        const QList<TShownTile> &tiles = bench.shown.last();
        QCOMPARE(tiles.size(), 4);
        QSet<QString> photos;
        for (int i = 0; i < 4; ++i) {
            QVERIFY(tiles.at(i).picture.ok);
            QCOMPARE(tiles.at(i).place, bench.shape.cells.at(i));
            photos.insert(tiles.at(i).photo);
        }
        QCOMPARE(photos.size(), 4);
    }
    bench.draw.Stop();
    QVERIFY(bench.Tick());
    QCOMPARE(bench.ended.size(), 1);
    QCOMPARE(bench.ended.first().first, bench.LastShown());
}

void TestDrawController::bigDrawWinsBeyondItsTiles_data()
{
    QTest::addColumn<int>("photos");
    QTest::addColumn<int>("winners");
    QTest::addColumn<int>("won");
    QTest::newRow("seven winners on four tiles") << 12 << 7 << 7;
    QTest::newRow("the whole pool") << 9 << 9 << 9;
    QTest::newRow("more winners than photos") << 6 << 9 << 6;
}

// The tiles at rest win first, in their order; the rest are other photos of the pool, none twice.
void TestDrawController::bigDrawWinsBeyondItsTiles()
{
    QFETCH(int, photos);
    QFETCH(int, winners);
    QFETCH(int, won);
    TDrawBench bench(photos);
    bench.shape.cells = { QRect(0, 0, 200, 150), QRect(200, 0, 200, 150), QRect(400, 0, 200, 150),
        QRect(600, 0, 200, 150) };
    bench.draw.Start(4, 50, winners);
    QCOMPARE(bench.draw.Winners(), winners);
    for (int tick = 0; tick < 3; ++tick)
        QVERIFY(bench.Tick());
    QCOMPARE(bench.shown.last().size(), 4);
    bench.draw.Stop();
    QVERIFY(bench.Tick());
    QCOMPARE(bench.ended.size(), 1);
    const QStringList rest = bench.ended.first().first;
    QCOMPARE(rest.size(), won);
    QCOMPARE(rest.first(4), bench.LastShown());
    QCOMPARE(QSet<QString>(rest.cbegin(), rest.cend()).size(), won);
    for (const QString &photo : rest)
        QVERIFY2(QFileInfo::exists(photo) && photo.startsWith(bench.folder), qPrintable(photo));
}

void TestDrawController::sealedDrawRestsOnItsPicks_data()
{
    QTest::addColumn<int>("tiles");
    QTest::addColumn<bool>("slowDown");
    QTest::addColumn<int>("draw");
    for (int draw = 1; draw <= 3; ++draw) {
        QTest::addRow("single, at once, draw %d", draw) << 1 << false << draw;
        QTest::addRow("single, slowing down, draw %d", draw) << 1 << true << draw;
        QTest::addRow("grid, at once, draw %d", draw) << 3 << false << draw;
        QTest::addRow("grid, slowing down, draw %d", draw) << 3 << true << draw;
    }
}

// With a seal the winners are the seed's picks over the pool in its sorted order, decided at
// the stop: the draw flashes as ever and its last tick shows exactly them.
void TestDrawController::sealedDrawRestsOnItsPicks()
{
    QFETCH(int, tiles);
    QFETCH(bool, slowDown);
    QFETCH(int, draw);
    TDrawBench bench(12);
    // The pool leaves the first three photos out (earlier winners).
    TDrawPhotos photos = bench.draw.Photos();
    photos.pool = { 3, 4, 5, 6, 7, 8, 9, 10, 11 };
    bench.draw.SetPhotos(photos);
    QStringList poolNames;
    for (int index : photos.pool)
        poolNames << photos.files.at(index);
    const QByteArray seed
        = QByteArray::fromHex("1d0fea39ec33ff7543f345be85d1ccd34d6d864297d4151b737802cb294a338c");
    const QStringList pool = SealedDraw::SortedPool(poolNames);
    bench.draw.SetSeal(TSeal { seed, draw, pool });
    QStringList expected;
    for (int position : SealedDraw::Winners(seed, draw, int(pool.size()), tiles))
        expected << bench.folder + u'/' + pool.at(position);

    bench.slowDown = slowDown;
    bench.shape.cells = { QRect(0, 0, 200, 150), QRect(200, 0, 200, 150), QRect(400, 0, 200, 150) };
    bench.draw.Start(tiles, 50);
    for (int tick = 0; tick < 5; ++tick)
        QVERIFY(bench.Tick());
    bench.draw.Stop();
    int ticks = 0;
    while (bench.ended.isEmpty() && ticks < 100) {
        QVERIFY(bench.Tick());
        ++ticks;
    }
    QCOMPARE(bench.ended.size(), 1);
    QCOMPARE(bench.ended.first().first, expected);
    QCOMPARE(bench.LastShown(), expected);
    if (slowDown)
        QVERIFY(ticks > 3); // the slow-down's ticks flashed before the last
    else
        QCOMPARE(ticks, 1);
    if (tiles == 1)
        QCOMPARE(bench.draw.CurrentPhoto(), expected.first());
}

void TestDrawController::sealedDrawStoppedWhileATickWaits_data()
{
    QTest::addColumn<int>("tiles");
    QTest::newRow("single") << 1;
    QTest::newRow("grid") << 3;
}

// On a slow machine the stop comes while a tick picked before it still waits for its pictures:
// that tick shows other photos, and the draw rests only on the decided ones after it.
void TestDrawController::sealedDrawStoppedWhileATickWaits()
{
    QFETCH(int, tiles);
    TDrawBench bench(9);
    const TDrawPhotos photos = bench.draw.Photos();
    const QByteArray seed(32, '\x5a');
    const QStringList pool = SealedDraw::SortedPool(photos.files);
    bench.draw.SetSeal(TSeal { seed, 1, pool });
    QStringList expected;
    for (int position : SealedDraw::Winners(seed, 1, int(pool.size()), tiles))
        expected << bench.folder + u'/' + pool.at(position);
    bench.shape.cells = { QRect(0, 0, 200, 150), QRect(200, 0, 200, 150), QRect(400, 0, 200, 150) };
    bench.draw.Start(tiles, 50);
    bench.draw.Timer()->Fire(); // photos never decoded yet: the tick waits for them
    QVERIFY(bench.draw.TickWaiting());
    bench.draw.Stop();
    QVERIFY(QTest::qWaitFor([&] { return !bench.draw.TickWaiting(); }, 10000));
    for (int ticks = 0; bench.ended.isEmpty() && ticks < 10; ++ticks)
        QVERIFY(bench.Tick());
    QCOMPARE(bench.ended.size(), 1);
    QCOMPARE(bench.ended.first().first, expected);
    QCOMPARE(bench.LastShown(), expected);
}

void TestDrawController::unreadablePhotoIsToldOnceAndNeverWins()
{
    // Two good photos and two that are no JPEG: the single frame alternates between the four
    // picks; a grid of two never picks a broken one again once it was told.
    for (int tiles : { 1, 2 }) {
        TDrawBench bench(2, { QStringLiteral("broken-a.jpg"), QStringLiteral("broken-b.jpg") });
        bench.shape.cells = { QRect(0, 0, 300, 200), QRect(300, 0, 300, 200) };
        bench.draw.Start(tiles, 50);
        for (int tick = 0; tick < 40; ++tick)
            QVERIFY(bench.Tick());
        QCOMPARE(QSet<QString>(bench.unreadable.begin(), bench.unreadable.end()).size(),
            bench.unreadable.size());
        QVERIFY2(!bench.unreadable.isEmpty(), "no broken photo picked in 40 ticks");
        for (const QString &photo : bench.unreadable)
            QVERIFY(photo.contains(QLatin1String("broken")));
        // Stop on whatever is on show: a broken photo is never among the winners.
        bench.draw.Stop();
        while (bench.ended.isEmpty())
            QVERIFY(bench.Tick());
        const QStringList winners = bench.ended.first().first;
        QCOMPARE(winners.size(), tiles);
        for (const QString &photo : winners)
            QVERIFY2(!photo.contains(QLatin1String("broken")), qPrintable(photo));
    }
}

void TestDrawController::folderGoneStopsOnThePhotosShown_data()
{
    QTest::addColumn<int>("ticksBefore");
    QTest::newRow("after photos were shown") << 3;
    QTest::newRow("before the first photo") << 0;
}

void TestDrawController::folderGoneStopsOnThePhotosShown()
{
    QFETCH(int, ticksBefore);
    TDrawBench bench(3);
    bench.draw.Start(1, 50);
    for (int i = 0; i < ticksBefore; ++i)
        QVERIFY(bench.Tick());
    const QStringList before = ticksBefore > 0 ? bench.LastShown() : QStringList();
    QVERIFY(QDir(bench.folder).removeRecursively());
    // The next pick may still be in the memory: the draw ends at the first one that is not.
    for (int i = 0; i < 20 && bench.ended.isEmpty(); ++i)
        QVERIFY(bench.Tick());
    QCOMPARE(bench.ended.size(), 1);
    QVERIFY(bench.ended.first().second);
    QCOMPARE(bench.draw.State(), TDrawState::Idle);
    QVERIFY(!bench.draw.Timer()->Enabled());
    // Only a photo this draw showed has won it; none when it showed none.
    QCOMPARE(bench.ended.first().first, before);
    QVERIFY(bench.unreadable.isEmpty()); // a folder gone is not a broken photo
}

void TestDrawController::changedPhotoIsNeverShownFromItsOldPicture()
{
    // One photo, prepared while green; replaced by a blue one of the same size before the tick.
    TDrawBench bench(1);
    bench.draw.Start(1, 50);
    QVERIFY(bench.Tick());
    QCOMPARE(bench.shown.last().first().picture.image.pixelColor(5, 5).green() > 200, true);
    const QString photo = bench.shown.last().first().photo;
    TestFiles::WriteJpeg(photo, 160, 120, Qt::blue);
    QFile file(photo);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(
        QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    file.close();
    QVERIFY(bench.Tick());
    const QColor shown = bench.shown.last().first().picture.image.pixelColor(5, 5);
    QVERIFY2(shown.blue() > 200 && shown.green() < 60, qPrintable(shown.name()));
}

void TestDrawController::newLibraryTakesEffectAtTheNextTick()
{
    // Picks drawn ahead from the library before are never shown once another is given.
    TDrawBench bench(5);
    bench.draw.Start(1, 50);
    QVERIFY(bench.Tick());
    QVERIFY(bench.Tick());
    const QString other = bench.dir.filePath(QStringLiteral("other"));
    QDir().mkpath(other);
    TestFiles::WriteJpeg(other + QStringLiteral("/q0.jpg"), 100, 80, Qt::red);
    TestFiles::WriteJpeg(other + QStringLiteral("/q1.jpg"), 100, 80, Qt::blue);
    bench.draw.SetPhotos(
        { other, { QStringLiteral("q0.jpg"), QStringLiteral("q1.jpg") }, { 0, 1 } });
    for (int i = 0; i < 4; ++i) {
        QVERIFY(bench.Tick());
        QVERIFY2(bench.shown.last().first().photo.startsWith(other),
            qPrintable(bench.shown.last().first().photo));
    }
}

void TestDrawController::otherViewGetsEveryPictureAtItsOwnSize()
{
    // A projector's view at 1.5 times the stage: every tile of every tick comes with the same
    // photo prepared for the view's place, single frame and grid alike.
    for (int tiles : { 1, 3 }) {
        TDrawBench bench(6);
        bench.shape.cells
            = { QRect(0, 0, 200, 150), QRect(200, 0, 200, 150), QRect(400, 0, 200, 150) };
        bench.draw.SetViews([] { return QList<TViewScale> { { 1.5 } }; });
        bench.draw.Start(tiles, 50);
        for (int tick = 0; tick < 4; ++tick) {
            QVERIFY(bench.Tick());
            for (const TShownTile &tile : bench.shown.last()) {
                QVERIFY(tile.picture.ok);
                QCOMPARE(tile.views.size(), 1);
                const TDecodedPicture &view = tile.views.first();
                QVERIFY(view.ok);
                const QRect place = Framing::Scaled(tile.place, 1.5);
                // Fitted to the view's place as the stage's picture is fitted to its own.
                QVERIFY2(qAbs(view.drawSize.width() - tile.picture.drawSize.width() * 1.5) <= 1,
                    qPrintable(QStringLiteral("%1 for %2")
                                   .arg(view.drawSize.width())
                                   .arg(tile.picture.drawSize.width())));
                QVERIFY(view.drawSize.width() <= place.width()
                    && view.drawSize.height() <= place.height());
            }
        }
    }
}

QTEST_MAIN(TestDrawController)
#include "tst_drawcontroller.moc"
