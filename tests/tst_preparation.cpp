// The preparation with no window: the pass started for a folder's photos, started again only when
// what the ticks ask for changes, paused by a draw and resumed at its end, and the requests it
// prepares by, which are the draw's own ticks' requests.

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "draw/drawcontroller.h"
#include "draw/preparation.h"
#include "media/photopipeline.h"
#include "testsupport.h"

namespace
{

// A folder of photos of different sizes, the pool's files, and a preparation on a stage of
// 800 x 600 with its single frame where the operator left it.
struct TPrepareBench {
    // Declared first because folder's initialiser uses it, and so destroyed last: the photos are
    // removed only after the pipeline is gone.
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("photos"));
    QStringList names;
    QStringList files;
    TPhotoPipeline pipeline;
    // Built on the pipeline above, which must be declared before it to be there first and to
    // outlive it.
    TPreparation preparation { pipeline };
    TStageShape shape;
    int tiles = 1;
    bool drawing = false;
    QList<int> started; // the total of every pass started
    int stateChanges = 0;

    // The callbacks set here capture this, so a bench must stay where it was built and not be
    // copied. They read files, tiles, shape and drawing at each call, which lets a test change
    // these fields between runs.
    explicit TPrepareBench(int photos)
    {
        QDir().mkpath(folder);
        const QSize sizes[] = { QSize(640, 480), QSize(1200, 900), QSize(300, 500), QSize(160, 120),
            QSize(1000, 400) };
        for (int i = 0; i < photos; ++i) {
            const QString name = QStringLiteral("p%1.jpg").arg(i, 2, 10, QChar('0'));
            // The growing offset keeps sizes apart once the five base sizes repeat: photo 0 is 640
            // x 480 and photo 5 is 650 x 490.
            const QSize size = sizes[i % std::size(sizes)] + QSize(2 * i, 2 * i);
            TestFiles::WriteJpeg(folder + u'/' + name, size.width(), size.height(), Qt::green);
            names << name;
            files << folder + u'/' + name;
        }
        shape.stage = QSize(800, 600);
        shape.frame = QRect(40, 30, 320, 240);
        preparation.SetWork([this] { return files; },
            [this] { return Preparation::RuleFor(folder, tiles, shape); });
        preparation.SetMayRun([this] { return !drawing; });
        // A report with nothing done yet is taken for the start of a pass, and its total is noted.
        // Tests count passes by the length of this list.
        QObject::connect(&pipeline, &TPhotoPipeline::PassProgress, [this](int done, int total) {
            if (done == 0)
                started << total;
        });
        QObject::connect(&preparation, &TPreparation::StateChanged, [this] { ++stateChanges; });
    }

    // Waits with the event loop running, so progress still arrives. A paused pass counts as
    // running, so it has to be resumed first or this gives up after 30 seconds.
    bool PassFinished()
    {
        return QTest::qWaitFor([this] { return !pipeline.PassRunning(); }, 30000);
    }
};

} // namespace

// Drives TPreparation through the bench, whose callbacks stand in for the window. Run decides at
// once: it does nothing while a draw is on, and otherwise starts a pass, resumes a paused one or
// leaves things as they are, depending on whether the rule has changed. Restart leaves that
// decision to a later run. The last test runs a real TDrawController on the same pipeline and
// compares its pictures with the requests made from the rule.
class TestPreparation : public QObject
{
    Q_OBJECT
private slots:
    void passStartsForTheFolder_data();
    void passStartsForTheFolder();
    void passStartsAgainOnlyWhenTheRuleChanges_data();
    void passStartsAgainOnlyWhenTheRuleChanges();
    void drawPausesThePassAndItsEndResumesIt();
    void whatWaitedForTheDrawJoinsThePass();
    void requestsAreTheTicksOwn_data();
    void requestsAreTheTicksOwn();
};

void TestPreparation::passStartsForTheFolder_data()
{
    QTest::addColumn<int>("photos");
    QTest::newRow("a folder of photos") << 5;
    QTest::newRow("an empty folder") << 0;
}

void TestPreparation::passStartsForTheFolder()
{
    QFETCH(int, photos);
    TPrepareBench bench(photos);
    // A folder loaded: the run comes once things have settled, not at once.
    bench.preparation.Restart();
    QVERIFY(bench.started.isEmpty());
    if (photos > 0) {
        // Comparing the whole list checks the total and also that one pass was started, not
        // several.
        QTRY_COMPARE_WITH_TIMEOUT(bench.started, QList<int> { photos }, 10000);
        QVERIFY(bench.PassFinished());
        QCOMPARE(bench.pipeline.PassDone(), photos);
    } else {
        // Nothing to prepare: no pass, and the count panel is told so.
        QTRY_COMPARE_WITH_TIMEOUT(bench.stateChanges, 1, 10000);
        QVERIFY(bench.started.isEmpty());
        QCOMPARE(bench.pipeline.PassTotal(), 0);
    }
}

