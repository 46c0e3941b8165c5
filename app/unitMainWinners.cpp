// The party's record: every winner written to Records/winners.csv the moment the draw comes to
// rest, names from the photo folder's list, the prize list, winners left out of later draws, and
// the winners page of the options panel.

#include "unitMain.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>

#include <algorithm>

#include "core/drawpool.h"
#include "core/sealeddraw.h"
#include "core/winnersexport.h"
#include "draw/fairnessreport.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "widgets/stageview.h"
#include "widgets/winnerspage.h"

namespace
{

// How a problem of one of the record's lines begins ("第 " in Chinese).
QString RecordLinePrefix()
{
    return QCoreApplication::translate("WinnersCsv", "第 %1 行：%2").section(u'%', 0, 0);
}

// How often winners that could not be written are tried again, while none is being drawn.
constexpr int kRecordRetryMs = 5000;

// The party's winners as the page lists them, newest first, read from the rows as the page asks.
class TPartyWinners : public IListedWinners
{
public:
    TPartyWinners(const TPartyRows &party, qsizetype saved)
        : m_party(party)
        , m_saved(saved)
    {
    }
    qsizetype Count() const override { return m_party.Won().size(); }
    TListedWinner At(qsizetype index) const override
    {
        const qsizetype row = m_party.Won().at(Count() - 1 - index);
        TListedWinner winner;
        winner.row = m_party.Rows().at(row);
        winner.absent = m_party.Absent(row);
        winner.voided = m_party.Voided(row);
        winner.unsaved = row >= m_saved;
        return winner;
    }
    QSet<QString> PrizeNames() const override
    {
        const QList<QString> names = m_party.PrizeCounts().keys();
        return QSet<QString>(names.cbegin(), names.cend());
    }

private:
    const TPartyRows &m_party;
    qsizetype m_saved;
};

} // namespace

void TfrmMain::BuildWinnersPage()
{
    m_winnersPage = new TWinnersPage;
    pcOptions->addTab(m_winnersPage, tr("中奖名单"));

    m_party = new TParty(m_installation, this);
    // A draw's ticks are not held up by a write; its end writes anyway.
    m_party->SetRetry(kRecordRetryMs, [this] { return DrawState() == TDrawState::Idle; });
    connect(m_party, &TParty::Changed, this, [this] {
        m_recordFailureShown = false;
        Guarded([&] { RefreshWinners(); });
    });
}

void TfrmMain::ConnectWinnersPage()
{
    connect(m_winnersPage, &TWinnersPage::PrizesEdited, this,
        [this](const QList<TPrize> &prizes) { Guarded([&] { PrizesEdited(prizes); }); });
    connect(m_winnersPage, &TWinnersPage::PrizeChosen, this,
        [this](int index) { Guarded([&] { PrizeChosen(index); }); });
    connect(m_winnersPage, &TWinnersPage::ExcludeWinnersToggled, this,
        [this](bool on) { Guarded([&] { ExcludeWinnersToggled(on); }); });
    connect(m_winnersPage, &TWinnersPage::RedrawAbsent, this,
        [this](int index) { Guarded([&] { RedrawAbsent(index); }); });
    connect(m_winnersPage, &TWinnersPage::ExportRequested, this,
        [this] { Guarded([&] { ExportWinners(); }); });
    connect(m_winnersPage, &TWinnersPage::NewPartyRequested, this,
        [this] { Guarded([&] { NewParty(); }); });
    connect(m_winnersPage, &TWinnersPage::VoidLastDrawRequested, this,
        [this] { Guarded([&] { VoidLastDraw(); }); });
    connect(m_winnersPage, &TWinnersPage::FairnessReportRequested, this,
        [this] { Guarded([&] { SaveFairnessReport(); }); });
    m_winnersPage->SetFileChooser([this](TPrizeFile kind, const QString &current) {
        std::optional<QString> chosen;
        Guarded([&] { chosen = ChoosePrizeFile(kind, current); });
        return chosen;
    });
    connect(chkVerifiableDraw, &QCheckBox::toggled, this,
        [this](bool on) { Guarded([&] { VerifiableDrawToggled(on); }); });
    connect(btnShowCommitment, &QPushButton::clicked, this,
        [this] { Guarded([&] { ShowCommitmentOnStage(); }); });
    connect(btnRevealSeed, &QPushButton::clicked, this, [this] { Guarded([&] { RevealSeed(); }); });
}

