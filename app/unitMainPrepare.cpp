// The photos of the folder prepared ahead of the draws.
//
// Once a folder is loaded, and whenever what a tick will ask for changes (the stage's size, the
// frame's rules, a prize drawn as a grid), every photo of the pool is prepared in the background
// at the size its tick will show it, into the cache folder's store: the first tick of every draw
// finds its picture ready, and so does the next start. A draw pauses the pass; its end resumes
// it. Photos found unreadable on the way join the winners page's report, without a box.

#include "unitMain.h"

#include <QTimer>

#include "media/photopipeline.h"
#include "platform/files.h"

namespace
{
// Long enough for a resize or a run of option changes to settle, short enough to go unnoticed.
constexpr int kSettleMs = 400;
} // namespace

void TfrmMain::ConnectPreparation()
{
    m_photos->OpenStore(m_services.cacheFolder);
    m_prepareTimer = new QTimer(this);
    m_prepareTimer->setSingleShot(true);
    m_prepareTimer->setInterval(kSettleMs);
    connect(m_prepareTimer, &QTimer::timeout, this, [this] { Guarded([&] { RunPreparation(); }); });
    connect(m_photos.get(), &TPhotoPipeline::PassProgress, this, [this] { ShowCountPanel(); });
    connect(m_photos.get(), &TPhotoPipeline::StoreChanged, this, [this] { ShowCountPanel(); });
    connect(m_photos.get(), &TPhotoPipeline::PassUnreadable, this,
        [this](const QString &photo) { Guarded([&] { PreparationUnreadable(photo); }); });
}

void TfrmMain::SchedulePreparation()
{
    if (m_prepareTimer)
        m_prepareTimer->start();
}

// The pass for the last folder stops at once (nothing it finds belongs to the new one), and every
// photo of the new folder is prepared once the window has settled.
void TfrmMain::RestartPreparation()
{
    m_photos->StopPass();
    m_passRule.reset();
    SchedulePreparation();
}

void TfrmMain::PausePreparation()
{
    m_photos->PausePass(true);
    ShowCountPanel(); // the count and the prize, as the draw is for them
}

void TfrmMain::RunPreparation()
{
    if (DrawState() != TDrawState::Idle)
        return; // the draw's end asks again
    CatchUpPhotoFolder(); // photos copied in during the draw join the pass
    if (tlstPictures.isEmpty() || m_pool.isEmpty()) {
        m_photos->StopPass();
        m_passRule.reset();
        ShowCountPanel();
        return;
    }
    const TPassRule rule = PassRule();
    if (m_passRule == rule) {
        m_photos->PausePass(false);
        ShowCountPanel();
        return;
    }
    m_passRule = rule;
    QStringList files;
    files.reserve(m_pool.size());
    for (int index : m_pool)
        if (index < tlstPictures.size())
            files.append(InPhotoFolder(tlstPictures.at(index)));
    // The request each photo's tick will make, as the draw controller's tick makes it.
    m_photos->StartPass(files, [rule](const QString &fileName, const TJpegHeader &header) {
        if (rule.tiles > 1)
            return Framing::RequestFor(fileName, header.uprightSize, rule.cell, rule.stage);
        const QRect frame = Framing::NextFrameRect(rule.frame, rule.stage, rule.centre,
            rule.natural ? std::optional<QSize>(header.uprightSize) : std::nullopt);
        return Framing::RequestFor(fileName, header.uprightSize, frame, rule.stage);
    });
}

TfrmMain::TPassRule TfrmMain::PassRule() const
{
    TPassRule rule;
    rule.folder = strPicturesPath;
    rule.stage = bgMain->size();
    rule.tiles = NextDrawSize();
    if (rule.tiles > 1) {
        // Every tile has the same size and lies on the stage: one request fits them all.
        rule.cell = GridCellsFor(rule.tiles).value(0).photo;
        return rule;
    }
    rule.centre = ReadBool(Options::TOption::PhotoCenter);
    rule.natural = ReadBool(Options::TOption::PhotoDefaultSize);
    // Framing::NextFrameRect keeps of the frame its place unless it centres, and its size unless
    // the photo gives one: the rest changes from tick to tick and must not restart the pass.
    const QRect frame = pnlPhoto->geometry();
    if (rule.natural)
        rule.frame = rule.centre ? QRect() : QRect(frame.topLeft(), QSize());
    else
        rule.frame = rule.centre ? QRect(QPoint(), frame.size()) : frame;
    return rule;
}

// Told on the winners page, once; the draw still says so when it picks the photo.
void TfrmMain::PreparationUnreadable(const QString &photo)
{
    if (m_unreadable.contains(photo))
        return;
    m_unreadable.append(photo);
    RefreshWinners();
}

void TfrmMain::ShowCountPanel()
{
    if (!StatusBar || !m_photos)
        return;
    QString text = m_countText;
    if (m_photos->PassRunning() && !m_photos->PassPaused())
        text
            = QStringLiteral("准备照片 %1/%2").arg(m_photos->PassDone()).arg(m_photos->PassTotal());
    // The draw works without the cache folder; the status bar says why it is slower to warm.
    const QString problem = m_photos->Store() ? m_photos->Store()->Problem() : QString();
    if (!problem.isEmpty())
        text += QStringLiteral("  照片缓存：") + problem;
    StatusBar->SetPanelText(1, text);
}
