/*
 * Does the arithmetic of a draw without touching widgets: picking indexes, lengthening the tick
 * interval, drawing picks ahead and dividing winners into pages. TPickQueue remembers the index
 * and library its picks follow from, and both Take and TopUp test them before using what is
 * queued.
 */
#include "core/drawlogic.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <limits>

namespace DrawLogic
{

QRandomGenerator &Random()
{
    static QRandomGenerator generator;
    return generator;
}

int DrawIndex(int count, int last, QRandomGenerator &random)
{
    // Also what lets the loop below end: with one photo and last at 0 it would redraw for ever.
    if (count <= 1)
        return 0;
    int index;
    do
        index = int(random.bounded(quint32(count)));
    while (index == last);
    return index;
}

uint32_t IntervalFromText(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok && value > 0 ? uint32_t(value) : 50u;
}

TSlowDown SlowDownStep(uint32_t interval, int32_t baseInterval)
{
    // Added in 64 bits so that an interval near the 32-bit limit is capped instead of wrapping to
    // a short one. For example, 850 with a base of 150 gives 1050, and 1050 + 150 reaches 1200, so
    // the draw ends.
    const int64_t grown = int64_t(interval) + 200;
    const uint32_t next = uint32_t(std::min<int64_t>(grown, std::numeric_limits<uint32_t>::max()));
    return { next, int64_t(next) + baseInterval >= 1200 };
}

bool EndsAtStopStep(uint32_t interval, int32_t baseInterval, bool slowDown)
{
    return interval > kStopStepMs && (!slowDown || SlowDownStep(interval, baseInterval).end);
}

QString NoPhotosText(const QString &folder)
{
    return folder + QStringLiteral("\r\n")
        + QCoreApplication::translate(
            "DrawLogic", "指定的目录中没有软件所支持的照片格式【jpg文件】,请添加！");
}

QString PhotoCountText(qsizetype photos, qsizetype skipped)
{
    QString text = QCoreApplication::translate("DrawLogic", " 照片数量:%1张").arg(photos);
    if (skipped > 0)
        text += QCoreApplication::translate("DrawLogic", "（%1 个文件未参加）").arg(skipped);
    return text;
}

std::optional<int> TPickQueue::Take(int last, uint64_t library)
{
    if (m_picks.empty() || m_base != last || m_library != library)
        return std::nullopt;
    const int pick = m_picks.front();
    m_picks.pop_front();
    // The pick becomes the new base, so the next Take succeeds only if the caller passes this pick
    // as last.
    m_base = pick;
    return pick;
}

void TPickQueue::TopUp(int last, uint64_t library, int count, int depth, QRandomGenerator &random)
{
    if (m_base != last || m_library != library) {
        m_picks.clear();
        m_base = last;
        m_library = library;
    }
    while (int(m_picks.size()) < depth)
        m_picks.push_back(DrawIndex(count, m_picks.empty() ? last : m_picks.back(), random));
}

int TWinnerPages::Count() const
{
    // Rounds up: 25 winners at 10 a page give (25 + 9) / 10 = 3 pages, and OnPage returns the 5
    // left over for the third.
    return perPage > 0 ? int((winners.size() + perPage - 1) / perPage) : 0;
}

QStringList TWinnerPages::OnPage() const
{
    if (perPage <= 0 || page < 0 || page >= Count())
        return {};
    return winners.mid(qsizetype(page) * perPage, perPage);
}

QString TWinnerPages::Text() const
{
    return Count() > 1
        ? QCoreApplication::translate("DrawLogic", "第 %1/%2 页").arg(page + 1).arg(Count())
        : QString();
}

} // namespace DrawLogic
