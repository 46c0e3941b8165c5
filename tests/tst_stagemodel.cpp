// What the stage shows, as a model with no window: the grid's tiles and their plates through a
// draw, the winners a stop decided, a big draw's pages and the line that names them, and the
// notices with the absent winner's question, which go by themselves.

#include <QSignalSpy>
#include <QTest>

#include "draw/stagemodel.h"

namespace
{

QStringList TilePhotos(const TStageModel &stage)
{
    QStringList photos;
    for (const TStageModel::TTile &tile : stage.GridTiles())
        photos << tile.photo;
    return photos;
}

// A plate names the photo's person: here, the photo's name upper-cased.
void GivePlates(TStageModel &stage)
{
    stage.SetPlates([](const QString &photo) { return TPlateText { photo.toUpper(), {} }; });
}

} // namespace

class TestStageModel : public QObject
{
    Q_OBJECT
private slots:
    void tilesFollowTicksAndDecidedWinners_data();
    void tilesFollowTicksAndDecidedWinners();
    void frameNamesTheDecidedWinner();
    void pagesOfABigDrawAndTheirLine();
    void noticesGoByThemselvesAndEndTheAbsentQuestion();
    void clearLeavesTheBackgroundAlone();
};

void TestStageModel::tilesFollowTicksAndDecidedWinners_data()
{
    QTest::addColumn<QStringList>("tick");
    QTest::addColumn<QStringList>("decided");
    QTest::addColumn<QStringList>("shown"); // after the tick
    QTest::addColumn<bool>("tickChanged");
    QTest::addColumn<QStringList>("rest"); // after the decided winners
    QTest::addColumn<bool>("decidedChanged");
    const QStringList abc { "a", "b", "c" };
    QTest::newRow("the stop decides what the tick showed")
        << abc << abc << abc << true << abc << false;
    QTest::newRow("a tile that could not be read keeps its photo, then shows its winner")
        << QStringList { "a", "", "c" } << QStringList { "a", "x", "c" }
        << QStringList { "a", "", "c" } << true << QStringList { "a", "x", "c" } << true;
    QTest::newRow("a tick of nothing readable changes nothing")
        << QStringList { "", "", "" } << QStringList { "x", "y", "z" } << QStringList { "", "", "" }
        << false << QStringList { "x", "y", "z" } << true;
    QTest::newRow("more photos than tiles: the extra go nowhere")
        << QStringList { "a", "b", "c", "d" } << QStringList { "a", "b", "c", "d" } << abc << true
        << abc << false;
}

void TestStageModel::tilesFollowTicksAndDecidedWinners()
{
    QFETCH(QStringList, tick);
    QFETCH(QStringList, decided);
    QFETCH(QStringList, shown);
    QFETCH(bool, tickChanged);
    QFETCH(QStringList, rest);
    QFETCH(bool, decidedChanged);

    TStageModel stage;
    GivePlates(stage);
    stage.StartGrid(3);
    QCOMPARE(TilePhotos(stage), QStringList({ "", "", "" }));
    QSignalSpy changed(&stage, &TStageModel::Changed);
    QCOMPARE(stage.ShowTiles(tick), tickChanged);
    QCOMPARE(changed.count(), tickChanged ? 1 : 0); // one change a tick, however many tiles
    QCOMPARE(TilePhotos(stage), shown);
    QCOMPARE(stage.ShowDecided(decided), decidedChanged);
    QCOMPARE(TilePhotos(stage), rest);
    for (const TStageModel::TTile &tile : stage.GridTiles())
        QCOMPARE(tile.plate.name, tile.photo.toUpper());
    QVERIFY(stage.PhotoOnShow().isEmpty()); // the frame is not the grid's
}

void TestStageModel::frameNamesTheDecidedWinner()
{
    TStageModel stage;
    QVERIFY(stage.ShowPhoto("a"));
    QVERIFY(!stage.ShowPhoto("a"));
    QVERIFY(!stage.ShowDecided({ "a" }));
    QVERIFY(stage.ShowDecided({ "b" }));
    QCOMPARE(stage.PhotoOnShow(), QStringLiteral("b"));
    QCOMPARE(stage.Tiles(), 0);
}

void TestStageModel::pagesOfABigDrawAndTheirLine()
{
    TStageModel stage;
    GivePlates(stage);
    stage.SetPrizeText("一等奖");
    QCOMPARE(stage.Line(), QStringLiteral("一等奖"));
    const QStringList winners { "a", "b", "c", "d", "e", "f", "g" };
    stage.StartGrid(3);
    stage.ShowTiles(winners.mid(0, 3));
    stage.SetPages(winners, 3);
    QCOMPARE(stage.Line(), QStringLiteral("一等奖  第 1/3 页"));
    QVERIFY(stage.MorePages());
    stage.NextPage();
    QCOMPARE(TilePhotos(stage), QStringList({ "d", "e", "f" }));
    QCOMPARE(stage.Tile(1).plate.name, QStringLiteral("E"));
    stage.NextPage();
    QCOMPARE(TilePhotos(stage), QStringList({ "g" })); // a short last page has fewer tiles
    QCOMPARE(stage.Line(), QStringLiteral("一等奖  第 3/3 页"));
    QVERIFY(!stage.MorePages());
    stage.NextPage(); // past the last: nothing moves
    QCOMPARE(TilePhotos(stage), QStringList({ "g" }));
    stage.SetPrizeText(QString());
    QCOMPARE(stage.Line(), QStringLiteral("第 3/3 页"));
    stage.SetPages({}, 0);
    QCOMPARE(stage.Line(), QString());
}

void TestStageModel::noticesGoByThemselvesAndEndTheAbsentQuestion()
{
    TStageModel stage;
    stage.ShowNotice("照片目录已不存在：\r\n/photos", 30);
    QCOMPARE(stage.Notice(), QStringLiteral("照片目录已不存在：\n/photos"));
    QTRY_VERIFY_WITH_TIMEOUT(stage.Notice().isEmpty(), 5000);

    stage.AskAbsent(4, "缺席：张三？再按 A 确认");
    QCOMPARE(stage.AbsentAsked(), std::optional<qsizetype>(4));
    // Another notice takes the line: A no longer answers the question it replaced.
    stage.ShowNotice("照片格式不正确");
    QVERIFY(!stage.AbsentAsked());
    stage.AskAbsent(4, "缺席：张三？再按 A 确认");
    stage.HideNotice();
    QVERIFY(!stage.AbsentAsked());
    QVERIFY(stage.Notice().isEmpty());
}

void TestStageModel::clearLeavesTheBackgroundAlone()
{
    TStageModel stage;
    stage.ShowPhoto("a");
    stage.StartGrid(2);
    stage.ShowTiles({ "a", "b" });
    stage.SetPages({ "a", "b", "c" }, 2);
    stage.ShowNotice("x");
    stage.SetBlank(true);
    stage.Clear();
    QCOMPARE(stage.Tiles(), 0);
    QVERIFY(stage.PhotoOnShow().isEmpty());
    QVERIFY(stage.Notice().isEmpty());
    QVERIFY(!stage.MorePages());
    QVERIFY(stage.Blank()); // the cover is the presenter's, not the winners'
}

QTEST_GUILESS_MAIN(TestStageModel)
#include "tst_stagemodel.moc"
