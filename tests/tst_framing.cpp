// Where a photo lands: the frame at a tick and the part of the photo it shows, for stages from a
// small window to a projector and photos from ID cards to phone cameras.

#include <QtTest>

#include "core/framing.h"

// Checks the geometry functions in Framing with plain rectangles and sizes, without loading a
// picture or opening a window. The cases follow a photo's way to the stage: the frame is fitted
// and placed below the band at the top, the picture is centred in that frame, the part on the
// stage is requested, and the name plate is set. The later cases do the same for a grid of tiles,
// each with a plate of its own. Most expected values are whole-pixel rectangles worked out by
// hand, so a change of rounding shows up as a failure. The metatype declaration lets a grid cell
// travel through a test data column.
Q_DECLARE_METATYPE(Framing::TGridCell)

class TestFraming : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs the slots by name: the one ending in _data fills a table, and its partner then
    // runs once for each row. Renaming one means renaming the other, or the rows no longer reach
    // the test.
    void naturalSizeFitsTheStage_data();
    void naturalSizeFitsTheStage();
    void centredForItsOwnSize_data();
    void centredForItsOwnSize();
    void frameAreaBelowTheBand_data();
    void frameAreaBelowTheBand();
    void frameStandsBelowTheBand_data();
    void frameStandsBelowTheBand();
    void pictureCentredInItsFrame_data();
    void pictureCentredInItsFrame();
    void requestCoversWhatIsOnTheStage_data();
    void requestCoversWhatIsOnTheStage();
    void namePlateUnderTheFrame_data();
    void namePlateUnderTheFrame();
    void gridFitsEveryStage_data();
    void gridFitsEveryStage();
    // Has no _data partner, so it runs once with its cases written out in the body.
    void gridUsesTheStage();
    void legibleTilesPerPage_data();
    void legibleTilesPerPage();
    void gridTileShape_data();
    void gridTileShape();
    void tilePlateUnderThePicture_data();
    void tilePlateUnderThePicture();
};

void TestFraming::naturalSizeFitsTheStage_data()
{
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<QSize>("stage");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("fits: as it is") << QSize(600, 800) << QSize(1690, 1013) << QSize(600, 800);
    QTest::newRow("exactly the stage")
        << QSize(1690, 1013) << QSize(1690, 1013) << QSize(1690, 1013);
    // The height decides: 1013 * 4032 / 3024 is 1350.67, cut to 1350. Rounding up instead would
    // break this row and the next, where 759.75 becomes 759.
    QTest::newRow("12 MP landscape") << QSize(4032, 3024) << QSize(1690, 1013) << QSize(1350, 1013);
    QTest::newRow("12 MP portrait") << QSize(3024, 4032) << QSize(1690, 1013) << QSize(759, 1013);
    // Close to 16:9 but not exact: 1080 * 5640 / 3172 is 1920.3, which must still count as fitting
    // 1920 once the fraction is cut. Deciding on the fraction would fit by width and give a height
    // of 1079.
    QTest::newRow("wide camera photo")
        << QSize(5640, 3172) << QSize(1920, 1080) << QSize(1920, 1080);
    QTest::newRow("too wide only") << QSize(2000, 500) << QSize(1000, 800) << QSize(1000, 250);
    QTest::newRow("too high only") << QSize(500, 2000) << QSize(1000, 800) << QSize(200, 800);
    QTest::newRow("no stage yet: no limit")
        << QSize(4032, 3024) << QSize(0, 0) << QSize(4032, 3024);
}

void TestFraming::naturalSizeFitsTheStage()
{
    // QFETCH finds a column by its name at run time and checks its type, so the variable must
    // match the addColumn call exactly; the compiler does not notice a mismatch.
    QFETCH(QSize, natural);
    QFETCH(QSize, stage);
    QFETCH(QSize, expected);
    QCOMPARE(Framing::NaturalFrameSize(natural, stage), expected);
    // The tick places the frame by the same rule, wherever it stood.
    const QRect frame
        = Framing::NextFrameRect(QRect(-300, 40, 5640, 3172), stage, 0, false, natural);
    QCOMPARE(frame.size(), expected);
    // With no band and no centring the corner stays put even at x = -300, off the stage. Only the
    // size follows the photo.
    QCOMPARE(frame.topLeft(), QPoint(-300, 40));
}

