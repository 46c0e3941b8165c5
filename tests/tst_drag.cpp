/*
 * Checks dragging a control and resizing it by eight handles, first as plain arithmetic on
 * positions and then with real widgets. The arithmetic tests feed offsets to the DragGeometry
 * functions and compare the handle positions and the bounds they frame. The widget tests build a
 * Fixture, send mouse events with screen positions to a control or a handle, and read the result
 * back through TDragClass. Two data tables serve both layers, so the widgets must land exactly
 * where the arithmetic says. The remaining tests cover refused registration, several buttons or
 * handles down at once, and the order in which widgets and the drag class die.
 */
#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <memory>

#include "drag/dragGeometry.h"
#include "drag/unitDrag.h"
#include "drag/unitDragPoint.h"

using namespace DragGeometry;

// Test data columns travel in a QVariant, which needs TBounds as a metatype.
Q_DECLARE_METATYPE(DragGeometry::TBounds)

namespace DragGeometry
{
// QCOMPARE finds this overload by argument-dependent lookup, so it has to stand in the namespace
// of TBounds. The returned string is allocated by QTest::toString and freed by QCOMPARE.
char *toString(const TBounds &b)
{
    return QTest::toString(
        QString("(%1, %2, %3 x %4)").arg(b.left).arg(b.top).arg(b.width).arg(b.height));
}
} // namespace DragGeometry

namespace
{

// As a list, the computed positions can be compared with those of the widgets, and a failed
// QCOMPARE names the first index that differs.
QList<QPoint> ToList(const THandlePos &pos)
{
    return QList<QPoint>(pos.begin(), pos.end());
}

// Positions of the eight handles, in the field order.
QList<QPoint> Positions(const TPointRec &rec)
{
    // pos() is relative to the parent, so these numbers match computed ones only while the handles
    // share the parent of the active control.
    QList<QPoint> list;
    for (int i = 0; i < kHandleCount; ++i)
        list << rec.At(i)->pos();
    return list;
}

// A widget that counts what reaches its own mouse handlers.
class TProbe : public QWidget
{
public:
    using QWidget::QWidget;
    // These stay at zero as long as the drag class takes the mouse events, and count again once it
    // lets go of the control.
    int presses = 0;
    int doubleClicks = 0;
    int moves = 0;
    int releases = 0;
    int leaves = 0;

protected:
    // None of the mouse handlers calls the base class, which would ignore the event and let it
    // travel on to the parent widget.
    void mousePressEvent(QMouseEvent *) override { ++presses; }
    void mouseDoubleClickEvent(QMouseEvent *) override { ++doubleClicks; }
    void mouseMoveEvent(QMouseEvent *) override { ++moves; }
    void mouseReleaseEvent(QMouseEvent *) override { ++releases; }
    void leaveEvent(QEvent *) override { ++leaves; }
};

// A mouse event as the window system would deliver it, with the screen position that a drag
// measures. `buttons` are the buttons held once the event has happened.
void Mouse(QWidget *widget, QEvent::Type type, QPoint global, Qt::MouseButton button,
    Qt::MouseButtons buttons, Qt::KeyboardModifiers keys = {})
{
    // The local position is worked out from the widget's place at this moment. The screen position
    // stays true while the widget moves under the cursor, so tests give their points on the
    // screen.
    QMouseEvent event(
        type, widget->mapFromGlobal(QPointF(global)), QPointF(global), button, buttons, keys);
    // Delivered at once and straight to the given widget, without a hit test or a mouse grab: the
    // point may lie well outside the widget, and the window need not be shown.
    QCoreApplication::sendEvent(widget, &event);
}

// The pressed button itself counts among the held ones, as Qt reports it. alsoHeld adds those that
// were down before.
void Press(
    QWidget *w, QPoint at, Qt::MouseButton button = Qt::LeftButton, Qt::MouseButtons alsoHeld = {})
{
    Mouse(w, QEvent::MouseButtonPress, at, button, alsoHeld | button);
}

// A move has no button of its own, so the event carries NoButton and the held ones say whether a
// drag may go on.
void MoveTo(
    QWidget *w, QPoint at, Qt::MouseButtons held = Qt::LeftButton, Qt::KeyboardModifiers keys = {})
{
    Mouse(w, QEvent::MouseMove, at, Qt::NoButton, held, keys);
}

// The released button is no longer among the held ones; stillHeld names those that stay down.
void Release(
    QWidget *w, QPoint at, Qt::MouseButton button = Qt::LeftButton, Qt::MouseButtons stillHeld = {})
{
    Mouse(w, QEvent::MouseButtonRelease, at, button, stillHeld);
}

// One press, a single move over the whole distance and a release. Tests that depend on the steps
// in between send their own moves.
void LeftDrag(QWidget *w, QPoint from, QPoint to)
{
    Press(w, from);
    MoveTo(w, to);
    Release(w, to);
}

const TBounds kExample { 100, 50, 200, 100 }; // the control of the worked example
const QPoint kStart(500, 400); // where a drag starts on the screen

// The main window (first parent of the handles) with a stage in it that holds the controls.
struct Fixture {
    // Members die in reverse order: first the drag class, while the control and the handles still
    // exist, then the window, which deletes the stage and the control. Moving drag above window
    // would turn that round.
    QWidget window;
    QWidget *stage = new QWidget(&window);
    TProbe *control = new TProbe(stage);
    TDragClass drag { &window };

    explicit Fixture(TBounds bounds = kExample)
    {
        window.resize(800, 600);
        stage->setGeometry(0, 0, 800, 600);
        control->setGeometry(bounds.left, bounds.top, bounds.width, bounds.height);
        // The geometry must be set before this call, since registering places the handles around
        // the control as it stands.
        drag.addControl(control);
    }
    TDragPoint *Handle(THandle h) const { return drag.PointRec().At(h); }
    // Asked of the drag class and not of the widget, because a QWidget cannot hold the negative
    // width or height that a drag may produce.
    TBounds Bounds() const { return drag.ControlBounds(control); }
};

} // namespace

