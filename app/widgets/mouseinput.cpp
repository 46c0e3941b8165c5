/*
 * Translates Qt mouse events into the program's own values: the button that caused the event, and
 * a bit set of held keys and buttons.
 */
#include "widgets/mouseinput.h"

#include <QMouseEvent>

TMouseButton ButtonOf(const QMouseEvent *event)
{
    switch (event->button()) {
    case Qt::LeftButton:
        return TMouseButton::mbLeft;
    case Qt::RightButton:
        return TMouseButton::mbRight;
    default:
        return TMouseButton::mbOther;
    }
}

TShiftState ShiftOf(const QMouseEvent *event)
{
    TShiftState shift = 0;
    const Qt::KeyboardModifiers keys = event->modifiers();
    if (keys & Qt::ShiftModifier)
        shift |= ssShift;
    if (keys & Qt::ControlModifier)
        shift |= ssCtrl;
    if (keys & Qt::AltModifier)
        shift |= ssAlt;
    // These are the buttons down after the event, so a press includes its own button and a release
    // does not.
    const Qt::MouseButtons held = event->buttons();
    if (held & Qt::LeftButton)
        shift |= ssLeft;
    if (held & Qt::RightButton)
        shift |= ssRight;
    if (held & Qt::MiddleButton)
        shift |= ssMiddle;
    return shift;
}
