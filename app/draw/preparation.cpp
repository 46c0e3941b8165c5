/*
 * Works out the size at which the draw's ticks will ask for a photo, and keeps a pipeline pass
 * decoding the pool ahead at that size. Each change restarts one settle timer, whose timeout leads
 * to Run. Run compares the rule of the moment with that of the pass started last, then resumes
 * that pass, starts another or stops it.
 */
#include "draw/preparation.h"

#include <QTimer>

#include "media/photopipeline.h"

TPassRule Preparation::RuleFor(
    const QString &folder, int tiles, const TStageShape &shape, const QList<TViewScale> &views)
{
    TPassRule rule;
    rule.folder = folder;
    rule.views = views;
    rule.stage = shape.stage;
    rule.tiles = tiles;
    if (tiles > 1) {
        rule.cell = shape.cells.value(0);
        return rule;
    }
    rule.centre = shape.centre;
    rule.natural = shape.natural;
    rule.top = shape.top;
    const QRect &frame = shape.frame;
    // For a frame of 800x600 at (40,60): natural and centred keeps nothing, natural alone keeps
    // (40,60) without a size, centred alone keeps 800x600 at (0,0), and neither keeps the whole
    // frame.
    if (rule.natural)
        rule.frame = rule.centre ? QRect() : QRect(frame.topLeft(), QSize());
    else
        rule.frame = rule.centre ? QRect(QPoint(), frame.size()) : frame;
    return rule;
}

QList<TDecodeRequest> Preparation::RequestsFor(
    const TPassRule &rule, const QString &fileName, const TJpegHeader &header)
{
    const QRect place = rule.tiles > 1
        ? rule.cell
        : Framing::NextFrameRect(rule.frame, rule.stage, rule.top, rule.centre,
            rule.natural ? std::optional<QSize>(header.uprightSize) : std::nullopt);
    return TDrawController::RequestsFor(fileName, header, place, rule.stage, rule.views);
}

TDecodeRequest Preparation::RequestFor(
    const TPassRule &rule, const QString &fileName, const TJpegHeader &header)
{
    return RequestsFor(rule, fileName, header).first();
}

TPreparation::TPreparation(TPhotoPipeline &pipeline, QObject *parent)
    : QObject(parent)
    , m_pipeline(pipeline)
    , m_settle(new QTimer(this))
{
    m_settle->setSingleShot(true);
    m_settle->setInterval(kSettleMs);
    connect(m_settle, &QTimer::timeout, this, &TPreparation::Run);
}

void TPreparation::SetWork(std::function<QStringList()> files, std::function<TPassRule()> rule)
{
    m_files = std::move(files);
    m_ruleNow = std::move(rule);
}

void TPreparation::Schedule()
{
    m_settle->start();
}

void TPreparation::Restart()
{
    m_pipeline.StopPass();
    // With no rule kept, the comparison in Run cannot hold, so a pass starts even under an equal
    // rule.
    m_rule.reset();
    Schedule();
}

void TPreparation::Pause()
{
    m_pipeline.PausePass(true);
    emit StateChanged();
}

void TPreparation::Run()
{
    if (m_mayRun && !m_mayRun())
        return;
    // Emitted before the files are asked for, so what a directly connected slot adds to them is in
    // this list.
    emit AtRest();
    const QStringList files = m_files ? m_files() : QStringList();
    if (files.isEmpty() || !m_ruleNow) {
        m_pipeline.StopPass();
        m_rule.reset();
        emit StateChanged();
        return;
    }
    const TPassRule rule = m_ruleNow();
    // Only the rule is compared: a changed file list under an equal rule resumes the old pass
    // unless Restart came first.
    if (m_rule == rule) {
        m_pipeline.PausePass(false);
        emit StateChanged();
        return;
    }
    m_rule = rule;
    // The rule goes to the workers by value.
    m_pipeline.StartPass(files, [rule](const QString &fileName, const TJpegHeader &header) {
        return Preparation::RequestsFor(rule, fileName, header);
    });
}
