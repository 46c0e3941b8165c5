#include "core/platetext.h"

#include <algorithm>
#include <optional>

namespace
{

// Each field in a bidirectional isolate: a right-to-left mark or override in a name (from a list
// anyone can edit) stays inside it and cannot reorder the department beside it.
QString Isolated(const QString &field)
{
    return field.isEmpty() ? field : QChar(0x2068) + field + QChar(0x2069);
}

// The largest height from low to high at which lines fit, found by halving: a line's width
// grows with its letters, so what fits at one height fits at every smaller one.
std::optional<int> Largest(
    const QStringList &lines, int low, int high, const QSize &box, const TTextMeasure &measure)
{
    if (PlateText::Fits(lines, high, box, measure))
        return high; // most plates: one measure
    if (low >= high || !PlateText::Fits(lines, low, box, measure))
        return std::nullopt;
    --high;
    while (low < high) {
        const int middle = low + (high - low + 1) / 2;
        if (PlateText::Fits(lines, middle, box, measure))
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

} // namespace

namespace PlateText
{

QStringList Lines(const TPlateText &text, bool twoLines)
{
    if (text.department.isEmpty())
        return { Isolated(text.name) };
    if (twoLines)
        return { Isolated(text.name), Isolated(text.department) };
    return { Isolated(text.name) + QStringLiteral("  ") + Isolated(text.department) };
}

int FloorPixels(int target)
{
    return std::max(1, target * 3 / 5);
}

int PaddingPixels(int pixels)
{
    return pixels / 2;
}

bool Fits(const QStringList &lines, int pixels, const QSize &box, const TTextMeasure &measure)
{
    if (int(lines.size()) * measure.lineHeight(pixels) > box.height())
        return false;
    const int room = box.width() - 2 * PaddingPixels(pixels);
    return std::all_of(lines.begin(), lines.end(),
        [&](const QString &line) { return measure.width(line, pixels) <= room; });
}

TPlateFit Fit(const TPlateText &text, const QSize &box, int target, const TTextMeasure &measure)
{
    target = std::max(1, target);
    const int floor = FloorPixels(target);
    const QStringList one = Lines(text, false);
    if (const std::optional<int> pixels = Largest(one, floor, target, box, measure))
        return { *pixels, one, false };
    const QStringList two = Lines(text, true);
    if (two.size() > 1)
        if (const std::optional<int> pixels = Largest(two, floor, target, box, measure))
            return { *pixels, two, false };
    const bool twoStand = two.size() > 1 && 2 * measure.lineHeight(floor) <= box.height();
    return { floor, twoStand ? two : one, true };
}

} // namespace PlateText