void TestFraming::centredForItsOwnSize_data()
{
    QTest::addColumn<QRect>("frame"); // where the frame stood before the tick
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<QSize>("stage");
    QTest::addColumn<QRect>("expected");
    // The old frame must not influence the result: x is (1690 - 300) / 2 = 695 from the new width.
    // Centring with the old width of 800 would give 445, which is the right answer only for the
    // next row.
    QTest::newRow("small after large") << QRect(0, 0, 800, 600) << QSize(300, 400)
                                       << QSize(1690, 1013) << QRect(695, 306, 300, 400);
    QTest::newRow("large after small") << QRect(695, 306, 300, 400) << QSize(800, 600)
                                       << QSize(1690, 1013) << QRect(445, 206, 800, 600);
    QTest::newRow("camera photo fitted") << QRect(10, 10, 50, 50) << QSize(4032, 3024)
                                         << QSize(1690, 1013) << QRect(170, 0, 1350, 1013);
    QTest::newRow("same size") << QRect(0, 0, 300, 400) << QSize(300, 400) << QSize(1000, 1000)
                               << QRect(350, 300, 300, 400);
    // Odd remainders are cut, not rounded: (1000 - 301) / 2 is 349.5 and gives 349, so the spare
    // pixel falls on the right.
    QTest::newRow("odd sizes") << QRect(0, 0, 1, 1) << QSize(301, 401) << QSize(1000, 1001)
                               << QRect(349, 300, 301, 401);
}

void TestFraming::centredForItsOwnSize()
{
    QFETCH(QRect, frame);
    QFETCH(QSize, natural);
    QFETCH(QSize, stage);
    QFETCH(QRect, expected);
    QCOMPARE(Framing::NextFrameRect(frame, stage, 0, true, natural), expected);
    // Without natural size the frame keeps its size and is centred for it.
    const QRect kept = Framing::NextFrameRect(frame, stage, 0, true, std::nullopt);
    // The same rows serve a second time with the photo's size withheld, so the old frame's own
    // size now decides the centre. For the first row that is 800 x 600 at 445,206.
    QCOMPARE(kept.size(), frame.size());
    QCOMPARE(kept.topLeft(),
        QPoint((stage.width() - frame.width()) / 2, (stage.height() - frame.height()) / 2));
}

void TestFraming::frameAreaBelowTheBand_data()
{
    QTest::addColumn<QSize>("stage");
    QTest::addColumn<int>("top"); // the prize line's band's lower edge
    QTest::addColumn<QRect>("expected");
    QTest::newRow("no band: the whole stage") << QSize(1920, 1080) << 0 << QRect(0, 0, 1920, 1080);
    QTest::newRow("band") << QSize(1920, 1080) << 112 << QRect(0, 112, 1920, 968);
    QTest::newRow("band on a small stage") << QSize(798, 640) << 45 << QRect(0, 45, 798, 595);
    // The band's edge is held to the stage: 100 becomes 60, which leaves a height of 0 and not
    // -40. The next row does the same with 40 on a stage of height 0.
    QTest::newRow("band below the stage: no room") << QSize(800, 60) << 100 << QRect(0, 60, 800, 0);
    QTest::newRow("no stage yet") << QSize(0, 0) << 40 << QRect(0, 0, 0, 0);
}

void TestFraming::frameAreaBelowTheBand()
{
    QFETCH(QSize, stage);
    QFETCH(int, top);
    QFETCH(QRect, expected);
    QCOMPARE(Framing::FrameArea(stage, top), expected);
}

