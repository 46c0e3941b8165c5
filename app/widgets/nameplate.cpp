#include "widgets/nameplate.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

#include "core/framing.h"

namespace
{

// Each field in a bidirectional isolate: a right-to-left mark or override in a name (from a list
// anyone can edit) stays inside it and cannot reorder the department beside it.
QString Isolated(const QString &field)
{
    return field.isEmpty() ? field : QChar(0x2068) + field + QChar(0x2069);
}

} // namespace

namespace NamePlate
{

QString Text(const QString &name, const QString &department)
{
    if (department.isEmpty())
        return Isolated(name);
    return Isolated(name) + QStringLiteral("  ") + Isolated(department);
}

QFont Font(const QFont &base, int textPixels)
{
    QFont font = base;
    font.setPixelSize(std::max(1, textPixels));
    font.setBold(true);
    return font;
}

int Width(const QString &text, const QFont &font)
{
    return QFontMetrics(font).horizontalAdvance(text) + font.pixelSize();
}

void Paint(QPainter &painter, const QRect &plate, const QString &text, const QFont &font)
{
    if (plate.isEmpty() || text.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 170));
    const qreal radius = plate.height() / 5.0;
    painter.drawRoundedRect(QRectF(plate), radius, radius);
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QRect inner = plate.adjusted(font.pixelSize() / 2, 0, -font.pixelSize() / 2, 0);
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, inner.width());
    painter.drawText(inner, Qt::AlignCenter, shown);
    painter.restore();
}

} // namespace NamePlate

TNamePlate::TNamePlate(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void TNamePlate::SetText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    update();
}

QSize TNamePlate::PlateSize(const QSize &stage)
{
    m_textPixels = Framing::NamePlateTextPixels(stage);
    const QFont font = NamePlate::Font(this->font(), m_textPixels);
    return QSize(NamePlate::Width(m_text, font), Framing::NamePlateHeight(stage));
}

void TNamePlate::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    NamePlate::Paint(painter, rect(), m_text, NamePlate::Font(font(), m_textPixels));
}
