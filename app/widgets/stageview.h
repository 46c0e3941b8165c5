#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

#include "core/framing.h"
#include "core/platetext.h"
#include "media/jpegdecoder.h"

class QLabel;
class TImage;
class TNamePlate;
class TRzBackground;
class TWinnerGrid;

// The prize line's look (large gold letters on an opaque dark plate with a thin gold border, no
// obstacle to the mouse) and the blank cover's (black, no obstacle to the mouse), one look on
// every stage.
void StyleAsPrizeLine(QLabel *line);
void StyleAsBlank(QWidget *cover);

// The stage shown again on a screen of its own (a hall's projector): the background, the photo
// frame or the grid of winners, the name plates, the prize line and the blank cover, laid out as
// on the stage it follows. Places are given on that stage; the view maps them onto itself, scaled
// by one factor and centred, so the audience sees the operator's stage at the projector's size.
// Its pictures are given prepared at the places it maps to, in device pixels
// (Framing::Scaled by Scale() times the screen's device pixel ratio).
class TStageView : public QWidget
{
    Q_OBJECT
public:
    explicit TStageView(QWidget *parent = nullptr);

    // The stage the places are given on.
    void SetStageSize(const QSize &stage);
    const QSize &StageSize() const { return m_stage; }
    // The scale from the stage to this view, and where a place of the stage lands on it.
    double Scale() const;
    QRect Map(const QRect &onStage) const;

    void SetBackground(const QImage &picture);
    const QImage &Background() const { return m_backgroundPicture; } // as the stage has it
    void ShowFrame(const QRect &frame);
    void HideFrame();
    void SetFramePicture(const TDecodedPicture &picture);
    void ShowPlate(const TPlateText &text, const QRect &plate);
    void HidePlate();
    void ShowGrid(const QList<Framing::TGridCell> &cells, bool platesVisible);
    void HideGrid();
    void SetTile(int index, const QString &photo, const TDecodedPicture &picture);
    void SetTilePlate(int index, const TPlateText &text);
    void ShowPrizeLine(const QString &text, const QRect &line, int textPixels);
    void HidePrizeLine();
    // A notice for the hall, in the prize line's look, over everything but the blank cover.
    void ShowNotice(const QString &text, const QRect &line, int textPixels);
    void HideNotice();
    void SetBlank(bool on);

    TImage *Image() const { return m_image; }
    TWinnerGrid *Grid() const { return m_grid; }
    TNamePlate *Plate() const { return m_plate; }
    QLabel *PrizeLine() const { return m_prizeLine; }
    QLabel *Notice() const { return m_notice; }
    QWidget *Blank() const { return m_blank; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Relayout();
    void ShowChild(QWidget *child);
    void ShowLine(QLabel *label, const QString &text, const QRect &line, int textPixels);
    void ScaleBackground();
    void Stack();

    QSize m_stage;
    QImage m_backgroundPicture; // as the stage has it
    double m_backgroundScale = 0; // of the picture the background shows; 0: none yet
    QRect m_frame;
    QRect m_plateRect;
    QList<Framing::TGridCell> m_cells;
    QRect m_prizeRect;
    int m_prizePixels = 0;
    QRect m_noticeRect;
    int m_noticePixels = 0;
    TRzBackground *m_background = nullptr;
    TImage *m_image = nullptr;
    TNamePlate *m_plate = nullptr;
    TWinnerGrid *m_grid = nullptr;
    QLabel *m_prizeLine = nullptr;
    QLabel *m_notice = nullptr;
    QWidget *m_blank = nullptr;
};
