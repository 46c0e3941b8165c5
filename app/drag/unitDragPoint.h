#pragma once

#include <QPoint>
#include <QWidget>

#include <functional>

class QMouseEvent;

// The mouse as the drag handles and the drag class see it: the button of a press or release and
// the shift-state set of keys and buttons held. Kept in a namespace of its own so that this
// library stands alone and does not clash with the window's own copy of these names.
namespace DragInput
{

enum class TMouseButton { mbLeft, mbRight, mbMiddle, mbOther };

enum TShiftFlag : unsigned {
    ssShift = 1u << 0,
    ssAlt = 1u << 1,
    ssCtrl = 1u << 2,
    ssLeft = 1u << 3,
    ssRight = 1u << 4,
    ssMiddle = 1u << 5,
    ssDouble = 1u << 6,
};
using TShiftState = unsigned;

TMouseButton ButtonOf(const QMouseEvent *event);
// Shift, Ctrl and Alt, the buttons held during the event, and ssDouble for a double-click press.
TShiftState ShiftOf(const QMouseEvent *event);

} // namespace DragInput

// One drag handle: a 6 x 6 black square that lies above its siblings. Its mouse events go to
// whoever assigned them; `cursorPos` is the screen position of the cursor that the event carries,
// which is what a drag measures (the handle itself moves under the cursor between two events).
// Qt sends a press-drag's moves and the release to the pressed widget, which is the capture a
// drag needs.
class TDragPoint : public QWidget
{
    Q_OBJECT
public:
    using TMouseEvent = std::function<void(TDragPoint *Sender, DragInput::TMouseButton Button,
        DragInput::TShiftState Shift, QPoint cursorPos)>;
    using TMouseMoveEvent
        = std::function<void(TDragPoint *Sender, DragInput::TShiftState Shift, QPoint cursorPos)>;

    explicit TDragPoint(QWidget *AOwner = nullptr);

    bool isDown = false; // being dragged: set by a left press on it, cleared by the left release
    QPoint PrevP; // cursor at the last applied step of this handle's drag
    QPoint NextP; // cursor at the current step

    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
