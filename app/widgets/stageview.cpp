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

TStageWidgets TStageWidgets::Build(QWidget *stage)
{
    TStageWidgets w;
    w.background = new TRzBackground(stage);
    w.frame = new TPhotoFrame(stage);
    w.frame->hide();
    w.image = new TImage(w.frame);
    w.background->SetPhotosOver({ w.image });
    w.grid = new TWinnerGrid(stage);
    w.grid->hide();
    w.plate = new TNamePlate(stage);
    w.plate->hide();
    w.prizeLine = new QLabel(stage);
    StyleAsPrizeLine(w.prizeLine);
    w.prizeLine->hide();
    w.notice = new QLabel(stage);
    StyleAsPrizeLine(w.notice);
    w.notice->hide();
    w.blank = new QWidget(stage);
    StyleAsBlank(w.blank);
    w.blank->hide();
    return w;
}

TStage::TStage(QWidget *parent)
    : QWidget(parent)
    , m_widgets(TStageWidgets::Build(this))
{
}

TStageView::TStageView(QWidget *parent)
    : TStage(parent)
{
    // Around a stage of other proportions than the screen's, the projector shows black.
    QPalette dark = m_widgets.background->palette();
    dark.setColor(QPalette::Button, Qt::black);
    dark.setColor(QPalette::Base, Qt::black);
    m_widgets.background->setPalette(dark);
    // The view's own mouse commands, wherever they are pressed.
    for (QWidget *child :
        std::initializer_list<QWidget *> { m_widgets.background, m_widgets.frame, m_widgets.image })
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
        m_widgets.background->SetPicture(m_backgroundPicture);
        return;
    }
    const QSize size(std::max(1, Round(m_backgroundPicture.width() * scale)),
        std::max(1, Round(m_backgroundPicture.height() * scale)));
    m_widgets.background->SetPicture(
        m_backgroundPicture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void TStageView::ShowFrame(const QRect &frame)
{
    m_frame = frame;
    m_widgets.frame->setGeometry(Map(frame));
    m_widgets.image->setGeometry(m_widgets.frame->rect());
    ShowChild(m_widgets.frame);
}

void TStageView::HideFrame()
{
    m_widgets.frame->hide();
}

void TStageView::SetFramePicture(const TDecodedPicture &picture, const QString &photo)
{
    m_widgets.image->SetPicture(picture);
    m_framePhoto = photo;
}

void TStageView::Follow(const TStageWidgets &stage, bool gridShown, const QString &photoOnShow)
{
    SetStageSize(stage.background->size());
    if (gridShown) {
        HideFrame();
        HidePlate();
        const bool reset = m_widgets.grid->Count() != stage.grid->Count();
        ShowGrid(stage.grid->Cells(), stage.grid->PlatesVisible());
        for (int i = 0; i < stage.grid->Count(); ++i) {
            const TWinnerGrid::TTile &tile = stage.grid->Tile(i);
            if (reset || m_widgets.grid->Tile(i).photo != tile.photo)
                SetTile(i, tile.photo, tile.picture);
            SetTilePlate(i, tile.plate);
        }
    } else {
        HideGrid();
        if (stage.frame->isHidden()) {
            HideFrame();
        } else {
            ShowFrame(stage.frame->geometry());
            if (m_framePhoto != photoOnShow)
                SetFramePicture(stage.image->Picture(), photoOnShow);
        }
        if (stage.plate->isHidden())
            HidePlate();
        else
            ShowPlate(stage.plate->Text(), stage.plate->geometry());
    }
    if (stage.prizeLine->isHidden())
        HidePrizeLine();
    else
        ShowPrizeLine(stage.prizeLine->text(), stage.prizeLine->geometry(),
            stage.prizeLine->font().pixelSize());
    if (stage.notice->isHidden())
        HideNotice();
    else
        ShowNotice(
            stage.notice->text(), stage.notice->geometry(), stage.notice->font().pixelSize());
    SetBlank(!stage.blank->isHidden());
}

void TStageView::ShowPlate(const TPlateText &text, const QRect &plate)
{
    m_plateRect = plate;
    m_widgets.plate->SetText(text);
    // The letters are designed for the stage as this view shows it, and set in the plate as it is
    // mapped here.
    const QRect mapped = Map(plate);
    m_widgets.plate->Fit(mapped.size(),
        Framing::NamePlateTextPixels(
            QSize(Round(m_stage.width() * Scale()), Round(m_stage.height() * Scale()))));
    m_widgets.plate->setGeometry(mapped);
    ShowChild(m_widgets.plate);
}

void TStageView::HidePlate()
{
    m_widgets.plate->hide();
}

void TStageView::ShowGrid(const QList<Framing::TGridCell> &cells, bool platesVisible)
{
    m_cells = cells;
    QList<Framing::TGridCell> mapped;
    for (const Framing::TGridCell &cell : cells)
        mapped.append({ Map(cell.photo), Map(cell.plate) });
    m_widgets.grid->setGeometry(rect());
    const QSize scaled(Round(m_stage.width() * Scale()), Round(m_stage.height() * Scale()));
    if (mapped != m_widgets.grid->Cells())
        m_widgets.grid->SetCells(mapped, Framing::NamePlateTextPixels(scaled));
    m_widgets.grid->SetPlatesVisible(platesVisible);
    ShowChild(m_widgets.grid);
}

void TStageView::HideGrid()
{
    if (m_widgets.grid->isHidden() && m_widgets.grid->Count() == 0)
        return; // at every tick of the single frame
    m_cells.clear();
    m_widgets.grid->hide();
    m_widgets.grid->SetCells({}, 0);
}

void TStageView::SetTile(int index, const QString &photo, const TDecodedPicture &picture)
{
    if (index < m_widgets.grid->Count())
        m_widgets.grid->SetTile(index, photo, picture);
}

void TStageView::SetTilePlate(int index, const TPlateText &text)
{
    if (index < m_widgets.grid->Count())
        m_widgets.grid->SetPlate(index, text);
}

void TStageView::ShowPrizeLine(const QString &text, const QRect &line, int textPixels)
{
    m_prizeRect = line;
    m_prizePixels = textPixels;
    ShowLine(m_widgets.prizeLine, text, line, textPixels);
}

void TStageView::HidePrizeLine()
{
    m_widgets.prizeLine->hide();
}

void TStageView::ShowNotice(const QString &text, const QRect &line, int textPixels)
{
    m_noticeRect = line;
    m_noticePixels = textPixels;
    ShowLine(m_widgets.notice, text, line, textPixels);
}

void TStageView::HideNotice()
{
    m_widgets.notice->hide();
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
    if (on == m_widgets.blank->isVisibleTo(this))
        return;
    m_widgets.blank->setVisible(on);
}

void TStageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Relayout();
}

void TStageView::Relayout()
{
    m_widgets.background->setGeometry(rect());
    ScaleBackground();
    m_widgets.blank->setGeometry(rect());
    if (!m_widgets.frame->isHidden())
        ShowFrame(m_frame);
    if (!m_widgets.plate->isHidden())
        ShowPlate(m_widgets.plate->Text(), m_plateRect);
    if (!m_widgets.grid->isHidden())
        ShowGrid(m_cells, m_widgets.grid->PlatesVisible());
    if (!m_widgets.prizeLine->isHidden())
        ShowPrizeLine(m_widgets.prizeLine->text(), m_prizeRect, m_prizePixels);
    if (!m_widgets.notice->isHidden())
        ShowNotice(m_widgets.notice->text(), m_noticeRect, m_noticePixels);
}

// The widgets were made in their stacking order, which nothing here changes: a child shown again
// takes its place in it.
void TStageView::ShowChild(QWidget *child)
{
    if (child->isHidden())
        child->show();
}