class TestDrag : public QObject
{
    Q_OBJECT
private slots:
    void handlesAround_data();
    void handlesAround();
    // The same table as for the pure function: registering a control must put the real handles
    // where HandlesAround puts the computed ones.
    void registrationPlacesHandles_data() { handlesAround_data(); }
    void registrationPlacesHandles();
    void handleDrag_data();
    void handleDrag();
    // Shares the table of handleDrag, so a drag by events must end where the arithmetic does.
    void handleDragWithEvents_data() { handleDrag_data(); }
    void handleDragWithEvents();
    void handlesStayOnTheirSides_data();
    void handlesStayOnTheirSides();
    void stepAccumulation_data();
    void stepAccumulation();
    void stepModeWithEvents();
    void stepAccumulatorsResetOnPress();
    void moveStepClamp_data();
    void moveStepClamp();
    void controlDrag();
    void heldKeyOrButtonStopsDrag_data();
    void heldKeyOrButtonStopsDrag();
    void anyReleaseEndsControlDrag();
    void rightPressActivatesWithoutDrag();
    void rightButtonDuringHandleDrag();
    void doubleClickPressOnHandle();
    void twoHandlesDown_data();
    void twoHandlesDown();
    void negativeWidthReadBack();
    void refusedRegistration();
    void registrationTakesOverMouse();
    void handleWidgets();
    void handlesFollowControlsParentAndStayOnTop();
    void dragThroughWindow();
    void destroyReleasesControls();
    void destroyAfterHandlesParentDied();
};

void TestDrag::handlesAround_data()
{
    QTest::addColumn<TBounds>("bounds");
    QTest::addColumn<QList<QPoint>>("handles"); // in the field order of TPointRec

    // The handles are 6 pixels wide. Those on the left and top stand outside the edge, 100 - 6 =
    // 94 and 50 - 6 = 44; those on the right and bottom begin on it, 100 + 200 = 300 and 50 + 100
    // = 150. The middle ones are centred: (100 + 300) / 2 - 3 = 197 and (50 + 150) / 2 - 3 = 97.
    QTest::newRow("worked example")
        << kExample
        << QList<QPoint> { { 94, 44 }, { 94, 150 }, { 300, 44 }, { 300, 150 }, { 94, 97 },
               { 197, 44 }, { 300, 97 }, { 197, 150 } };
    // (-3 + 8) / 2 - 3 = -1 and (0 + 10) / 2 - 3 = 2
    QTest::newRow("left of the origin")
        << TBounds { -3, 0, 11, 10 }
        << QList<QPoint> { { -9, -6 }, { -9, 10 }, { 8, -6 }, { 8, 10 }, { -9, 2 }, { -1, -6 },
               { 8, 2 }, { -1, 10 } };
    // Odd negative sums: (-13) / 2 = -6 and (-9) / 2 = -4, not -7 and -5.
    QTest::newRow("odd negative sums")
        << TBounds { -10, -7, 7, 5 }
        << QList<QPoint> { { -16, -13 }, { -16, -2 }, { -3, -13 }, { -3, -2 }, { -16, -7 },
               { -9, -13 }, { -3, -7 }, { -9, -2 } };
}

void TestDrag::handlesAround()
{
    QFETCH(TBounds, bounds);
    QFETCH(QList<QPoint>, handles);
    QCOMPARE(ToList(HandlesAround(bounds)), handles);
}

void TestDrag::registrationPlacesHandles()
{
    QFETCH(TBounds, bounds);
    QFETCH(QList<QPoint>, handles);
    Fixture f(bounds);
    QCOMPARE(Positions(f.drag.PointRec()), handles);
    for (int i = 0; i < kHandleCount; ++i) {
        // isHidden() asks for the widget's own flag. The window is not shown in this test, so
        // isVisible() would be false even for a handle that has been shown.
        QVERIFY(!f.Handle(THandle(i))->isHidden());
        QCOMPARE(f.Handle(THandle(i))->parentWidget(), f.stage);
    }
    // Registering also makes the control the active one; the number is its index in ConList.
    QCOMPARE(f.drag.CurActiveCon(), 0);
}