std::optional<int> TfrmMain::CurrentPrize() const
{
    return m_party->CurrentPrize();
}

int TfrmMain::NextDrawSize() const
{
    return m_party->NextDrawSize(int(m_party->Pool().size()));
}

// Winners are left out of later draws when the box says so. Until the operator first sets it, they
// are once there is a prize list: an evening of prizes would otherwise give one person several.
bool TfrmMain::ExcludesWinners() const
{
    using Options::TOption;
    if (!m_options)
        return false;
    return m_options->IsSet(TOption::ExcludeWinners) ? ReadBool(TOption::ExcludeWinners)
                                                     : m_party->PrizeList().present;
}

// The photos the next draw may pick: all, or those without a winning row in this party's record
// when winners are left out (unless the prize lets them win again), and only the people of the
// prize's groups when it names some.
void TfrmMain::RebuildPool()
{
    if (m_party->RebuildPool(strPicturesPath, tlstPictures, Names(), ExcludesWinners()))
        GiveDrawThePhotos(); // picks drawn ahead from the old pool are not shown
}

// The page, the stage's prize line and the status bar say what the record holds now.
void TfrmMain::RefreshWinners()
{
    if (!m_winnersPage)
        return;
    ShowWinnersOnPage();
    const QString prizeText = ShowCurrentPrize();
    ShowPoolCount(prizeText);
    ShowProblemReport();
    ShowStageBackground();
}

void TfrmMain::ShowWinnersOnPage()
{
    // The page reads the rows it shows from the party itself.
    // The page lets go of the last list before it goes.
    auto listed = std::make_unique<TPartyWinners>(m_party->Rows(), m_party->Saved());
    m_winnersPage->SetWinners(listed.get());
    m_listedWinners = std::move(listed);
    m_winnersPage->SetVoidable(!m_party->LastDraw().isEmpty());
    m_winnersPage->SetExcludeWinners(ExcludesWinners());
    m_winnersPage->SetShowNames(m_options->Bool(Options::TOption::ShowNames), Names().present);
}

// The prizes on the page and the stage's prize line; the text of the prize the next draw is for,
// empty when there is none.
QString TfrmMain::ShowCurrentPrize()
{
    const std::optional<int> current = CurrentPrize();
    const TPrizeList &list = m_party->PrizeList();
    const QHash<QString, int> filled = m_party->Filled();
    m_winnersPage->SetPrizes(list.prizes, list.problems, current, filled);
    const QString prizeText = Prizes::LineText(list.prizes, filled, current);
    // How many people the next draw picks from: a prize's groups may hold far fewer than the
    // folder.
    m_winnersPage->SetCurrentPrize(list.prizes.isEmpty() ? tr("没有奖项")
            : current ? prizeText + tr("  可抽 %1 人").arg(m_party->Pool().size())
                      : prizeText);
    ShowPrizeLine();
    return prizeText;
}

// The line over the stage names the prize of the winners on show, or of the next draw.
void TfrmMain::ShowPrizeLine()
{
    m_stage->SetPrizeText(m_party->PrizeLineText());
    const QString text = m_stage->Line();
    const int bandBefore = StageTop();
    PrizeLine()->setText(text);
    PrizeLine()->setVisible(!text.isEmpty());
    PlacePrizeLine();
    // The photo on show moves below a line that came (and, centred, into the room of one that
    // went); a line that stays leaves it where it is (design mode may just have placed it).
    if (StageTop() != bandBefore)
        PlacePhotoOnShow();
    PlaceStage();
}

