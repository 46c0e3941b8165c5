#pragma once

#include <QObject>
#include <QRect>
#include <QStringList>

#include <functional>
#include <optional>

#include "core/framing.h"
#include "draw/drawcontroller.h"
#include "media/jpegdecoder.h"

class QTimer;
class TPhotoPipeline;

// What a tick's request for a photo depends on besides the photo: a pass prepared by one rule
// serves the draws for as long as the rule stays the same, and starts again when any of it
// changes.
struct TPassRule {
    QString folder;
    int tiles = 1;
    QSize stage;
    QRect frame; // only what the frame rule reads of the frame: position, size or neither
    QRect cell; // a grid's tile
    int top = 0; // the prize line's band above the single frame
    bool centre = false;
    bool natural = false;
    QList<TViewScale> views; // the stage's other views (the projector's window)
    bool operator==(const TPassRule &) const = default;
};

namespace Preparation
{
// The rule for a draw of tiles winners on shape (a grid's first cell stands for all its cells,
// which are of one size and lie on the stage). Of the single frame it keeps what
// Framing::NextFrameRect reads: its place unless it centres, and its size unless the photo gives
// one; the rest changes from tick to tick and must not restart the pass.
TPassRule RuleFor(const QString &folder, int tiles, const TStageShape &shape,
    const QList<TViewScale> &views = {});
// The requests the draw's tick makes for a photo with this header under rule: the stage's first,
// then one for each other view.
QList<TDecodeRequest> RequestsFor(
    const TPassRule &rule, const QString &fileName, const TJpegHeader &header);
// The stage's alone.
TDecodeRequest RequestFor(
    const TPassRule &rule, const QString &fileName, const TJpegHeader &header);
} // namespace Preparation

// The photos of the pool prepared ahead of the draws by the pipeline's pass, at the size their
// ticks will ask for. A change that may change what the ticks ask for schedules a run once things
// have settled; the run starts a pass only when the rule differs from the pass's (else it resumes
// the one there is), and stops the pass when there is nothing to prepare. A draw pauses the pass,
// and the run after its end resumes it. The pass's progress is the pipeline's (PassProgress).
class TPreparation : public QObject
{
    Q_OBJECT
public:
    // Long enough for a resize or a run of option changes to settle, short enough to go unnoticed.
    static constexpr int kSettleMs = 400;

    explicit TPreparation(TPhotoPipeline &pipeline, QObject *parent = nullptr);

    // The files a pass prepares (paths, the pool's photos) and the rule it prepares them by, both
    // asked when a run decides.
    void SetWork(std::function<QStringList()> files, std::function<TPassRule()> rule);
    // Whether a run may decide now; the window says no during a draw, whose end schedules a run.
    void SetMayRun(std::function<bool()> mayRun) { m_mayRun = std::move(mayRun); }

    // After a change that may change what the ticks ask for: a run once things have settled.
    void Schedule();
    // For a folder loaded anew: the pass under way stops at once (nothing it finds belongs to
    // the new folder), and the next run starts one whatever its rule.
    void Restart();
    // Until the draw's end: the pass finishes the photos it has begun and begins no more.
    void Pause();
    // The run the settle time leads to, now.
    void Run();

signals:
    // A run is about to decide, with no draw under way: what waited for the draw's end is
    // taken now, so that it joins the pass.
    void AtRest();
    // The pass was paused, resumed or stopped (a started one tells its progress).
    void StateChanged();

private:
    TPhotoPipeline &m_pipeline;
    QTimer *m_settle = nullptr;
    std::function<QStringList()> m_files;
    std::function<TPassRule()> m_ruleNow;
    std::function<bool()> m_mayRun;
    std::optional<TPassRule> m_rule; // of the pass started last, while it is the folder's
};
