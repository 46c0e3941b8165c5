#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QSet>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "core/drawlogic.h"
#include "core/sealeddraw.h"
#include "core/timer.h"
#include "media/jpegdecoder.h"

class TPhotoPipeline;

// Where a draw stands. Idle: nothing flashes. Drawing: photos flash until the operator stops.
// Stopping: the operator has stopped, and the photos slow down before the last one rests.
enum class TDrawState { Idle, Drawing, Stopping };

// What a draw picks from: the photos of one folder, and which of them may win.
struct TDrawPhotos {
    QString folder; // without a separator at its end
    QStringList files; // the folder's photos, by name
    QList<int> pool; // indexes into files that a draw picks among
};

// Where the stage puts a tick's pictures, as it stands when the tick asks.
struct TStageShape {
    QSize stage;
    QRect frame; // the single frame, where it stands now
    bool centre = false; // the single frame is centred for each photo
    bool natural = false; // the single frame takes each photo's own size
    int top = 0; // the prize line's band above the single frame (Framing::FrameArea); 0: none
    QList<QRect> cells; // a grid's tiles; empty for the single frame
};

// Another view of the stage (the projector's window): its pictures are prepared at the stage's
// places scaled by factor (its scale times its screen's device pixel ratio).
struct TViewScale {
    double factor = 1.0;
    bool operator==(const TViewScale &) const = default;
};

// One tile of a tick as the stage shows it.
struct TShownTile {
    QString photo; // the photo picked, a path in the folder
    int index = -1; // its index in the library's files; -1: none could be picked
    QRect place; // the frame or the cell it goes in
    TDecodedPicture picture; // not ok: it could not be read, and the tile keeps what it showed
    QList<TDecodedPicture> views; // the same photo for each other view, as SetViews gave them
};

// The draw: the timer, its state, the picks, the ticks and the slow-down to rest. One tick path
// serves one tile (the single frame) and many (a grid of winners at once): each tick picks its
// photos, asks the pipeline for their pictures at their places, holds the timer back while one
// is still being prepared, and hands them all to the stage at once. It shows nothing itself: the
// windows follow its signals.
class TDrawController : public QObject
{
    Q_OBJECT
public:
    // Single picks drawn ahead, so their photos are prepared by their ticks; a grid's ticks.
    static constexpr int kPicksAhead = 6;
    static constexpr int kGridTicksAhead = 2;

    TDrawController(TPhotoPipeline &photos, QObject *parent = nullptr);

    TTimer *Timer() { return &m_timer; }
    TDrawState State() const { return m_state; }
    bool StopRequested() const { return m_stopRequested; }
    // A tick waits for its pictures.
    bool TickWaiting() const { return m_waiting.has_value(); }
    // The tiles of the draw running or last run (1: the single frame).
    int Tiles() const { return m_tiles; }
    // The winners it decides: its tiles, or more for a draw bigger than a page of tiles.
    int Winners() const { return m_winners; }

    // The library to pick from; picks drawn ahead from the one before are dropped.
    void SetPhotos(const TDrawPhotos &photos);
    const TDrawPhotos &Photos() const { return m_photos; }
    // The stage as it stands, asked at every tick (the window may have moved the frame).
    void SetStage(std::function<TStageShape()> stage) { m_stage = std::move(stage); }
    // The stage's other views, asked at every tick: a tick waits for their pictures too.
    void SetViews(std::function<QList<TViewScale>()> views) { m_views = std::move(views); }
    // Whether a stop slows down to rest, read when the stop needs it.
    void SetSlowDown(std::function<bool()> slowDown) { m_slowDown = std::move(slowDown); }
    // The next draws are verifiable: their winners are decided at the stop by the seal's picks,
    // and the draw comes to rest on them. nullopt: the photos on show at rest win, as they always
    // have. Read at the stop.
    void SetSeal(std::optional<TSeal> seal) { m_seal = std::move(seal); }
    // The interval a draw ends back on and slows down from.
    void SetBaseInterval(int32_t interval) { m_baseInterval = interval; }

    // The last photo picked, an index into the library's files; the next single pick is never it.
    int LastIndex() const { return m_lastIndex; }
    void SetLastIndex(int index) { m_lastIndex = index; }
    // A single pick by the draw's rule, as a tick makes it; nullopt with an empty pool.
    std::optional<int> PickOne();
    const QString &CurrentPhoto() const { return m_currentPhoto; }

