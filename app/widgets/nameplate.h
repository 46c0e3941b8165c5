#pragma once

#include <QString>
#include <QWidget>

#include "core/platetext.h"

class QPainter;

// The name plate: the person on show, read from the back of a hall. Light text on a dark, rounded
// box over whatever is behind it, set by PlateText::Fit: smaller letters, then a second line,
// before anything is cut with "…".
namespace NamePlate
{

// The plate's font: bold, textPixels high.
QFont Font(const QFont &base, int textPixels);
// The measure PlateText::Fit takes, of the plate's font made from base.
TTextMeasure Measure(const QFont &base);
// The width a plate needs for its lines as fitted, padding included.
int Width(const TPlateFit &fit, const QFont &base);
void Paint(QPainter &painter, const QRect &plate, const TPlateFit &fit, const QFont &base);

} // namespace NamePlate

// The name plate of the single frame. It lets the mouse through to the stage.
class TNamePlate : public QWidget
{
    Q_OBJECT
public:
    explicit TNamePlate(QWidget *parent = nullptr);
    void SetText(const TPlateText &text);
    const TPlateText &Text() const { return m_text; }
    // Sets the text in a box for letters of target pixels; returns the size the plate takes:
    // as wide as its lines need (at most the box's width), as high as the box.
    QSize Fit(const QSize &box, int target);
    const TPlateFit &Fitted() const { return m_fit; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TPlateText m_text;
    TPlateFit m_fit;
};
