#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <optional>

class QRandomGenerator;

// The arithmetic of the photo library and the draw, kept free of widgets.
namespace DrawLogic
{

// The generator of the picks, seeded once at start-up from the clock.
QRandomGenerator &Random();

// A uniform index in [0, count) other than last (redrawn while equal). A library of one photo
// gives that photo.
int DrawIndex(int count, int last, QRandomGenerator &random);

// The interval a draw starts with: the option's text as a whole number of milliseconds; anything
// that is not a positive whole number gives 50.
uint32_t IntervalFromText(const QString &text);

// One slow-down step: the interval grows by 200; the draw ends when interval + base reaches 1200.
struct TSlowDown {
    uint32_t interval;
    bool end;
};
TSlowDown SlowDownStep(uint32_t interval, int32_t baseInterval);

// The longest wait between the operator's stop and the tick that ends the draw.
constexpr uint32_t kStopStepMs = 100;
// Whether the tick after a stop ends the draw without a slow-down (it is off, or its first step
// would end it) and is more than a stop step away, so that it should come after one.
bool EndsAtStopStep(uint32_t interval, int32_t baseInterval, bool slowDown);

// Text of the warning for a folder without photos.
QString NoPhotosText(const QString &folder);

// The status bar's count of the library: the photos, and how many files of the folder are not
// taking part when there are any.
QString PhotoCountText(qsizetype photos, qsizetype skipped);

// The winners of a draw bigger than a page of legible tiles, shown at rest a page at a time: the
// first page is the tiles the draw came to rest on, each press shows the next, and after the last
// the next press starts a draw as usual.
struct TWinnerPages {
    QStringList winners;
    int perPage = 0; // 0: no pages
    int page = 0;

    int Count() const;
    bool More() const { return page + 1 < Count(); }
    // The winners on the page on show.
    QStringList OnPage() const;
    // "第 1/6 页"; empty when there is only one page.
    QString Text() const;
};

// Picks made ahead of their ticks, each drawn by the same rule from the one before it, so the
// photos can be decoded before they are shown. Valid only while the library and the last index
// are the ones it was drawn from.
class TPickQueue
{
public:
    // The next pick after last, if one was drawn ahead for this library and this last index.
    std::optional<int> Take(int last, uint64_t library);
    // Draws picks ahead until depth are waiting.
    void TopUp(int last, uint64_t library, int count, int depth, QRandomGenerator &random);
    const std::deque<int> &Picks() const { return m_picks; }
    void Clear() { m_picks.clear(); }

private:
    int m_base = -1;
    uint64_t m_library = 0;
    std::deque<int> m_picks;
};

} // namespace DrawLogic