void TestDrag::handleDrag_data()
{
    // The dragged handle moves, the handles on the same sides follow, and the middle ones are
    // realigned to the mean of two handle positions. The bounds are then read back from the
    // handles: left is the left handles' x + 6, width is the right handles' x minus that left.
    QTest::addColumn<int>("handle");
    QTest::addColumn<TBounds>("start");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<TBounds>("bounds");
    QTest::addColumn<QList<QPoint>>("handles");

    // RightBottom goes from (300, 150) to (310, 155). The width becomes 310 - 100 = 210 and the
    // height 155 - 50 = 105. TopMid moves to (94 + 310) / 2 = 202 and LeftMid to (44 + 155) / 2 =
    // 99, rounded down from 99.5.
    QTest::newRow("RightBottom +10,+5")
        << int(RightBottom) << kExample << QPoint(10, 5) << TBounds { 100, 50, 210, 105 }
        << QList<QPoint> { { 94, 44 }, { 94, 155 }, { 310, 44 }, { 310, 155 }, { 94, 99 },
               { 202, 44 }, { 310, 99 }, { 202, 155 } };
    QTest::newRow("LeftTop +10,+10: right and bottom edges stay")
        << int(LeftTop) << kExample << QPoint(10, 10) << TBounds { 110, 60, 190, 90 }
        << QList<QPoint> { { 104, 54 }, { 104, 150 }, { 300, 54 }, { 300, 150 }, { 104, 102 },
               { 202, 54 }, { 300, 102 }, { 202, 150 } };
    QTest::newRow("TopMid +7,-20: horizontal ignored")
        << int(TopMid) << kExample << QPoint(7, -20) << TBounds { 100, 30, 200, 120 }
        << QList<QPoint> { { 94, 24 }, { 94, 150 }, { 300, 24 }, { 300, 150 }, { 94, 87 },
               { 197, 24 }, { 300, 87 }, { 197, 150 } };
    // The right side goes to 300 - 250 = 50, which lies left of the left edge at 100: the width is
    // 50 - 100 = -50. It is neither clamped nor are the sides swapped.
    QTest::newRow("RightMid 250 left: negative width, left stays")
        << int(RightMid) << kExample << QPoint(-250, 9) << TBounds { 100, 50, -50, 100 }
        << QList<QPoint> { { 94, 44 }, { 94, 150 }, { 50, 44 }, { 50, 150 }, { 94, 97 }, { 72, 44 },
               { 50, 97 }, { 72, 150 } };
    // TopMid starts at -1; the realignment gives (8 + -9) / 2 = 0, no handle offset.
    QTest::newRow("LeftMid zero step left of the origin")
        << int(LeftMid) << TBounds { -3, 0, 11, 10 } << QPoint(0, 0) << TBounds { -3, 0, 11, 10 }
        << QList<QPoint> { { -9, -6 }, { -9, 10 }, { 8, -6 }, { 8, 10 }, { -9, 2 }, { 0, -6 },
               { 8, 2 }, { 0, 10 } };
    // A dragged middle handle keeps its own left, though the midpoint would now give 0.
    QTest::newRow("TopMid keeps its left left of the origin")
        << int(TopMid) << TBounds { -3, 0, 11, 10 } << QPoint(0, 2) << TBounds { -3, 2, 11, 8 }
        << QList<QPoint> { { -9, -4 }, { -9, 10 }, { 8, -4 }, { 8, 10 }, { -9, 3 }, { -1, -4 },
               { 8, 3 }, { -1, 10 } };
    QTest::newRow("BottomMid past the top: negative height")
        << int(BottomMid) << kExample << QPoint(3, -130) << TBounds { 100, 50, 200, -30 }
        << QList<QPoint> { { 94, 44 }, { 94, 20 }, { 300, 44 }, { 300, 20 }, { 94, 32 },
               { 197, 44 }, { 300, 32 }, { 197, 20 } };
    QTest::newRow("LeftBottom -4,+6")
        << int(LeftBottom) << kExample << QPoint(-4, 6) << TBounds { 96, 50, 204, 106 }
        << QList<QPoint> { { 90, 44 }, { 90, 156 }, { 300, 44 }, { 300, 156 }, { 90, 100 },
               { 195, 44 }, { 300, 100 }, { 195, 156 } };
    // Both means are odd sums here: (94 + 301) / 2 and (45 + 150) / 2 drop their half, giving 197
    // and 97.
    QTest::newRow("RightTop +1,+1")
        << int(RightTop) << kExample << QPoint(1, 1) << TBounds { 100, 51, 201, 99 }
        << QList<QPoint> { { 94, 45 }, { 94, 150 }, { 301, 45 }, { 301, 150 }, { 94, 97 },
               { 197, 45 }, { 301, 97 }, { 197, 150 } };
}

void TestDrag::handleDrag()
{
    QFETCH(int, handle);
    QFETCH(TBounds, start);
    QFETCH(QPoint, delta);
    QFETCH(TBounds, bounds);
    QFETCH(QList<QPoint>, handles);

    THandlePos pos = HandlesAround(start);
    int moveX = 0, moveY = 0;
    // HandleStep drops the axis a middle handle does not move on. With step mode off the step of 5
    // has no effect, and the offset goes on to MoveHandle at once.
    const QPoint offset = HandleStep(THandle(handle), delta, false, 5, moveX, moveY);
    MoveHandle(pos, THandle(handle), offset);
    QCOMPARE(ToList(pos), handles);
    QCOMPARE(FramedBounds(pos), bounds);
    QCOMPARE(moveX, 0); // no accumulation without step mode
    QCOMPARE(moveY, 0);
}

void TestDrag::handleDragWithEvents()
{
    QFETCH(int, handle);
    QFETCH(TBounds, start);
    QFETCH(QPoint, delta);
    QFETCH(TBounds, bounds);
    QFETCH(QList<QPoint>, handles);

    Fixture f(start);
    TDragPoint *point = f.Handle(THandle(handle));
    LeftDrag(point, kStart, kStart + delta);
    QCOMPARE(Positions(f.drag.PointRec()), handles);
    QCOMPARE(f.Bounds(), bounds);
    // The widget stops at zero where the bounds go negative: a width of -50 shows as 0, while the
    // drag class still reports -50.
    QCOMPARE(f.control->geometry(),
        QRect(bounds.left, bounds.top, std::max(0, bounds.width), std::max(0, bounds.height)));
    QVERIFY(!point->isDown);
}

void TestDrag::handlesStayOnTheirSides_data()
{
    QTest::addColumn<TBounds>("start");
    QTest::newRow("worked example") << kExample;
    QTest::newRow("left of and above the origin") << TBounds { -10, -7, 7, 5 };
}

// A chain of drags on every handle, some past the opposite side or the origin and some along a
// middle handle's own side: after each one, the three handles of every side still share that
// side's coordinate, which the next realignment and FramedBounds rely on.
void TestDrag::handlesStayOnTheirSides()
{
    QFETCH(TBounds, start);
    // The offsets go straight to MoveHandle without HandleStep, so a middle handle also moves
    // along its own side, as BottomMid does by 5.
    const QList<QPair<THandle, QPoint>> drags = {
        { LeftTop, { 7, -3 } },
        { BottomMid, { 5, -40 } },
        { RightMid, { -300, 11 } },
        { LeftBottom, { -9, 17 } },
        { TopMid, { 13, 120 } },
        { RightBottom, { 41, -1 } },
        { LeftMid, { 250, -6 } },
        { RightTop, { -3, -35 } },
    };
    // Kept across the whole chain: each drag starts from the handles the one before left behind.
    // From the worked example, RightMid ends at x = 0, left of the left side at 101.
    THandlePos pos = HandlesAround(start);
    for (const auto &[handle, offset] : drags) {
        // Taken before the move, which changes pos. The realignment must not shift the dragged
        // handle away from this point.
        const QPoint target = pos[handle] + offset;
        MoveHandle(pos, handle, offset);
        QCOMPARE(pos[handle], target);
        QCOMPARE(pos[LeftMid].x(), pos[LeftTop].x());
        QCOMPARE(pos[LeftBottom].x(), pos[LeftTop].x());
        QCOMPARE(pos[RightMid].x(), pos[RightTop].x());
        QCOMPARE(pos[RightBottom].x(), pos[RightTop].x());
        QCOMPARE(pos[TopMid].y(), pos[LeftTop].y());
        QCOMPARE(pos[RightTop].y(), pos[LeftTop].y());
        QCOMPARE(pos[BottomMid].y(), pos[LeftBottom].y());
        QCOMPARE(pos[RightBottom].y(), pos[LeftBottom].y());
    }
}

