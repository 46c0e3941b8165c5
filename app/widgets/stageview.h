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
class TPhotoFrame;
class TRzBackground;
class TWinnerGrid;

// The prize line's look (large gold letters on an opaque dark plate with a thin gold border, no
// obstacle to the mouse) and the blank cover's (black, no obstacle to the mouse), one look on
// every stage.
void StyleAsPrizeLine(QLabel *line);
void StyleAsBlank(QWidget *cover);

// The widgets a stage is made of, one composition for every stage: the background filling it, the
// photo frame with its image, the grid of several winners, the name plate, the line over the
// stage, a notice for the hall and the blank cover, all children of the stage's own widget and
// stacked in that order from the back. The frame is hidden until a draw shows it, and so is every
// widget above it; all but the background, the frame and its image let the mouse through.
struct TStageWidgets {
    TRzBackground *background = nullptr;
    TPhotoFrame *frame = nullptr;
    TImage *image = nullptr; // in the frame
    TWinnerGrid *grid = nullptr;
    TNamePlate *plate = nullptr;
    QLabel *prizeLine = nullptr;
    QLabel *notice = nullptr;
    QWidget *blank = nullptr;

    static TStageWidgets Build(QWidget *stage);
};

// A stage: a widget made of the stage's widgets, which whoever shows it places (the main window's
// pnlRight, which its window lays out as design mode and the options say).
class TStage : public QWidget
{
    Q_OBJECT
public:
    explicit TStage(QWidget *parent = nullptr);
    const TStageWidgets &Widgets() const { return m_widgets; }

protected:
    const TStageWidgets m_widgets;
};

// The stage shown again on a screen of its own (a hall's projector): the background, the photo
// frame or the grid of winners, the name plates, the prize line and the blank cover, laid out as
// on the stage it follows. Places are given on that stage; the view maps them onto itself, scaled
// by one factor and centred, so the audience sees the operator's stage at the projector's size.
// Its pictures are given prepared at the places it maps to, in device pixels
// (Framing::Scaled by Scale() times the screen's device pixel ratio).
class TStageView : public TStage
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

    // What the stage it follows shows, mapped here: the frame or the grid where they stand, the
    // plates, the prize line, the notice, the blank cover. gridShown: the grid has the stage.
    // Pictures come with the ticks (SetFramePicture, SetTile); a photo this view has no picture
    // of yet (photoOnShow for the frame, a tile's photo for the grid) shows the stage's own,
    // scaled, until its own comes.
    void Follow(const TStageWidgets &stage, bool gridShown, const QString &photoOnShow);
    // The photo whose picture the frame shows; empty when it is the stage's own or none.
    const QString &FramePhoto() const { return m_framePhoto; }
    void SetFramePicture(const TDecodedPicture &picture, const QString &photo);

    TImage *Image() const { return Widgets().image; }
    TWinnerGrid *Grid() const { return Widgets().grid; }
    TNamePlate *Plate() const { return Widgets().plate; }
    QLabel *PrizeLine() const { return Widgets().prizeLine; }
    QLabel *Notice() const { return Widgets().notice; }
    QWidget *Blank() const { return Widgets().blank; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Relayout();
    void ShowChild(QWidget *child);
    void ShowLine(QLabel *label, const QString &text, const QRect &line, int textPixels);
    void ScaleBackground();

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
    QString m_framePhoto;
};
