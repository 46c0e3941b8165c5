#include "widgets/controls.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>

#include "core/framing.h"

TMouseWidget::TMouseWidget(QWidget *parent)
    : QWidget(parent)
{
    // Moves with no button held must reach the window's handlers (design mode relies on them).
    setMouseTracking(true);
}

void TMouseWidget::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        m_leftPressed = true;
    emit MouseDown(ButtonOf(event), ShiftOf(event), at.x(), at.y());
}

void TMouseWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const bool click = m_leftPressed && rect().contains(event->position().toPoint());
    m_leftPressed = false;
    // The click's handler may delete or re-parent this widget's surroundings; nothing here runs
    // after it.
    if (click)
        emit Click();
}

void TMouseWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double-click comes only as this event: it is a press as well (a
    // right double-click runs the right-button command twice). Its release is no further click.
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        m_leftPressed = false;
    emit MouseDown(ButtonOf(event), ShiftOf(event), at.x(), at.y());
    if (event->button() == Qt::LeftButton)
        emit DblClick();
}

void TMouseWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    emit MouseMove(ShiftOf(event), at.x(), at.y());
}

void TMouseWidget::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    emit MouseLeave();
}

TRzBackground::TRzBackground(QWidget *parent)
    : TMouseWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TRzBackground::SetPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

// What the photos shown over the stage paint, each pixel of it, in the stage's places: a photo of
// another shape than its frame leaves the frame's widget short of opaque, and the stage would be
// painted under all of the frame at every tick only to be painted over.
QRegion TRzBackground::CoveredByPhotos() const
{
    QRegion covered;
    const QWidget *top = window();
    for (const TImage *image : m_photosOver) {
        if (image->window() != top || !image->isVisibleTo(top))
            continue;
        // Up to the window, each parent showing only what lies within it.
        QRect rect = image->CoveredRect();
        for (const QWidget *w = image; w != top && !rect.isEmpty(); w = w->parentWidget()) {
            rect.translate(w->pos());
            rect &= w->parentWidget()->rect();
        }
        covered += rect.translated(-mapTo(top, QPoint(0, 0)));
    }
    return covered;
}

void TRzBackground::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect pictureRect(
        QPoint(HalfOf(width() - m_picture.width()), HalfOf(height() - m_picture.height())),
        m_picture.size());
    const QRegion region = event->region() - CoveredByPhotos();
    // The shading shows only where no opaque picture covers it; a draw repaints the stage under
    // its photos many times a second, and shading pixels that are painted over costs as much
    // again.
    QRegion shaded = region;
    if (!m_picture.isNull() && !m_picture.hasAlphaChannel())
        shaded -= pictureRect;
    if (!shaded.isEmpty()) {
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, palette().color(QPalette::Button));
        gradient.setColorAt(1, palette().color(QPalette::Base));
        for (const QRect &rect : shaded)
            painter.fillRect(rect, gradient);
    }
    if (m_picture.isNull())
        return;
    // One rectangle at a time: under a clip of one rectangle the picture is copied line by line,
    // where a clip of many (the tiles of a grid) sends every pixel through the general blending,
    // which hands it to helper threads and waits for them.
    for (const QRect &rect : region) {
        if (!rect.intersects(pictureRect))
            continue;
        painter.setClipRect(rect);
        painter.drawImage(pictureRect.topLeft(), m_picture);
    }
}

TPhotoFrame::TPhotoFrame(QWidget *parent)
    : TMouseWidget(parent)
{
}

void TPhotoFrame::SetDesignLook(bool design)
{
    if (design == m_designLook)
        return;
    m_designLook = design;
    setAttribute(Qt::WA_OpaquePaintEvent, design);
    update();
}

void TPhotoFrame::SetCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

void TPhotoFrame::paintEvent(QPaintEvent *)
{
    if (!m_designLook)
        return; // the stage shows around a picture of another shape
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(rect(), Qt::AlignCenter, m_caption);
}

TImage::TImage(QWidget *parent)
    : TMouseWidget(parent)
{
}

void TImage::SetPicture(const TDecodedPicture &picture)
{
    // A draw changes the picture many times a second: repaint only what the old and the new
    // picture cover (the frame behind shows elsewhere), and let the frame skip painting under a
    // picture that covers all of this widget.
    const QRect before = PaintedRect();
    m_picture = picture;
    UpdateOpaque();
    update(before | PaintedRect());
}

bool TImage::DrawnAsPrepared() const
{
    return m_picture.uprightSize.scaled(size(), Qt::KeepAspectRatio) == m_picture.drawSize;
}

QRectF TImage::TargetRect() const
{
    // The picture was prepared for a drawn size; when the image has been resized since, the
    // prepared part is scaled to the size the whole picture takes now (fit, proportions kept,
    // centred).
    if (DrawnAsPrepared())
        return QRectF(
            m_picture.area.translated(Framing::PictureOffset(size(), m_picture.drawSize)));
    const QSize fitted = m_picture.uprightSize.scaled(size(), Qt::KeepAspectRatio);
    const QPointF offset = Framing::PictureOffset(size(), fitted);
    const double sx = double(fitted.width()) / m_picture.drawSize.width();
    const double sy = double(fitted.height()) / m_picture.drawSize.height();
    return QRectF(offset.x() + m_picture.area.x() * sx, offset.y() + m_picture.area.y() * sy,
        m_picture.area.width() * sx, m_picture.area.height() * sy);
}

