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

void TWinnerGrid::SetCells(const QList<Framing::TGridCell> &cells, int plateTextPixels)
{
    m_cells = cells;
    m_tiles.resize(cells.size());
    m_plateFont = NamePlate::Font(font(), plateTextPixels);
    update();
}

void TWinnerGrid::SetTile(int index, const QString &photo, const TDecodedPicture &picture)
{
    if (index < 0 || index >= m_tiles.size())
        return;
    m_tiles[index].photo = photo;
    m_tiles[index].picture = picture;
    update(m_cells.at(index).photo);
}

void TWinnerGrid::SetPlate(int index, const QString &text)
{
    if (index < 0 || index >= m_tiles.size() || m_tiles.at(index).plate == text)
        return;
    m_tiles[index].plate = text;
    update(m_cells.at(index).plate);
}

void TWinnerGrid::SetPlatesVisible(bool on)
{
    if (on == m_platesVisible)
        return;
    m_platesVisible = on;
    update();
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
        if (picture.ok && !picture.image.isNull() && !picture.drawSize.isEmpty()) {
            // Prepared for this tile, the picture is drawn as it is; prepared for another size
            // (the stage changed since), it is scaled until the picture for the new size comes.
            const QSize fitted = picture.drawSize.scaled(cell.photo.size(), Qt::KeepAspectRatio);
            const QPointF origin
                = cell.photo.topLeft() + Framing::PictureOffset(cell.photo.size(), fitted);
            const qreal scale = qreal(fitted.width()) / picture.drawSize.width();
            const QRectF target(origin + QPointF(picture.area.topLeft()) * scale,
                QSizeF(picture.area.size()) * scale);
            if (fitted == picture.drawSize) {
                painter.drawImage(target.topLeft(), picture.image);
            } else {
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(target, picture.image);
            }
        }
        if (m_platesVisible)
            NamePlate::Paint(painter, cell.plate, m_tiles.at(i).plate, m_plateFont);
    }
}
