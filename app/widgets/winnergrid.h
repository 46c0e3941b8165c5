#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>

#include "core/framing.h"
#include "core/platetext.h"
#include "media/jpegdecoder.h"

// The stage of a draw of several winners: one tile per winner, each with its photo centred in it
// and its name plate right under the photo as drawn, painted in one pass over the stage. It lets
// the mouse through to the stage, which starts and stops the draw.
class TWinnerGrid : public QWidget
{
    Q_OBJECT
public:
    struct TTile {
        QString photo; // the photo's full path; empty before its first picture
        TDecodedPicture picture;
        TPlateText plate;
        TPlateFit fit; // the plate's text set in the cell's plate
    };

    explicit TWinnerGrid(QWidget *parent = nullptr);

    // The cells of the grid (their count is the number of tiles) and the letter height the plates
    // are designed for. Tiles keep what they show when the count stays.
    void SetCells(const QList<Framing::TGridCell> &cells, int plateTextPixels);
    const QList<Framing::TGridCell> &Cells() const { return m_cells; }
    int Count() const { return int(m_cells.size()); }

    void SetTile(int index, const QString &photo, const TDecodedPicture &picture);
    void SetPlate(int index, const TPlateText &text);
    void SetPlatesVisible(bool on);
    bool PlatesVisible() const { return m_platesVisible; }
    const TTile &Tile(int index) const { return m_tiles.at(index); }
    // Where a tile's plate stands: under its picture as drawn in the cell.
    QRect PlateRect(int index) const;
    // Where a tile's picture is drawn, scaled into the cell if it was prepared for another size.
    QRect PictureRect(int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<Framing::TGridCell> m_cells;
    QList<TTile> m_tiles;
    int m_plateTarget = 0;
    bool m_platesVisible = false;
};
