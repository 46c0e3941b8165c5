// The draw's ticks.
//
// A tick never decodes a photo. Picks are drawn a few ticks ahead and their photos prepared on the
// pipeline's workers at the size they will be shown; a tick puts prepared pictures on the stage.
// When a picture is not ready at its tick, the tick waits for it with the timer held back, and
// the windows keep answering meanwhile.

#include "draw/drawcontroller.h"

#include <QFileInfo>

#include <algorithm>

#include "core/drawpool.h"
#include "core/framing.h"
#include "media/photopipeline.h"
#include "platform/files.h"
#include "platform/filestamp.h"

namespace
{

// Lets the timer go on when a waiting tick is done, whatever its showing threw.
class TResumeAfter
{
public:
    explicit TResumeAfter(TTimer &timer)
        : m_timer(timer)
    {
    }
    ~TResumeAfter() { m_timer.Resume(); }
    TResumeAfter(const TResumeAfter &) = delete;
    TResumeAfter &operator=(const TResumeAfter &) = delete;

private:
    TTimer &m_timer;
};

} // namespace

TDrawController::TDrawController(TPhotoPipeline &photos, QObject *parent)
    : QObject(parent)
    , m_pipeline(photos)
{
    m_timer.OnTimer = [this] { Tick(); };
    connect(&m_pipeline, &TPhotoPipeline::Ready, this, &TDrawController::PhotoReady);
}

void TDrawController::SetPhotos(const TDrawPhotos &photos)
{
    m_photos = photos;
    // Picks drawn ahead from the library before must not be shown.
    ++m_library;
    m_pickQueue.Clear();
}

QString TDrawController::PathOf(int index) const
{
    return m_photos.folder + Files::PathDelim() + m_photos.files.at(index);
}

std::optional<int> TDrawController::PickOne()
{
    const QList<int> &pool = m_photos.pool;
    if (pool.isEmpty() || m_photos.files.isEmpty())
        return std::nullopt;
    // Picks are drawn among the pool's positions. One drawn ahead (so its photo could be prepared
    // in time) is used when it was drawn from this pool and this last photo; otherwise draw now,
    // by the same rule.
    const int last = int(pool.indexOf(m_lastIndex));
    const std::optional<int> ahead = m_pickQueue.Take(last, m_library);
    const int position = ahead && *ahead < pool.size()
        ? *ahead
        : DrawLogic::DrawIndex(int(pool.size()), last, DrawLogic::Random());
    const int index = pool.at(position);
    if (index >= m_photos.files.size())
        return std::nullopt;
    m_lastIndex = index;
    m_currentPhoto = PathOf(index);
    return index;
}

void TDrawController::Start(int tiles, uint32_t interval, int winners)
{
    m_tiles = std::max(1, tiles);
    m_winners = std::max(m_tiles, winners);
    m_stopRequested = false;
    m_endAtNextTick = false;
    m_reported.clear();
    m_onShow = QStringList(m_tiles);
    m_decided.clear();
    m_lastIndex = 0;
    m_gridAhead.clear();
    // A start while the last draw still waits for a picture starts afresh.
    if (m_waiting) {
        m_waiting.reset();
        m_timer.Resume();
    }
    m_state = TDrawState::Drawing;
    m_timer.SetInterval(interval);
    m_timer.SetEnabled(true);
    AskAhead(m_stage ? m_stage() : TStageShape(), m_views ? m_views() : QList<TViewScale>());
}

void TDrawController::Stop()
{
    if (m_state != TDrawState::Drawing)
        return;
    // The photos flash on until the tick sees the request (and, with the slow-down, after).
    m_stopRequested = true;
    m_state = TDrawState::Stopping;
    // The winners are fixed now; the ticks of the slow-down still flash, the last shows them.
    if (m_seal)
        for (int position :
            SealedDraw::Winners(m_seal->seed, m_seal->draw, int(m_seal->pool.size()), m_winners))
            m_decided.append(m_seal->pool.at(position));
    // A long interval would keep the operator waiting for the tick that ends the draw: when that
    // tick ends it without a slow-down, it comes after a short step instead.
    if (DrawLogic::EndsAtStopStep(m_timer.Interval(), m_baseInterval, m_slowDown && m_slowDown())) {
        m_endAtNextTick = true;
        m_timer.SetInterval(DrawLogic::kStopStepMs);
    }
}

