#include "widgets/stageview.h"

#include <QLabel>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

#include "widgets/controls.h"
#include "widgets/nameplate.h"
#include "widgets/winnergrid.h"

namespace
{
int Round(double value)
{
    return int(std::lround(value));
}
} // namespace

void StyleAsPrizeLine(QLabel *line)
{
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->setAlignment(Qt::AlignCenter);
    // An opaque plate: whatever the background has under it (a banner, gold confetti, a bright
    // photo of the organiser's own), the letters stand on the same dark ground.
    line->setStyleSheet(QStringLiteral("QLabel { color: #ffe27a; background: #1c0f0a;"
                                       " border: 2px solid #c9a13b; border-radius: 12px; }"));
}

void StyleAsBlank(QWidget *cover)
{
    cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    cover->setAutoFillBackground(true);
    QPalette black = cover->palette();
    black.setColor(QPalette::Window, Qt::black);
    cover->setPalette(black);
}

TStageView::TStageView(QWidget *parent)
    : QWidget(parent)
{
    m_background = new TRzBackground(this);
    // Around a stage of other proportions than the screen's, the projector shows black.
    QPalette dark = m_background->palette();
    dark.setColor(QPalette::Button, Qt::black);
    dark.setColor(QPalette::Base, Qt::black);
    m_background->setPalette(dark);
    m_image = new TImage(m_background);
    m_image->hide();
    m_background->SetPhotosOver({ m_image });
    m_grid = new TWinnerGrid(m_background);
    m_grid->hide();
    m_plate = new TNamePlate(m_background);
    m_plate->hide();
    m_prizeLine = new QLabel(m_background);
    StyleAsPrizeLine(m_prizeLine);
    m_prizeLine->hide();
    m_notice = new QLabel(m_background);
    StyleAsPrizeLine(m_notice);
    m_notice->hide();
    m_blank = new QWidget(this);
    StyleAsBlank(m_blank);
    m_blank->hide();
    for (QWidget *child : std::initializer_list<QWidget *> {
             m_background, m_image, m_grid, m_plate, m_prizeLine, m_notice, m_blank })
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TStageView::SetStageSize(const QSize &stage)
{
    if (stage == m_stage)
        return;
    m_stage = stage;
    Relayout();
}

double TStageView::Scale() const
{
    if (m_stage.isEmpty())
        return 1.0;
    return std::min(double(width()) / m_stage.width(), double(height()) / m_stage.height());
}

QRect TStageView::Map(const QRect &onStage) const
{
    const double scale = Scale();
    const double left = (width() - m_stage.width() * scale) / 2;
    const double top = (height() - m_stage.height() * scale) / 2;
    return QRect(QPoint(Round(left + onStage.x() * scale), Round(top + onStage.y() * scale)),
        QSize(Round(onStage.width() * scale), Round(onStage.height() * scale)));
}

void TStageView::SetBackground(const QImage &picture)
{
    m_backgroundPicture = picture;
    m_backgroundScale = 0;
    ScaleBackground();
}

// The background as the stage shows it (at its own size, centred), scaled as everything else:
// the banner of a party's picture stays where it is behind the photos. Scaled once, not at every
// paint.
void TStageView::ScaleBackground()
{
    const double scale = Scale();
    if (scale == m_backgroundScale)
        return;
    m_backgroundScale = scale;
    if (m_backgroundPicture.isNull() || scale == 1.0) {
        m_background->SetPicture(m_backgroundPicture);
        return;
    }
    const QSize size(std::max(1, Round(m_backgroundPicture.width() * scale)),
        std::max(1, Round(m_backgroundPicture.height() * scale)));
    m_background->SetPicture(
        m_backgroundPicture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void TStageView::ShowFrame(const QRect &frame)
{
    m_frame = frame;
    m_image->setGeometry(Map(frame));
    ShowChild(m_image);
}

void TStageView::HideFrame()
{
    m_image->hide();
}

void TStageView::SetFramePicture(const TDecodedPicture &picture)
{
    m_image->SetPicture(picture);
}

void TStageView::ShowPlate(const TPlateText &text, const QRect &plate)
{
    m_plateRect = plate;
    m_plate->SetText(text);
    // The letters are designed for the stage as this view shows it, and set in the plate as it is
    // mapped here.
    const QRect mapped = Map(plate);
    m_plate->Fit(mapped.size(),
        Framing::NamePlateTextPixels(
            QSize(Round(m_stage.width() * Scale()), Round(m_stage.height() * Scale()))));
    m_plate->setGeometry(mapped);
    ShowChild(m_plate);
}

void TStageView::HidePlate()
{
    m_plate->hide();
}

void TStageView::ShowGrid(const QList<Framing::TGridCell> &cells, bool platesVisible)
{
    m_cells = cells;
    QList<Framing::TGridCell> mapped;
    for (const Framing::TGridCell &cell : cells)
        mapped.append({ Map(cell.photo), Map(cell.plate) });
    m_grid->setGeometry(rect());
    const QSize scaled(Round(m_stage.width() * Scale()), Round(m_stage.height() * Scale()));
    if (mapped != m_grid->Cells())
        m_grid->SetCells(mapped, Framing::NamePlateTextPixels(scaled));
    m_grid->SetPlatesVisible(platesVisible);
    ShowChild(m_grid);
}

void TStageView::HideGrid()
{
    m_cells.clear();
    m_grid->hide();
    m_grid->SetCells({}, 0);
}

void TStageView::SetTile(int index, const QString &photo, const TDecodedPicture &picture)
{
    if (index < m_grid->Count())
        m_grid->SetTile(index, photo, picture);
}

void TStageView::SetTilePlate(int index, const TPlateText &text)
{
    if (index < m_grid->Count())
        m_grid->SetPlate(index, text);
}

void TStageView::ShowPrizeLine(const QString &text, const QRect &line, int textPixels)
{
    m_prizeRect = line;
    m_prizePixels = textPixels;
    ShowLine(m_prizeLine, text, line, textPixels);
}

void TStageView::HidePrizeLine()
{
    m_prizeLine->hide();
}

void TStageView::ShowNotice(const QString &text, const QRect &line, int textPixels)
{
    m_noticeRect = line;
    m_noticePixels = textPixels;
    ShowLine(m_notice, text, line, textPixels);
}

void TStageView::HideNotice()
{
    m_notice->hide();
}

// A line of text on the stage at its place there, its letters scaled as the rest.
void TStageView::ShowLine(QLabel *label, const QString &text, const QRect &line, int textPixels)
{
    label->setText(text);
    QFont font = label->font();
    font.setPixelSize(std::max(1, Round(textPixels * Scale())));
    font.setBold(true);
    label->setFont(font);
    // The stage's place scaled, grown about its centre where the letters at this size need more
    // (the look's border and padding do not scale with them): no letter is cut on the projector.
    const QRect mapped = Map(line);
    const QSize needed = label->sizeHint() + QSize(font.pixelSize(), font.pixelSize() / 3);
    QRect place = mapped;
    place.setWidth(std::min(std::max(mapped.width(), needed.width()), width()));
    place.setHeight(std::max(mapped.height(), needed.height()));
    place.moveCenter(mapped.center());
    if (place.left() < 0)
        place.moveLeft(0);
    label->setGeometry(place);
    ShowChild(label);
}

void TStageView::SetBlank(bool on)
{
    if (on == m_blank->isVisibleTo(this))
        return;
    m_blank->setVisible(on);
    Stack();
}

void TStageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Relayout();
}

void TStageView::Relayout()
{
    m_background->setGeometry(rect());
    ScaleBackground();
    m_blank->setGeometry(rect());
    if (!m_image->isHidden())
        ShowFrame(m_frame);
    if (!m_plate->isHidden())
        ShowPlate(m_plate->Text(), m_plateRect);
    if (!m_grid->isHidden())
        ShowGrid(m_cells, m_grid->PlatesVisible());
    if (!m_prizeLine->isHidden())
        ShowPrizeLine(m_prizeLine->text(), m_prizeRect, m_prizePixels);
    if (!m_notice->isHidden())
        ShowNotice(m_notice->text(), m_noticeRect, m_noticePixels);
}

// A child shown that was hidden takes its place in the stack; one already shown keeps it (a
// tick moves the frame without restacking anything).
void TStageView::ShowChild(QWidget *child)
{
    if (!child->isHidden())
        return;
    child->show();
    Stack();
}

// From the back: the photo or the grid, the plate, the prize line, a notice, the blank cover over
// all.
void TStageView::Stack()
{
    m_grid->raise();
    m_image->raise();
    m_plate->raise();
    m_prizeLine->raise();
    m_notice->raise();
    m_blank->raise();
}