void TestDrag::stepAccumulation_data()
{
    // Each row lists the offsets of successive moves and what each of them may apply. Small
    // offsets add up per axis until the step is reached; then the whole sum is applied and the
    // axis starts from zero again. A control needs at least the step horizontally but more than
    // the step vertically, while a handle needs at least the step on either axis.
    QTest::addColumn<int>("handle"); // -1: the control itself
    QTest::addColumn<int>("step");
    QTest::addColumn<QList<QPoint>>("deltas");
    QTest::addColumn<QList<QPoint>>("applied");

    QTest::newRow("control +3 +2 horizontally")
        << -1 << 5 << QList<QPoint> { { 3, 0 }, { 2, 0 } } << QList<QPoint> { { 0, 0 }, { 5, 0 } };
    QTest::newRow("control vertically needs more than the step")
        << -1 << 5 << QList<QPoint> { { 0, 3 }, { 0, 2 }, { 0, 1 } }
        << QList<QPoint> { { 0, 0 }, { 0, 0 }, { 0, 6 } };
    QTest::newRow("control upwards") << -1 << 5 << QList<QPoint> { { 0, -3 }, { 0, -2 }, { 0, -1 } }
                                     << QList<QPoint> { { 0, 0 }, { 0, 0 }, { 0, -6 } };
    QTest::newRow("control leftwards at once")
        << -1 << 5 << QList<QPoint> { { -5, 0 } } << QList<QPoint> { { -5, 0 } };
    // The sum is signed, not the distance travelled: 4 - 4 + 4 + 1 = 5 gives the jump on the
    // fourth move.
    QTest::newRow("control back and forth cancels")
        << -1 << 5 << QList<QPoint> { { 4, 0 }, { -4, 0 }, { 4, 0 }, { 1, 0 } }
        << QList<QPoint> { { 0, 0 }, { 0, 0 }, { 0, 0 }, { 5, 0 } };
    // The jump is the sum and not a multiple of the step: 11 + 3 = 14 reaches 12, and 7 + 6 = 13
    // exceeds it.
    QTest::newRow("control step 12, whole amount applied")
        << -1 << 12 << QList<QPoint> { { 11, 7 }, { 3, 6 } }
        << QList<QPoint> { { 0, 0 }, { 14, 13 } };
    QTest::newRow("corner handle +3 +2 vertically")
        << int(RightBottom) << 5 << QList<QPoint> { { 0, 3 }, { 0, 2 } }
        << QList<QPoint> { { 0, 0 }, { 0, 5 } };
    QTest::newRow("corner handle +3 +2 horizontally")
        << int(LeftTop) << 5 << QList<QPoint> { { 3, 0 }, { 2, 0 } }
        << QList<QPoint> { { 0, 0 }, { 5, 0 } };
    // Had the ignored X been added up, 3 + 3 = 6 would have passed the step by the second move.
    QTest::newRow("TopMid ignores X and does not accumulate it")
        << int(TopMid) << 5 << QList<QPoint> { { 3, 3 }, { 3, 2 }, { 0, 0 } }
        << QList<QPoint> { { 0, 0 }, { 0, 5 }, { 0, 0 } };
    QTest::newRow("RightMid ignores Y")
        << int(RightMid) << 5 << QList<QPoint> { { 2, 9 }, { 3, 9 } }
        << QList<QPoint> { { 0, 0 }, { 5, 0 } };
}

void TestDrag::stepAccumulation()
{
    QFETCH(int, handle);
    QFETCH(int, step);
    QFETCH(QList<QPoint>, deltas);
    QFETCH(QList<QPoint>, applied);

    // Declared outside the loop, because the functions keep the remainder here from one move to
    // the next, as within one drag.
    int moveX = 0, moveY = 0;
    for (qsizetype i = 0; i < deltas.size(); ++i) {
        const QPoint offset = handle < 0
            ? ControlStep(deltas[i], true, step, moveX, moveY)
            : HandleStep(THandle(handle), deltas[i], true, step, moveX, moveY);
        QCOMPARE(offset, applied[i]);
    }
}

void TestDrag::stepModeWithEvents()
{
    Fixture f;
    f.drag.SetIsMoveStep(true);

    // Control: +3 then +2 on both axes; only the horizontal jump happens on the second event.
    Press(f.control, kStart);
    // Moves (3, 3), (2, 2) and (0, 1) follow one another. X reaches 5 on the second and jumps; Y
    // is then exactly 5, which is not enough vertically for a control, and jumps by 6 on the
    // third.
    MoveTo(f.control, kStart + QPoint(3, 3));
    QCOMPARE(f.control->pos(), QPoint(100, 50));
    MoveTo(f.control, kStart + QPoint(5, 5));
    QCOMPARE(f.control->pos(), QPoint(105, 50));
    // The handles travel with the control: 94 + 5 = 99.
    QCOMPARE(f.Handle(LeftTop)->pos(), QPoint(99, 44));
    MoveTo(f.control, kStart + QPoint(5, 6));
    QCOMPARE(f.control->pos(), QPoint(105, 56));
    Release(f.control, kStart + QPoint(5, 6));

    // Handle: +3 then +2 vertically moves it by 5 on the second event.
    TDragPoint *corner = f.Handle(RightBottom);
    const QPoint before = corner->pos();
    Press(corner, kStart);
    MoveTo(corner, kStart + QPoint(0, 3));
    QCOMPARE(corner->pos(), before);
    QCOMPARE(f.Bounds(), (TBounds { 105, 56, 200, 100 }));
    MoveTo(corner, kStart + QPoint(0, 5));
    // A handle moves as soon as its vertical sum is 5, where the control above needed 6.
    QCOMPARE(corner->pos(), before + QPoint(0, 5));
    QCOMPARE(f.Bounds(), (TBounds { 105, 56, 200, 105 }));
    Release(corner, kStart + QPoint(0, 5));
}