QRect TDrawController::PlaceOf(const TStageShape &shape, int tile, const TJpegHeader &header) const
{
    if (m_tiles > 1)
        return shape.cells.value(tile);
    return Framing::NextFrameRect(shape.frame, shape.stage, shape.top, shape.centre,
        shape.natural && header.ok ? std::optional<QSize>(header.uprightSize) : std::nullopt);
}

QList<TDecodeRequest> TDrawController::RequestsFor(const QString &photo, const TJpegHeader &header,
    const QRect &place, const QSize &stage, const QList<TViewScale> &views)
{
    QList<TDecodeRequest> requests { Framing::RequestFor(photo, header.uprightSize, place, stage) };
    for (const TViewScale &view : views)
        requests.append(
            Framing::RequestFor(photo, header.uprightSize, Framing::Scaled(place, view.factor),
                Framing::Scaled(QRect(QPoint(), stage), view.factor).size()));
    return requests;
}

void TDrawController::Tick()
{
    if (m_waiting)
        return; // the last tick still waits for its pictures
    TPendingTick tick;
    tick.shape = m_stage ? m_stage() : TStageShape();
    tick.views = m_views ? m_views() : QList<TViewScale>();
    const QList<int> picks = NextPicks();
    const int count = m_tiles > 1 ? int(std::min(picks.size(), tick.shape.cells.size())) : 1;
    for (int i = 0; i < count; ++i) {
        TShownTile tile;
        tile.index = picks.value(i, -1);
        // Nothing to pick (a library emptied under the draw): the photo picked last again.
        tile.photo = tile.index >= 0 ? PathOf(tile.index) : m_currentPhoto;
        tile.views.resize(tick.views.size());
        TJpegHeader header;
        if (!tile.photo.isEmpty()) {
            // The file is looked at once: its stamp checks both the header and the pictures.
            const TFileStamp stamp = StampOf(tile.photo);
            header = m_pipeline.Header(tile.photo, stamp);
            if (header.ok) {
                tile.place = PlaceOf(tick.shape, i, header);
                const QList<TDecodeRequest> requests
                    = RequestsFor(tile.photo, header, tile.place, tick.shape.stage, tick.views);
                for (int view = -1; view < int(tick.views.size()); ++view) {
                    const TDecodeRequest &request = requests.at(view + 1);
                    const TDecodedPicture *prepared = m_pipeline.Prepared(request, stamp);
                    if (prepared && view < 0)
                        tile.picture = *prepared;
                    else if (prepared)
                        tile.views[view] = *prepared;
                    else
                        tick.pending.insert(TPhotoPipeline::KeyOf(request));
                    tick.asks.append({ i, view, request });
                }
            }
        }
        if (!header.ok) {
            tile.place = PlaceOf(tick.shape, i, header);
            tile.picture.error = header.error;
        }
        tick.tiles.append(tile);
        tick.headers.append(header);
    }
    if (tick.pending.isEmpty()) {
        Finish(std::move(tick), false);
        return;
    }
    m_waiting = tick;
    m_timer.Pause();
    for (const TAsk &ask : std::as_const(tick.asks))
        if (tick.pending.contains(TPhotoPipeline::KeyOf(ask.request)))
            m_pipeline.Request(ask.request, true);
}

void TDrawController::PhotoReady(const QString &key, const TDecodedPicture &picture)
{
    if (!m_waiting || !m_waiting->pending.remove(key))
        return;
    for (const TAsk &ask : std::as_const(m_waiting->asks)) {
        if (TPhotoPipeline::KeyOf(ask.request) != key)
            continue;
        TShownTile &tile = m_waiting->tiles[ask.tile];
        if (ask.view < 0)
            tile.picture = picture;
        else
            tile.views[ask.view] = picture;
    }
    if (!m_waiting->pending.isEmpty())
        return;
    TPendingTick tick = std::move(*m_waiting);
    m_waiting.reset();
    TResumeAfter resume(m_timer);
    Finish(std::move(tick), true);
}

