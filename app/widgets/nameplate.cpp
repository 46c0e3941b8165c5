/*
 * Measures, fits and paints plates of text: the font made from a base font serves both the measure
 * PlateText::Fit works with and the drawing, so the lines come out as wide as they were fitted.
 * The widget keeps a text and its last fit. Painting reads the fit, not the text, so SetText must
 * be followed by Fit before the new text shows.
 */
#include "widgets/nameplate.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace NamePlate
{

QFont Font(const QFont &base, int textPixels)
{
    QFont font = base;
    // Qt refuses a pixel size of zero or less, so such a value becomes 1.
    font.setPixelSize(std::max(1, textPixels));
    font.setBold(true);
    return font;
}

TTextMeasure Measure(const QFont &base)
{
    return {
        [base](const QString &line, int pixels) {
            return int(std::ceil(QFontMetricsF(Font(base, pixels)).horizontalAdvance(line)));
        },
        [base](int pixels) { return QFontMetrics(Font(base, pixels)).height(); },
    };
}

int Width(const TPlateFit &fit, const QFont &base)
{
    const TTextMeasure measure = Measure(base);
    int widest = 0;
    for (const QString &line : fit.lines)
        widest = std::max(widest, measure.width(line, fit.textPixels));
    return widest + 2 * PlateText::PaddingPixels(fit.textPixels);
}

void Paint(QPainter &painter, const QRect &plate, const TPlateFit &fit, const QFont &base)
{
    // Lines that are all empty strings draw nothing, not even the dark box.
    if (plate.isEmpty() || fit.lines.isEmpty() || fit.lines.join(QString()).isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 170));
    const qreal radius = plate.height() / 5.0;
    painter.drawRoundedRect(QRectF(plate), radius, radius);
    const QFont font = Font(base, fit.textPixels);
    const QFontMetrics metrics(font);
    painter.setFont(font);
    painter.setPen(Qt::white);
    const int padding = PlateText::PaddingPixels(fit.textPixels);
    const QRect inner = plate.adjusted(padding, 0, -padding, 0);
    // The lines stacked in the middle of the plate, each centred on its own.
    const int lineHeight = metrics.height();
    // Two lines of 30 in a plate 100 high start 20 and 50 below its top.
    int top = inner.top() + (inner.height() - int(fit.lines.size()) * lineHeight) / 2;
    for (const QString &line : fit.lines) {
        const QRect box(inner.left(), top, inner.width(), lineHeight);
        painter.drawText(
            box, Qt::AlignCenter, metrics.elidedText(line, Qt::ElideRight, box.width()));
        top += lineHeight;
    }
    painter.restore();
}

} // namespace NamePlate

TNamePlate::TNamePlate(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void TNamePlate::SetText(const TPlateText &text)
{
    if (text == m_text)
        return;
    m_text = text;
    update();
}

QSize TNamePlate::Fit(const QSize &box, int target)
{
    m_fit = PlateText::Fit(m_text, box, target, NamePlate::Measure(font()));
    update();
    return QSize(std::min(box.width(), NamePlate::Width(m_fit, font())), box.height());
}

void TNamePlate::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    NamePlate::Paint(painter, rect(), m_fit, font());
}