QRect TImage::PaintedRect() const
{
    if (m_picture.image.isNull() || m_picture.drawSize.isEmpty())
        return {};
    return TargetRect().toAlignedRect() & rect();
}

QRect TImage::CoveredRect() const
{
    if (m_picture.image.isNull() || m_picture.image.hasAlphaChannel() || !DrawnAsPrepared())
        return {};
    return QRect(TargetRect().topLeft().toPoint(), m_picture.image.size()) & rect();
}

void TImage::UpdateOpaque()
{
    // Only a picture drawn pixel for pixel is sure to cover every pixel it claims.
    const QRect covered = CoveredRect();
    setAttribute(Qt::WA_OpaquePaintEvent, !covered.isEmpty() && covered == rect());
}

void TImage::resizeEvent(QResizeEvent *event)
{
    TMouseWidget::resizeEvent(event);
    UpdateOpaque();
}

void TImage::paintEvent(QPaintEvent *)
{
    if (m_picture.image.isNull() || m_picture.drawSize.isEmpty())
        return;
    QPainter painter(this);
    if (DrawnAsPrepared()) {
        painter.drawImage(TargetRect().topLeft(), m_picture.image);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(TargetRect(), m_picture.image);
}

TStatusBar::TStatusBar(const QList<int> &panelWidths, QWidget *parent)
    : QFrame(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(2);
    for (int i = 0; i < panelWidths.size(); ++i) {
        auto *panel = new QLabel(this);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setTextFormat(Qt::PlainText);
        const bool last = i == panelWidths.size() - 1;
        if (last) {
            // The last panel gives way when the window is narrower than all panels together.
            panel->setMinimumWidth(0);
            panel->setMaximumWidth(panelWidths[i]);
            panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        } else {
            panel->setFixedWidth(panelWidths[i]);
        }
        layout->addWidget(panel, last ? 1 : 0);
        m_panels << panel;
        m_widths << panelWidths[i];
    }
    layout->addStretch(0);
}

void TStatusBar::SetPanelText(int index, const QString &text)
{
    if (index < 0 || index >= m_panels.size())
        return;
    QLabel *panel = m_panels[index];
    panel->setText(text);
    if (index < m_panels.size() - 1)
        panel->setFixedWidth(std::max(m_widths[index], panel->sizeHint().width()));
}

void TStatusBar::SetPanelToolTip(int index, const QString &text)
{
    if (index >= 0 && index < m_panels.size())
        m_panels[index]->setToolTip(text);
}

QString TStatusBar::PanelText(int index) const
{
    return index >= 0 && index < m_panels.size() ? m_panels[index]->text() : QString();
}

TRzPageControl::TRzPageControl(QWidget *parent)
    : QTabWidget(parent)
{
    auto *close = new QToolButton(this);
    close->setText(QStringLiteral("×"));
    close->setAutoRaise(true);
    close->setToolTip(tr("关闭"));
    close->setFocusPolicy(Qt::NoFocus);
    setCornerWidget(close, Qt::TopRightCorner);
    m_closeButton = close;
    connect(close, &QToolButton::clicked, this, [this] {
        bool allowClose = false;
        emit Close(allowClose);
        if (allowClose && count() > 0)
            removeTab(currentIndex());
    });
}

void TRzPageControl::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        m_closeButton->setToolTip(tr("关闭"));
    QTabWidget::changeEvent(event);
}

QScrollArea *VerticalScrollPage(QWidget *page, int margin)
{
    // The page fills the visible part and grows no shorter than its children reach.
    page->setMinimumHeight(page->childrenRect().bottom() + 1 + margin);
    return VerticalScrollArea(page);
}

QScrollArea *VerticalScrollArea(QWidget *page)
{
    auto *area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tabbing goes from control to control as before; the area itself takes no focus.
    area->setFocusPolicy(Qt::NoFocus);
    area->setPalette(page->palette());
    area->viewport()->setPalette(page->palette());
    area->viewport()->setAutoFillBackground(true);
    area->setWidgetResizable(true);
    area->setWidget(page);
    return area;
}

TRzBitBtn::TRzBitBtn(const QString &caption, const QIcon &icon, QWidget *parent)
    : QPushButton(icon, caption, parent)
{
    setStyleSheet(QStringLiteral("TRzBitBtn { border: 1px solid rgb(0,60,116); border-radius: 3px;"
                                 " background: rgb(244,244,240); padding: 3px 8px; }"
                                 "TRzBitBtn:hover { background: rgb(255,231,162); }"
                                 "TRzBitBtn:pressed { background: rgb(252,205,110); }"
                                 "TRzBitBtn:disabled { color: gray; }"));
    setIconSize(QSize(16, 16));
}
