#pragma once

#include <QList>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "drag/dragGeometry.h"
#include "drag/unitDragPoint.h"
#include "widgets/mouseinput.h"

class QWidget;

// The eight handles. QPointer because the handles live in the widget tree of whatever parent
// they were given last and die with it; the drag class must not free them a second time.
struct TPointRec {
    QPointer<TDragPoint> LeftTop;
    QPointer<TDragPoint> LeftBottom;
    QPointer<TDragPoint> RightTop;
    QPointer<TDragPoint> RightButton; // bottom right
    QPointer<TDragPoint> LeftMid;
    QPointer<TDragPoint> TopMid;
    QPointer<TDragPoint> RightMid;
    QPointer<TDragPoint> ButtonMid; // bottom middle

    // The handle at a place of the field order (DragGeometry::THandle).
    TDragPoint *At(int index) const;
};

// Moves the controls handed to addControl with a left-button drag and resizes the active one with
// eight handles around it. It knows nothing about what the controls are; the caller decides when
// a control is handed over and when the handles are hidden.
//
// A registered control's mouse belongs to this object from then on: an event filter takes its
// presses (a double-click counts as a press), moves and releases, so the control's own mouse
// handlers never run again. Its other events (enter, leave, paint...) are left alone.
//
// Zero and negative sizes: a handle dragged past the opposite side gives the control a zero or
// negative width or height. A widget cannot be that small, so the widget gets max(0, size) and
// this object remembers the size it meant; ControlBounds() gives it back for as long as the
// widget still has the geometry this object last gave it. widget->width() reads 0 in that case.
class TDragClass
{
public:
    explicit TDragClass(QWidget *PointParent);
    ~TDragClass();
    TDragClass(const TDragClass &) = delete;
    TDragClass &operator=(const TDragClass &) = delete;

    // false for a control without a parent, for one already registered, and once the handles
    // are gone with the widget that held them; nothing changes then.
    bool addControl(QWidget *AddCon);
    void SetPointVisible(bool Visibled);

    bool isMoveStep() const { return FisMoveStep; }
    void SetIsMoveStep(bool value) { FisMoveStep = value; }
    int MoveStep() const { return FMoveStep; }
    void SetMoveStep(int value) { FMoveStep = DragGeometry::ClampMoveStep(value); }

    // The registered controls in order of registration (an entry is null once its widget died).
    const QList<QPointer<QWidget>> &ConList() const { return FConList; }
    int CurActiveCon() const { return FCurActiveCon; }
    const TPointRec &PointRec() const { return FPointRec; }
    // A control's placement, with the zero or negative size this object gave it (see above).
    DragGeometry::TBounds ControlBounds(const QWidget *control) const;

private:
    class TControlFilter;
    using TConMouseEvent = std::function<void(
        QWidget *Sender, TMouseButton Button, TShiftState Shift, QPoint cursorPos)>;
    using TConMouseMoveEvent
        = std::function<void(QWidget *Sender, TShiftState Shift, QPoint cursorPos)>;

    void SetPointParent(QWidget *AParent);
    void SetPointPos(const DragGeometry::TBounds &bounds);
    void SetActiveCon(QWidget *C);
    void ResizeActiveCon();

    void ConMouseDown(QWidget *Sender, TMouseButton Button, TShiftState Shift, QPoint cursorPos);
    void ConMouseMove(QWidget *Sender, TShiftState Shift, QPoint cursorPos);
    void ConMouseUp(QWidget *Sender, TMouseButton Button, TShiftState Shift, QPoint cursorPos);
    void PointMouseDown(
        TDragPoint *Sender, TMouseButton Button, TShiftState Shift, QPoint cursorPos);
    void PointMouseMove(TDragPoint *Sender, TShiftState Shift, QPoint cursorPos);
    void PointMouseUp(TDragPoint *Sender, TMouseButton Button, TShiftState Shift, QPoint cursorPos);

    bool HandlesAlive() const;
    DragGeometry::THandlePos HandlePositions() const;
    void PlaceHandles(const DragGeometry::THandlePos &pos);
    void SetControlBounds(QWidget *control, const DragGeometry::TBounds &bounds);

    QList<QPointer<QWidget>> FConList;
    int FCurActiveCon = -1;
    TPointRec FPointRec;
    bool FisMoveStep = false;
    int FMoveStep = DragGeometry::kMinMoveStep;
    int MoveX = 0; // step mode: movement not yet applied, shared by control and handle drags
    int MoveY = 0;
    TConMouseEvent FConMouseDown;
    TConMouseMoveEvent FConMouseMove;
    TConMouseEvent FConMouseup;
    bool isDown = false; // a registered control is being dragged (one flag for all of them)
    QPoint prevP; // cursor at the last applied step of a control drag
    QPoint nextP; // cursor at the current step

    // Parallel to FConList: the bounds this object last gave each control, when it did.
    std::vector<std::optional<DragGeometry::TBounds>> FGivenBounds;
    std::unique_ptr<TControlFilter> FControlFilter;
};
