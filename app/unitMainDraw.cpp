// The draw cycle as the window sees it: the start command, and the draw's ticks shown. The ticks
// themselves are the draw controller's (draw/drawcontroller.cpp); the window puts what a tick
// shows on the stage, mirrors it in the status bar and the unit's variables, shows the boxes and
// writes the winners.

#include "unitMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QToolButton>

#include "media/photopipeline.h"
#include "media/sound.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "widgets/stageview.h"
#include "widgets/winnergrid.h"

void TfrmMain::ConnectDraw()
{
    m_draw->SetStage([this] { return StageShape(); });
    m_draw->SetSlowDown([this] { return ReadBool(Options::TOption::SlowResultPhoto); });
    m_draw->SetViews([this] { return StageViews(); });
    connect(m_draw.get(), &TDrawController::Shown, this,
        [this](const QList<TShownTile> &tiles) { Guarded([&] { TickShown(tiles); }); });
    connect(m_draw.get(), &TDrawController::Unreadable, this,
        [this](const QString &photo) { Guarded([&] { TickUnreadable(photo); }); });
    connect(m_draw.get(), &TDrawController::Ended, this,
        [this](const QStringList &winners, bool folderGone) {
            Guarded([&] { DrawEnded(winners, folderGone); });
        });
}

void TfrmMain::btnBeginClick()
{
    using Options::TOption;
    // Nobody may be decided on a stage nobody sees: the first press brings the stage back, the
    // next one starts or stops.
    if (m_stage->Blank()) {
        m_stage->SetBlank(false);
        return;
    }
    // A big draw's winners are shown page by page before the next draw starts.
    if (DrawState() == TDrawState::Idle && m_stage->MorePages()) {
        ShowNextWinnersPage();
        return;
    }
    if (DrawState() != TDrawState::Drawing) {
        if (tlstPictures.isEmpty()) {
            // Nothing to draw from: say so instead of flashing empty frames.
            m_services.dialogs->ShowWarningCancel(
                this, DrawLogic::NoPhotosText(ConfiguredPhotoFolder()));
            return;
        }
        // A folder gone (a drive pulled) has nothing to show: a draw started on it would stop at
        // its first tick with no photo of its own.
        if (!Files::DirectoryExists(strPicturesPath)) {
            Notify(tr("照片目录已不存在，无法开始抽奖：\r\n") + strPicturesPath);
            return;
        }
        if (!MayStartDraw() || !SealDraw())
            return;
        // The last winners leave the stage: the line names the prize this draw is for.
        m_party->SetPrizeOnStage(QString());
        m_stage->SetPages({}, 0);
        ShowPrizeLine();
        m_stage->HideNotice(); // a question about the last winners has no answer any more
        PausePreparation(); // the draw's photos go first
        // Pictures asked for the photos at rest would come for photos no longer on show.
        m_refreshKey.clear();
        m_stageRefreshKey.clear();
        m_gridRefresh.clear();
        // Several winners at once take the stage as a grid; one takes the single frame.
        const int winners = NextDrawSize();
        const int tiles = PageTiles(winners);
        if (winners > 1)
            m_stage->StartGrid(tiles);
        else
            m_stage->HideGrid();
        // A start while the last draw is still slowing down starts afresh.
        G_bolStopRequested = false;
        m_imageFillsFrame = true;
        imgBMP->setGeometry(pnlPhoto->rect());
        G_intLastIndex = 0;
        if (ReadBool(TOption::BkMusic))
            m_services.sound->PlayLooped(m_party->DrawMusic());
        ShowDrawRunning(true);
        m_draw->SetBaseInterval(G_intBaseInterval);
        m_draw->Start(
            tiles, DrawLogic::IntervalFromText(m_options->Text(TOption::PhotoShowTimer)), winners);
        ShowStageBackground(); // the prize's own, when it has one
    } else {
        m_draw->SetBaseInterval(G_intBaseInterval);
        m_draw->Stop();
        G_bolStopRequested = m_draw->StopRequested();
        ShowDrawRunning(false);
    }
}

// The commands and hints as a draw's start or stop leaves them.
void TfrmMain::ShowDrawRunning(bool running)
{
    // The music cannot be switched while it would have to start or stop in the middle.
    chkBkMusic->setEnabled(!running);
    chkEndMusic->setEnabled(!running);
    btnBegin->setText(running ? QStringLiteral("End") : QStringLiteral("Begin"));
    bgMain->setToolTip(running ? QString() : StageHint());
    imgBMP->setToolTip(running ? QString() : StageHint());
    tbStart->setText(running ? tr("结 束") : tr("开 始"));
    tbStart->setChecked(running);
    cmbPhotoShowTimer->setEnabled(!running);
    chkVerifiableDraw->setEnabled(!running);
}

void TfrmMain::tmr1Timer()
{
    m_draw->Tick();
}

// The draw's stage as it stands when a tick asks: the frame where it is now, the options it is
// placed by, the grid's cells.
TStageShape TfrmMain::StageShape()
{
    TStageShape shape;
    shape.stage = bgMain->size();
    shape.frame = pnlPhoto->geometry();
    shape.centre = ReadBool(Options::TOption::PhotoCenter);
    shape.natural = ReadBool(Options::TOption::PhotoDefaultSize);
    shape.top = StageTop();
    if (m_stage->Tiles() > 0) {
        LayoutGrid();
        for (const Framing::TGridCell &cell : Grid()->Cells())
            shape.cells.append(cell.photo);
    }
    return shape;
}

// The draw picks from the library as it is now.
void TfrmMain::GiveDrawThePhotos()
{
    m_draw->SetPhotos({ strPicturesPath, tlstPictures, m_party->Pool() });
}