    // Starts a draw of tiles winners at once, flashing every interval ms. A draw of more winners
    // than it has tiles (winners) flashes its tiles, and at rest the photos on them win with as
    // many more picked at once from the rest of the pool, as the tiles' photos were.
    void Start(int tiles, uint32_t interval, int winners = 0);
    // The operator's stop: the photos slow down to rest, or the next tick ends the draw.
    void Stop();
    // The timer's tick.
    void Tick();

    // What a tick asks for a photo at place on the stage: its picture there, then on every other
    // view (the preparation ahead asks the same).
    static QList<TDecodeRequest> RequestsFor(const QString &photo, const TJpegHeader &header,
        const QRect &place, const QSize &stage, const QList<TViewScale> &views);

signals:
    // A tick's tiles, all at once.
    void Shown(const QList<TShownTile> &tiles);
    // A photo of the draw that could not be read, once a draw.
    void Unreadable(const QString &photo);
    // The draw is at rest: winners are the photos it showed that rest on the stage, in tile order,
    // then those picked beyond its tiles (none at all when it showed none of its own); folderGone
    // when its folder went away under it. With a seal the winners are those decided at the stop,
    // in the order drawn, the first of which the last tick showed (none when it ended before a
    // stop).
    void Ended(const QStringList &winners, bool folderGone);

private:
    // A picture a tick asked for: a tile's, on the stage (view -1) or on another view.
    struct TAsk {
        int tile = 0;
        int view = -1;
        TDecodeRequest request;
    };
    struct TPendingTick {
        TStageShape shape; // as the tick found it
        QList<TViewScale> views;
        QList<TShownTile> tiles;
        QList<TJpegHeader> headers;
        QList<TAsk> asks;
        QSet<QString> pending; // keys of the pictures still being prepared
    };
    void PhotoReady(const QString &key, const TDecodedPicture &picture);
    // waited: the tick waited for its pictures, and the stage may have changed meanwhile.
    void Finish(TPendingTick tick, bool waited);
    // showedDecided: the tick just shown carried a sealed draw's decided photos (always true for
    // a draw without a seal).
    void SlowDownOrEnd(bool showedDecided = true);
    // Whether the tiles are the decided photos, in their order.
    bool ShowsDecided(const QList<TShownTile> &tiles) const;
    // Whether the tick under way ends the draw (a stop asked for, and no slow-down step left).
    bool EndsAtThisTick() const;
    // The photos a seal makes the winners, as library indexes (-1: not in the library).
    QList<int> DecidedIndexes() const;
    void End(bool folderGone);
    QList<int> NextPicks(); // library indexes for the tiles of a tick
    QList<int> DrawGridPicks() const;
    // The photos a draw may still pick: its pool less the photos it found unreadable.
    QList<int> Candidates() const;
    void AskAhead(const TStageShape &shape, const QList<TViewScale> &views);
    QString PathOf(int index) const;
    // The place of a tile: a grid's cell, or the single frame moved for the photo by the rules.
    QRect PlaceOf(const TStageShape &shape, int tile, const TJpegHeader &header) const;

    TPhotoPipeline &m_pipeline;
    TTimer m_timer;
    TDrawState m_state = TDrawState::Idle;
    bool m_stopRequested = false;
    bool m_endAtNextTick = false; // a stop during a long interval: the next tick, soon, ends
    int32_t m_baseInterval = 50;
    int m_tiles = 1;
    int m_winners = 1;
    int m_lastIndex = 0;
    QString m_currentPhoto; // the photo picked last
    TDrawPhotos m_photos;
    uint64_t m_library = 0; // changes with every library given
    std::function<TStageShape()> m_stage;
    std::function<bool()> m_slowDown;
    std::function<QList<TViewScale>()> m_views;
    std::optional<TPendingTick> m_waiting;
    DrawLogic::TPickQueue m_pickQueue;
    std::deque<QList<int>> m_gridAhead; // tiles drawn ahead, for m_gridAheadLibrary
    uint64_t m_gridAheadLibrary = 0;
    QSet<QString> m_reported; // photos told unreadable in this draw
    QStringList m_onShow; // per tile, the photo of this draw it shows
    std::optional<TSeal> m_seal;
    QStringList m_decided; // file names of the winners a seal decided at the stop
};
