// The stage for a hall: the name plate under the photo, several winners at once in a grid, and
// the blank screen a presenter's clicker asks for.
//
// A draw of several winners shows one tile per winner. At each tick every tile takes a different
// photo of the pool, all prepared on the workers at the tile's size before any is shown; the
// tiles come to rest together by the single frame's slow-down, and the record takes all of them
// in one write.

#include "unitMain.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>

#include "core/drawpool.h"
#include "media/photopipeline.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "widgets/nameplate.h"
#include "widgets/stageview.h"
#include "widgets/winnergrid.h"
#include "widgets/winnerspage.h"

void TfrmMain::BuildStage()
{
    m_stage = new TStageModel(this);
    m_stage->SetPlates([this](const QString &photo) { return PlateText(photo); });
    connect(m_stage, &TStageModel::Changed, this, [this] { Guarded([&] { FollowStage(); }); });
    connect(m_winnersPage, &TWinnersPage::ShowNamesToggled, this,
        [this](bool on) { Guarded([&] { ShowNamesToggled(on); }); });
}

bool TfrmMain::NamesShown() const
{
    return Names().present && m_options->Bool(Options::TOption::ShowNames);
}

void TfrmMain::ShowNamesToggled(bool on)
{
    m_options->SetBool(Options::TOption::ShowNames, on);
    m_stage->RefreshPlates();
    RefreshWinners();
}

TPlateText TfrmMain::PlateText(const QString &photo) const
{
    if (photo.isEmpty())
        return TPlateText();
    const TPerson person = NamesList::PersonFor(Names(), QFileInfo(photo).fileName());
    return { person.name, person.department };
}

int TfrmMain::StageTop() const
{
    if (PrizeLine()->isHidden())
        return 0;
    // The line's band: the line with its margin above it repeated below, so that no photo
    // touches its plate.
    const QRect line = PrizeLine()->geometry();
    return line.bottom() + 1 + std::max(0, line.top());
}

// The plate of the single frame follows the photo on show and the frame's place.
void TfrmMain::PlaceNamePlate()
{
    const TPlateText text = PlateText(m_stage->PhotoOnShow());
    if (!NamesShown() || m_stage->Tiles() > 0 || pnlPhoto->isHidden() || text.IsEmpty()) {
        NamePlateWidget()->hide();
        return;
    }
    NamePlateWidget()->SetText(text);
    // Letters as a grid's plates have them, with the stage's width to fit in: never smaller.
    const QSize stage = bgMain->size();
    const QSize plate = NamePlateWidget()->Fit(
        QSize(stage.width(), Framing::NamePlateHeight(stage)), Framing::NamePlateTextPixels(stage));
    NamePlateWidget()->setGeometry(
        Framing::NamePlateRect(pnlPhoto->geometry(), bgMain->size(), plate, StageTop()));
    NamePlateWidget()->show();
    NamePlateWidget()->raise();
    if (!Blank()->isHidden())
        Blank()->raise();
}

// The stage's own widgets follow a change of the stage, the prize line or the names box.
void TfrmMain::PlaceStage()
{
    LayoutGrid();
    RefreshGridPictures();
    PlaceNamePlate();
    PlaceNotice();
    Blank()->setGeometry(pnlRight->rect());
    if (!Blank()->isHidden())
        Blank()->raise();
    MirrorStage();
    SchedulePreparation(); // the tiles' or the frame's size may have changed
}

// A notice for the operator (a start refused, a folder gone). While the hall sees the stage (full
// screen, or the stage window open) it is a line on the stage for a few seconds; a box would stand
// over the winners on the projector. The operator's window, when it is not full screen, shows the
// box as always.
void TfrmMain::Notify(const QString &text)
{
    if (isFullScreen() || m_stageWindow)
        m_stage->ShowNotice(text);
    if (!isFullScreen())
        m_services.dialogs->ShowMessage(this, text);
}

