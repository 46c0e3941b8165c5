#include "drag/unitDrag.h"

#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QRect>
#include <QWidget>

#include <algorithm>

using namespace DragGeometry;

namespace
{

// The field of each handle, indexed by THandle (RightButton holds RightBottom, ButtonMid holds
// BottomMid).
constexpr QPointer<TDragPoint> TPointRec::*kFields[kHandleCount] = {
    &TPointRec::LeftTop,
    &TPointRec::LeftBottom,
    &TPointRec::RightTop,
    &TPointRec::RightButton,
    &TPointRec::LeftMid,
    &TPointRec::TopMid,
    &TPointRec::RightMid,
    &TPointRec::ButtonMid,
};

// The order in which the handles change parent and are freed.
constexpr THandle kParentOrder[kHandleCount] = {
    LeftTop,
    LeftMid,
    LeftBottom,
    RightTop,
    RightMid,
    RightBottom,
    TopMid,
    BottomMid,
};

constexpr Qt::CursorShape kCursors[kHandleCount] = {
    Qt::SizeFDiagCursor, // LeftTop
    Qt::SizeBDiagCursor, // LeftBottom
    Qt::SizeBDiagCursor, // RightTop
    Qt::SizeFDiagCursor, // RightBottom
    Qt::SizeHorCursor, // LeftMid
    Qt::SizeVerCursor, // TopMid
    Qt::SizeHorCursor, // RightMid
    Qt::SizeVerCursor, // BottomMid
};

QRect WidgetRect(const TBounds &bounds)
{
    return QRect(bounds.left, bounds.top, std::max(0, bounds.width), std::max(0, bounds.height));
}

} // namespace

TDragPoint *TPointRec::At(int index) const
{
    return (this->*kFields[index]).data();
}

// Takes the mouse of the registered controls. Installed on each control by addControl; a press,
// double-click press, move or release goes to the drag class and stops there, so neither the
// control's own handlers nor its parent see it.
class TDragClass::TControlFilter : public QObject
{
public:
    explicit TControlFilter(TDragClass &owner)
        : m_owner(owner)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick
            && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
            return false;
        if (!watched->isWidgetType())
            return false;
        auto *control = static_cast<QWidget *>(watched);
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint cursorPos = mouse->globalPosition().toPoint();
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            m_owner.FConMouseDown(control, ButtonOf(mouse), ShiftOf(mouse), cursorPos);
            break;
        case QEvent::MouseMove:
            m_owner.FConMouseMove(control, ShiftOf(mouse), cursorPos);
            break;
        default:
            m_owner.FConMouseup(control, ButtonOf(mouse), ShiftOf(mouse), cursorPos);
            break;
        }
        mouse->accept();
        return true;
    }

private:
    TDragClass &m_owner;
};

TDragClass::TDragClass(QWidget *PointParent)
    : FControlFilter(std::make_unique<TControlFilter>(*this))
{
    FConMouseDown = [this](QWidget *sender, TMouseButton button, TShiftState shift, QPoint at) {
        ConMouseDown(sender, button, shift, at);
    };
    FConMouseMove = [this](QWidget *sender, TShiftState shift, QPoint at) {
        ConMouseMove(sender, shift, at);
    };
    FConMouseup = [this](QWidget *sender, TMouseButton button, TShiftState shift, QPoint at) {
        ConMouseUp(sender, button, shift, at);
    };

    for (int i = 0; i < kHandleCount; ++i) {
        auto *point = new TDragPoint(nullptr);
        point->setCursor(kCursors[i]);
        FPointRec.*kFields[i] = point;
    }
    SetPointParent(PointParent);
    SetPointVisible(false);

    for (int i = 0; i < kHandleCount; ++i) {
        TDragPoint *point = FPointRec.At(i);
        point->OnMouseDown = [this](TDragPoint *sender, TMouseButton button, TShiftState shift,
                                 QPoint at) { PointMouseDown(sender, button, shift, at); };
        point->OnMouseMove = [this](TDragPoint *sender, TShiftState shift, QPoint at) {
            PointMouseMove(sender, shift, at);
        };
        point->OnMouseUp = [this](TDragPoint *sender, TMouseButton button, TShiftState shift,
                               QPoint at) { PointMouseUp(sender, button, shift, at); };
    }
}

TDragClass::~TDragClass()
{
    // The controls outlive this object; they must not call into it afterwards.
    for (const QPointer<QWidget> &control : std::as_const(FConList))
        if (control)
            control->removeEventFilter(FControlFilter.get());
    FConList.clear();
    FGivenBounds.clear();
    // A handle already freed with its parent widget is null here.
    for (THandle handle : kParentOrder)
        delete FPointRec.At(handle);
}

bool TDragClass::addControl(QWidget *AddCon)
{
    if (!AddCon || !AddCon->parentWidget())
        return false;
    if (FConList.contains(AddCon))
        return false;
    if (!HandlesAlive())
        return false;

    FConList.append(AddCon);
    FGivenBounds.emplace_back();
    FCurActiveCon = int(FConList.size()) - 1;
    AddCon->setCursor(Qt::SizeAllCursor);
    AddCon->installEventFilter(FControlFilter.get());

    SetPointParent(AddCon->parentWidget());
    SetPointPos(ControlBounds(AddCon));
    SetPointVisible(true);
    return true;
}

void TDragClass::SetPointVisible(bool Visibled)
{
    for (int i = 0; i < kHandleCount; ++i)
        if (TDragPoint *point = FPointRec.At(i))
            point->setVisible(Visibled);
}

