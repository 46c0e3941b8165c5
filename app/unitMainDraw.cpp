// The draw cycle: the start command and the tick.
//
// The tick never decodes a photo. Picks are drawn a few ticks ahead and their photos decoded on
// worker threads at the size they will be shown; a tick puts a prepared picture on the screen.
// When a photo is not ready at its tick, the tick waits for it with the timer held back, and the
// window keeps answering meanwhile.

#include "unitMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRandomGenerator>
#include <QToolButton>

#include "media/photopipeline.h"
#include "media/sound.h"
#include "platform/dialogs.h"
#include "platform/files.h"

namespace
{
constexpr int kPicksAhead = 6;
} // namespace

void TfrmMain::btnBeginClick()
{
    using Options::TOption;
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
            m_services.dialogs->ShowMessage(
                this, QStringLiteral("照片目录已不存在，无法开始抽奖：\r\n") + strPicturesPath);
            return;
        }
        if (!MayStartDraw())
            return;
        PausePreparation(); // the draw's photos go first
        // Several winners at once take the stage as a grid; one takes the single frame.
        if (const int tiles = NextDrawSize(); tiles > 1)
            StartGrid(tiles);
        else
            HideGrid();
        // A start while the last draw is still slowing down starts afresh.
        G_bolStopRequested = false;
        m_endAtNextTick = false;
        m_shownInDraw = false;
        m_reportedPhotos.clear();
        m_imageFillsFrame = true;
        imgBMP->setGeometry(pnlPhoto->rect());
        // The music cannot be switched while it would have to start or stop in the middle.
        chkBkMusic->setEnabled(false);
        chkEndMusic->setEnabled(false);
        G_intLastIndex = 0;
        if (ReadBool(TOption::BkMusic))
            m_services.sound->PlayLooped(m_installation.SoundFile(QStringLiteral("music.wav")));
        tmr1->SetEnabled(true);
        btnBegin->setText(QStringLiteral("End"));
        bgMain->setToolTip(QString());
        imgBMP->setToolTip(QString());
        tbStart->setText(QStringLiteral("结 束"));
        tbStart->setChecked(true);
        cmbPhotoShowTimer->setEnabled(false);
        tmr1->SetInterval(DrawLogic::IntervalFromText(m_options->Text(TOption::PhotoShowTimer)));
        if (m_gridTiles > 0)
            PrepareGridAhead();
        else
            PrepareAhead(ReadBool(TOption::PhotoCenter), ReadBool(TOption::PhotoDefaultSize));
    } else {
        // The photos flash on until the tick sees the request (and, with the slow-down, after).
        G_bolStopRequested = true;
        // A long interval would keep the operator waiting for the tick that ends the draw: when
        // that tick ends it without a slow-down, it comes after a short step instead.
        if (DrawLogic::EndsAtStopStep(
                tmr1->Interval(), G_intBaseInterval, ReadBool(TOption::SlowResultPhoto))) {
            m_endAtNextTick = true;
            tmr1->SetInterval(DrawLogic::kStopStepMs);
        }
        chkBkMusic->setEnabled(true);
        chkEndMusic->setEnabled(true);
        btnBegin->setText(QStringLiteral("Begin"));
        bgMain->setToolTip(StageHint());
        imgBMP->setToolTip(StageHint());
        tbStart->setText(QStringLiteral("开 始"));
        tbStart->setChecked(false);
        cmbPhotoShowTimer->setEnabled(true);
    }
}

void TfrmMain::tmr1Timer()
{
    if (m_gridTiles > 0) {
        GridTick();
        return;
    }
    if (m_waiting)
        return; // the last tick still waits for its photo
    PickRandomPicture();
    ShowPick();
}

