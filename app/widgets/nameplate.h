#pragma once

#include <QString>
#include <QWidget>

class QPainter;

// The name plate: the person on show, read from the back of a hall. Light text on a dark, rounded
// box over whatever is behind it; a text too long for the plate ends in "…".
namespace NamePlate
{

// "姓名  部门", or the name alone; each field isolated from the other's writing direction.
QString Text(const QString &name, const QString &department);
// The plate's font: bold, textPixels high.
QFont Font(const QFont &base, int textPixels);
// The width a plate needs for text in font, padding included.
int Width(const QString &text, const QFont &font);
void Paint(QPainter &painter, const QRect &plate, const QString &text, const QFont &font);

} // namespace NamePlate

// The name plate of the single frame. It lets the mouse through to the stage.
class TNamePlate : public QWidget
{
    Q_OBJECT
public:
    explicit TNamePlate(QWidget *parent = nullptr);
    void SetText(const QString &text);
    const QString &Text() const { return m_text; }
    // The size the plate wants for its text on a stage of this size.
    QSize PlateSize(const QSize &stage);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    int m_textPixels = 48;
};