// The stage's background: during a draw its prize's own, at rest that of the prize whose winners
// rest on the stage, else the operator's; the stage window shows the same picture.
void TfrmMain::ShowStageBackground()
{
    const QImage own = m_party->StageBackground(DrawState() != TDrawState::Idle);
    const QImage &picture = own.isNull() ? m_background : own;
    if (picture.cacheKey() == bgMain->Picture().cacheKey())
        return;
    bgMain->SetPicture(picture);
    if (m_stageWindow)
        m_stageWindow->SetBackground(picture);
}

// The photos the next draw picks from, and the prize it is for.
void TfrmMain::ShowPoolCount(const QString &prizeText)
{
    QString count = DrawLogic::PhotoCountText(m_party->Pool().size(), m_library.Skipped().size());
    if (!prizeText.isEmpty())
        count += QStringLiteral("  ") + prizeText;
    m_countText = count;
    ShowCountPanel();
}

void TfrmMain::ShowProblemReport()
{
    QStringList report;
    bool recordLines = false;
    for (const QString &problem : m_party->Problems()) {
        const bool line = problem.startsWith(RecordLinePrefix());
        recordLines = recordLines || line;
        report << (line ? tr("中奖记录 ") + problem : WinnersCsv::Shown(problem));
    }
    for (const QString &problem : m_party->PrizeList().problems)
        report << tr("奖项文件 ") + problem;
    report << m_party->PrizeMediaProblems();
    if (Names().present) {
        for (const QString &problem : Names().problems)
            report << tr("名单 ") + problem;
        for (const QString &photo : NamesList::PhotosWithoutName(Names(), tlstPictures))
            report << tr("没有姓名的照片：") + photo;
        for (const QString &photo : NamesList::NamesWithoutPhoto(Names(), tlstPictures))
            report << tr("没有照片的姓名：") + photo;
    }
    for (const QString &file : m_library.Skipped())
        report << tr("未参加的文件：") + file;
    for (const QString &photo : m_library.Unreadable())
        report << tr("无法读取的照片：") + photo;
    if (m_options->Bool(Options::TOption::VerifiableDraw) || m_party->SeedRevealed()) {
        if (const QString commitment = m_party->Commitment(); !commitment.isEmpty())
            report.prepend(tr("可验证抽奖的承诺值：") + commitment);
    }
    // A line of the record that is no row still shows in a spreadsheet, as a row of its own.
    m_winnersPage->SetReport(report,
        recordLines ? tr("中奖记录中不能使用的行（例如断电或强行结束时没有写完的一行，之后被下"
                         "一位中奖者的记录接上）"
                         "在电子表格中仍显示为一行。它不算中奖者，导出的名单也不包括它。")
                    : QString());
}

// A line of the stage (the prize, a notice) in bold letters of pixelsAt1080 on a 1080-line stage,
// in proportion on others; its size with a margin around the text.
QSize TfrmMain::SizeStageLine(QLabel *line, int pixelsAt1080) const
{
    QFont font = line->font();
    font.setPixelSize(std::max(20, bgMain->height() * pixelsAt1080 / 1080));
    font.setBold(true);
    line->setFont(font);
    return line->sizeHint() + QSize(font.pixelSize(), font.pixelSize() / 3);
}

void TfrmMain::PlacePrizeLine()
{
    if (PrizeLine()->isHidden())
        return;
    // 56 pixels of text on a 1080-line stage, in proportion on others.
    const QSize text = SizeStageLine(PrizeLine(), 56);
    const int pixels = PrizeLine()->font().pixelSize();
    PrizeLine()->setGeometry(
        (bgMain->width() - text.width()) / 2, pixels / 3, text.width(), text.height());
    PrizeLine()->raise();
}