void TestFraming::frameStandsBelowTheBand_data()
{
    QTest::addColumn<QRect>("frame"); // where the frame stood before the tick (or was designed)
    QTest::addColumn<QSize>("natural"); // invalid: the frame keeps its size
    QTest::addColumn<bool>("centre");
    QTest::addColumn<int>("top");
    QTest::addColumn<QRect>("expected");
    // On a 1920 × 1080 stage. Centred: in the room below the band, fitted to its height.
    QTest::newRow("portrait, centred below the band")
        << QRect(0, 0, 800, 600) << QSize(600, 800) << true << 112 << QRect(660, 196, 600, 800);
    // The room is 1080 - 112 = 968 high, so the width is 968 * 3 / 4 = 726 and x is (1920 - 726) /
    // 2 = 597. Fitting to the whole stage first would give 810 x 1080, too tall for the room.
    QTest::newRow("camera portrait as tall as the room")
        << QRect(0, 0, 800, 600) << QSize(3024, 4032) << true << 112 << QRect(597, 112, 726, 968);
    QTest::newRow("landscape fitted to the room")
        << QRect(0, 0, 800, 600) << QSize(4032, 3024) << true << 112 << QRect(315, 112, 1290, 968);
    // The vertical centre is that of the room, not of the stage: 112 + (968 - 600) / 2 = 296.
    QTest::newRow("designed size, centred below the band")
        << QRect(10, 10, 800, 600) << QSize() << true << 112 << QRect(560, 296, 800, 600);
    // Not centred: a place in the band goes down to its edge, a place below it stays.
    QTest::newRow("designed place in the band")
        << QRect(200, 40, 800, 600) << QSize() << false << 112 << QRect(200, 112, 800, 600);
    // Moving the frame down is not enough here: at y = 112 a height of 1080 would pass the lower
    // edge, so it is cut to 968.
    QTest::newRow("designed place over the whole stage")
        << QRect(0, 0, 1920, 1080) << QSize() << false << 112 << QRect(0, 112, 1920, 968);
    QTest::newRow("designed place below the band")
        << QRect(200, 200, 800, 600) << QSize() << false << 112 << QRect(200, 200, 800, 600);
    // The old frame supplies only the place. Its empty size does not matter, since the photo's
    // size, fitted to the room, replaces it.
    QTest::newRow("natural size at a place in the band")
        << QRect(200, 0, 0, 0) << QSize(3024, 4032) << false << 112 << QRect(200, 112, 726, 968);
    // Without a band nothing moves that did not move before, off the stage included.
    QTest::newRow("no band: centred on the stage")
        << QRect(0, 0, 800, 600) << QSize(3024, 4032) << true << 0 << QRect(555, 0, 810, 1080);
    QTest::newRow("no band: designed place at the top")
        << QRect(200, 0, 800, 600) << QSize() << false << 0 << QRect(200, 0, 800, 600);
    QTest::newRow("no band: designed place above the stage")
        << QRect(200, -40, 800, 600) << QSize() << false << 0 << QRect(200, -40, 800, 600);
}

void TestFraming::frameStandsBelowTheBand()
{
    QFETCH(QRect, frame);
    QFETCH(QSize, natural);
    QFETCH(bool, centre);
    QFETCH(int, top);
    QFETCH(QRect, expected);
    const QSize stage(1920, 1080);
    // A default-constructed QSize is -1 x -1 and therefore not valid, which is how a row says that
    // there is no natural size.
    const std::optional<QSize> photo = natural.isValid() ? std::optional(natural) : std::nullopt;
    const QRect next = Framing::NextFrameRect(frame, stage, top, centre, photo);
    QCOMPARE(next, expected);
    // Asked for only with a band, because without one a designed place may lie partly off the
    // stage, as in the row with y = -40.
    if (top > 0)
        QVERIFY(Framing::FrameArea(stage, top).contains(next));
}

void TestFraming::pictureCentredInItsFrame_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<QRect>("picture"); // where the whole picture is drawn in the frame
    // The height limits the scale: 300 x 400 becomes 450 x 600, and the spare 350 pixels of width
    // are split into 175 on either side.
    QTest::newRow("portrait in landscape")
        << QSize(800, 600) << QSize(300, 400) << QRect(175, 0, 450, 600);
    QTest::newRow("landscape in portrait")
        << QSize(600, 800) << QSize(400, 300) << QRect(0, 175, 600, 450);
    QTest::newRow("same shape") << QSize(800, 600) << QSize(1600, 1200) << QRect(0, 0, 800, 600);
    // The margin of 351 does not halve evenly, so the offset is cut to 175 and the right side is
    // one pixel wider.
    QTest::newRow("odd margin") << QSize(801, 600) << QSize(300, 400) << QRect(175, 0, 450, 600);
}

void TestFraming::pictureCentredInItsFrame()
{
    QFETCH(QSize, frame);
    QFETCH(QSize, natural);
    QFETCH(QRect, picture);
    // The expected drawn size comes from Qt's own aspect-ratio scaling, so the offset is tested on
    // its own and the request below must arrive at the same size independently.
    const QSize drawn = natural.scaled(frame, Qt::KeepAspectRatio);
    QCOMPARE(QRect(Framing::PictureOffset(frame, drawn), drawn), picture);
    // A frame on a large stage asks for the whole picture at that size.
    const TDecodeRequest request = Framing::RequestFor(
        QStringLiteral("p.jpg"), natural, QRect(QPoint(100, 100), frame), QSize(4000, 4000));
    QCOMPARE(request.drawSize, picture.size());
    // The visible part is measured from the drawn picture's corner, not from the frame or the
    // stage, so a picture wholly on the stage starts at 0,0 although the frame stands at 100,100.
    QCOMPARE(request.visible, QRect(QPoint(0, 0), picture.size()));
}

