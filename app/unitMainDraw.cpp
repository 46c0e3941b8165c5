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
#include "platform/dialogs.h"
#include "platform/files.h"
#include "media/sound.h"

namespace {
const QString kStageHint = QStringLiteral("单击鼠标右键或按空格键开始抽奖,双击鼠标左键全屏幕显示");
constexpr int kPicksAhead = 6;
} // namespace

QString TfrmMain::SoundFile(const QString &name) const
{
    return m_exeFolder + QStringLiteral("Sounds") + Files::PathDelim() + name;
}

void TfrmMain::btnBeginClick()
{
    if (btnBegin->text() == QLatin1String("Begin")) {
        if (tlstPictures.isEmpty()) {
            // Nothing to draw from: say so instead of flashing empty frames.
            m_services.dialogs->ShowWarningCancel(this,
                                                  DrawLogic::NoPhotosText(ConfiguredPhotoFolder()));
            return;
        }
        // A start while the last draw is still slowing down starts afresh.
        G_bolStopRequested = false;
        m_reportedPhotos.clear();
        m_imageFillsFrame = true;                                      // 1
        imgBMP->setGeometry(pnlPhoto->rect());
        chkBkMusic->setEnabled(false);                                 // 2
        chkEndMusic->setEnabled(false);
        G_intLastIndex = 0;                                            // 3
        if (ReadBool(QStringLiteral("bolBkMusic")))                    // 4
            m_services.sound->PlayLooped(SoundFile(QStringLiteral("music.wav")));
        tmr1->SetEnabled(true);                                        // 5
        btnBegin->setText(QStringLiteral("End"));                      // 6
        bgMain->setToolTip(QString());                                 // 7
        imgBMP->setToolTip(QString());
        tbStart->setText(QStringLiteral("结 束"));                     // 8
        tbStart->setChecked(true);
        cmbPhotoShowTimer->setEnabled(false);                          // 9
        tmr1->SetInterval(DrawLogic::IntervalFromText(                 // 10
            IniFile->ReadString(Keys::General, QStringLiteral("strPhotoShowTimer"), {})));
        PrepareAhead(ReadBool(QStringLiteral("bolPhotoCenter")),
                     ReadBool(QStringLiteral("bolPhotoDefaultSize")));
    } else {
        G_bolStopRequested = true;                                     // 1
        chkBkMusic->setEnabled(true);                                  // 2
        chkEndMusic->setEnabled(true);
        btnBegin->setText(QStringLiteral("Begin"));                    // 3
        bgMain->setToolTip(kStageHint);                                // 4
        imgBMP->setToolTip(kStageHint);
        tbStart->setText(QStringLiteral("开 始"));                     // 5
        tbStart->setChecked(false);
        cmbPhotoShowTimer->setEnabled(true);                           // 6
    }
}

void TfrmMain::tmr1Timer()
{
    if (m_waiting)
        return; // the last tick still waits for its photo
    PickRandomPicture();                                               // 1
    ShowPick();
}

void TfrmMain::ShowPick()
{
    TTick tick;
    tick.photo = G_strCurrentPhoto;
    tick.centre = ReadBool(QStringLiteral("bolPhotoCenter"));
    tick.natural = ReadBool(QStringLiteral("bolPhotoDefaultSize"));
    if (!tick.photo.isEmpty())
        tick.header = m_photos->Header(tick.photo);
    if (!tick.header.ok) {
        FinishTick(tick, nullptr);
        return;
    }
    const QRect frame = Framing::NextFrameRect(
        pnlPhoto->geometry(), bgMain->size(), tick.centre,
        tick.natural ? std::optional<QSize>(tick.header.uprightSize) : std::nullopt);
    tick.request = Framing::RequestFor(tick.photo, tick.header.uprightSize, frame, bgMain->size());
    if (const TDecodedPicture *picture = m_photos->Prepared(tick.request)) {
        FinishTick(tick, picture);
        return;
    }
    m_waiting = tick;
    tmr1->Pause();
    m_photos->Request(tick.request, true);
}