// Before a start: the names list follows its file, and a draw needs something to draw from and
// a prize to draw for.
bool TfrmMain::MayStartDraw()
{
    // Winners that waited for the record go first, while there is time for it.
    RetryUnsaved();
    const bool names = m_library.ReadNamesIfChanged();
    const bool prizes = m_party->ReadPrizesIfChanged();
    // A prize's music or background may have been replaced or taken away since it was checked.
    const bool media = !prizes && m_party->CheckPrizeMedia();
    if (prizes || names) {
        RebuildPool();
        RefreshWinners();
    } else if (media) {
        ShowProblemReport();
    }
    if (!m_party->PrizeList().prizes.isEmpty() && !CurrentPrize()) {
        Notify(tr("所有奖项已抽完"));
        return false;
    }
    if (m_party->Pool().isEmpty() && !tlstPictures.isEmpty()) {
        const TPrize *prize = m_party->NextPrize();
        Notify(prize && !prize->groups.isEmpty() ? tr("%1：没有可抽的人").arg(prize->name)
                                                 : tr("所有照片都已中奖"));
        return false;
    }
    return true;
}

// The draw has come to rest: the photo on show won, or every photo of the grid. They are on disk,
// in one write, before anything else happens.
// photos: the draw's, as it came to rest (only those it showed itself).
void TfrmMain::RecordWinners(const QStringList &photos)
{
    const QList<TWinnerRow> rows
        = m_party->WinnerRows(photos, strPicturesPath, Names(), QDateTime::currentDateTime());
    if (rows.isEmpty())
        return;
    WriteRecord(rows);
    // The stage names what these winners won until the next draw starts.
    m_party->SetPrizeOnStage(rows.first().prize);
    // The prize the operator picked was for this draw; the next follows the list again.
    m_party->ChoosePrize(std::nullopt);
    RebuildPool();
    RefreshWinners();
}

bool TfrmMain::SealDraw()
{
    m_party->SetDrawSeal(std::nullopt);
    if (m_options->Bool(Options::TOption::VerifiableDraw)) {
        QStringList names;
        for (int index : m_party->Pool())
            names << tlstPictures.value(index);
        TSeal seal;
        QString error;
        if (!m_party->SealNextDraw(names, &seal, &error)) {
            m_services.dialogs->ShowError(this, error);
            ShowCommitment();
            return false;
        }
        m_party->SetDrawSeal(seal);
        ShowCommitment();
    }
    m_draw->SetSeal(m_party->DrawSeal());
    return true;
}

// Switched on, the party gets its seed at once, so that its commitment can be shown before the
// first draw.
void TfrmMain::VerifiableDrawToggled(bool on)
{
    m_options->SetBool(Options::TOption::VerifiableDraw, on);
    QString error;
    if (on && !m_party->EnsureSeed(&error))
        m_services.dialogs->ShowError(this, error);
    ShowCommitment();
}

void TfrmMain::ShowCommitment()
{
    const QString commitment
        = m_options->Bool(Options::TOption::VerifiableDraw) ? m_party->Commitment() : QString();
    chkVerifiableDraw->setToolTip(commitment.isEmpty()
            ? tr("每轮的中奖者由抽奖前确定的种子算出，抽奖后任何人都可以核对")
            : tr("种子的承诺值（请在第一轮抽奖前公布）：\n") + commitment);
    const bool on = m_options->Bool(Options::TOption::VerifiableDraw);
    btnShowCommitment->setVisible(on);
    btnRevealSeed->setVisible(on);
    btnRevealSeed->setEnabled(!m_party->SeedRevealed());
}

namespace
{
// The stage's notice that shows the commitment stays long enough to be photographed.
constexpr int kCommitmentMs = 120000;

// 64 hex digits in groups of 4, as two lines of 8 groups.
QString CommitmentLines(const QString &commitment)
{
    QStringList groups = commitment.split(u' ', Qt::SkipEmptyParts);
    const qsizetype half = (groups.size() + 1) / 2;
    return groups.mid(0, half).join(u' ') + u'\n' + groups.mid(half).join(u' ');
}
} // namespace