// In the first row the picture is drawn 450 x 600 with a margin of 175, so its left edge lies at
// -400 + 175 = -225 on the stage. The first 225 columns are off, and the other 225 are requested.
void TestFraming::requestCoversWhatIsOnTheStage_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<QSize>("stage");
    QTest::addColumn<QRect>("visible"); // in the drawn picture's coordinates
    // A portrait picture centred in a landscape frame whose left half is off the stage: the
    // picture's own left margin is off-stage first.
    QTest::newRow("half off to the left") << QRect(-400, 0, 800, 600) << QSize(300, 400)
                                          << QSize(1000, 1000) << QRect(225, 0, 225, 600);
    // The stage ends at 1000 and the frame starts at 900, so just the top 100 rows of the picture
    // are wanted.
    QTest::newRow("frame below the stage")
        << QRect(0, 900, 800, 600) << QSize(800, 600) << QSize(1000, 1000) << QRect(0, 0, 800, 100);
    // The picture starts at -100 + 175 = 75, inside the stage: what is cut off is empty margin,
    // and the request must still cover the whole picture.
    QTest::newRow("margin off, picture on") << QRect(-100, 0, 800, 600) << QSize(300, 400)
                                            << QSize(1000, 1000) << QRect(0, 0, 450, 600);
    QTest::newRow("entirely off") << QRect(2000, 0, 800, 600) << QSize(800, 600)
                                  << QSize(1000, 1000) << QRect();
}

void TestFraming::requestCoversWhatIsOnTheStage()
{
    QFETCH(QRect, frame);
    QFETCH(QSize, natural);
    QFETCH(QSize, stage);
    QFETCH(QRect, visible);
    const TDecodeRequest request
        = Framing::RequestFor(QStringLiteral("p.jpg"), natural, frame, stage);
    // For a picture wholly off the stage any empty rectangle will do; its position carries no
    // meaning and is not compared.
    if (visible.isNull())
        QVERIFY(request.visible.isEmpty());
    else
        QCOMPARE(request.visible, visible);
}

// In these rows the gap between frame and plate is a sixth of the plate's height with the fraction
// cut: 12 for 72, 8 for 51 and 4 for 24. The same gap is kept from the stage's lower edge when the
// plate has to lie over the frame.
void TestFraming::namePlateUnderTheFrame_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QSize>("stage");
    QTest::addColumn<QSize>("plate");
    QTest::addColumn<int>("top");
    QTest::addColumn<QRect>("expected");
    // The frame ends at 240 + 600 = 840, and the gap of 12 puts the plate at 852. Its x is 560 +
    // (800 - 400) / 2 = 760.
    QTest::newRow("room below: under the frame, centred") << QRect(560, 240, 800,
        600) << QSize(1920, 1080) << QSize(400, 72) << 0 << QRect(760, 852, 400, 72);
    // No room is left under the frame, so the plate is placed from the stage's edge: 1080 - 72 -
    // 12 = 996.
    QTest::newRow("frame reaches the bottom: over its lower edge") << QRect(555, 0, 810,
        1080) << QSize(1920, 1080) << QSize(400, 72) << 0 << QRect(760, 996, 400, 72);
    QTest::newRow("frame below the stage") << QRect(100, 900, 400, 600) << QSize(1024, 768)
                                           << QSize(300, 51) << 0 << QRect(150, 709, 300, 51);
    // Centring under the frame would give x = -250, so the plate is held at 0. In the next row 950
    // is held to 1024 - 300 = 724 in the same way.
    QTest::newRow("frame at the left edge: plate within the stage") << QRect(-300, 100, 400,
        300) << QSize(1024, 768) << QSize(300, 51) << 0 << QRect(0, 408, 300, 51);
    QTest::newRow("frame at the right edge") << QRect(900, 100, 400, 300) << QSize(1024, 768)
                                             << QSize(300, 51) << 0 << QRect(724, 408, 300, 51);
    // A plate that is too wide is narrowed to the stage, 500 to 320, and keeps its height.
    QTest::newRow("plate wider than the stage") << QRect(0, 0, 300, 200) << QSize(320, 240)
                                                << QSize(500, 24) << 0 << QRect(0, 204, 320, 24);
    // The band takes precedence over the lower edge: 240 - 24 - 4 = 212 would lie in the band, so
    // the plate goes to 230 although it then ends at 254, below the stage.
    QTest::newRow("never over the prize line") << QRect(0, 0, 320, 240) << QSize(320, 240)
                                               << QSize(200, 24) << 230 << QRect(60, 230, 200, 24);
}