// In the prize line's letters, centred low on the stage, clear of the photos' heads.
void TfrmMain::PlaceNotice()
{
    if (Notice()->isHidden())
        return;
    const QSize text = SizeStageLine(Notice(), 48);
    const int width = std::min(text.width(), bgMain->width());
    Notice()->setGeometry((bgMain->width() - width) / 2,
        bgMain->height() - text.height() - bgMain->height() / 12, width, text.height());
    Notice()->raise();
    if (!Blank()->isHidden())
        Blank()->raise();
}

// The key A: the newest winner of the last draw did not come. A line on the stage asks, and A
// again while it shows marks them absent; the next start draws their replacement.
void TfrmMain::AbsentKey()
{
    if (DrawState() != TDrawState::Idle)
        return;
    const std::optional<qsizetype> newest = m_party->NewestPresentOfLastDraw();
    if (!newest) {
        m_stage->HideNotice();
        return;
    }
    if (m_stage->AbsentAsked() != newest) {
        const TWinnerRow &row = m_party->Winner(*newest);
        const QString who = WinnerCalled(row);
        m_stage->AskAbsent(*newest, tr("缺席：%1？再按 A 确认").arg(who));
        return;
    }
    m_stage->HideNotice();
    MarkAbsent(*newest);
}

// A new party, or a draw taken back: its winners leave the stage, which shows its background
// alone, as at the start (the frame stays for design mode to place).
void TfrmMain::ClearStage()
{
    m_refreshKey.clear();
    imgBMP->SetPicture(TDecodedPicture());
    if (!chkDesignMode->isChecked())
        pnlPhoto->hide();
    m_stage->Clear();
    PlaceNamePlate();
}

// The stage's widgets show what the stage model says, and the stage window follows them.
void TfrmMain::FollowStage()
{
    FollowGrid();
    if (m_stage->Notice().isEmpty()) {
        Notice()->hide();
    } else {
        Notice()->setText(m_stage->Notice());
        Notice()->show();
        PlaceNotice();
    }
    if (m_stage->Blank() == Blank()->isHidden()) {
        Blank()->setGeometry(pnlRight->rect());
        Blank()->setVisible(m_stage->Blank());
    }
    if (!Blank()->isHidden())
        Blank()->raise();
    PlaceNamePlate();
    MirrorStage();
}

// The grid takes the stage from the single frame for a draw of several winners; a tile whose
// photo the model changed without a picture (a page, a decided winner) drops the one it showed.
void TfrmMain::FollowGrid()
{
    const int tiles = m_stage->Tiles();
    if (tiles == 0) {
        if (Grid()->isHidden() && Grid()->Count() == 0)
            return;
        m_gridRefresh.clear();
        Grid()->hide();
        Grid()->SetCells({}, 0);
        return;
    }
    if (Grid()->isHidden() || Grid()->Count() != tiles) {
        pnlPhoto->hide();
        NamePlateWidget()->hide();
        LayoutGrid();
        for (int i = 0; i < tiles; ++i)
            Grid()->SetTile(i, QString(), TDecodedPicture());
        Grid()->show();
        Grid()->raise();
        if (!PrizeLine()->isHidden())
            PrizeLine()->raise();
    }
    for (int i = 0; i < tiles && i < Grid()->Count(); ++i) {
        const TStageModel::TTile &tile = m_stage->Tile(i);
        if (Grid()->Tile(i).photo != tile.photo)
            Grid()->SetTile(i, tile.photo, TDecodedPicture());
        Grid()->SetPlate(i, tile.plate);
    }
}

void TfrmMain::LayoutGrid()
{
    if (m_stage->Tiles() == 0)
        return;
    const QSize stage = bgMain->size();
    Grid()->setGeometry(bgMain->geometry());
    const QList<Framing::TGridCell> cells = GridCellsFor(m_stage->Tiles());
    if (cells != Grid()->Cells())
        Grid()->SetCells(cells, Framing::NamePlateTextPixels(stage));
    Grid()->SetPlatesVisible(NamesShown());
}

// The shape of a grid's tiles and the height of their plates on the stage as it is.
TfrmMain::TGridShape TfrmMain::GridShape() const
{
    const QSize stage = bgMain->size();
    return { Framing::GridTileShape(
                 m_designedFrame.size(), ReadBool(Options::TOption::PhotoDefaultSize)),
        NamesShown() ? Framing::NamePlateHeight(stage) : 0 };
}

