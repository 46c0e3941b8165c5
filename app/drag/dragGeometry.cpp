#include "drag/dragGeometry.h"

#include <cstdlib>

namespace DragGeometry
{

namespace
{

// Which coordinates of the middle handles a realignment recomputes.
enum TMidCoord : unsigned {
    LeftMidLeft = 1u << 0,
    LeftMidTop = 1u << 1,
    TopMidLeft = 1u << 2,
    TopMidTop = 1u << 3,
    RightMidLeft = 1u << 4,
    RightMidTop = 1u << 5,
    ButtonMidLeft = 1u << 6,
    ButtonMidTop = 1u << 7,
};
constexpr unsigned kAllMids = 0xffu;

// A corner that takes over the moved handle's left (onX) or top.
struct TCornerCopy {
    THandle corner;
    bool onX;
};

struct TRealignRow {
    TCornerCopy first;
    TCornerCopy second;
    unsigned mids;
};

// Indexed by the moved handle. The middle handles are computed from the corners only, so the
// order in which they are recomputed does not change the result.
constexpr TRealignRow kRealign[kHandleCount] = {
    // LeftTop: its bottom and right neighbours keep their other coordinate
    { { LeftBottom, true }, { RightTop, false },
        LeftMidLeft | LeftMidTop | TopMidTop | TopMidLeft | RightMidTop | ButtonMidLeft },
    // LeftBottom
    { { LeftTop, true }, { RightButton, false },
        LeftMidLeft | LeftMidTop | TopMidTop | TopMidLeft | RightMidTop | ButtonMidTop
            | ButtonMidLeft },
    // RightTop
    { { LeftTop, false }, { RightButton, true }, kAllMids },
    // RightButton
    { { LeftBottom, false }, { RightTop, true }, kAllMids },
    // LeftMid
    { { LeftTop, true }, { LeftBottom, true },
        TopMidTop | TopMidLeft | ButtonMidTop | ButtonMidLeft },
    // TopMid: its own left stays where the operator left it
    { { LeftTop, false }, { RightTop, false },
        TopMidTop | LeftMidLeft | LeftMidTop | RightMidLeft | RightMidTop },
    // RightMid
    { { RightTop, true }, { RightButton, true },
        TopMidTop | TopMidLeft | ButtonMidTop | ButtonMidLeft },
    // ButtonMid
    { { LeftBottom, false }, { RightButton, false },
        LeftMidLeft | LeftMidTop | RightMidLeft | RightMidTop },
};

void CopyCoordinate(THandlePos &pos, const TCornerCopy &copy, QPoint from)
{
    if (copy.onX)
        pos[copy.corner].setX(from.x());
    else
        pos[copy.corner].setY(from.y());
}

// Lets the accumulated movement out once it reaches the step.
int Accumulate(int &accumulated, int delta, int step, bool strictlyGreater)
{
    accumulated += delta;
    const int size = std::abs(accumulated);
    if (strictlyGreater ? size > step : size >= step) {
        const int amount = accumulated;
        accumulated = 0;
        return amount;
    }
    return 0;
}

} // namespace

THandlePos HandlesAround(int L, int T, int R, int B)
{
    THandlePos pos;
    pos[LeftTop] = { L - kPointSize, T - kPointSize };
    pos[LeftBottom] = { L - kPointSize, B };
    pos[RightTop] = { R, T - kPointSize };
    pos[RightButton] = { R, B };
    pos[LeftMid] = { L - kPointSize, (T + B) / 2 - kPointHalf };
    pos[TopMid] = { (L + R) / 2 - kPointHalf, T - kPointSize };
    pos[RightMid] = { R, (T + B) / 2 - kPointHalf };
    pos[ButtonMid] = { (L + R) / 2 - kPointHalf, B };
    return pos;
}

THandlePos HandlesAround(const TBounds &bounds)
{
    return HandlesAround(
        bounds.left, bounds.top, bounds.left + bounds.width, bounds.top + bounds.height);
}

void Realign(THandlePos &pos, THandle moved)
{
    const TRealignRow &row = kRealign[moved];
    const QPoint from = pos[moved];
    CopyCoordinate(pos, row.first, from);
    CopyCoordinate(pos, row.second, from);

    // The corners already carry the handle offset, so no further offset here.
    if (row.mids & LeftMidLeft)
        pos[LeftMid].setX(pos[LeftTop].x());
    if (row.mids & LeftMidTop)
        pos[LeftMid].setY((pos[LeftBottom].y() + pos[LeftTop].y()) / 2);
    if (row.mids & TopMidTop)
        pos[TopMid].setY(pos[LeftTop].y());
    if (row.mids & TopMidLeft)
        pos[TopMid].setX((pos[RightTop].x() + pos[LeftTop].x()) / 2);
    if (row.mids & RightMidLeft)
        pos[RightMid].setX(pos[RightTop].x());
    if (row.mids & RightMidTop)
        pos[RightMid].setY((pos[RightTop].y() + pos[RightButton].y()) / 2);
    if (row.mids & ButtonMidTop)
        pos[ButtonMid].setY(pos[LeftBottom].y());
    if (row.mids & ButtonMidLeft)
        pos[ButtonMid].setX((pos[LeftBottom].x() + pos[RightButton].x()) / 2);
}

void MoveHandle(THandlePos &pos, THandle moved, QPoint offset)
{
    pos[moved] += offset;
    Realign(pos, moved);
}

TBounds FramedBounds(const THandlePos &pos, int pointSize)
{
    TBounds bounds;
    bounds.left = pos[LeftTop].x() + pointSize;
    bounds.top = pos[LeftTop].y() + pointSize;
    bounds.width = pos[RightTop].x() - bounds.left;
    bounds.height = pos[LeftBottom].y() - bounds.top;
    return bounds;
}

QPoint ControlStep(QPoint delta, bool stepMode, int step, int &moveX, int &moveY)
{
    if (!stepMode)
        return delta;
    const int x = Accumulate(moveX, delta.x(), step, false);
    // A control needs a little more than the step to move vertically.
    const int y = Accumulate(moveY, delta.y(), step, true);
    return { x, y };
}

QPoint HandleStep(THandle handle, QPoint delta, bool stepMode, int step, int &moveX, int &moveY)
{
    const bool followsX = handle != TopMid && handle != ButtonMid;
    const bool followsY = handle != LeftMid && handle != RightMid;
    QPoint offset;
    if (followsX)
        offset.setX(stepMode ? Accumulate(moveX, delta.x(), step, false) : delta.x());
    if (followsY)
        offset.setY(stepMode ? Accumulate(moveY, delta.y(), step, false) : delta.y());
    return offset;
}

int ClampMoveStep(int value)
{
    if (value < kMinMoveStep)
        return kMinMoveStep;
    if (value > kMaxMoveStep)
        return kMaxMoveStep;
    return value;
}

} // namespace DragGeometry