void TestDrag::stepAccumulatorsResetOnPress()
{
    // The accumulators are shared; a press on either side must start them from zero, or a
    // left-over +3 would add to the next drag's +2.
    Fixture f;
    f.drag.SetIsMoveStep(true);
    TDragPoint *corner = f.Handle(RightBottom);
    // 3 is below the step of 5, so nothing moves and the 3 is still waiting when the button comes
    // up.
    LeftDrag(corner, kStart, kStart + QPoint(3, 0));
    QCOMPARE(f.Bounds(), kExample);

    LeftDrag(f.control, kStart, kStart + QPoint(2, 0));
    QCOMPARE(f.control->pos(), QPoint(100, 50));
    LeftDrag(f.control, kStart, kStart + QPoint(3, 0)); // +2 left over from the drag before
    QCOMPARE(f.control->pos(), QPoint(100, 50));

    // The other direction: the control's drag has left 3, and with the 2 of this one the corner
    // would jump by 5 if the press did not clear it.
    LeftDrag(corner, kStart, kStart + QPoint(2, 0));
    QCOMPARE(f.Bounds(), kExample);
}

void TestDrag::moveStepClamp_data()
{
    // The stored step is kept within 5 to 20. Anything below, negative values included, becomes 5
    // and anything above becomes 20.
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("stored");
    QTest::newRow("3") << 3 << 5;
    QTest::newRow("4") << 4 << 5;
    QTest::newRow("5") << 5 << 5;
    QTest::newRow("12") << 12 << 12;
    QTest::newRow("20") << 20 << 20;
    QTest::newRow("21") << 21 << 20;
    QTest::newRow("25") << 25 << 20;
    QTest::newRow("negative") << -7 << 5;
}

void TestDrag::moveStepClamp()
{
    QFETCH(int, value);
    QFETCH(int, stored);
    QWidget window;
    TDragClass drag(&window);
    // The defaults, read before the setter is called: a step of 5, with step mode off.
    QCOMPARE(drag.MoveStep(), 5);
    QVERIFY(!drag.isMoveStep());
    drag.SetMoveStep(value);
    QCOMPARE(drag.MoveStep(), stored);
}

void TestDrag::controlDrag()
{
    Fixture f;
    Press(f.control, kStart);
    MoveTo(f.control, kStart + QPoint(10, -5));
    QCOMPARE(f.control->geometry(), QRect(110, 45, 200, 100));
    // The points are given from the start of the drag. After (10, -5) this is a move of (-3, 25),
    // so 110 - 3 = 107 and 45 + 25 = 70.
    MoveTo(f.control, kStart + QPoint(7, 20));
    QCOMPARE(f.control->geometry(), QRect(107, 70, 200, 100));
    QCOMPARE(Positions(f.drag.PointRec()), ToList(HandlesAround(TBounds { 107, 70, 200, 100 })));
    Release(f.control, kStart + QPoint(7, 20));
    MoveTo(f.control, kStart + QPoint(50, 50)); // no longer dragging
    QCOMPARE(f.control->pos(), QPoint(107, 70));
}

void TestDrag::heldKeyOrButtonStopsDrag_data()
{
    QTest::addColumn<bool>("onHandle");
    QTest::addColumn<Qt::KeyboardModifiers>("keys");
    QTest::addColumn<Qt::MouseButtons>("buttons");
    // The left button is held in each case, so the extra key or button alone is what stops the
    // drag.
    const struct {
        const char *name;
        Qt::KeyboardModifiers keys;
        Qt::MouseButtons buttons;
    } extras[] = {
        { "Shift", Qt::ShiftModifier, Qt::LeftButton },
        { "Ctrl", Qt::ControlModifier, Qt::LeftButton },
        { "Alt", Qt::AltModifier, Qt::LeftButton },
        { "right button too", {}, Qt::LeftButton | Qt::RightButton },
        { "middle button too", {}, Qt::LeftButton | Qt::MiddleButton },
    };
    // The five extras are run on the control and on a handle, which makes ten rows.
    for (bool onHandle : { false, true })
        for (const auto &extra : extras)
            QTest::addRow("%s, %s", onHandle ? "handle" : "control", extra.name)
                << onHandle << extra.keys << extra.buttons;
}

void TestDrag::heldKeyOrButtonStopsDrag()
{
    QFETCH(bool, onHandle);
    QFETCH(Qt::KeyboardModifiers, keys);
    QFETCH(Qt::MouseButtons, buttons);

    Fixture f;
    // The cast gives both branches of the conditional a common pointer type.
    QWidget *target = onHandle ? static_cast<QWidget *>(f.Handle(RightBottom)) : f.control;
    const QList<QPoint> handlesBefore = Positions(f.drag.PointRec());
    Press(target, kStart);
    MoveTo(target, kStart + QPoint(10, 5), buttons, keys);
    QCOMPARE(f.Bounds(), kExample);
    QCOMPARE(Positions(f.drag.PointRec()), handlesBefore);

    // Once only the left button is held again, the whole travel is caught up.
    MoveTo(target, kStart + QPoint(15, 8));
    // The blocked move must not become the new starting point. The full (15, 8) is applied;
    // otherwise only the last (5, 3) would be.
    const TBounds caughtUp
        = onHandle ? TBounds { 100, 50, 215, 108 } : TBounds { 115, 58, 200, 100 };
    QCOMPARE(f.Bounds(), caughtUp);
}