// The grid's cells for this many tiles on the stage as it is.
QList<Framing::TGridCell> TfrmMain::GridCellsFor(int tiles) const
{
    const TGridShape shape = GridShape();
    return Framing::GridCells(bgMain->size(), StageTop(), tiles, shape.tile, shape.plate);
}

// Up to a grid's most tiles a draw shows all its winners at once, as it always has; a bigger one
// flashes as many as stay legible on this stage and shows its winners at rest page by page.
int TfrmMain::PageTiles(int winners) const
{
    constexpr int kAllAtOnce = 50;
    if (winners <= kAllAtOnce)
        return winners;
    const TGridShape shape = GridShape();
    return Framing::LegibleTiles(bgMain->size(), StageTop(), kAllAtOnce, shape.tile, shape.plate);
}

// The next page of a big draw's winners: their tiles laid out afresh (a short last page has
// larger ones), their pictures prepared for them, the prize line saying which page it is.
void TfrmMain::ShowNextWinnersPage()
{
    if (!m_stage->MorePages())
        return;
    m_stage->NextPage();
    ShowGridStatus(m_stage->Tiles());
    MirrorStage(); // the stage window's tiles name this page's photos before they are asked for
    RefreshGridPictures();
    ShowPrizeLine();
}

// A picture the pipeline has prepared for a tile at rest, prepared anew for its cell here or in
// the stage window.
void TfrmMain::GridPhotoReady(const QString &key, const TDecodedPicture &picture)
{
    const QList<TGridRefresh> refreshes = m_gridRefresh.take(key);
    if (DrawState() != TDrawState::Idle || !picture.ok)
        return;
    for (const TGridRefresh &refresh : refreshes) {
        TWinnerGrid *grid
            = refresh.stageWindow ? (m_stageWindow ? m_stageWindow->Grid() : nullptr) : Grid();
        if (!grid || refresh.tile >= grid->Count())
            continue;
        const QString photo = grid->Tile(refresh.tile).photo;
        if (refresh.stageWindow)
            m_stageWindow->SetTile(refresh.tile, photo, picture);
        else
            grid->SetTile(refresh.tile, photo, picture);
    }
}

// At rest, after the stage changed: every tile's photo prepared anew for its cell, and for the
// stage window's cell at its own size (a page of a big draw shows photos no tick prepared).
void TfrmMain::RefreshGridPictures()
{
    m_gridRefresh.clear();
    if (m_stage->Tiles() == 0 || DrawState() != TDrawState::Idle)
        return;
    const QSize stage = bgMain->size();
    const QList<TViewScale> views = StageViews();
    const bool mirrored = !views.isEmpty() && m_stageWindow->Grid()->Count() == Grid()->Count();
    for (int i = 0; i < Grid()->Count(); ++i) {
        const QString &photo = Grid()->Tile(i).photo;
        if (photo.isEmpty())
            continue;
        const QRect &cell = Grid()->Cells().at(i).photo;
        if (const std::optional<TAsked> asked
            = AskAtRest(photo, cell, stage, Grid()->Tile(i).picture)) {
            if (asked->prepared) {
                Grid()->SetTile(i, photo, *asked->prepared);
            } else {
                m_gridRefresh[TPhotoPipeline::KeyOf(asked->request)].append({ i, false });
                m_photos->Request(asked->request, true);
            }
        }
        if (!mirrored || m_stageWindow->Grid()->Tile(i).photo != photo)
            continue;
        const double factor = views.first().factor;
        if (const std::optional<TAsked> asked = AskAtRest(photo, Framing::Scaled(cell, factor),
                Framing::Scaled(QRect(QPoint(), stage), factor).size(),
                m_stageWindow->Grid()->Tile(i).picture)) {
            if (asked->prepared) {
                m_stageWindow->SetTile(i, photo, *asked->prepared);
            } else {
                m_gridRefresh[TPhotoPipeline::KeyOf(asked->request)].append({ i, true });
                m_photos->Request(asked->request, true);
            }
        }
    }
}