// "显示承诺": the commitment large on the stage (and the projector's), so that the hall can
// photograph it before the first draw; pressed again, it goes.
void TfrmMain::ShowCommitmentOnStage()
{
    // A party of verifiable draws that has no seed yet gets it now: its commitment is what the
    // hall is to see before the first draw.
    QString error;
    if (!m_party->EnsureSeed(&error)) {
        m_services.dialogs->ShowError(this, error);
        return;
    }
    ShowCommitment();
    RefreshWinners(); // the commitment heads the page's report
    const QString commitment = m_party->Commitment();
    const QString text = tr("承诺值（种子的 SHA-256）\n") + CommitmentLines(commitment);
    if (m_stage->Notice() == text) {
        m_stage->HideNotice();
        return;
    }
    m_stage->ShowNotice(text, kCommitmentMs);
}

// "公布种子": after the last draw, the seed for everyone to check the draws with.
void TfrmMain::RevealSeed()
{
    if (DrawState() != TDrawState::Idle || m_party->SeedRevealed())
        return;
    if (!m_services.dialogs->Confirm(this,
            tr("公布本场的种子？\r\n公布后任何人都可以核对每一轮，"
               "但本场不能再进行可验证抽奖。")))
        return;
    QString error;
    const std::optional<QString> seed = m_party->RevealSeed(&error);
    if (!seed) {
        m_services.dialogs->ShowError(this, error);
        return;
    }
    ShowCommitment();
    RefreshWinners();
    m_services.dialogs->ShowMessage(this,
        tr("种子：%1\r\n已写入：%2\r\n核对：tavelmira --verify \"%3\" --seed-file \"%2\"")
            .arg(*seed, m_party->RevealedFile(), m_party->FileName()));
}

// Writes rows, with any that waited for the record since it last failed. A failure is told once
// until a write succeeds again; the rows wait, listed as unsaved.
void TfrmMain::WriteRecord(const QList<TWinnerRow> &rows)
{
    QString error;
    if (m_party->Write(rows, &error))
        m_recordFailureShown = false;
    else
        RecordFailed(error);
}

// A failure is told once until a write succeeds again; the rows wait, listed as unsaved.
void TfrmMain::RecordFailed(const QString &error)
{
    if (m_recordFailureShown)
        return;
    m_recordFailureShown = true;
    m_services.dialogs->ShowError(this, error);
}

QList<TWinnerRow> TfrmMain::UnsavedWinners() const
{
    return m_party->Unsaved();
}

bool TfrmMain::RetryUnsaved()
{
    // The party tells of a retry that wrote something (Changed), which refreshes the page.
    return m_party->RetryUnsaved();
}

// Winners decided but not on disk would be gone with the window: the operator tries again, saves
// them in another file, or keeps the window open. Never a close without one of these.
bool TfrmMain::MayCloseWithUnsaved()
{
    while (!RetryUnsaved()) {
        const QString text = tr("有 %1 位中奖者尚未写入中奖记录：\r\n%2\r\n"
                                "关闭窗口会失去他们。可以在腾出空间后重试，或另存到别处。")
                                 .arg(m_party->Unsaved().size())
                                 .arg(m_party->FileName());
        const int choice
            = m_services.dialogs->Choose(this, text, { tr("重试"), tr("另存为…"), tr("不关闭") });
        if (choice == 0)
            continue;
        if (choice != 1)
            return false;
        const std::optional<QString> chosen = m_services.dialogs->SaveFile(this,
            m_installation.RecordsFolder() + Files::PathDelim() + tr("未写入的中奖者.csv"),
            QStringLiteral("CSV (*.csv)"));
        if (!chosen)
            continue;
        QString error;
        if (!m_party->SaveUnsavedTo(*chosen, &error)) {
            m_services.dialogs->ShowError(this, error);
            continue;
        }
        m_services.dialogs->ShowMessage(this, tr("尚未写入的中奖者已另存到：\r\n") + *chosen);
        return true;
    }
    return true;
}

void TfrmMain::PrizesEdited(const QList<TPrize> &prizes)
{
    QString error;
    if (!m_party->WritePrizes(prizes, &error))
        m_services.dialogs->ShowError(this, error);
    RebuildPool(); // a first prize list leaves winners out, unless the operator said otherwise
    RefreshWinners();
}

