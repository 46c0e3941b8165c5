// The photos of the folder prepared ahead of the draws.
//
// Once a folder is loaded, and whenever what a tick will ask for changes (the stage's size, the
// frame's rules, a prize drawn as a grid), every photo of the pool is prepared in the background
// at the size its tick will show it, into the cache folder's store: the first tick of every draw
// finds its picture ready, and so does the next start. A draw pauses the pass; its end resumes
// it. Photos found unreadable on the way join the winners page's report, without a box.
// When a pass starts, pauses and resumes is the preparation's (draw/preparation.h); the window
// gives it the pool's photos and the rule read off the stage and the options, and shows its
// progress.

#include "unitMain.h"

#include "media/photopipeline.h"

void TfrmMain::ConnectPreparation()
{
    m_photos->OpenStore(m_services.cacheFolder);
    m_preparation = std::make_unique<TPreparation>(*m_photos);
    m_preparation->SetWork([this] { return PassFiles(); }, [this] { return PassRule(); });
    m_preparation->SetMayRun([this] { return DrawState() == TDrawState::Idle; });
    // Photos copied in during the draw join the pass.
    connect(m_preparation.get(), &TPreparation::AtRest, &m_library, &TPhotoLibrary::CatchUp);
    connect(m_preparation.get(), &TPreparation::StateChanged, this, [this] { ShowCountPanel(); });
    connect(m_photos.get(), &TPhotoPipeline::PassProgress, this, [this] { ShowCountPanel(); });
    connect(m_photos.get(), &TPhotoPipeline::StoreChanged, this, [this] { ShowCountPanel(); });
    connect(m_photos.get(), &TPhotoPipeline::PassUnreadable, this,
        [this](const QString &photo) { Guarded([&] { PreparationUnreadable(photo); }); });
}

void TfrmMain::SchedulePreparation()
{
    if (m_preparation)
        m_preparation->Schedule();
}

void TfrmMain::PausePreparation()
{
    m_preparation->Pause(); // the count and the prize show, as the draw is for them
}

QStringList TfrmMain::PassFiles() const
{
    QStringList files;
    files.reserve(m_party->Pool().size());
    for (int index : m_party->Pool())
        if (index < tlstPictures.size())
            files.append(m_library.PathOf(tlstPictures.at(index)));
    return files;
}

TPassRule TfrmMain::PassRule() const
{
    const int tiles = PageTiles(NextDrawSize());
    TStageShape shape;
    shape.stage = bgMain->size();
    if (tiles > 1) {
        shape.cells.append(GridCellsFor(tiles).value(0).photo);
    } else {
        shape.frame = pnlPhoto->geometry();
        shape.centre = ReadBool(Options::TOption::PhotoCenter);
        shape.natural = ReadBool(Options::TOption::PhotoDefaultSize);
        shape.top = StageTop();
    }
    return Preparation::RuleFor(strPicturesPath, tiles, shape, StageViews());
}

// Told on the winners page, once; the draw still says so when it picks the photo.
void TfrmMain::PreparationUnreadable(const QString &photo)
{
    if (m_library.MarkUnreadable(photo))
        RefreshWinners();
}

void TfrmMain::ShowCountPanel()
{
    if (!StatusBar || !m_photos)
        return;
    QString text = m_countText;
    if (m_photos->PassRunning() && !m_photos->PassPaused())
        text = tr("准备照片 %1/%2").arg(m_photos->PassDone()).arg(m_photos->PassTotal());
    // The draw works without the cache folder; the status bar says why it is slower to warm.
    const QString problem = m_photos->Store() ? m_photos->Store()->Problem() : QString();
    if (!problem.isEmpty())
        text += tr("  照片缓存：") + problem;
    StatusBar->SetPanelText(1, text);
}
