#pragma once

#include <QPoint>

#include <array>

// The arithmetic of the eight drag handles, kept apart from the widgets so that every placement
// rule can be checked on plain numbers. Every halving below is C++ integer division, truncated
// toward zero on purpose: (-1) / 2 is 0 and (-3) / 2 is -1, and the handles must land exactly
// there, also left of or above the parent's origin.
namespace DragGeometry
{

constexpr int kPointSize = 6; // a handle is a 6 x 6 square
constexpr int kPointHalf = 3; // centres a middle handle on its side

// The handles in the field order of TPointRec, which is also the order in which a mouse move
// looks for the handle being dragged.
enum THandle : int {
    LeftTop,
    LeftBottom,
    RightTop,
    RightBottom,
    LeftMid,
    TopMid,
    RightMid,
    BottomMid,
};
constexpr int kHandleCount = 8;

// Top-left corner of each handle in its parent, indexed by THandle.
using THandlePos = std::array<QPoint, kHandleCount>;

// A control's placement as the drag class gives it. Width and height may be zero or negative
// when a handle was dragged past the opposite side.
struct TBounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    friend bool operator==(const TBounds &, const TBounds &) = default;
};

// Handles just outside the control: the left and top handles end where the control begins, the
// right and bottom ones begin just after its last column and row.
THandlePos HandlesAround(const TBounds &bounds);

// Moves handle `moved` by `offset` and realigns the others: every handle on a side with it (a
// corner stands on two sides, a middle handle on one) takes over its coordinate across that side,
// then the middle handles between two corners that may have moved are recomputed from those
// corners. A dragged middle handle keeps its coordinate along its own side. The handles of one
// side are expected to share that side's coordinate, as HandlesAround and every move leave them.
void MoveHandle(THandlePos &pos, THandle moved, QPoint offset);

// The control's bounds framed by the corner handles LeftTop, RightTop and LeftBottom; the other
// handles were already carried onto those three by the realignment. No lower bound on the size.
TBounds FramedBounds(const THandlePos &pos, int pointSize = kPointSize);

// Step mode keeps the movement in an accumulator and lets it out in one jump once it is large
// enough; without step mode the whole movement applies at once and the accumulators stay as
// they are. The two functions return the offset to apply now.
//
// Control drag: horizontal at |moveX| >= step, vertical only at |moveY| > step.
QPoint ControlStep(QPoint delta, bool stepMode, int step, int &moveX, int &moveY);
// Handle drag: corners follow both axes, LeftMid/RightMid only X, TopMid/BottomMid only Y; the
// threshold is |accumulated| >= step on either axis. An ignored axis does not accumulate.
QPoint HandleStep(THandle handle, QPoint delta, bool stepMode, int step, int &moveX, int &moveY);

constexpr int kMinMoveStep = 5;
constexpr int kMaxMoveStep = 20;
int ClampMoveStep(int value);

} // namespace DragGeometry
