#pragma once

class QMouseEvent;

// The button of a mouse event and the keys and buttons held during it, as the main window's
// handlers and the drag handles see them.
enum class TMouseButton { mbLeft, mbRight, mbOther };
enum TShiftFlag : unsigned {
    ssShift = 1u << 0,
    ssAlt = 1u << 1,
    ssCtrl = 1u << 2,
    ssLeft = 1u << 3,
    ssRight = 1u << 4,
    ssMiddle = 1u << 5,
};
using TShiftState = unsigned;

TMouseButton ButtonOf(const QMouseEvent *event);
// Shift, Ctrl and Alt and the buttons held during the event.
TShiftState ShiftOf(const QMouseEvent *event);