void TfrmMain::ShowPick()
{
    TTick tick;
    tick.photo = G_strCurrentPhoto;
    tick.centre = ReadBool(Options::TOption::PhotoCenter);
    tick.natural = ReadBool(Options::TOption::PhotoDefaultSize);
    const TAsked asked = AskForTick(tick.photo, [&](const TJpegHeader &header) {
        return Framing::NextFrameRect(pnlPhoto->geometry(), bgMain->size(), tick.centre,
            tick.natural ? std::optional<QSize>(header.uprightSize) : std::nullopt);
    });
    tick.header = asked.header;
    tick.request = asked.request;
    if (!tick.header.ok || asked.prepared) {
        FinishTick(tick, asked.prepared);
        return;
    }
    m_waiting = tick;
    tmr1->Pause();
    m_photos->Request(tick.request, true);
}

// Called by the pipeline for every photo it has prepared. A picture asked for twice while it was
// on its way (at rest after a resize, then by the first tick of a draw) is prepared once and
// handed back once: every asker takes it, or a tick would wait for it for ever.
void TfrmMain::PhotoReady(const QString &key, const TDecodedPicture &picture)
{
    GridPhotoReady(key, picture);
    if (key == m_refreshKey) {
        m_refreshKey.clear();
        if (DrawState() == TDrawState::Idle && picture.ok)
            imgBMP->SetPicture(picture);
    }
    if (!m_waiting || TPhotoPipeline::KeyOf(m_waiting->request) != key)
        return;
    const TTick tick = *m_waiting;
    m_waiting.reset();
    Guarded([&] { FinishTick(tick, &picture); });
    tmr1->Resume();
}

void TfrmMain::FinishTick(const TTick &tick, const TDecodedPicture *picture)
{
    // The status bar and the picture change in one step, so they always name the same photo.
    StatusBar->SetPanelText(2, QStringLiteral("照片位置: ") + tick.photo);
    if (picture && picture->ok) {
        imgBMP->SetPicture(*picture);
        m_photoOnShow = tick.photo;
        m_shownInDraw = true;
    } else {
        ReportLoadFailure(tick.photo);
    }
    pnlPhoto->show();
    // Placed by the rule the picture was prepared by, from where the frame stands now (a resize
    // while the tick waited for its photo has moved it).
    pnlPhoto->setGeometry(Framing::NextFrameRect(pnlPhoto->geometry(), bgMain->size(), tick.centre,
        tick.natural && tick.header.ok ? std::optional<QSize>(tick.header.uprightSize)
                                       : std::nullopt));
    // The image fills the frame (a hidden window gets no resize events to follow it by).
    imgBMP->setGeometry(pnlPhoto->rect());
    PlaceNamePlate();
    SlowDownOrEnd();
    if (tmr1->Enabled())
        PrepareAhead(tick.centre, tick.natural);
}

void TfrmMain::SlowDownOrEnd()
{
    if (!G_bolStopRequested)
        return;
    if (m_endAtNextTick || !ReadBool(Options::TOption::SlowResultPhoto)) {
        EndDraw();
        return;
    }
    const DrawLogic::TSlowDown step = DrawLogic::SlowDownStep(tmr1->Interval(), G_intBaseInterval);
    tmr1->SetInterval(step.interval);
    if (step.end)
        EndDraw();
}

void TfrmMain::ReportLoadFailure(const QString &photo)
{
    // A folder that went away (a drive pulled, a folder deleted) fails every photo in it: one
    // message says so, and the draw comes to rest on the photo on show.
    if (DrawState() != TDrawState::Idle && !Files::DirectoryExists(strPicturesPath)) {
        StopForMissingFolder();
        return;
    }
    // Each unreadable photo is told once a draw, and the ticks wait while the box is open, so
    // boxes never pile up; later picks of it keep the picture shown before.
    if (m_reportedPhotos.contains(photo))
        return;
    m_reportedPhotos.insert(photo);
    if (!m_unreadable.contains(photo)) {
        m_unreadable.append(photo);
        RefreshWinners();
    }
    const bool paused = tmr1->Paused();
    tmr1->Pause();
    m_services.dialogs->ShowMessage(
        this, QStringLiteral("照片") + photo + QStringLiteral("格式不正确！"));
    if (!paused)
        tmr1->Resume();
}

