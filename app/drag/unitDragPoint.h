#pragma once

#include <QPoint>
#include <QWidget>

#include <functional>

#include "widgets/mouseinput.h"

// One drag handle: a 6 x 6 black square that lies above its siblings. Its mouse events go to
// whoever assigned them; `cursorPos` is the screen position of the cursor that the event carries,
// which is what a drag measures (the handle itself moves under the cursor between two events).
// Qt sends a press-drag's moves and the release to the pressed widget, so a drag needs no mouse
// grab of its own.
class TDragPoint : public QWidget
{
    Q_OBJECT
public:
    using TMouseEvent = std::function<void(
        TDragPoint *Sender, TMouseButton Button, TShiftState Shift, QPoint cursorPos)>;
    using TMouseMoveEvent
        = std::function<void(TDragPoint *Sender, TShiftState Shift, QPoint cursorPos)>;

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