// The file dialog for the selected prize's music or background, opened where the file named now
// lies (else in Sounds/ or Background/); a file chosen in the folder of the bundled files is
// named relative to it.
std::optional<QString> TfrmMain::ChoosePrizeFile(TPrizeFile kind, const QString &current)
{
    const bool music = kind == TPrizeFile::Music;
    const QString like = !current.isEmpty()
        ? m_installation.AssetPath(current)
        : (music ? m_installation.SoundFile(QStringLiteral("music.wav"))
                 : m_installation.DefaultBackground());
    QString folder = Files::ExtractFilePath(like);
    folder.chop(1); // the trailing separator, even at a drive's root
    const std::optional<QString> chosen = m_services.dialogs->OpenFile(
        this, folder, music ? tr("WAV 声音 (*.wav)") : tr("图片 (*.bmp *.jpg *.jpeg *.png)"));
    if (!chosen)
        return std::nullopt;
    return m_installation.AssetName(*chosen);
}

void TfrmMain::PrizeChosen(int index)
{
    m_party->ChoosePrize(index);
    RebuildPool(); // the prize's own groups and repeat rule
    RefreshWinners();
}

void TfrmMain::ExcludeWinnersToggled(bool on)
{
    m_options->SetBool(Options::TOption::ExcludeWinners, on);
    RebuildPool();
    RefreshWinners();
}

// The winner at index of the page's list did not come: once the operator confirms, a later row
// says so and a draw of one replacement starts for the same prize. The absent person stays out of
// the draws when winners are left out.
void TfrmMain::RedrawAbsent(int index)
{
    if (DrawState() != TDrawState::Idle || index < 0 || index >= m_party->Rows().Won().size())
        return;
    const TWinnerRow &row = m_party->Winner(index);
    const QString who = WinnerCalled(row);
    const QString prize = row.prize.isEmpty() ? QString() : tr("（%1）").arg(row.prize);
    if (!m_services.dialogs->Confirm(
            this, tr("%1%2缺席？\r\n记为缺席，并为同一奖项补抽一人。").arg(who, prize)))
        return;
    if (MarkAbsent(index))
        btnBeginClick();
}

// The row that says the winner at index (newest first) did not come; false when there is none.
bool TfrmMain::MarkAbsent(qsizetype index)
{
    QString error;
    if (!m_party->MarkAbsent(index, QDateTime::currentDateTime(), &error)) {
        if (error.isEmpty())
            return false; // no such winner
        RecordFailed(error); // the row waits, as any row
    }
    RebuildPool();
    RefreshWinners();
    return true;
}

namespace
{
// What a save dialog suggests for a file the party makes today: stem, the date, suffix, in the
// party's Records folder.
QString DatedInRecords(
    const TInstallation &installation, const QString &stem, const QString &suffix)
{
    return installation.RecordsFolder() + Files::PathDelim() + stem
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd")) + suffix;
}
} // namespace

void TfrmMain::ExportWinners()
{
    const QString suggested = DatedInRecords(m_installation, tr("中奖名单-"), QString());
    const std::optional<QString> chosen
        = m_services.dialogs->SaveFile(this, suggested, tr("Excel 工作簿与 CSV (*.xlsx *.csv)"));
    if (!chosen)
        return;
    QString base = *chosen;
    for (const QString &suffix : { QStringLiteral(".xlsx"), QStringLiteral(".csv") })
        if (base.endsWith(suffix, Qt::CaseInsensitive))
            base.chop(suffix.size());
    const QList<TWinnerRow> &rows = m_party->Rows().Rows();
    QString error;
    QStringList cleaned;
    if (!WinnersExport::WriteCsv(base + QStringLiteral(".csv"), rows, &error)
        || !WinnersExport::WriteXlsx(
            base + QStringLiteral(".xlsx"), rows, m_party->PrizeList().prizes, &error, &cleaned)) {
        m_services.dialogs->ShowError(this, error);
        return;
    }
    QString text = tr("中奖名单已导出：\r\n") + base + QStringLiteral(".xlsx\r\n") + base
        + QStringLiteral(".csv");
    // A cell of the workbook ends at a control character: those went, the CSV keeps them.
    if (!cleaned.isEmpty())
        text += tr("\r\n\r\n工作簿中：\r\n") + cleaned.join(QStringLiteral("\r\n"));
    m_services.dialogs->ShowMessage(this, text);
}