void TestPreparation::passStartsAgainOnlyWhenTheRuleChanges_data()
{
    QTest::addColumn<bool>("centre");
    QTest::addColumn<bool>("natural");
    QTest::addColumn<QRect>("frame"); // where the frame stands at the second run
    QTest::addColumn<QSize>("stage");
    QTest::addColumn<int>("tiles");
    QTest::addColumn<bool>("folderAnew");
    QTest::addColumn<bool>("again");
    const QRect frame(40, 30, 320, 240);
    // Moved and resized each change one thing only: the first keeps the size, the second the top
    // left corner. The rows below can then tell which of the two the rule depends on.
    const QRect moved = frame.translated(25, 10);
    const QRect resized(frame.topLeft(), QSize(400, 300));
    const QSize stage(800, 600);
    // clang-format off
    QTest::newRow("nothing changed") << false << false << frame << stage << 1 << false << false;
    QTest::newRow("fixed frame moved") << false << false << moved << stage << 1 << false << true;
    QTest::newRow("fixed frame resized") << false << false << resized << stage << 1 << false << true;
    // Centring makes the frame's position irrelevant, while its size still counts.
    QTest::newRow("centred frame moved") << true << false << moved << stage << 1 << false << false;
    QTest::newRow("centred frame resized") << true << false << resized << stage << 1 << false << true;
    // At the photo's own size it is the other way round: the position counts and the frame's size
    // does not. With both ticks set, neither does.
    QTest::newRow("natural frame moved") << false << true << moved << stage << 1 << false << true;
    QTest::newRow("natural frame resized") << false << true << resized << stage << 1 << false << false;
    QTest::newRow("natural centred, moved and resized")
        << true << true << QRect(5, 5, 90, 60) << stage << 1 << false << false;
    QTest::newRow("stage resized") << false << false << frame << QSize(1024, 768) << 1 << false << true;
    QTest::newRow("a grid now") << false << false << frame << stage << 4 << false << true;
    // The rule is the same as before, but Restart makes the next run start a pass all the same.
    QTest::newRow("folder loaded anew") << false << false << frame << stage << 1 << true << true;
    // clang-format on
}

void TestPreparation::passStartsAgainOnlyWhenTheRuleChanges()
{
    QFETCH(bool, centre);
    QFETCH(bool, natural);
    QFETCH(QRect, frame);
    QFETCH(QSize, stage);
    QFETCH(int, tiles);
    QFETCH(bool, folderAnew);
    QFETCH(bool, again);
    TPrepareBench bench(6);
    bench.shape.centre = centre;
    bench.shape.natural = natural;
    // Called directly, Run starts the pass before it returns, so the count can be checked on the
    // next line.
    bench.preparation.Run();
    QCOMPARE(bench.started.size(), 1);
    QVERIFY(bench.PassFinished());

    bench.shape.frame = frame;
    bench.shape.stage = stage;
    // The cells are set for every row, also those with one tile. "nothing changed" therefore shows
    // that cells do not count towards a single frame's rule.
    bench.shape.cells = { QRect(0, 0, 400, 300), QRect(400, 0, 400, 300), QRect(0, 300, 400, 300),
        QRect(400, 300, 400, 300) };
    bench.tiles = tiles;
    if (folderAnew)
        bench.preparation.Restart();
    bench.preparation.Run();
    // Checked before waiting, as the second run has already decided by now.
    QCOMPARE(bench.started.size(), again ? 2 : 1);
    QVERIFY(bench.PassFinished());
    QCOMPARE(bench.pipeline.PassTotal(), 6);
}

void TestPreparation::drawPausesThePassAndItsEndResumesIt()
{
    // Enough photos that some are not yet begun at the pause. With no more than the workers take
    // at once, the pass could finish and leave nothing to resume.
    constexpr int kPhotos = 24;
    TPrepareBench bench(kPhotos);
    QSignalSpy atRest(&bench.preparation, &TPreparation::AtRest);
    bench.preparation.Run();
    QCOMPARE(bench.started.size(), 1);
    // A draw starts: the pass finishes the photos it has begun and begins no more.
    bench.drawing = true;
    // The drawing flag is set first, so a run that comes after the pause is refused.
    bench.preparation.Pause();
    QCOMPARE(bench.stateChanges, 1);
    QVERIFY(bench.pipeline.PassPaused());
    // Lets the workers finish what they have begun, then gives anything queued for this thread its
    // turn, so that PassDone is settled when read.
    bench.pipeline.WaitForIdle();
    QCoreApplication::processEvents();
    QVERIFY(bench.pipeline.PassRunning());
    const int done = bench.pipeline.PassDone();
    QVERIFY2(done < kPhotos, qPrintable(QString::number(done)));
    // A run during the draw (the stage resized under it) decides nothing.
    bench.shape.stage = QSize(1024, 768);
    bench.preparation.Run();
    QVERIFY(bench.pipeline.PassPaused());
    // Still the one signal from the first run: a run refused during a draw does not announce rest
    // either.
    QCOMPARE(atRest.size(), 1);
    QCOMPARE(bench.started.size(), 1);

    // The draw's end: the same rule resumes the pass where it stood.
    bench.drawing = false;
    // The old stage size has to be back before the run. With 1024 x 768 the rule would differ and
    // a second pass would start instead of the paused one going on.
    bench.shape.stage = QSize(800, 600);
    bench.preparation.Run();
    QVERIFY(!bench.pipeline.PassPaused());
    QCOMPARE(bench.started.size(), 1);
    QCOMPARE(atRest.size(), 2);
    QVERIFY(bench.PassFinished());
    QCOMPARE(bench.pipeline.PassDone(), kPhotos);
}

