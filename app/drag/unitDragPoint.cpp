#include "drag/unitDragPoint.h"

#include <QMouseEvent>
#include <QPainter>

#include "drag/dragGeometry.h"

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