TBounds TDragClass::ControlBounds(const QWidget *control) const
{
    const QRect actual = control->geometry();
    const qsizetype index = FConList.indexOf(const_cast<QWidget *>(control));
    if (index >= 0) {
        const std::optional<TBounds> &given = FGivenBounds[size_t(index)];
        if (given && WidgetRect(*given) == actual)
            return *given;
    }
    return { actual.x(), actual.y(), actual.width(), actual.height() };
}

void TDragClass::SetPointParent(QWidget *AParent)
{
    // A control that lost its parent keeps the handles where they are rather than making them
    // windows of their own.
    if (!AParent)
        return;
    for (THandle handle : kParentOrder) {
        TDragPoint *point = FPointRec.At(handle);
        // Qt hides a widget that changes parent; every caller shows the handles once they stand
        // around their new control.
        if (point && point->parentWidget() != AParent)
            point->setParent(AParent);
    }
}

void TDragClass::SetPointPos(const TBounds &bounds)
{
    PlaceHandles(HandlesAround(bounds));
}

void TDragClass::SetActiveCon(QWidget *C)
{
    const qsizetype index = FConList.indexOf(C);
    if (index >= 0)
        FCurActiveCon = int(index);
}

void TDragClass::ResizeActiveCon()
{
    // Without an active control there is nothing to resize; that only happens if the handles
    // were shown before any control was registered.
    if (FCurActiveCon < 0 || FCurActiveCon >= FConList.size())
        return;
    QWidget *control = FConList[FCurActiveCon];
    if (!control)
        return;
    SetControlBounds(control, FramedBounds(HandlePositions(), FPointRec.LeftTop->width()));
}

void TDragClass::ConMouseDown(QWidget *Sender, TMouseButton Button, TShiftState, QPoint cursorPos)
{
    if (!HandlesAlive())
        return;
    if (Button == TMouseButton::mbLeft) {
        isDown = true;
        prevP = cursorPos;
    }
    // Any button shows the handles around the pressed control and makes it the active one.
    SetPointParent(Sender->parentWidget());
    MoveX = 0;
    MoveY = 0;
    SetPointPos(ControlBounds(Sender));
    SetPointVisible(true);
    SetActiveCon(Sender);
}

void TDragClass::ConMouseMove(QWidget *Sender, TShiftState Shift, QPoint cursorPos)
{
    // A refused event leaves prevP alone: the next accepted one catches up with the whole travel.
    if (!isDown || Shift != ssLeft || !HandlesAlive())
        return;
    // The control moves under the cursor between two events, so the screen position measures.
    nextP = cursorPos;
    const QPoint offset = ControlStep(nextP - prevP, FisMoveStep, FMoveStep, MoveX, MoveY);
    TBounds bounds = ControlBounds(Sender);
    if (!offset.isNull()) {
        bounds.left += offset.x();
        bounds.top += offset.y();
        SetControlBounds(Sender, bounds);
    }
    SetPointPos(bounds);
    prevP = nextP;
}

void TDragClass::ConMouseUp(QWidget *, TMouseButton, TShiftState, QPoint)
{
    isDown = false;
}

void TDragClass::PointMouseDown(
    TDragPoint *Sender, TMouseButton Button, TShiftState, QPoint cursorPos)
{
    if (Button != TMouseButton::mbLeft)
        return;
    MoveX = 0;
    MoveY = 0;
    Sender->isDown = true;
    Sender->PrevP = cursorPos;
}

void TDragClass::PointMouseMove(TDragPoint *, TShiftState Shift, QPoint cursorPos)
{
    if (Shift != ssLeft || !HandlesAlive())
        return;
    // The flags decide which handle moves, not the handle that got the event.
    for (int i = 0; i < kHandleCount; ++i) {
        TDragPoint *point = FPointRec.At(i);
        if (!point->isDown)
            continue;
        const auto handle = THandle(i);
        point->NextP = cursorPos;
        const QPoint offset
            = HandleStep(handle, point->NextP - point->PrevP, FisMoveStep, FMoveStep, MoveX, MoveY);
        point->PrevP = point->NextP;
        THandlePos pos = HandlePositions();
        MoveHandle(pos, handle, offset);
        PlaceHandles(pos);
        ResizeActiveCon();
        return;
    }
}

void TDragClass::PointMouseUp(TDragPoint *Sender, TMouseButton Button, TShiftState, QPoint)
{
    if (Button == TMouseButton::mbLeft)
        Sender->isDown = false;
}

bool TDragClass::HandlesAlive() const
{
    for (int i = 0; i < kHandleCount; ++i)
        if (!FPointRec.At(i))
            return false;
    return true;
}

THandlePos TDragClass::HandlePositions() const
{
    THandlePos pos;
    for (int i = 0; i < kHandleCount; ++i)
        pos[size_t(i)] = FPointRec.At(i)->pos();
    return pos;
}

void TDragClass::PlaceHandles(const THandlePos &pos)
{
    for (int i = 0; i < kHandleCount; ++i)
        if (TDragPoint *point = FPointRec.At(i))
            point->move(pos[size_t(i)]);
}

void TDragClass::SetControlBounds(QWidget *control, const TBounds &bounds)
{
    const qsizetype index = FConList.indexOf(control);
    if (index >= 0)
        FGivenBounds[size_t(index)] = bounds;
    control->setGeometry(WidgetRect(bounds));
}