void TfrmMain::TickShown(const QList<TShownTile> &tiles)
{
    if (m_stage->Tiles() > 0) {
        ShowGridStatus(int(tiles.size()));
        // A tile whose photo could not be read keeps the photo it showed.
        QStringList shown;
        for (int i = 0; i < tiles.size() && i < Grid()->Count(); ++i) {
            shown << (tiles.at(i).picture.ok ? tiles.at(i).photo : QString());
            if (tiles.at(i).picture.ok)
                Grid()->SetTile(i, tiles.at(i).photo, tiles.at(i).picture);
        }
        MirrorTick(tiles);
        if (!m_stage->ShowTiles(shown))
            MirrorStage();
        return;
    }
    const TShownTile &tile = tiles.first();
    strLoadedImage = tile.index >= 0 ? tlstPictures.value(tile.index) : QString();
    G_intLastIndex = m_draw->LastIndex();
    G_strCurrentPhoto = tile.photo;
    // The status bar and the picture change in one step, so they always name the same photo.
    StatusBar->SetPanelText(2, tr("照片位置: ") + tile.photo);
    if (tile.picture.ok)
        imgBMP->SetPicture(tile.picture);
    pnlPhoto->show();
    pnlPhoto->setGeometry(tile.place);
    // The image fills the frame (a hidden window gets no resize events to follow it by).
    imgBMP->setGeometry(pnlPhoto->rect());
    MirrorTick(tiles);
    // The plate follows the photo shown; the stage window follows the frame in either case.
    if (!tile.picture.ok || !m_stage->ShowPhoto(tile.photo)) {
        PlaceNamePlate();
        MirrorStage();
    }
}

// The status bar names the folder the grid's photos come from and how many it shows.
void TfrmMain::ShowGridStatus(int tiles)
{
    StatusBar->SetPanelText(2, tr("照片位置: ") + strPicturesPath + tr("（%1 张）").arg(tiles));
}

// Each unreadable photo is told once a draw, and the ticks wait while the box is open, so boxes
// never pile up; later picks of it keep the picture shown before.
void TfrmMain::TickUnreadable(const QString &photo)
{
    if (m_library.MarkUnreadable(photo))
        RefreshWinners();
    const QString text = tr("照片") + photo + tr("格式不正确！");
    // In full screen the hall reads it on the stage, and the draw goes on.
    if (isFullScreen()) {
        m_stage->ShowNotice(text);
        return;
    }
    const bool paused = tmr1->Paused();
    tmr1->Pause();
    Notify(text);
    if (!paused)
        tmr1->Resume();
}

void TfrmMain::DrawEnded(const QStringList &winners, bool folderGone)
{
    G_bolStopRequested = false;
    // A folder gone stops a draw the operator had not stopped: as after Space.
    ShowDrawRunning(false);
    m_services.sound->Stop();
    if (folderGone)
        StatusBar->SetPanelText(2, tr("照片位置: ") + m_stage->PhotoOnShow());
    // The winner is on disk before the fanfare, before anyone can lose it.
    RecordWinners(winners);
    if (m_party->DrawSeal() && !folderGone)
        ShowDecidedWinners(winners);
    if (m_stage->Tiles() > 0 && winners.size() > m_stage->Tiles()) {
        m_stage->SetPages(winners, m_stage->Tiles());
        ShowPrizeLine(); // with the page on show
    }
    ShowStageBackground(); // the prize's stays with its winners; a draw that has none gives it up
    SchedulePreparation();
    if (folderGone)
        Notify(tr("照片目录已不存在，抽奖已停止：\r\n") + strPicturesPath);
    else if (ReadBool(Options::TOption::EndMusic))
        m_services.sound->PlayOnce(m_installation.SoundFile(QStringLiteral("result.wav")));
}

// Called by the pipeline for every photo it has prepared: the picture on show at rest, prepared
// anew for its place. (A tick's pictures go to the draw controller.)
void TfrmMain::PhotoReady(const QString &key, const TDecodedPicture &picture)
{
    GridPhotoReady(key, picture);
    if (key == m_stageRefreshKey) {
        m_stageRefreshKey.clear();
        if (m_stageWindow && DrawState() == TDrawState::Idle && picture.ok)
            m_stageWindow->SetFramePicture(picture, m_stageWindow->FramePhoto());
    }
    if (key == m_refreshKey) {
        m_refreshKey.clear();
        if (DrawState() == TDrawState::Idle && picture.ok)
            imgBMP->SetPicture(picture);
    }
}

std::optional<TfrmMain::TAsked> TfrmMain::AskAtRest(
    const QString &photo, const QRect &place, const QSize &stage, const TDecodedPicture &shown)
{
    TAsked asked;
    asked.header = m_photos->Header(photo);
    if (!asked.header.ok)
        return std::nullopt;
    asked.request = Framing::RequestFor(photo, asked.header.uprightSize, place, stage);
    if (asked.request.drawSize == shown.drawSize && asked.request.visible == shown.area)
        return std::nullopt; // already prepared for this place
    asked.prepared = m_photos->Prepared(asked.request);
    return asked;
}

// A verifiable draw's winners are decided at the stop, whether or not their pictures can be read:
// the stage names each of them, an empty frame for a photo that could not be shown rather than
// the photo shown before it.
void TfrmMain::ShowDecidedWinners(const QStringList &winners)
{
    if (m_stage->Tiles() == 0 && !winners.isEmpty() && m_stage->PhotoOnShow() != winners.first()) {
        imgBMP->SetPicture(TDecodedPicture());
        G_strCurrentPhoto = winners.first();
        StatusBar->SetPanelText(2, tr("照片位置: ") + winners.first());
    }
    m_stage->ShowDecided(winners);
}
