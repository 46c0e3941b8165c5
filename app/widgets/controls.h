#pragma once

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QWidget>

#include "media/jpegdecoder.h"

#include "widgets/mouseinput.h"

// A stage widget that reports its mouse as the main window's handlers take it: a press of any
// button (a double-click press counts as a press too), a left click, a left double-click, moves
// and the leave.
class TMouseWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TMouseWidget(QWidget *parent = nullptr);

signals:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void MouseMove(TShiftState shift, int x, int y);
    void Click();
    void DblClick();
    void MouseLeave();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_leftPressed = false;
};

class TImage;

// The stage background: a vertical gradient from the palette's button colour to its base colour,
// with the picture drawn centred at its natural size over it.
class TRzBackground : public TMouseWidget
{
    Q_OBJECT
public:
    explicit TRzBackground(QWidget *parent = nullptr);
    void SetPicture(const QImage &picture);
    const QImage &Picture() const { return m_picture; }
    // Images stacked over the stage, its children or its siblings' (living as long as it does):
    // where they show a picture that covers every pixel, the stage is not painted (it would be
    // painted over at once).
    void SetPhotosOver(const QList<const TImage *> &images) { m_photosOver = images; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRegion CoveredByPhotos() const;

    QImage m_picture;
    QList<const TImage *> m_photosOver;
};

// The photo frame. In design mode it paints the palette's button colour with its caption centred
// where the photo does not cover it; otherwise it paints nothing, and the stage shows around a
// picture of another shape than the frame.
class TPhotoFrame : public TMouseWidget
{
    Q_OBJECT
public:
    explicit TPhotoFrame(QWidget *parent = nullptr);
    void SetCaption(const QString &caption);
    const QString &Caption() const { return m_caption; }
    void SetDesignLook(bool design);
    bool DesignLook() const { return m_designLook; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_caption;
    bool m_designLook = false;
};

// The photo image: draws its picture scaled to fit its area, proportions kept, centred. The
// picture is a prepared decode (TDecodedPicture) that may cover only part of the photo.
class TImage : public TMouseWidget
{
    Q_OBJECT
public:
    explicit TImage(QWidget *parent = nullptr);
    void SetPicture(const TDecodedPicture &picture);
    const TDecodedPicture &Picture() const { return m_picture; }
    bool HasPicture() const { return !m_picture.image.isNull(); }
    // The part of the widget its picture paints every pixel of (drawn pixel for pixel, with no
    // transparency): what the stage under it need not paint. Empty when there is none.
    QRect CoveredRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool DrawnAsPrepared() const; // the widget shows the picture at the size it was prepared for
    QRectF TargetRect() const; // where the prepared part lands at the widget's current size
    QRect PaintedRect() const; // the part of the widget the picture covers at its current size
    void UpdateOpaque();

    TDecodedPicture m_picture;
};

// The status bar: fixed-width panels of text.
class TStatusBar : public QFrame
{
    Q_OBJECT
public:
    TStatusBar(const QList<int> &panelWidths, QWidget *parent = nullptr);
    // A panel of fixed width grows to show the whole of a longer text, and goes back to its width
    // for a shorter one; the last panel gives way.
    void SetPanelText(int index, const QString &text);
    QString PanelText(int index) const;
    void SetPanelToolTip(int index, const QString &text);
    QLabel *Panel(int index) const { return m_panels.value(index); }

private:
    QList<QLabel *> m_panels;
    QList<int> m_widths;
};

// The options tabs, with a close button in the tab row. The button emits Close with allowClose
// false; the current page goes only if a receiver sets it true.
class TRzPageControl : public QTabWidget
{
    Q_OBJECT
public:
    explicit TRzPageControl(QWidget *parent = nullptr);
    // The button in the tab row.
    QWidget *CloseButton() const { return m_closeButton; }

signals:
    void Close(bool &allowClose);

protected:
    void changeEvent(QEvent *event) override;

private:
    QWidget *m_closeButton = nullptr;
};

// Puts page, a widget whose children are placed by hand, inside a scroll area without a frame
// that scrolls it vertically when it is shorter than its children reach (plus margin below them)
// and is not seen otherwise. The area takes the page's background. Place the children before.
QScrollArea *VerticalScrollPage(QWidget *page, int margin);
// The same area for a page that a layout arranges: the layout's minimum size is how far the page
// reaches.
QScrollArea *VerticalScrollArea(QWidget *page);

// The panel's buttons: one shared look, a small picture beside the caption.
class TRzBitBtn : public QPushButton
{
    Q_OBJECT
public:
    TRzBitBtn(const QString &caption, const QIcon &icon, QWidget *parent = nullptr);
};

// Integer size arithmetic the layout relies on: halving truncated toward zero.
constexpr int HalfOf(int value)
{
    return value / 2;
}
