#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>

#include "core/framing.h"
#include "media/jpegdecoder.h"

// The stage of a draw of several winners: one tile per winner, each with its photo centred in it
// and its name plate under it, painted in one pass over the stage. It lets the mouse through to
// the stage, which starts and stops the draw.
class TWinnerGrid : public QWidget
{
    Q_OBJECT
public:
    struct TTile {
        QString photo; // the photo's full path; empty before its first picture
        TDecodedPicture picture;
        QString plate; // the name plate's text
    };

    explicit TWinnerGrid(QWidget *parent = nullptr);

    // The cells of the grid (their count is the number of tiles) and the plates' letter height.
    // Tiles keep what they show when the count stays.
    void SetCells(const QList<Framing::TGridCell> &cells, int plateTextPixels);
    const QList<Framing::TGridCell> &Cells() const { return m_cells; }
    int Count() const { return int(m_cells.size()); }

    void SetTile(int index, const QString &photo, const TDecodedPicture &picture);
    void SetPlate(int index, const QString &text);
    void SetPlatesVisible(bool on);
    bool PlatesVisible() const { return m_platesVisible; }
    const TTile &Tile(int index) const { return m_tiles.at(index); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<Framing::TGridCell> m_cells;
    QList<TTile> m_tiles;
    QFont m_plateFont;
    bool m_platesVisible = false;
};