void TfrmMain::NewParty()
{
    if (DrawState() != TDrawState::Idle)
        return;
    if (!m_services.dialogs->Confirm(
            this, tr("开始新的一场？\r\n当前的中奖记录将存档，新的一场从空记录开始。")))
        return;
    // Winners still waiting for the record go into it before it is archived.
    if (!m_party->Unsaved().isEmpty()) {
        WriteRecord({});
        if (!m_party->Unsaved().isEmpty())
            return; // the error box has said why
    }
    QString archived, error;
    if (!m_party->Archive(QDateTime::currentDateTime(), &archived, &error)) {
        m_services.dialogs->ShowError(this, error);
        // A seed that could not go with its record: the record went, the new party shows.
        if (archived.isEmpty())
            return;
    }
    // A new party's verifiable draws have a seed of their own, shown before its first draw.
    if (m_options->Bool(Options::TOption::VerifiableDraw) && !m_party->EnsureSeed(&error))
        m_services.dialogs->ShowError(this, error);
    ShowCommitment();
    ClearStage();
    RebuildPool();
    RefreshWinners();
}

// "作废本轮": once the operator confirms, the last draw's winners are taken back. Rows say so (the
// record keeps what happened), their slots go back to the prize, which the next draw is for, and
// they may be drawn again. The stage lets go of them.
void TfrmMain::VoidLastDraw()
{
    const QList<qsizetype> standing = m_party->LastDraw();
    if (DrawState() != TDrawState::Idle || standing.isEmpty())
        return;
    constexpr qsizetype kNamed = 10; // a big draw is named by its first few
    QStringList who;
    for (qsizetype i = 0; i < std::min(kNamed, standing.size()); ++i)
        who << WinnerCalled(m_party->Winner(standing.at(standing.size() - 1 - i)));
    QString people = who.join(tr("、"));
    if (standing.size() > kNamed)
        people += tr(" 等 %1 人").arg(standing.size());
    const QString prize = m_party->Winner(standing.first()).prize;
    const QString what = prize.isEmpty() ? tr("最近一轮") : tr("最近一轮（%1）").arg(prize);
    if (!m_services.dialogs->Confirm(this,
            tr("作废%1？\r\n%2\r\n记为作废，名额退回奖项，他们重新参加抽奖。").arg(what, people)))
        return;
    QString error;
    if (!m_party->VoidLastDraw(QDateTime::currentDateTime(), &error) && !error.isEmpty())
        RecordFailed(error); // the rows wait, as any row
    ClearStage();
    RebuildPool();
    RefreshWinners();
}

// "公平性报告…": the party's record as the organisers' fairness report, a PDF where they choose.
void TfrmMain::SaveFairnessReport()
{
    const QString suggested
        = DatedInRecords(m_installation, tr("公平性报告-"), QStringLiteral(".pdf"));
    const std::optional<QString> chosen
        = m_services.dialogs->SaveFile(this, suggested, tr("PDF 文件 (*.pdf)"));
    if (!chosen)
        return;
    QString fileName = *chosen;
    if (!fileName.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        fileName += QStringLiteral(".pdf");
    FairnessReport::TInput input;
    input.record = m_party->FileName();
    input.made = QDateTime::currentDateTime();
    input.prizes = m_party->PrizeList().prizes;
    input.rows = m_party->Rows().Rows();
    input.headcount = FairnessReport::Headcount(tlstPictures, Names()); // the library as listed
    FairnessReport::AddSeal(m_party->FileName(), &input);
    QString error;
    if (!FairnessReport::Write(fileName, input, &error)) {
        m_services.dialogs->ShowError(this, error);
        return;
    }
    m_services.dialogs->ShowMessage(this, tr("公平性报告已保存：\r\n") + fileName);
}
