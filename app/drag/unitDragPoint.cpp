#include "unitDragPoint.h"

#include <QMouseEvent>
#include <QPainter>

#include "dragGeometry.h"

namespace DragInput
{

TMouseButton ButtonOf(const QMouseEvent *event)
{
    switch (event->button()) {
    case Qt::LeftButton:
        return TMouseButton::mbLeft;
    case Qt::RightButton:
        return TMouseButton::mbRight;
    case Qt::MiddleButton:
        return TMouseButton::mbMiddle;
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
    const Qt::MouseButtons held = event->buttons();
    if (held & Qt::LeftButton)
        shift |= ssLeft;
    if (held & Qt::RightButton)
        shift |= ssRight;
    if (held & Qt::MiddleButton)
        shift |= ssMiddle;
    if (event->type() == QEvent::MouseButtonDblClick)
        shift |= ssDouble;
    return shift;
}

} // namespace DragInput

using namespace DragInput;

TDragPoint::TDragPoint(QWidget *AOwner)
    : QWidget(AOwner)
{
    resize(DragGeometry::kPointSize, DragGeometry::kPointSize);
}

bool TDragPoint::event(QEvent *event)
{
    // The handles must lie above the control they surround, which is their sibling; a control
    // raised since the last showing would otherwise cover them.
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)
        raise();
    return QWidget::event(event);
}

void TDragPoint::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

void TDragPoint::mousePressEvent(QMouseEvent *event)
{
    if (OnMouseDown)
        OnMouseDown(this, ButtonOf(event), ShiftOf(event), event->globalPosition().toPoint());
}

// A double-click arrives in place of the second press.
void TDragPoint::mouseDoubleClickEvent(QMouseEvent *event)
{
    mousePressEvent(event);
}

void TDragPoint::mouseMoveEvent(QMouseEvent *event)
{
    if (OnMouseMove)
        OnMouseMove(this, ShiftOf(event), event->globalPosition().toPoint());
}

void TDragPoint::mouseReleaseEvent(QMouseEvent *event)
{
    if (OnMouseUp)
        OnMouseUp(this, ButtonOf(event), ShiftOf(event), event->globalPosition().toPoint());
}
