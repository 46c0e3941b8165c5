#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

// What a name plate says: the person's name and department, each from a names list anyone can
// edit.
struct TPlateText {
    QString name;
    QString department;
    bool IsEmpty() const { return name.isEmpty() && department.isEmpty(); }
    bool operator==(const TPlateText &) const = default;
};

// How a plate sets its text in its box: the letters' height, the lines top to bottom, and whether
// they still do not fit at that height (the painter then cuts a line too wide with "…").
struct TPlateFit {
    int textPixels = 0;
    QStringList lines;
    bool cut = false;
    bool operator==(const TPlateFit &) const = default;
};

// The plate's font as the fit sees it, at a letter height: a line's width (rounded up, so that a
// line said to fit is never cut by the painter) and the height one line takes.
struct TTextMeasure {
    std::function<int(const QString &line, int pixels)> width;
    std::function<int(int pixels)> lineHeight;
};

// A plate is read from the back of a hall: its letters stay as large as the box allows and
// nothing is cut while a smaller size or a second line would show it whole. Pure functions of
// the text, the box and a measure; the widgets give the measure of their font.
namespace PlateText
{

// The lines as a plate shows them: "name  department" on one, or the name over the department;
// each field in a bidirectional isolate, so that a right-to-left mark or override in one field
// cannot reorder the other.
QStringList Lines(const TPlateText &text, bool twoLines);

// The smallest letters a plate shrinks to before it takes a second line or cuts: 60 % of the
// letters it is designed for.
int FloorPixels(int target);

// The room left and right of the text at a letter height, each side.
int PaddingPixels(int pixels);

// Whether lines at that letter height fit a box: every line's width with the padding on both
// sides, and all lines stacked.
bool Fits(const QStringList &lines, int pixels, const QSize &box, const TTextMeasure &measure);

// The text in a box, for letters designed at target pixels: one line at the largest height from
// target down to the floor that fits; else name and department on a line each, at the largest
// height from target down to the floor that fits; else the floor, on two lines when they stand
// in the box's height (one otherwise), cut. A text without a department never takes two lines.
TPlateFit Fit(const TPlateText &text, const QSize &box, int target, const TTextMeasure &measure);

} // namespace PlateText