void TDrawController::Finish(TPendingTick tick, bool waited)
{
    if (m_tiles == 1 && waited && m_stage) {
        // Placed by the rule the picture was prepared by, from where the frame stands now (a
        // resize while the tick waited for its picture has moved it).
        TStageShape now = m_stage();
        now.centre = tick.shape.centre;
        now.natural = tick.shape.natural;
        tick.tiles[0].place = PlaceOf(now, 0, tick.headers.at(0));
    }
    if (m_onShow.size() < tick.tiles.size())
        m_onShow.resize(tick.tiles.size());
    for (int i = 0; i < tick.tiles.size(); ++i)
        if (tick.tiles.at(i).picture.ok)
            m_onShow[i] = tick.tiles.at(i).photo;
    emit Shown(tick.tiles);
    for (const TShownTile &tile : std::as_const(tick.tiles)) {
        if (tile.picture.ok)
            continue;
        // A folder that went away (a drive pulled, a folder deleted) fails every photo in it:
        // the draw comes to rest on the photos on show.
        if (m_state != TDrawState::Idle && !Files::DirectoryExists(m_photos.folder)) {
            End(true);
            return;
        }
        // Each unreadable photo is told once a draw; later picks of it keep the picture before.
        if (!m_reported.contains(tile.photo)) {
            m_reported.insert(tile.photo);
            emit Unreadable(tile.photo);
        }
    }
    SlowDownOrEnd(m_decided.isEmpty() || ShowsDecided(tick.tiles));
    if (m_timer.Enabled()) {
        // The stage as the tick found it, with the frame where the tick has just put it: no
        // second look at the window and its options on the way.
        TStageShape shape = tick.shape;
        if (m_tiles == 1)
            shape.frame = tick.tiles.first().place;
        AskAhead(shape, tick.views);
    }
}

bool TDrawController::EndsAtThisTick() const
{
    if (!m_stopRequested)
        return false;
    if (m_endAtNextTick || !(m_slowDown && m_slowDown()))
        return true;
    return DrawLogic::SlowDownStep(m_timer.Interval(), m_baseInterval).end;
}

void TDrawController::SlowDownOrEnd(bool showedDecided)
{
    if (!m_stopRequested)
        return;
    const bool end = EndsAtThisTick();
    // A tick picked before the stop and still waiting for its pictures when it came (a slow
    // machine) shows other photos: a sealed draw never rests on them, the next tick shows the
    // decided ones and ends it.
    if (end && !showedDecided)
        return;
    if (!m_endAtNextTick && m_slowDown && m_slowDown())
        m_timer.SetInterval(DrawLogic::SlowDownStep(m_timer.Interval(), m_baseInterval).interval);
    if (end)
        End(false);
}

bool TDrawController::ShowsDecided(const QList<TShownTile> &tiles) const
{
    const qsizetype shown = std::min<qsizetype>(m_tiles, m_decided.size());
    if (tiles.size() < shown)
        return false;
    for (qsizetype i = 0; i < shown; ++i)
        if (tiles.at(i).photo != m_photos.folder + Files::PathDelim() + m_decided.at(i))
            return false;
    return true;
}

QList<int> TDrawController::DecidedIndexes() const
{
    QList<int> indexes;
    for (const QString &name : m_decided)
        indexes.append(int(m_photos.files.indexOf(name)));
    return indexes;
}

void TDrawController::End(bool folderGone)
{
    m_timer.SetEnabled(false);
    m_stopRequested = false;
    m_endAtNextTick = false;
    m_timer.SetInterval(uint32_t(std::max<int32_t>(0, m_baseInterval)));
    m_state = TDrawState::Idle;
    QStringList winners;
    if (m_seal) {
        // Decided at the stop, whether or not their pictures could be shown.
        for (const QString &name : std::as_const(m_decided))
            winners.append(m_photos.folder + Files::PathDelim() + name);
    } else {
        // Only photos this draw showed have won it: the stage keeps the last draw's winner until
        // the draw shows one of its own (a folder gone, or every photo failing, before the first).
        for (const QString &photo : std::as_const(m_onShow))
            if (!photo.isEmpty() && !winners.contains(photo))
                winners.append(photo);
        if (!folderGone && !winners.isEmpty() && winners.size() < m_winners) {
            // The rest of a big draw: distinct photos of the pool that are not on the tiles.
            const QSet<QString> shown(winners.cbegin(), winners.cend());
            QList<int> candidates = Candidates();
            candidates.removeIf([&](int index) { return shown.contains(PathOf(index)); });
            for (int position : DrawPool::DrawDistinct(int(candidates.size()),
                     m_winners - int(winners.size()), -1, DrawLogic::Random()))
                winners.append(PathOf(candidates.at(position)));
        }
    }
    emit Ended(winners, folderGone);
}