void TestDrag::anyReleaseEndsControlDrag()
{
    Fixture f;
    Press(f.control, kStart);
    Press(f.control, kStart, Qt::RightButton, Qt::LeftButton);
    // The left button is still down after this release, yet the control's drag is over. A handle
    // behaves differently, see rightButtonDuringHandleDrag.
    Release(f.control, kStart, Qt::RightButton, Qt::LeftButton);
    MoveTo(f.control, kStart + QPoint(10, 10));
    QCOMPARE(f.control->pos(), QPoint(100, 50));
}

void TestDrag::rightPressActivatesWithoutDrag()
{
    Fixture f;
    auto *second = new TProbe(f.stage);
    second->setGeometry(400, 300, 50, 40);
    QVERIFY(f.drag.addControl(second));
    QCOMPARE(f.drag.CurActiveCon(), 1);
    // Hidden first, so that the checks below prove the press shows the handles and moves them from
    // the second control to the first.
    f.drag.SetPointVisible(false);

    QTest::mousePress(f.control, Qt::RightButton, {}, QPoint(5, 5));
    QCOMPARE(f.drag.CurActiveCon(), 0);
    QCOMPARE(Positions(f.drag.PointRec()), ToList(HandlesAround(kExample)));
    for (int i = 0; i < kHandleCount; ++i)
        QVERIFY(!f.Handle(THandle(i))->isHidden());

    MoveTo(f.control, kStart + QPoint(30, 30), Qt::RightButton);
    // The left button appears as held but was not pressed on the control, so there is no drag to
    // continue.
    MoveTo(f.control, kStart + QPoint(40, 40), Qt::LeftButton); // no left press came first
    QTest::mouseRelease(f.control, Qt::RightButton, {}, QPoint(5, 5));
    QCOMPARE(f.control->pos(), QPoint(100, 50));

    // The handles now resize the control pressed last, not the one registered last.
    LeftDrag(f.Handle(RightBottom), kStart, kStart + QPoint(10, 0));
    QCOMPARE(f.Bounds(), (TBounds { 100, 50, 210, 100 }));
    QCOMPARE(second->geometry(), QRect(400, 300, 50, 40));
}

void TestDrag::rightButtonDuringHandleDrag()
{
    Fixture f;
    TDragPoint *corner = f.Handle(RightBottom);
    Press(corner, kStart);
    MoveTo(corner, kStart + QPoint(4, 0));
    QCOMPARE(f.Bounds(), (TBounds { 100, 50, 204, 100 }));

    // The cursor went on to +10 before the right button came down: that press must not take
    // the cursor as the new starting point.
    Press(corner, kStart + QPoint(10, 0), Qt::RightButton, Qt::LeftButton);
    // With both buttons held the corner stays, and its starting point stays at +4, the last move
    // that was applied.
    MoveTo(corner, kStart + QPoint(20, 0), Qt::LeftButton | Qt::RightButton);
    QCOMPARE(f.Bounds(), (TBounds { 100, 50, 204, 100 }));
    Release(corner, kStart + QPoint(20, 0), Qt::RightButton, Qt::LeftButton);
    // Unlike a control, a handle stays down when another button than the left one is released.
    QVERIFY(corner->isDown);

    MoveTo(corner, kStart + QPoint(25, 0));
    // Caught up from +4: 204 + 21 = 225. If the right press had taken +10 as the new start, the
    // width would be 204 + 15 = 219.
    QCOMPARE(f.Bounds(), (TBounds { 100, 50, 225, 100 }));
    Release(corner, kStart + QPoint(25, 0));
    QVERIFY(!corner->isDown);
}

void TestDrag::doubleClickPressOnHandle()
{
    // Qt turns the second press of a quick double click into a double-click event.
    Fixture f;
    TDragPoint *corner = f.Handle(RightBottom);
    Press(corner, kStart);
    Release(corner, kStart);
    // This event stands in for the second press. If the handle did not treat it as one, it would
    // not be down and the move below would do nothing.
    Mouse(corner, QEvent::MouseButtonDblClick, kStart, Qt::LeftButton, Qt::LeftButton);
    MoveTo(corner, kStart + QPoint(5, 5));
    QCOMPARE(f.Bounds(), (TBounds { 100, 50, 205, 105 }));
    Release(corner, kStart + QPoint(5, 5));
    QVERIFY(!corner->isDown);
}

void TestDrag::twoHandlesDown_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    // When several handles are down, a fixed order picks the one that moves, whichever handle
    // receives the event.
    QTest::addColumn<int>("mover"); // first down in the priority order; never `first`
    QTest::newRow("LeftTop before BottomMid") << int(BottomMid) << int(LeftTop) << int(LeftTop);
    QTest::newRow("LeftMid before RightMid") << int(RightMid) << int(LeftMid) << int(LeftMid);
    QTest::newRow("RightBottom before TopMid")
        << int(TopMid) << int(RightBottom) << int(RightBottom);
    QTest::newRow("TopMid before RightMid") << int(RightMid) << int(TopMid) << int(TopMid);
}

void TestDrag::twoHandlesDown()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(int, mover);

    Fixture f;
    TDragPoint *a = f.Handle(THandle(first));
    TDragPoint *b = f.Handle(THandle(second));
    Press(a, kStart);
    Press(b, kStart);
    QVERIFY(a->isDown && b->isDown);

    // The move goes to `first`, but the flags decide which handle follows the cursor.
    MoveTo(a, kStart + QPoint(4, 7));
    // The expected positions come from the pure functions, applied to the handle that should win;
    // step mode is off, so the accumulators stay unused.
    THandlePos expected = HandlesAround(kExample);
    int moveX = 0, moveY = 0;
    MoveHandle(
        expected, THandle(mover), HandleStep(THandle(mover), QPoint(4, 7), false, 5, moveX, moveY));
    QCOMPARE(Positions(f.drag.PointRec()), ToList(expected));
    QCOMPARE(f.Bounds(), FramedBounds(expected));

    // A release ends only the drag of the handle it happened on.
    Release(b, kStart + QPoint(4, 7));
    QVERIFY(a->isDown);
    QVERIFY(!b->isDown);
    Release(a, kStart + QPoint(4, 7));
    QVERIFY(!a->isDown);
}