void TestFraming::namePlateUnderTheFrame()
{
    QFETCH(QRect, frame);
    QFETCH(QSize, stage);
    QFETCH(QSize, plate);
    QFETCH(int, top);
    QFETCH(QRect, expected);
    QCOMPARE(Framing::NamePlateRect(frame, stage, plate, top), expected);
}

void TestFraming::gridFitsEveryStage_data()
{
    QTest::addColumn<QSize>("stage");
    QTest::addColumn<int>("count");
    const QList<QSize> stages = { QSize(1024, 768), QSize(1280, 720), QSize(1366, 768),
        QSize(1280, 1024), QSize(1690, 1013), QSize(1920, 1080), QSize(1920, 1200),
        QSize(2560, 1440), QSize(3840, 2160), QSize(1080, 1920) };
    // Every stage is crossed with every count, and the row name spells out both, such as
    // "1920x1080, 4", so that a failure names its case.
    for (const QSize &stage : stages)
        for (int count : { 2, 3, 4, 5, 6, 7, 10, 12, 20, 33, 50 })
            QTest::addRow("%dx%d, %d", stage.width(), stage.height(), count) << stage << count;
}

// Every cell inside the stage below the prize line, none over another, every tile of the
// designed shape, every plate under its tile and as high as asked.
void TestFraming::gridFitsEveryStage()
{
    QFETCH(QSize, stage);
    QFETCH(int, count);
    const int top = stage.height() / 10; // the prize line
    const int plate = Framing::NamePlateHeight(stage);
    const QList<Framing::TGridCell> cells
        = Framing::GridCells(stage, top, count, QSize(800, 600), plate);
    QCOMPARE(cells.size(), count);
    const QRect area(0, top, stage.width(), stage.height() - top);
    for (int i = 0; i < cells.size(); ++i) {
        const Framing::TGridCell &cell = cells.at(i);
        QVERIFY2(!cell.photo.isEmpty(), qPrintable(QString::number(i)));
        // Photo and plate are joined first, so a plate hanging over the stage's lower edge fails
        // just as a photo would.
        QVERIFY(area.contains(cell.photo.united(cell.plate)));
        // QRect::bottom() is the last row inside the rectangle, so the + 1 means that the plate
        // touches the photo with no gap and no overlap.
        QCOMPARE(cell.plate.top(), cell.photo.bottom() + 1);
        QCOMPARE(cell.plate.width(), cell.photo.width());
        QCOMPARE(cell.plate.height(), plate);
        // 4:3 within the rounding of one pixel.
        QVERIFY(std::abs(cell.photo.width() * 3 - cell.photo.height() * 4) <= 4);
        // Comparing with earlier cells only is enough, since overlap is mutual: each pair is
        // checked once.
        for (int j = 0; j < i; ++j)
            QVERIFY2(!cells.at(j)
                          .photo.united(cells.at(j).plate)
                          .intersects(cell.photo.united(cell.plate)),
                qPrintable(QStringLiteral("cells %1 and %2").arg(j).arg(i)));
    }
}