QList<int> TDrawController::NextPicks()
{
    // The tick that ends a verifiable draw shows its winners.
    if (!m_decided.isEmpty() && EndsAtThisTick()) {
        // A big draw's tiles show the first of them.
        const QList<int> decided
            = DecidedIndexes().first(std::min<qsizetype>(m_tiles, m_decided.size()));
        if (m_tiles == 1 && decided.first() >= 0) {
            m_lastIndex = decided.first();
            m_currentPhoto = PathOf(m_lastIndex);
        }
        return decided;
    }
    if (m_tiles == 1) {
        const std::optional<int> index = PickOne();
        return index ? QList<int> { *index } : QList<int>();
    }
    // The tiles drawn ahead for this library, else drawn now.
    if (!m_gridAhead.empty() && m_gridAheadLibrary == m_library) {
        const QList<int> picks = m_gridAhead.front();
        m_gridAhead.pop_front();
        return picks;
    }
    m_gridAhead.clear();
    return DrawGridPicks();
}

// Different photos for every tile, never a photo that could not be read in this draw.
QList<int> TDrawController::DrawGridPicks() const
{
    const QList<int> candidates = Candidates();
    QList<int> picks;
    for (int position :
        DrawPool::DrawDistinct(int(candidates.size()), m_tiles, -1, DrawLogic::Random()))
        picks.append(candidates.at(position));
    return picks;
}

QList<int> TDrawController::Candidates() const
{
    // Most draws have no failed photo: no path is made per photo per tick for them.
    QList<int> candidates = m_photos.pool;
    candidates.removeIf([this](int index) {
        return index >= m_photos.files.size()
            || (!m_reported.isEmpty() && m_reported.contains(PathOf(index)));
    });
    return candidates;
}

// The photos of the coming ticks, asked for without hurry; work ahead takes the headers as they
// were read (the tick looks at the file).
void TDrawController::AskAhead(const TStageShape &shape, const QList<TViewScale> &views)
{
    auto ask = [&](int index, const std::function<QRect(const TJpegHeader &)> &placeOf) {
        if (index < 0 || index >= m_photos.files.size())
            return;
        const QString photo = PathOf(index);
        if (const TJpegHeader header = m_pipeline.KnownHeader(photo); header.ok)
            for (const TDecodeRequest &request :
                RequestsFor(photo, header, placeOf(header), shape.stage, views))
                m_pipeline.Request(request, false);
    };
    // The winners decided at a stop are prepared for the tick that ends on them (a big draw's
    // first page).
    const QList<int> decided = DecidedIndexes();
    for (int i = 0; i < decided.size() && i < m_tiles; ++i)
        ask(decided.at(i), [&](const TJpegHeader &header) {
            return m_tiles > 1 ? shape.cells.value(i) : PlaceOf(shape, 0, header);
        });
    if (m_tiles > 1) {
        if (m_gridAheadLibrary != m_library) {
            m_gridAhead.clear();
            m_gridAheadLibrary = m_library;
        }
        while (int(m_gridAhead.size()) < kGridTicksAhead)
            m_gridAhead.push_back(DrawGridPicks());
        for (const QList<int> &picks : m_gridAhead)
            for (int i = 0; i < picks.size() && i < shape.cells.size(); ++i)
                ask(picks.at(i), [&](const TJpegHeader &) { return shape.cells.at(i); });
        return;
    }
    const QList<int> &pool = m_photos.pool;
    if (pool.isEmpty())
        return;
    m_pickQueue.TopUp(int(pool.indexOf(m_lastIndex)), m_library, int(pool.size()), kPicksAhead,
        DrawLogic::Random());
    // Follow the frame through the coming ticks: each is placed for the photo before it.
    TStageShape moving = shape;
    for (int position : m_pickQueue.Picks())
        ask(pool.value(position, -1), [&](const TJpegHeader &header) {
            moving.frame = PlaceOf(moving, 0, header);
            return moving.frame;
        });
}