void TestPreparation::whatWaitedForTheDrawJoinsThePass()
{
    // Photos copied in during a draw are taken at rest, as the run begins: they are in its pass.
    TPrepareBench bench(3);
    const QString late = bench.folder + QStringLiteral("/late.jpg");
    TestFiles::WriteJpeg(late, 200, 150);
    // AtRest comes before the run asks for the files, so a photo added here is in the same pass: 3
    // + 1 = 4. The check keeps a further run from adding it twice.
    QObject::connect(&bench.preparation, &TPreparation::AtRest, [&] {
        if (!bench.files.contains(late))
            bench.files << late;
    });
    bench.preparation.Run();
    QCOMPARE(bench.started, QList<int> { 4 });
}

void TestPreparation::requestsAreTheTicksOwn_data()
{
    QTest::addColumn<int>("tiles");
    QTest::addColumn<bool>("centre");
    QTest::addColumn<bool>("natural");
    QTest::addColumn<double>("view"); // the projector's window's scale; 0: none
    QTest::newRow("single frame") << 1 << false << false << 0.0;
    QTest::newRow("single frame, centred") << 1 << true << false << 0.0;
    QTest::newRow("single frame, the photo's size") << 1 << false << true << 0.0;
    QTest::newRow("single frame, the photo's size, centred") << 1 << true << true << 0.0;
    QTest::newRow("a grid's cells") << 4 << false << false << 0.0;
    QTest::newRow("single frame and the projector") << 1 << true << true << 1.75;
    QTest::newRow("a grid's cells and the projector") << 4 << false << false << 1.75;
}

void TestPreparation::requestsAreTheTicksOwn()
{
    QFETCH(int, tiles);
    QFETCH(bool, centre);
    QFETCH(bool, natural);
    QFETCH(double, view);
    const QList<TViewScale> views = view > 0 ? QList<TViewScale> { { view } } : QList<TViewScale>();
    TPrepareBench bench(10);
    bench.shape.frame = QRect(37, 23, 300, 220);
    bench.shape.centre = centre;
    bench.shape.natural = natural;
    if (tiles > 1)
        bench.shape.cells = { QRect(10, 10, 380, 280), QRect(410, 10, 380, 280),
            QRect(10, 310, 380, 280), QRect(410, 310, 380, 280) };
    // The rule gets the same tiles, shape and views as the draw below. If they differed, the
    // requests compared at the end would not match.
    const TPassRule rule = Preparation::RuleFor(bench.folder, tiles, bench.shape, views);

    QList<int> pool;
    for (int i = 0; i < bench.names.size(); ++i)
        pool << i;
    // The bench's preparation is never run in this test, so the pictures found prepared below come
    // from the draw's own ticks.
    TDrawController draw(bench.pipeline);
    draw.SetPhotos({ bench.folder, bench.names, pool });
    draw.SetStage([&] { return bench.shape; });
    draw.SetViews([&] { return views; });
    // In manual mode a tick comes only from Fire, so each one can be waited for and checked before
    // the next.
    draw.Timer()->SetManual(true);
    QList<TShownTile> shown;
    QObject::connect(
        &draw, &TDrawController::Shown, [&](const QList<TShownTile> &ticked) { shown << ticked; });
    draw.Start(tiles, 50);
    int checked = 0;
    for (int tick = 0; tick < 4; ++tick) {
        shown.clear();
        draw.Timer()->Fire();
        // A tick may have to wait for its pictures to be decoded. They are in shown only once it
        // no longer waits.
        QVERIFY(QTest::qWaitFor([&] { return !draw.TickWaiting(); }, 10000));
        QCOMPARE(shown.size(), tiles);
        for (const TShownTile &tile : std::as_const(shown)) {
            QVERIFY(tile.picture.ok);
            // The tick's pictures are the ones the pass's requests make, and are kept under them.
            const QList<TDecodeRequest> requests
                = Preparation::RequestsFor(rule, tile.photo, bench.pipeline.Header(tile.photo));
            // The stage's request comes first, then one for each view, so a projector makes two.
            // The loop below relies on this order, reading view i - 1 for request i.
            QCOMPARE(requests.size(), 1 + views.size());
            for (int i = 0; i < requests.size(); ++i) {
                const TDecodedPicture &picture = i == 0 ? tile.picture : tile.views.at(i - 1);
                QCOMPARE(picture.drawSize, requests.at(i).drawSize);
                QCOMPARE(picture.area, requests.at(i).visible);
                QVERIFY(bench.pipeline.Prepared(requests.at(i)));
            }
            ++checked;
        }
    }
    QCOMPARE(checked, 4 * tiles);
}

QTEST_MAIN(TestPreparation)
#include "tst_preparation.moc"
