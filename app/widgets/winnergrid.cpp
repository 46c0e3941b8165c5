/*
 * Paints photos with their name plates from two lists that share their indices, the cells and the
 * tiles. SetCells sizes both, so it comes before SetTile and SetPlate, which ignore an index
 * outside the list. A plate's text is fitted when the text or the cells change, while the places
 * of picture and plate are worked out anew at each paint.
 */
#include "widgets/winnergrid.h"

#include <QPaintEvent>
#include <QPainter>

#include "widgets/nameplate.h"

TWinnerGrid::TWinnerGrid(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

// Resizing keeps the tiles up to the new count, drops those beyond it and adds empty ones. Each
// text is then fitted again, since its plate's size or the letter height may have changed.
void TWinnerGrid::SetCells(const QList<Framing::TGridCell> &cells, int plateTextPixels)
{
    m_cells = cells;
    m_tiles.resize(cells.size());
    m_plateTarget = plateTextPixels;
    const TTextMeasure measure = NamePlate::Measure(font());
    for (int i = 0; i < m_tiles.size(); ++i)
        m_tiles[i].fit = PlateText::Fit(
            m_tiles.at(i).plate, m_cells.at(i).plate.size(), m_plateTarget, measure);
    update();
}

void TWinnerGrid::SetTile(int index, const QString &photo, const TDecodedPicture &picture)
{
    if (index < 0 || index >= m_tiles.size())
        return;
    const Framing::TGridCell &cell = m_cells.at(index);
    // The plate follows the picture's lower edge: where it stood is painted again too.
    const QRect before = PlateRect(index);
    m_tiles[index].photo = photo;
    m_tiles[index].picture = picture;
    update(cell.photo.united(before).united(PlateRect(index)));
}

void TWinnerGrid::SetPlate(int index, const TPlateText &text)
{
    if (index < 0 || index >= m_tiles.size() || m_tiles.at(index).plate == text)
        return;
    m_tiles[index].plate = text;
    m_tiles[index].fit = PlateText::Fit(
        text, m_cells.at(index).plate.size(), m_plateTarget, NamePlate::Measure(font()));
    // The plate's place depends on the cell and the picture, not on the text, so one rectangle
    // covers the old plate and the new.
    update(PlateRect(index));
}

void TWinnerGrid::SetPlatesVisible(bool on)
{
    if (on == m_platesVisible)
        return;
    m_platesVisible = on;
    update();
}

// The index must be in range. A picture prepared at 400x300 fits a 200x200 cell as 200x150;
// without a usable picture the result is empty, and PlateRect goes by a size of 0x0.
QRect TWinnerGrid::PictureRect(int index) const
{
    const Framing::TGridCell &cell = m_cells.at(index);
    const TDecodedPicture &picture = m_tiles.at(index).picture;
    if (!picture.ok || picture.image.isNull() || picture.drawSize.isEmpty())
        return QRect();
    const QSize fitted = picture.drawSize.scaled(cell.photo.size(), Qt::KeepAspectRatio);
    return QRect(cell.photo.topLeft() + Framing::PictureOffset(cell.photo.size(), fitted), fitted);
}

QRect TWinnerGrid::PlateRect(int index) const
{
    return Framing::TilePlateRect(m_cells.at(index), PictureRect(index).size());
}

void TWinnerGrid::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    for (int i = 0; i < m_tiles.size(); ++i) {
        const Framing::TGridCell &cell = m_cells.at(i);
        const TDecodedPicture &picture = m_tiles.at(i).picture;
        // Clipped to its own cell, a tile is copied line by line (see TRzBackground).
        const QRect tile = cell.photo.united(cell.plate);
        if (!event->region().intersects(tile))
            continue;
        painter.setClipRect(tile);
        const QRect drawn = PictureRect(i);
        if (!drawn.isEmpty()) {
            // Prepared for this tile, the picture is drawn as it is; prepared for another size
            // (the stage changed since), it is scaled until the picture for the new size comes.
            const qreal scale = qreal(drawn.width()) / picture.drawSize.width();
            // The area is measured in the prepared size: drawn at half of it, an area at (10, 20)
            // starts 5 right of and 10 below the corner of drawn.
            const QRectF target(QPointF(drawn.topLeft()) + QPointF(picture.area.topLeft()) * scale,
                QSizeF(picture.area.size()) * scale);
            if (drawn.size() == picture.drawSize) {
                painter.drawImage(target.topLeft(), picture.image);
            } else {
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(target, picture.image);
            }
        }
        // Painted after the picture, so the plate lies on top where the two overlap.
        if (m_platesVisible)
            NamePlate::Paint(painter, PlateRect(i), m_tiles.at(i).fit, font());
    }
}
