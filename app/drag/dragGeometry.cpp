#include "drag/dragGeometry.h"

#include <cstdlib>

namespace DragGeometry
{

namespace
{

// The sides of the control a handle stands on; a corner stands on two.
enum TSide : unsigned {
    SideLeft = 1u << 0,
    SideTop = 1u << 1,
    SideRight = 1u << 2,
    SideBottom = 1u << 3,
};
constexpr unsigned kLeftRight = SideLeft | SideRight; // sides that fix an X
constexpr unsigned kTopBottom = SideTop | SideBottom; // sides that fix a Y

// Indexed by THandle.
constexpr unsigned kSides[kHandleCount] = {
    SideLeft | SideTop, // LeftTop
    SideLeft | SideBottom, // LeftBottom
    SideRight | SideTop, // RightTop
    SideRight | SideBottom, // RightBottom
    SideLeft, // LeftMid
    SideTop, // TopMid
    SideRight, // RightMid
    SideBottom, // BottomMid
};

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

THandlePos HandlesAround(const TBounds &bounds)
{
    const int left = bounds.left;
    const int top = bounds.top;
    const int right = bounds.left + bounds.width;
    const int bottom = bounds.top + bounds.height;
    THandlePos pos;
    pos[LeftTop] = { left - kPointSize, top - kPointSize };
    pos[LeftBottom] = { left - kPointSize, bottom };
    pos[RightTop] = { right, top - kPointSize };
    pos[RightBottom] = { right, bottom };
    pos[LeftMid] = { left - kPointSize, (top + bottom) / 2 - kPointHalf };
    pos[TopMid] = { (left + right) / 2 - kPointHalf, top - kPointSize };
    pos[RightMid] = { right, (top + bottom) / 2 - kPointHalf };
    pos[BottomMid] = { (left + right) / 2 - kPointHalf, bottom };
    return pos;
}

void MoveHandle(THandlePos &pos, THandle moved, QPoint offset)
{
    pos[moved] += offset;
    const unsigned sides = kSides[moved];
    const QPoint from = pos[moved];
    for (int i = 0; i < kHandleCount; ++i) {
        const unsigned shared = kSides[i] & sides;
        if (shared & kLeftRight)
            pos[size_t(i)].setX(from.x());
        if (shared & kTopBottom)
            pos[size_t(i)].setY(from.y());
    }

    // A middle handle is halfway between the corners of its side; the corners already carry the
    // handle offset, so the halving needs none. It is recomputed only when a side at one of its
    // ends moved: near the parent's origin or past it, this halving can come out one away from the
    // one in HandlesAround, and a handle must not shift while nothing about its side changed.
    if (sides & kTopBottom) {
        pos[LeftMid].setY((pos[LeftBottom].y() + pos[LeftTop].y()) / 2);
        pos[RightMid].setY((pos[RightTop].y() + pos[RightBottom].y()) / 2);
    }
    if (sides & kLeftRight) {
        pos[TopMid].setX((pos[RightTop].x() + pos[LeftTop].x()) / 2);
        pos[BottomMid].setX((pos[LeftBottom].x() + pos[RightBottom].x()) / 2);
    }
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
    // A handle follows the axes across its sides: a corner both, a middle handle one.
    const unsigned sides = kSides[handle];
    QPoint offset;
    if (sides & kLeftRight)
        offset.setX(stepMode ? Accumulate(moveX, delta.x(), step, false) : delta.x());
    if (sides & kTopBottom)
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
