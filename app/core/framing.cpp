/*
 * Computes, in whole pixels and without any stored state, where photos, name plates and grid tiles
 * stand on the stage. For a single photo, NextFrameRect settles the frame and RequestFor derives
 * from it the size and part to decode. For a page of winners, LegibleTiles finds how many fit by
 * trying GridCells layouts, and TilePlateRect then moves a plate up to its picture once the drawn
 * size is known. PictureOffset is shared by the request and the plate, so both assume the same
 * centring.
 */
#include "core/framing.h"

#include <algorithm>
#include <cmath>

namespace Framing
{

// A 4000x3000 photo on a 1920x1080 stage becomes 1440x1080; one of 800x600 stays as it is.
QSize NaturalFrameSize(const QSize &natural, const QSize &stage)
{
    if (stage.isEmpty() || (natural.width() <= stage.width() && natural.height() <= stage.height()))
        return natural;
    // Fitted twice: the second fit is the size the picture takes inside the first, so the frame
    // and its picture agree to the pixel.
    return natural.scaled(natural.scaled(stage, Qt::KeepAspectRatio), Qt::KeepAspectRatio);
}

QRect FrameArea(const QSize &stage, int top)
{
    const int height = std::max(0, stage.height());
    // A band lower than the stage leaves an area of no height at the bottom edge instead of a
    // negative one.
    const int areaTop = std::clamp(top, 0, height);
    return QRect(0, areaTop, std::max(0, stage.width()), height - areaTop);
}

QRect NextFrameRect(const QRect &frame, const QSize &stage, int top, bool centre,
    const std::optional<QSize> &natural)
{
    const QRect area = FrameArea(stage, top);
    QRect next = frame;
    if (natural)
        next.setSize(NaturalFrameSize(*natural, area.size()));
    // Centred for the size it has now: the photo on show, the winner above all, stands in the
    // middle, not where the photo before it would have.
    if (centre) {
        next.moveTo(area.x() + (area.width() - next.width()) / 2,
            area.y() + (area.height() - next.height()) / 2);
    } else if (top > 0 && next.top() < area.top()) {
        // A designed place under the prize line would hide the winner's head behind it. Without a
        // band the designed place is the operator's, wherever it is.
        next.moveTop(area.top());
        // Moving the top keeps the height, so a tall frame would now run past the stage's bottom
        // without this limit.
        next.setHeight(std::min(next.height(), area.height()));
    }
    return next;
}

QPoint PictureOffset(const QSize &box, const QSize &drawn)
{
    return QPoint((box.width() - drawn.width()) / 2, (box.height() - drawn.height()) / 2);
}

TDecodeRequest RequestFor(
    const QString &fileName, const QSize &natural, const QRect &frame, const QSize &stage)
{
    TDecodeRequest request;
    request.fileName = fileName;
    if (natural.isEmpty() || frame.size().isEmpty())
        return request;
    request.drawSize = natural.scaled(frame.size(), Qt::KeepAspectRatio);
    const QPoint picture = frame.topLeft() + PictureOffset(frame.size(), request.drawSize);
    // The stage in the picture's own coordinates. An 800x600 picture standing at x = -100 sees the
    // stage start at x = 100, so visible is the 700x600 part from there.
    const QRect onStage = QRect(QPoint(0, 0), stage).translated(-picture);
    request.visible = QRect(QPoint(0, 0), request.drawSize).intersected(onStage);
    return request;
}

int NamePlateTextPixels(const QSize &stage)
{
    // Multiplied before dividing to keep the integer precision: 720 lines give 32 pixels, and the
    // minimum of 16 takes over below 360 lines.
    return std::max(16, stage.height() * 48 / 1080);
}

int NamePlateHeight(const QSize &stage)
{
    return NamePlateTextPixels(stage) * 3 / 2;
}

QRect NamePlateRect(const QRect &frame, const QSize &stage, const QSize &plate, int top)
{
    const int width = std::min(plate.width(), stage.width());
    const int gap = plate.height() / 6;
    // QRect::bottom() is the last row inside the frame, hence the extra 1.
    int y = frame.bottom() + 1 + gap;
    if (y + plate.height() > stage.height())
        y = std::max(0, stage.height() - plate.height() - gap);
    // Applied last, so keeping clear of the prize line wins over staying above the stage's bottom.
    y = std::max(y, top);
    // The width was limited to the stage's above, which keeps the upper bound of the clamp from
    // falling below 0.
    const int x = std::clamp(frame.center().x() + 1 - width / 2, 0, stage.width() - width);
    return QRect(x, y, width, plate.height());
}

QSize GridTileShape(const QSize &designed, bool natural)
{
    return natural || designed.isEmpty() ? QSize(4, 3) : designed;
}

QList<TGridCell> GridCells(
    const QSize &stage, int top, int count, const QSize &tile, int plateHeight)
{
    QList<TGridCell> cells;
    if (count <= 0)
        return cells;
    const QSize aspect = tile.isEmpty() ? QSize(4, 3) : tile;
    const int gap = std::max(2, stage.height() / 60);
    const int areaTop = std::max(0, top);
    const int areaHeight = std::max(0, stage.height() - areaTop);
    // The columns that give the largest tile; on a tie, the fewer rows.
    QSize best(0, 0);
    int bestColumns = 1;
    for (int columns = 1; columns <= count; ++columns) {
        // Rounded up: 7 tiles in 3 columns need 3 rows.
        const int rows = (count + columns - 1) / columns;
        const int cellWidth = (stage.width() - gap * (columns + 1)) / columns;
        // Gaps count at both outer edges too, and each row gives up a plate's height. Two 4:3
        // tiles with plates of 72 on a bare 1920x1080 stage get 588x441 in one column but 933x699
        // in two, so two columns win.
        const int photoHeight = (areaHeight - gap * (rows + 1)) / rows - plateHeight;
        if (cellWidth <= 0 || photoHeight <= 0)
            continue;
        const QSize fitted = aspect.scaled(QSize(cellWidth, photoHeight), Qt::KeepAspectRatio);
        if (qint64(fitted.width()) * fitted.height() > qint64(best.width()) * best.height()) {
            best = fitted;
            bestColumns = columns;
        }
    }
    // No layout had room. The caller still gets count cells, in a single row, with empty photos
    // and null plates.
    if (best.isEmpty())
        bestColumns = std::max(1, count);
    const int columns = bestColumns;
    const int rows = (count + columns - 1) / columns;
    const int cellHeight = best.height() + plateHeight;
    const int blockHeight = rows * cellHeight + (rows - 1) * gap;
    const int y0 = areaTop + std::max(0, (areaHeight - blockHeight) / 2);
    for (int row = 0; row < rows; ++row) {
        // The last row holds what is left over, and its own width is what centres it.
        const int inRow = std::min(columns, count - row * columns);
        const int rowWidth = inRow * best.width() + (inRow - 1) * gap;
        const int x0 = std::max(0, (stage.width() - rowWidth) / 2);
        for (int column = 0; column < inRow; ++column) {
            TGridCell cell;
            const int x = x0 + column * (best.width() + gap);
            const int y = y0 + row * (cellHeight + gap);
            cell.photo = QRect(x, y, best.width(), best.height());
            cell.plate
                = best.isEmpty() ? QRect() : QRect(x, y + best.height(), best.width(), plateHeight);
            cells.append(cell);
        }
    }
    return cells;
}

int LegibleTiles(const QSize &stage, int top, int wanted, const QSize &tile, int plateHeight)
{
    const int least = std::max(1, kLegibleTile * stage.height() / 1080);
    auto legible = [&](int count) {
        // All tiles of a layout share one size, so the first cell speaks for the page.
        const QList<TGridCell> cells = GridCells(stage, top, count, tile, plateHeight);
        return !cells.isEmpty() && cells.first().photo.width() >= least
            && cells.first().photo.height() >= least;
    };
    // Fewer tiles are never smaller: the largest legible count is found by halving.
    int low = 1, high = std::max(1, wanted);
    if (legible(high))
        return high;
    // high is known to be illegible throughout, while low is either legible or still the starting
    // 1. That 1 is returned untested, so a page has at least one tile even on a tiny stage.
    while (high - low > 1) {
        const int middle = low + (high - low) / 2;
        (legible(middle) ? low : high) = middle;
    }
    return low;
}

QRect TilePlateRect(const TGridCell &cell, const QSize &drawn)
{
    if (cell.plate.isEmpty() || drawn.isEmpty())
        return cell.plate;
    // A picture larger than its tile counts as filling it, which keeps the plate from dropping
    // below its cell. A 400x200 picture in a 400x300 tile leaves 50 pixels free underneath, and
    // the plate moves up by those 50.
    const QSize fitted = drawn.boundedTo(cell.photo.size());
    const int bottom
        = cell.photo.top() + PictureOffset(cell.photo.size(), fitted).y() + fitted.height();
    return QRect(QPoint(cell.plate.left(), bottom), cell.plate.size());
}

QRect Scaled(const QRect &place, double factor)
{
    auto round = [factor](int value) { return int(std::lround(value * factor)); };
    // The size is rounded by itself, not taken from rounded edges, so equal sizes stay equal
    // wherever they stand. The far edge can be a pixel off for it: at factor 1.5, x = 1 and width
    // 1 become 2 and 2, ending at 4 where the exact edge is 3.
    return QRect(QPoint(round(place.x()), round(place.y())),
        QSize(round(place.width()), round(place.height())));
}

} // namespace Framing