void TestFraming::gridUsesTheStage()
{
    // Four on a full-HD stage: two rows of two give larger tiles than one row of four, and the
    // block stands in the middle both ways.
    const QList<Framing::TGridCell> four
        = Framing::GridCells(QSize(1920, 1080), 0, 4, QSize(800, 600), 72);
    QCOMPARE(four.at(0).photo.top(), four.at(1).photo.top());
    QVERIFY(four.at(2).photo.top() > four.at(0).plate.bottom());
    // Two rows need 2 * (441 + 72) = 1026 of the 1080 pixels, and the rest is left for gaps. A
    // single row of four could give a tile at most 1920 / 4 = 480 pixels of width, so 588 proves
    // the choice of two rows.
    QCOMPARE(four.at(0).photo.size(), QSize(588, 441));
    // The last column is 1919, so 1919 - right() is the free space on the right. One pixel of
    // difference is allowed because an odd remainder cannot be split evenly.
    QVERIFY(std::abs(four.at(0).photo.left() - (1919 - four.at(3).photo.right())) <= 1);
    QVERIFY(std::abs(four.at(0).photo.top() - (1079 - four.at(3).plate.bottom())) <= 1);
    // On a stage twice as wide, one row of four.
    const QList<Framing::TGridCell> row
        = Framing::GridCells(QSize(3840, 1080), 0, 4, QSize(800, 600), 72);
    // Here one row wins: two rows leave at most (1080 - 144) / 2 = 468 pixels for a photo's
    // height, so about 624 for its width, while a row of four has up to 960 for each tile.
    QCOMPARE(row.at(0).photo.top(), row.at(3).photo.top());
    // Five in rows of three and two: the short row centred under the long one.
    const QList<Framing::TGridCell> five
        = Framing::GridCells(QSize(1024, 768), 0, 5, QSize(800, 600), 36);
    // Cells are listed row by row from the left, so indexes 0 to 2 are the long row and 3 and 4
    // the short one.
    QCOMPARE(five.at(3).photo.top(), five.at(4).photo.top());
    QVERIFY(five.at(3).photo.top() > five.at(0).photo.bottom());
    const int longMiddle = (five.at(0).photo.left() + five.at(2).photo.right()) / 2;
    const int shortMiddle = (five.at(3).photo.left() + five.at(4).photo.right()) / 2;
    QVERIFY(std::abs(longMiddle - shortMiddle) <= 1);
    // A stage with no room left for a tile places nothing over anything.
    for (const Framing::TGridCell &cell :
        Framing::GridCells(QSize(100, 60), 50, 3, QSize(4, 3), 40))
        QVERIFY(cell.photo.isEmpty() && cell.plate.isEmpty());
}

void TestFraming::legibleTilesPerPage_data()
{
    QTest::addColumn<QSize>("stage");
    QTest::addColumn<int>("wanted");
    QTest::addColumn<bool>("paged"); // fewer than wanted fit
    QTest::newRow("four on a full-HD stage") << QSize(1920, 1080) << 4 << false;
    QTest::newRow("twelve on a full-HD stage") << QSize(1920, 1080) << 12 << false;
    QTest::newRow("150 on a full-HD stage") << QSize(1920, 1080) << 150 << true;
    QTest::newRow("500 on a 4K stage") << QSize(3840, 2160) << 500 << true;
    QTest::newRow("50 in a small window") << QSize(798, 640) << 50 << true;
    QTest::newRow("a portrait screen") << QSize(1080, 1920) << 150 << true;
    // The stage can be too small for even one legible tile, yet the answer must stay at 1, so that
    // a page is never empty.
    QTest::newRow("a stage with room for none still shows one") << QSize(100, 30) << 5 << true;
}

// The most tiles that stay legible: those are, one more would not be.
void TestFraming::legibleTilesPerPage()
{
    QFETCH(QSize, stage);
    QFETCH(int, wanted);
    QFETCH(bool, paged);
    const int top = stage.height() / 10;
    const int plate = Framing::NamePlateHeight(stage);
    // The smallest legible edge grows with the stage's height: it is kLegibleTile at 1080 and
    // twice that at 2160.
    const int least = Framing::kLegibleTile * stage.height() / 1080;
    // Judges a count by its first cell alone, which stands for the whole grid. The count must be
    // at least 1, because first() needs a list that is not empty.
    auto legible = [&](int count) {
        const QRect photo
            = Framing::GridCells(stage, top, count, QSize(800, 600), plate).first().photo;
        return photo.width() >= least && photo.height() >= least;
    };
    const int tiles = Framing::LegibleTiles(stage, top, wanted, QSize(800, 600), plate);
    // A failed QVERIFY leaves the test function, so the checks below can rely on a count of at
    // least 1.
    QVERIFY(tiles >= 1 && tiles <= wanted);
    QCOMPARE(tiles < wanted, paged);
    // A single tile may be too small to read when nothing better fits. Legibility is therefore
    // demanded of a result of 1 only if one tile can be legible at all.
    if (tiles > 1 || legible(1))
        QVERIFY(legible(tiles));
    // Together with the check above this pins the largest count: one tile more must fail. If
    // everything wanted fits, there is no limit to test.
    if (tiles < wanted)
        QVERIFY(!legible(tiles + 1));
}