void TestDrag::negativeWidthReadBack()
{
    Fixture f;
    LeftDrag(f.Handle(RightMid), kStart, kStart + QPoint(-250, 0));
    // 300 - 250 = 50 puts the right side left of 100. The widget can show no less than 0, so the
    // drag class has to remember the -50 itself.
    QCOMPARE(f.control->geometry(), QRect(100, 50, 0, 100));
    QCOMPARE(f.Bounds(), (TBounds { 100, 50, -50, 100 }));

    // A press places the handles around the size that was set, not around the widget's 0.
    f.drag.SetPointVisible(false);
    Press(f.control, kStart);
    // 100 - 50 = 50; around the widget's own width of 0 the handle would stand at 100.
    QCOMPARE(f.Handle(RightTop)->pos(), QPoint(50, 44));
    // Moving keeps the negative width.
    MoveTo(f.control, kStart + QPoint(10, 0));
    Release(f.control, kStart + QPoint(10, 0));
    QCOMPARE(f.Bounds(), (TBounds { 110, 50, -50, 100 }));

    // Someone else placing the control makes its own geometry count again.
    f.control->setGeometry(100, 50, 0, 100);
    // The width the widget reports is 0 before and after this call. Placing it from outside is
    // what makes the drag class drop the remembered -50.
    QCOMPARE(f.Bounds(), (TBounds { 100, 50, 0, 100 }));
}

void TestDrag::refusedRegistration()
{
    QWidget window;
    TDragClass drag(&window);
    TProbe orphan;
    orphan.setGeometry(10, 10, 50, 50);
    // A control without a parent is refused, as is a null pointer. Both leave the list empty, no
    // control active (-1) and the handles hidden in the window.
    QVERIFY(!drag.addControl(&orphan));
    QVERIFY(!drag.addControl(nullptr));
    QVERIFY(drag.ConList().isEmpty());
    QCOMPARE(drag.CurActiveCon(), -1);
    // WA_SetCursor is set when a widget gets a cursor of its own, so a refused control must not
    // have been given one.
    QVERIFY(!orphan.testAttribute(Qt::WA_SetCursor));
    for (int i = 0; i < kHandleCount; ++i) {
        QVERIFY(drag.PointRec().At(i)->isHidden());
        QCOMPARE(drag.PointRec().At(i)->parentWidget(), &window);
    }
    Press(&orphan, kStart);
    // The press reaches the widget's own handler, so its mouse has not been taken over.
    QCOMPARE(orphan.presses, 1);

    // Twice the same control: nothing changes, the handles stay where they are.
    auto *first = new TProbe(&window);
    auto *second = new TProbe(&window);
    first->setGeometry(kExample.left, kExample.top, kExample.width, kExample.height);
    second->setGeometry(400, 300, 50, 40);
    QVERIFY(drag.addControl(first));
    QVERIFY(drag.addControl(second));
    const QList<QPoint> aroundSecond = Positions(drag.PointRec());
    // Moved away first, then offered again: if the second registration made it active, the handles
    // would leave the second control.
    first->move(0, 0);
    QVERIFY(!drag.addControl(first));
    QCOMPARE(drag.ConList().size(), 2);
    QCOMPARE(drag.CurActiveCon(), 1);
    QCOMPARE(Positions(drag.PointRec()), aroundSecond);
}

