// Keys and mouse buttons to the commands, and the window's event filters: the key preview, the
// interval box that only the mouse may change, and the stage that follows its panel's size.

#include "unitMain.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "drag/unitDrag.h"
#include "widgets/stageview.h"

namespace
{
// What a key does in the window. A presenter's clicker sends PageDown and PageUp (some Right and
// Left) for its two buttons, F5 for "start show", and B or "." to blank the screen. F6 opens and
// closes the stage window on the projector; A marks the newest winner absent (after asking on the
// stage).
enum class TKeyCommand {
    None,
    LeaveFullScreen,
    StartStop,
    EnterFullScreen,
    Blank,
    StageWindow,
    Absent
};

TKeyCommand CommandOf(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_Escape)
        return TKeyCommand::LeaveFullScreen;
    if (key == Qt::Key_Space)
        return TKeyCommand::StartStop;
    // The clicker's keys come bare; with Ctrl or Alt they are someone's shortcut.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return TKeyCommand::None;
    switch (key) {
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
    case Qt::Key_Right:
    case Qt::Key_Left:
        return TKeyCommand::StartStop;
    case Qt::Key_F5:
        return TKeyCommand::EnterFullScreen;
    case Qt::Key_B:
    case Qt::Key_Period:
        return TKeyCommand::Blank;
    case Qt::Key_F6:
        return TKeyCommand::StageWindow;
    case Qt::Key_A:
        return TKeyCommand::Absent;
    default:
        return TKeyCommand::None;
    }
}
} // namespace

void TfrmMain::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    switch (CommandOf(key, modifiers)) {
    case TKeyCommand::LeaveFullScreen:
        SetFullScreen(false);
        SetStageWindow(false);
        break;
    case TKeyCommand::StartStop:
        btnNoFocus->setFocus(Qt::OtherFocusReason);
        btnBeginClick();
        break;
    case TKeyCommand::EnterFullScreen:
        SetFullScreen(true);
        break;
    case TKeyCommand::Blank:
        m_stage->SetBlank(!m_stage->Blank());
        break;
    case TKeyCommand::StageWindow:
        ToggleStageWindow();
        break;
    case TKeyCommand::Absent:
        AbsentKey();
        break;
    case TKeyCommand::None:
        break;
    }
}

void TfrmMain::bgMainClick()
{
    if (G_DragClass)
        G_DragClass->SetPointVisible(false);
}

void TfrmMain::bgMainMouseDown(TMouseButton button)
{
    if (button == TMouseButton::mbRight)
        btnBeginClick();
}

void TfrmMain::imgBMPDblClick()
{
    bgMainDblClick();
}

void TfrmMain::imgBMPMouseDown(TMouseButton button)
{
    if (button == TMouseButton::mbRight)
        btnBeginClick();
}

void TfrmMain::tbStartClick()
{
    btnBeginClick();
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    FollowStageSize(watched, event);
    if (event->type() == QEvent::KeyPress && FilterKey(watched, static_cast<QKeyEvent *>(event)))
        return true;
    if (FilterIntervalBox(watched, event))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::FollowStageSize(QObject *watched, QEvent *event)
{
    // What the operator sets with the drag handles is the frame's designed placement.
    if (watched == pnlPhoto && (event->type() == QEvent::Resize || event->type() == QEvent::Move)
        && chkDesignMode->isChecked() && DrawState() == TDrawState::Idle) {
        m_designedFrame = pnlPhoto->geometry();
        Guarded([this] {
            PlaceNamePlate();
            MirrorStage();
        });
    }
    if (event->type() != QEvent::Resize)
        return;
    if (watched == pnlRight) {
        bgMain->setGeometry(pnlRight->rect());
        Guarded([this] { FormResize(); });
    } else if (watched == pnlPhoto && m_imageFillsFrame) {
        imgBMP->setGeometry(pnlPhoto->rect());
    }
}

// The key preview: every key of the program passes here before its control sees it.
bool TfrmMain::FilterKey(QObject *watched, QKeyEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    // Each key once: at the widget it is delivered to first, if that is in this window or in the
    // stage window (which has no control of its own: its keys are the stage's).
    QWidget *target = QApplication::focusWidget();
    if (!target)
        target = m_stageWindow && QApplication::activeWindow() == m_stageWindow
            ? static_cast<QWidget *>(m_stageWindow)
            : this;
    if (!widget || widget != target
        || (widget->window() != this && widget->window() != m_stageWindow))
        return false;
    const int key = event->key();
    // Text fields (the prize names and counts on the winners page) take Space as text; the
    // interval box is no text field, whatever it is built of.
    const bool intervalBox = widget == cmbPhotoShowTimer || widget == cmbPhotoShowTimer->lineEdit();
    if (!intervalBox
        && (qobject_cast<QLineEdit *>(widget) || qobject_cast<QAbstractSpinBox *>(widget)
            || qobject_cast<QPlainTextEdit *>(widget)))
        return false;
    Guarded([&] { FormKeyDown(key, event->modifiers()); });
    // The command has done its work; the control that had the focus must not act on the key too
    // (Esc keeps its meaning for an open list or box).
    const TKeyCommand command = CommandOf(key, event->modifiers());
    return command != TKeyCommand::None && command != TKeyCommand::LeaveFullScreen;
}

// The interval box changes only by a pick with the mouse from its list.
bool TfrmMain::FilterIntervalBox(QObject *watched, QEvent *event)
{
    const bool box = watched == cmbPhotoShowTimer || watched == cmbPhotoShowTimer->lineEdit();
    const bool list = watched == cmbPhotoShowTimer->view();
    if (!box && !list)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        // The open list holds the keyboard, but the box still has the focus: Space and Esc close
        // the list and keep their meaning for the window.
        if (list) {
            const auto *keyEvent = static_cast<QKeyEvent *>(event);
            const int key = keyEvent->key();
            if (key == Qt::Key_Space || key == Qt::Key_Escape) {
                cmbPhotoShowTimer->hidePopup();
                Guarded([&] { FormKeyDown(key, keyEvent->modifiers()); });
            }
        }
        return true;
    case QEvent::Wheel:
    case QEvent::InputMethod:
    case QEvent::KeyRelease:
        return box;
    case QEvent::ShortcutOverride:
        // The open list takes Enter as a pick before the key itself arrives.
        return list;
    default:
        return false;
    }
}
