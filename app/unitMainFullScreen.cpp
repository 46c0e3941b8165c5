// Full-screen mode: a borderless topmost window over the whole screen with only the stage.

#include "unitMain.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWindow>

#include "media/photopipeline.h"
#include "platform/taskbar.h"

namespace
{
// Frame and stacking change on the window as it is: re-creating the native window, as a plain
// change of the widget's flags does, would flash it, take its focus and give it a new identity.
void SetFlag(QWidget *window, Qt::WindowType flag, bool on)
{
    Qt::WindowFlags flags = window->windowFlags();
    if (flags.testFlag(flag) == on)
        return;
    flags.setFlag(flag, on);
    if (QWindow *handle = window->windowHandle()) {
        window->overrideWindowFlags(flags);
        handle->setFlags(flags);
    } else {
        window->setWindowFlags(flags);
    }
}
} // namespace

void TfrmMain::SetFullScreen(bool bolFullScreen)
{
    if (bolFullScreen) {
        if (!isFullScreen()) {
            m_stateBeforeFullScreen = windowState() & ~Qt::WindowFullScreen;
            m_geometryBeforeFullScreen = geometry();
        }
        m_restoreGeometry = false;
        CoolBar->hide();
        StatusBar->hide();
        SetFlag(this, Qt::FramelessWindowHint, true);
        pnlOptions->setFixedWidth(0);
        Taskbar::Hide();
        // The screen the window is on: with a projector beside a laptop, the one it was taken to.
        const QRect screenArea
            = (screen() ? screen() : QGuiApplication::primaryScreen())->geometry();
        setGeometry(screenArea);
        SetFlag(this, Qt::WindowStaysOnTopHint, true);
        // Without a window manager only the geometry above makes the window cover the screen;
        // with one, the full-screen state asks it to drop its decorations and panels.
        setWindowState(
            (windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized)) | Qt::WindowFullScreen);
    } else {
        pnlOptions->setFixedWidth(kOptionsPanelWidth);
        CoolBar->show();
        StatusBar->show();
        const bool wasFullScreen = isFullScreen();
        SetFlag(this, Qt::FramelessWindowHint, false);
        Taskbar::Show();
        SetFlag(this, Qt::WindowStaysOnTopHint, false);
        if (wasFullScreen) {
            // A window that was neither maximized nor minimized goes back to its place and size,
            // once the window manager has let go of full screen (it would put back the screen's
            // area it was given).
            m_restoreGeometry
                = !(m_stateBeforeFullScreen & (Qt::WindowMaximized | Qt::WindowMinimized));
            setWindowState(m_stateBeforeFullScreen);
            RestoreGeometry();
        }
    }
    if (QLayout *layout = centralWidget()->layout())
        layout->activate();
    FormResize();
}

void TfrmMain::RestoreGeometry()
{
    if (m_restoreGeometry && !isFullScreen() && m_geometryBeforeFullScreen.isValid())
        setGeometry(m_geometryBeforeFullScreen);
}

void TfrmMain::ToolButton5Click()
{
    SetFullScreen(true);
}

void TfrmMain::bgMainDblClick()
{
    SetFullScreen(StatusBar->isVisible());
}

void TfrmMain::FormResize()
{
    // Keep the winner in the middle of a stage that grew or shrank, and within it, below the
    // prize line as it stands for the new size.
    PlacePrizeLine();
    PlacePhotoOnShow();
    PlaceStage();
}

void TfrmMain::PlacePhotoOnShow()
{
    if (!pnlPhoto->isVisible())
        return;
    const bool centre = ReadBool(Options::TOption::PhotoCenter);
    QRect frame = pnlPhoto->geometry();
    // During a draw the next tick sizes the frame; at rest the photo on show is fitted anew.
    if (DrawState() == TDrawState::Idle && ReadBool(Options::TOption::PhotoDefaultSize)
        && !m_stage->PhotoOnShow().isEmpty()) {
        const TJpegHeader header = m_photos->Header(m_stage->PhotoOnShow());
        if (header.ok)
            frame.setSize(Framing::NaturalFrameSize(
                header.uprightSize, Framing::FrameArea(bgMain->size(), StageTop()).size()));
    }
    pnlPhoto->setGeometry(
        Framing::NextFrameRect(frame, bgMain->size(), StageTop(), centre, std::nullopt));
    imgBMP->setGeometry(pnlPhoto->rect());
    RefreshPicture();
    MirrorStage();
}

void TfrmMain::RefreshPicture()
{
    RefreshStageWindowPicture();
    m_refreshKey.clear();
    if (DrawState() != TDrawState::Idle || m_stage->PhotoOnShow().isEmpty())
        return;
    const std::optional<TAsked> asked = AskAtRest(
        m_stage->PhotoOnShow(), pnlPhoto->geometry(), bgMain->size(), imgBMP->Picture());
    if (!asked)
        return;
    if (asked->prepared) {
        imgBMP->SetPicture(*asked->prepared);
        return;
    }
    m_refreshKey = TPhotoPipeline::KeyOf(asked->request);
    m_photos->Request(asked->request, true);
}
