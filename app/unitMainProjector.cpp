// The stage window for a hall's projector: the stage alone, full screen on the other screen,
// while this window keeps the controls and shows the stage as a preview. It follows the stage
// picture for picture: the draw prepares every tick's pictures for it at its own size too, and
// the window mirrors its frame, plates, grid, prize line and blank cover after every change.
// Keys pressed on it reach the window's key preview; it closes when its screen goes away, and the
// draw goes on here.

#include "unitMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include "media/photopipeline.h"
#include "platform/dialogs.h"
#include "widgets/controls.h"
#include "widgets/nameplate.h"
#include "widgets/stageview.h"
#include "widgets/winnergrid.h"

namespace
{

// The window itself: no frame, no cursor, the stage's commands from the mouse as on the stage.
class TStageWindow : public TStageView
{
public:
    explicit TStageWindow(std::function<void()> startStop)
        : m_startStop(std::move(startStop))
    {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setWindowTitle(TfrmMain::tr("舞台窗口"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setCursor(Qt::BlankCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::RightButton)
            m_startStop();
    }

private:
    std::function<void()> m_startStop;
};

} // namespace

// The first screen that is not this window's.
QScreen *TfrmMain::ProjectorScreen() const
{
    const QScreen *mine = screen();
    for (QScreen *candidate : QGuiApplication::screens())
        if (candidate != mine)
            return candidate;
    return nullptr;
}

void TfrmMain::ConnectProjector()
{
    connect(qApp, &QGuiApplication::screenRemoved, this, [this](QScreen *removed) {
        // Unplugged: the window closes and the draw goes on here; the option stays as the
        // operator left it, for the next start with the projector there.
        if (m_stageWindow && (removed == m_stageScreen || !ProjectorScreen()))
            Guarded([&] { CloseStageWindow(false); });
    });
    connect(chkStageWindow, &QCheckBox::toggled, this, [this](bool on) {
        if (on != (m_stageWindow != nullptr))
            Guarded([&] { SetStageWindow(on); });
    });
}

void TfrmMain::ToggleStageWindow()
{
    SetStageWindow(m_stageWindow == nullptr);
}

// The operator's command: the box, F6 or Esc.
void TfrmMain::SetStageWindow(bool open)
{
    if (!open) {
        CloseStageWindow(true);
        return;
    }
    if (m_stageWindow)
        return;
    QScreen *projector = ProjectorScreen();
    if (!projector) {
        const QSignalBlocker quiet(chkStageWindow);
        chkStageWindow->setChecked(false);
        m_services.dialogs->ShowMessage(
            this, tr("没有找到第二个屏幕：舞台窗口要在投影屏上打开，请先接上投影仪。"));
        return;
    }
    OpenStageWindow(projector);
    m_options->SetBool(Options::TOption::StageWindow, true);
}

void TfrmMain::OpenStageWindow(QScreen *projector)
{
    auto *window = new TStageWindow([this] { Guarded([&] { btnBeginClick(); }); });
    m_stageWindow = window;
    m_stageScreen = projector;
    window->setGeometry(projector->geometry());
    window->winId(); // the native window, to put on its screen before it shows
    window->windowHandle()->setScreen(projector);
    window->setGeometry(projector->geometry());
    window->SetBackground(bgMain->Picture());
    window->showFullScreen();
    // Moved off its screen (the screen gone, or made one with this window's): nothing to show.
    connect(window->windowHandle(), &QWindow::screenChanged, this, [this](QScreen *now) {
        if (m_stageWindow && now != m_stageScreen)
            Guarded([&] { CloseStageWindow(false); });
    });
    {
        const QSignalBlocker quiet(chkStageWindow);
        chkStageWindow->setChecked(true);
    }
    MirrorStage();
    RefreshGridPictures(); // a grid at rest at the window's own size
    RefreshStageWindowPicture(); // and the photo at rest
    SchedulePreparation(); // the pictures for its size too
    activateWindow(); // the controls keep the keyboard
}

// keepOption: the operator closed it (the option says closed); else its screen went away.
void TfrmMain::CloseStageWindow(bool keepOption)
{
    if (!m_stageWindow)
        return;
    TStageView *window = m_stageWindow;
    m_stageWindow = nullptr;
    m_stageScreen = nullptr;
    window->hide();
    window->deleteLater();
    {
        const QSignalBlocker quiet(chkStageWindow);
        chkStageWindow->setChecked(false);
    }
    if (keepOption && ProjectorScreen())
        m_options->SetBool(Options::TOption::StageWindow, false);
    SchedulePreparation();
}

// At the start: the stage window as the last evening left it, when the projector is there.
void TfrmMain::RestoreStageWindow()
{
    if (m_options->Bool(Options::TOption::StageWindow))
        if (QScreen *projector = ProjectorScreen())
            OpenStageWindow(projector);
}

QList<TViewScale> TfrmMain::StageViews() const
{
    if (!m_stageWindow)
        return {};
    m_stageWindow->SetStageSize(bgMain->size());
    return { { m_stageWindow->Scale() * m_stageWindow->devicePixelRatioF() } };
}

// The stage window shows what the stage shows now: the frame or the grid where they stand, the
// plates, the prize line, the blank cover. Pictures come with the ticks; a photo it has no
// picture of yet (opened at rest) shows the stage's own until then.
void TfrmMain::MirrorStage()
{
    if (!m_stageWindow)
        return;
    m_stageWindow->Follow(
        pnlRight->Widgets(), m_stage->Tiles() > 0 && !Grid()->isHidden(), m_stage->PhotoOnShow());
}

// At rest: the photo on show in the stage window's frame prepared at the window's own size (a
// tick prepared it so; the window opened, or the frame moved, since).
void TfrmMain::RefreshStageWindowPicture()
{
    m_stageRefreshKey.clear();
    const QString &photo = m_stage->PhotoOnShow();
    if (!m_stageWindow || DrawState() != TDrawState::Idle || photo.isEmpty() || m_stage->Tiles() > 0
        || pnlPhoto->isHidden() || m_stageWindow->FramePhoto() != photo)
        return;
    const double factor = StageViews().first().factor;
    const std::optional<TAsked> asked
        = AskAtRest(photo, Framing::Scaled(pnlPhoto->geometry(), factor),
            Framing::Scaled(QRect(QPoint(), bgMain->size()), factor).size(),
            m_stageWindow->Image()->Picture());
    if (!asked)
        return;
    if (asked->prepared) {
        m_stageWindow->SetFramePicture(*asked->prepared, photo);
        return;
    }
    m_stageRefreshKey = TPhotoPipeline::KeyOf(asked->request);
    m_photos->Request(asked->request, true);
}

// A tick's pictures prepared for the stage window, as the stage shows its own; the rest of the
// stage follows the stage model's change.
void TfrmMain::MirrorTick(const QList<TShownTile> &tiles)
{
    if (!m_stageWindow)
        return;
    if (m_stage->Tiles() > 0) {
        if (m_stageWindow->Grid()->Count() != Grid()->Count())
            MirrorStage();
        for (int i = 0; i < tiles.size(); ++i)
            if (tiles.at(i).picture.ok && !tiles.at(i).views.isEmpty()
                && tiles.at(i).views.first().ok)
                m_stageWindow->SetTile(i, tiles.at(i).photo, tiles.at(i).views.first());
        return;
    }
    const TShownTile &tile = tiles.first();
    if (tile.picture.ok) {
        const bool own = !tile.views.isEmpty() && tile.views.first().ok;
        m_stageWindow->SetFramePicture(own ? tile.views.first() : tile.picture, tile.photo);
    }
}
