#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

// What to decode: the upright picture scaled to drawSize (the size it is drawn at), of which only
// the part `visible` (in drawSize coordinates) is needed. An empty `visible` means all of it.
// An empty or invalid drawSize means the natural (upright) size. `visible` is clipped to drawSize;
// a result larger than the decoder's pixel limit is refused, so a huge drawSize needs a `visible`
// part.
struct TDecodeRequest {
    QString fileName;
    QSize drawSize;
    QRect visible;
};

// Where a photo lands: the frame's place on the stage at a tick, and the part of the photo that a
// frame shows, which is what the decoder is asked for. The tick and the decoding ahead both come
// here, so a picture is always prepared for the frame it is shown in.
namespace Framing
{

// A photo's natural size as the frame takes it: as it is when it fits the stage, else scaled down
// to fit, proportions kept (a 12 MP phone photo at its natural size would show a corner). An
// empty stage (a window not laid out yet) limits nothing.
QSize NaturalFrameSize(const QSize &natural, const QSize &stage);

// The part of the stage the single frame stands in: all of it below `top` (the lower edge of the
// prize line's band; 0 without a prize line), never less than nothing.
QRect FrameArea(const QSize &stage, int top);

// Where the photo frame stands after a tick: given the photo's natural size, limited to the
// frame's area (FrameArea) when natural is set, then centred in that area for that size when
// centre is set. Without centring the frame stays where it stood, off the stage included, unless
// there is a band (top > 0) and the frame reaches into it: then it moves down to the band's edge,
// no taller than the area.
QRect NextFrameRect(const QRect &frame, const QSize &stage, int top, bool centre,
    const std::optional<QSize> &natural);

// Where a picture drawn at `drawn` stands in a box of `box`: centred.
QPoint PictureOffset(const QSize &box, const QSize &drawn);

// What to decode of a photo shown in frame: the whole photo fitted into the frame (proportions
// kept, centred), of which only the part over the stage is needed.
TDecodeRequest RequestFor(
    const QString &fileName, const QSize &natural, const QRect &frame, const QSize &stage);

// The name plate: the text height that reads from the back of a hall (48 pixels on a 1080-line
// stage, in proportion on others, never below 16), and the plate's height around it.
int NamePlateTextPixels(const QSize &stage);
int NamePlateHeight(const QSize &stage);

// Where a plate of size `plate` stands for a photo in `frame`: centred under it, or over its
// lower edge where the frame reaches the stage's bottom, within the stage's width and never above
// `top` (the prize line's lower edge).
QRect NamePlateRect(const QRect &frame, const QSize &stage, const QSize &plate, int top);

// One place of a grid of winners: the photo's tile and the name plate under it.
struct TGridCell {
    QRect photo;
    QRect plate;
    bool operator==(const TGridCell &) const = default;
};

// The shape of a grid's tiles: the designed frame's when the frame keeps the shape it is given,
// 4:3 when it takes each photo's natural size (the frame it saves at close is then the last
// winner's photo, no shape for the next evening's grid) or has no shape.
QSize GridTileShape(const QSize &designed, bool natural);

// count cells for the part of the stage below `top`, as large as they go: tiles of the aspect
// `tile` (GridTileShape), each with a plate of plateHeight under it, in rows and columns
// chosen for the largest tile, a short last row centred, gaps between cells and around them.
// Nothing reaches outside that part of the stage and no two cells overlap; a stage too small for
// tiles gives cells of empty photos.
QList<TGridCell> GridCells(
    const QSize &stage, int top, int count, const QSize &tile, int plateHeight);

// The smallest tile a hall reads, on a stage 1080 pixels high (its plate's letters then stay
// above 24 pixels); other stages in proportion.
constexpr int kLegibleTile = 160;
// How many of `wanted` tiles fit on one page of GridCells with every tile legible (at least
// kLegibleTile, scaled to the stage's height, both wide and high): wanted when they all do, else
// the most that do, at least 1.
int LegibleTiles(const QSize &stage, int top, int wanted, const QSize &tile, int plateHeight);

// Where a tile's plate stands when its picture is drawn at `drawn` (centred in the cell's photo):
// right under the picture, as wide as the cell; under the cell while there is no picture.
QRect TilePlateRect(const TGridCell &cell, const QSize &drawn);

// A place of the stage on a view of it scaled by factor (the projector's window, in device
// pixels): corners and size rounded alike, so that the same place always gives the same request.
QRect Scaled(const QRect &place, double factor);

} // namespace Framing