// Called by the pipeline for every photo it has prepared.
void TfrmMain::PhotoReady(const QString &key, const TDecodedPicture &picture)
{
    if (!m_waiting || TPhotoPipeline::KeyOf(m_waiting->request) != key)
        return;
    const TTick tick = *m_waiting;
    m_waiting.reset();
    Guarded([&] { FinishTick(tick, &picture); });
    tmr1->Resume();
}

void TfrmMain::FinishTick(const TTick &tick, const TDecodedPicture *picture)
{
    StatusBar->SetPanelText(2, QStringLiteral("照片位置: ") + tick.photo);  // 2
    const bool loaded = picture && picture->ok;                              // 3
    if (loaded)
        imgBMP->SetPicture(*picture);
    else
        ReportLoadFailure(tick.photo);
    pnlPhoto->show();                                                        // 4
    if (tick.centre)                                                         // 5
        pnlPhoto->move(HalfOf(bgMain->width() - pnlPhoto->width()),
                       HalfOf(bgMain->height() - pnlPhoto->height()));
    if (tick.natural && tick.header.ok) {                                    // 6
        pnlPhoto->resize(pnlPhoto->width(), tick.header.uprightSize.height());
        pnlPhoto->resize(tick.header.uprightSize.width(), pnlPhoto->height());
    }
    // The image fills the frame (a hidden window gets no resize events to follow it by).
    imgBMP->setGeometry(pnlPhoto->rect());
    if (G_bolStopRequested) {                                                // 7
        if (!ReadBool(QStringLiteral("bolSlowResultPhoto"))) {
            EndDraw();
        } else {
            const DrawLogic::TSlowDown step = DrawLogic::SlowDownStep(tmr1->Interval(),
                                                                      G_intBaseInterval);
            tmr1->SetInterval(step.interval);
            if (step.end)
                EndDraw();
        }
    }
    if (tmr1->Enabled())
        PrepareAhead(tick.centre, tick.natural);
}

void TfrmMain::ReportLoadFailure(const QString &photo)
{
    // Each unreadable photo is told once a draw, and the ticks wait while the box is open, so
    // boxes never pile up; later picks of it keep the picture shown before.
    if (m_reportedPhotos.contains(photo))
        return;
    m_reportedPhotos.insert(photo);
    const bool paused = tmr1->Paused();
    tmr1->Pause();
    m_services.dialogs->ShowMessage(this, QStringLiteral("照片") + photo + QStringLiteral("格式不正确！"));
    if (!paused)
        tmr1->Resume();
}

void TfrmMain::EndDraw()
{
    tmr1->SetEnabled(false);
    G_bolStopRequested = false;
    tmr1->SetInterval(uint32_t(std::max<int32_t>(0, G_intBaseInterval)));
    m_services.sound->Stop();
    if (ReadBool(QStringLiteral("bolEndMusic")))
        m_services.sound->PlayOnce(SoundFile(QStringLiteral("result.wav")));
}

void TfrmMain::PrepareAhead(bool centre, bool natural)
{
    if (tlstPictures.isEmpty())
        return;
    m_pickQueue.TopUp(G_intLastIndex, m_library, int(tlstPictures.size()), kPicksAhead,
                      DrawLogic::Random());
    // Follow the frame through the coming ticks: each is placed for the photo before it.
    QRect frame = pnlPhoto->geometry();
    const QSize stage = bgMain->size();
    for (int index : m_pickQueue.Picks()) {
        const QString photo = strPicturesPath + Files::PathDelim() + tlstPictures.at(index);
        const TJpegHeader header = m_photos->Header(photo);
        if (!header.ok)
            continue;
        frame = Framing::NextFrameRect(frame, stage, centre,
                                         natural ? std::optional<QSize>(header.uprightSize)
                                                 : std::nullopt);
        m_photos->Request(Framing::RequestFor(photo, header.uprightSize, frame, stage), false);
    }
}