void TfrmMain::StopForMissingFolder()
{
    if (DrawState() == TDrawState::Drawing)
        btnBeginClick(); // the stop command: captions, boxes and hints as after Space
    tmr1->SetEnabled(false);
    G_bolStopRequested = false;
    m_endAtNextTick = false;
    tmr1->SetInterval(uint32_t(std::max<int32_t>(0, G_intBaseInterval)));
    m_services.sound->Stop();
    StatusBar->SetPanelText(2, QStringLiteral("照片位置: ") + m_photoOnShow);
    // Only a photo this draw showed can have won it (RecordWinners keeps to that).
    RecordWinners();
    SchedulePreparation();
    m_services.dialogs->ShowMessage(
        this, QStringLiteral("照片目录已不存在，抽奖已停止：\r\n") + strPicturesPath);
}

void TfrmMain::EndDraw()
{
    tmr1->SetEnabled(false);
    G_bolStopRequested = false;
    m_endAtNextTick = false;
    tmr1->SetInterval(uint32_t(std::max<int32_t>(0, G_intBaseInterval)));
    m_services.sound->Stop();
    // The winner is on disk before the fanfare, before anyone can lose it.
    RecordWinners();
    SchedulePreparation();
    if (ReadBool(Options::TOption::EndMusic))
        m_services.sound->PlayOnce(m_installation.SoundFile(QStringLiteral("result.wav")));
}

void TfrmMain::PrepareAhead(bool centre, bool natural)
{
    if (m_pool.isEmpty())
        return;
    m_pickQueue.TopUp(int(m_pool.indexOf(G_intLastIndex)), m_library, int(m_pool.size()),
        kPicksAhead, DrawLogic::Random());
    // Follow the frame through the coming ticks: each is placed for the photo before it.
    QRect frame = pnlPhoto->geometry();
    const QSize stage = bgMain->size();
    for (int position : m_pickQueue.Picks())
        AskAhead(
            InPhotoFolder(tlstPictures.at(m_pool.value(position))), [&](const TJpegHeader &header) {
                frame = Framing::NextFrameRect(frame, stage, centre,
                    natural ? std::optional<QSize>(header.uprightSize) : std::nullopt);
                return frame;
            });
}

TfrmMain::TAsked TfrmMain::AskForTick(const QString &photo, const TPlaceOf &placeOf)
{
    TAsked asked;
    if (photo.isEmpty())
        return asked;
    const TFileStamp stamp = StampOf(photo);
    asked.header = m_photos->Header(photo, stamp);
    if (!asked.header.ok)
        return asked;
    asked.request = Framing::RequestFor(
        photo, asked.header.uprightSize, placeOf(asked.header), bgMain->size());
    asked.prepared = m_photos->Prepared(asked.request, stamp);
    return asked;
}

void TfrmMain::AskAhead(const QString &photo, const TPlaceOf &placeOf)
{
    // Work ahead takes the headers as they were read: the tick looks at the file.
    const TJpegHeader header = m_photos->KnownHeader(photo);
    if (header.ok)
        m_photos->Request(
            Framing::RequestFor(photo, header.uprightSize, placeOf(header), bgMain->size()), false);
}

std::optional<TfrmMain::TAsked> TfrmMain::AskAtRest(
    const QString &photo, const QRect &place, const TDecodedPicture &shown)
{
    TAsked asked;
    asked.header = m_photos->Header(photo);
    if (!asked.header.ok)
        return std::nullopt;
    asked.request = Framing::RequestFor(photo, asked.header.uprightSize, place, bgMain->size());
    if (asked.request.drawSize == shown.drawSize && asked.request.visible == shown.area)
        return std::nullopt; // already prepared for this place
    asked.prepared = m_photos->Prepared(asked.request);
    return asked;
}