void TestFraming::gridTileShape_data()
{
    QTest::addColumn<QSize>("designed"); // the frame as FEATURE.INI gives it
    QTest::addColumn<bool>("natural");
    QTest::addColumn<QSize>("expected");
    // With natural size on, the designed frame is ignored altogether: three different frames must
    // all give 4:3.
    QTest::newRow("natural size, after a portrait winner")
        << QSize(480, 640) << true << QSize(4, 3);
    QTest::newRow("natural size, after a wide winner") << QSize(1920, 800) << true << QSize(4, 3);
    QTest::newRow("natural size, the usual frame") << QSize(800, 600) << true << QSize(4, 3);
    QTest::newRow("designed portrait frame") << QSize(480, 640) << false << QSize(480, 640);
    QTest::newRow("designed wide frame") << QSize(1200, 500) << false << QSize(1200, 500);
    // An empty frame has no shape to take over, so 4:3 stands in even with natural size off.
    QTest::newRow("no frame") << QSize(0, 0) << false << QSize(4, 3);
}

// The grid's tiles take a shape of their own: never the last single winner's photo, which the
// frame saved at close is when it takes each photo's natural size.
void TestFraming::gridTileShape()
{
    QFETCH(QSize, designed);
    QFETCH(bool, natural);
    QFETCH(QSize, expected);
    const QSize shape = Framing::GridTileShape(designed, natural);
    QCOMPARE(shape, expected);
    for (const Framing::TGridCell &cell :
        Framing::GridCells(QSize(1920, 1080), 100, 10, shape, 72)) {
        // Cross-multiplying compares the shapes without division. One pixel too much in width
        // shifts the difference by the expected height, one in height by the expected width, so
        // the larger of the two is the tolerance: 4 for 4:3, 640 for 480 x 640.
        const QSize photo = cell.photo.size();
        // Of that shape within the rounding of one pixel.
        QVERIFY(std::abs(qint64(photo.width()) * expected.height()
                    - qint64(photo.height()) * expected.width())
            <= std::max(expected.width(), expected.height()));
    }
}

void TestFraming::tilePlateUnderThePicture_data()
{
    const Framing::TGridCell cell { QRect(100, 50, 400, 300), QRect(100, 350, 400, 72) };
    QTest::addColumn<Framing::TGridCell>("cell");
    QTest::addColumn<QSize>("drawn");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("fills the cell") << cell << QSize(400, 300) << QRect(100, 350, 400, 72);
    QTest::newRow("portrait: full height") << cell << QSize(225, 300) << QRect(100, 350, 400, 72);
    // The picture is centred in the cell with (300 - 200) / 2 = 50 pixels free above and below. It
    // ends at 50 + 50 + 200 = 300, and the plate moves up to there from 350.
    QTest::newRow("twice as wide as high") << cell << QSize(400, 200) << QRect(100, 300, 400, 72);
    // The free 199 pixels give an upper margin of 99, so the picture ends at 50 + 99 + 101 = 250.
    // Taking half of 199 off the plate's place instead would leave a gap of one pixel.
    QTest::newRow("panorama, odd margin") << cell << QSize(400, 101) << QRect(100, 250, 400, 72);
    QTest::newRow("no picture yet") << cell << QSize() << QRect(100, 350, 400, 72);
    const Framing::TGridCell plain { QRect(100, 50, 400, 300), QRect(100, 350, 400, 0) };
    // A plate of height 0 means that no names are shown; it comes back unchanged and is not moved
    // up to 300 under the picture.
    QTest::newRow("no plates") << plain << QSize(400, 200) << plain.plate;
}

void TestFraming::tilePlateUnderThePicture()
{
    QFETCH(Framing::TGridCell, cell);
    QFETCH(QSize, drawn);
    QFETCH(QRect, expected);
    const QRect plate = Framing::TilePlateRect(cell, drawn);
    QCOMPARE(plate, expected);
    // The plate may move only within its own cell, which keeps it off the neighbouring tiles. The
    // empty plate of the last row is let through by the second condition.
    QVERIFY(cell.photo.united(cell.plate).contains(plate) || plate.isEmpty());
}

// Runs with a QCoreApplication and needs no display, which is enough for rectangles and sizes. The
// moc file is included after it because the class with Q_OBJECT is defined in a source file, not
// in a header.
QTEST_GUILESS_MAIN(TestFraming)
#include "tst_framing.moc"