void TestDrag::registrationTakesOverMouse()
{
    Fixture f;
    QCOMPARE(f.control->cursor().shape(), Qt::SizeAllCursor);

    f.drag.SetPointVisible(false);
    Mouse(f.control, QEvent::MouseButtonDblClick, kStart, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(!f.Handle(LeftTop)->isHidden()); // a double-click press counts as a press
    MoveTo(f.control, kStart + QPoint(1, 1));
    Release(f.control, kStart + QPoint(1, 1));
    LeftDrag(f.control, kStart, kStart + QPoint(2, 2));
    // Two drags add up: the one begun by the double click moves the control by 1, the next by 2,
    // so 100 + 3 and 50 + 3.
    QCOMPARE(f.control->pos(), QPoint(103, 53));

    QCOMPARE(f.control->presses, 0);
    QCOMPARE(f.control->doubleClicks, 0);
    QCOMPARE(f.control->moves, 0);
    QCOMPARE(f.control->releases, 0);
    // Leave events are not taken over: the control's own handler still gets them.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(f.control, &leave);
    QCOMPARE(f.control->leaves, 1);
}

void TestDrag::handleWidgets()
{
    QWidget window;
    TDragClass drag(&window);
    // In the field order of TPointRec: LeftTop, LeftBottom, RightTop, RightBottom, then the
    // middles left, top, right and bottom. Opposite corners share a diagonal.
    const Qt::CursorShape cursors[kHandleCount] = {
        Qt::SizeFDiagCursor,
        Qt::SizeBDiagCursor,
        Qt::SizeBDiagCursor,
        Qt::SizeFDiagCursor,
        Qt::SizeHorCursor,
        Qt::SizeVerCursor,
        Qt::SizeHorCursor,
        Qt::SizeVerCursor,
    };
    for (int i = 0; i < kHandleCount; ++i) {
        TDragPoint *point = drag.PointRec().At(i);
        QVERIFY(point);
        QCOMPARE(point->size(), QSize(6, 6));
        QCOMPARE(point->cursor().shape(), cursors[i]);
        QCOMPARE(point->parentWidget(), &window);
        QVERIFY(point->isHidden());
        QVERIFY(!point->isDown);
    }
    // grab() renders the handle although it is hidden, so the window need not be shown. All 36
    // pixels must be black, without a border or background.
    const QImage image = drag.PointRec().LeftTop->grab().toImage();
    QCOMPARE(image.size(), QSize(6, 6));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            QCOMPARE(image.pixelColor(x, y), QColor(Qt::black));
}

void TestDrag::handlesFollowControlsParentAndStayOnTop()
{
    Fixture f;
    auto *other = new QWidget(&f.window);
    other->setGeometry(0, 0, 400, 400);
    auto *elsewhere = new TProbe(other);
    elsewhere->setGeometry(10, 10, 30, 30);
    QVERIFY(f.drag.addControl(elsewhere));
    // The handles move into the parent of the active control, since their positions are in its
    // coordinates.
    QCOMPARE(f.Handle(LeftTop)->parentWidget(), other);

    // Back to the first control, which was raised over its siblings in the meantime.
    f.control->raise();
    // The right button activates the control without starting a drag, so its geometry stays as it
    // is.
    Press(f.control, kStart, Qt::RightButton);
    // Qt keeps sibling widgets in stacking order in this list, and raise() moves one to its end. A
    // handle with a higher index than the control lies above it.
    const QObjectList order = f.stage->children(); // bottom to top
    for (int i = 0; i < kHandleCount; ++i) {
        TDragPoint *point = f.Handle(THandle(i));
        QCOMPARE(point->parentWidget(), f.stage);
        // Changing the parent hides a widget in Qt, so the handles have to be shown again after
        // the move.
        QVERIFY(!point->isHidden());
        QVERIFY(order.indexOf(point) > order.indexOf(f.control));
    }

    // Shown again after hiding, above a control that was raised while they were hidden.
    f.drag.SetPointVisible(false);
    f.control->raise();
    Press(f.control, kStart, Qt::RightButton);
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    const QObjectList after = f.stage->children();
    for (int i = 0; i < kHandleCount; ++i)
        QVERIFY(after.indexOf(f.Handle(THandle(i))) > after.indexOf(f.control));
}

void TestDrag::dragThroughWindow()
{
    // The real input path: Qt keeps sending the moves and the release to the pressed widget
    // even when the cursor has left it.
    Fixture f;
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    // The native window exists once the widget has been shown; before that windowHandle() may be
    // null.
    QWindow *win = f.window.windowHandle();

    QTest::mousePress(win, Qt::LeftButton, {}, QPoint(150, 80));
    QTest::mouseMove(win, QPoint(400, 300));
    QTest::mouseRelease(win, Qt::LeftButton, {}, QPoint(400, 300));
    // Pressed at (150, 80) and moved to (400, 300), the control travels by (250, 220): 100 + 250 =
    // 350 and 50 + 220 = 270.
    QCOMPARE(f.control->geometry(), QRect(350, 270, 200, 100));

    // The stage fills the window from (0, 0), so a handle's geometry can be used directly as a
    // position in the window.
    const QPoint corner = f.Handle(RightBottom)->geometry().center();
    QTest::mousePress(win, Qt::LeftButton, {}, corner);
    QTest::mouseMove(win, corner + QPoint(100, 60));
    QTest::mouseRelease(win, Qt::LeftButton, {}, corner + QPoint(100, 60));
    QCOMPARE(f.Bounds(), (TBounds { 350, 270, 300, 160 }));
    QCOMPARE(f.control->presses + f.control->moves + f.control->releases, 0);
}

void TestDrag::destroyReleasesControls()
{
    QWidget window;
    auto *control = new TProbe(&window);
    control->setGeometry(kExample.left, kExample.top, kExample.width, kExample.height);
    auto drag = std::make_unique<TDragClass>(&window);
    QVERIFY(drag->addControl(control));
    // A QPointer turns null when its object is deleted, which shows whether the handles go with
    // the drag class.
    QPointer<TDragPoint> handle = drag->PointRec().ButtonMid;
    drag.reset();

    QVERIFY(handle.isNull());
    LeftDrag(control, kStart, kStart + QPoint(5, 5));
    // Destroying the drag class gives the mouse back: the control's own handlers count one event
    // each, and the drag no longer moves it.
    QCOMPARE(control->presses, 1);
    QCOMPARE(control->moves, 1);
    QCOMPARE(control->releases, 1);
    QCOMPARE(control->pos(), QPoint(100, 50));
}

void TestDrag::destroyAfterHandlesParentDied()
{
    // The handles belong to the widget tree: a parent freed first takes them along, and the drag
    // class must neither free them again nor touch them.
    QWidget window;
    auto *stage = new QWidget(&window);
    auto *control = new TProbe(stage);
    control->setGeometry(kExample.left, kExample.top, kExample.width, kExample.height);
    auto drag = std::make_unique<TDragClass>(&window);
    QVERIFY(drag->addControl(control));
    // This control lies outside the stage and outlives it. Registering it takes the handles out of
    // the stage for the moment.
    auto *survivor = new TProbe(&window);
    survivor->setGeometry(0, 0, 10, 10);
    QVERIFY(drag->addControl(survivor));
    QVERIFY(drag->addControl(new TProbe(stage))); // the handles go back into `stage`
    delete stage; // takes the handles and two registered controls with it

    QVERIFY(drag->PointRec().LeftTop.isNull());
    LeftDrag(survivor, kStart, kStart + QPoint(5, 5)); // must not touch the freed handles
    // Without handles there is nothing to place around a control, so registration is refused from
    // here on. The window owns the new widget and deletes it.
    QVERIFY(!drag->addControl(new TProbe(&window)));
    drag.reset();
    LeftDrag(survivor, kStart, kStart + QPoint(5, 5));
    // One press and not two: the drag before the reset was still taken by the drag class, the one
    // after it reached the widget.
    QCOMPARE(survivor->presses, 1);
}

QTEST_MAIN(TestDrag)
#include "tst_drag.moc"
