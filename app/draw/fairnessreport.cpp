/*
 * Turns a draw's record into a PDF report in two steps joined by one TInput: FromRecord gathers
 * the rows, prizes, headcount and seal details, and Write lays them out. Write owns the PDF writer
 * and the painter, and the section writers put their text through one TPages, whose position on
 * the page carries over from section to section, so the order of the calls is the order in the
 * report. The standing winners are worked out once in Write and given to both the prize and the
 * department sections, so the two agree. FromRecord and Write report failure by returning false
 * with a message in *error, which they write without a null check.
 */
#include "draw/fairnessreport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <optional>

#include "core/drawverifier.h"
#include "core/fairness.h"
#include "core/nameslist.h"
#include "core/poolsrecord.h"
#include "core/sealeddraw.h"
#include "core/winnersexport.h"
#include "platform/files.h"

namespace FairnessReport
{

namespace
{

const QString kNoDepartment = QStringLiteral("（未登记）");

// Only the printed text changes: in the counts, people without a department stay under the empty
// name, so headcount and wins still meet on one key.
QString DepartmentName(const QString &name)
{
    return name.isEmpty() ? kNoDepartment : name;
}

// A whole of zero gives a dash instead of a division by zero, as for shares of the wins when
// nobody has won. Percent(3, 40) gives 7.5%.
QString Percent(double part, double whole)
{
    return whole > 0 ? QString::number(100.0 * part / whole, 'f', 1) + u'%' : QStringLiteral("—");
}

// Text laid down the pages from the top, a new page when the next block would not fit.
class TPages
{
public:
    // The painter must already be painting on the writer, since its viewport gives the page's size
    // here. Changing the page size, margins or resolution afterwards would leave both measures
    // stale.
    TPages(QPdfWriter &writer, QPainter &painter)
        : m_writer(writer)
        , m_painter(painter)
        , m_width(painter.viewport().width())
        , m_height(painter.viewport().height())
    {
    }

    // A paragraph of text, wrapped at the page's width, in letters of pixels height.
    void Text(const QString &text, int pixels, bool bold = false, int indent = 0)
    {
        QFont font = BaseFont(pixels, bold);
        m_painter.setFont(font);
        const QRect box(indent, 0, m_width - indent, m_height);
        // Measured with the writer's metrics and the same wrapping flag as the drawing below, so
        // the height reserved is the height drawn. The paragraph is kept whole: the page is
        // changed before it, never inside it.
        const QRect needed
            = QFontMetrics(font, &m_writer).boundingRect(box, Qt::TextWordWrap, text);
        Room(needed.height());
        m_painter.drawText(
            QRect(indent, m_y, box.width(), needed.height()), Qt::TextWordWrap, text);
        m_y += needed.height() + pixels / 3;
    }

    // A row of cells at the given left edges, in one line.
    void Row(const QStringList &cells, const QList<int> &lefts, int pixels, bool bold = false)
    {
        QFont font = BaseFont(pixels, bold);
        m_painter.setFont(font);
        const int height = QFontMetrics(font, &m_writer).height();
        Room(height);
        for (int i = 0; i < cells.size() && i < lefts.size(); ++i) {
            // A cell ends where the next one starts, less 4 pixels that keep neighbours apart; the
            // last cell runs to the page's edge. Cells without a left edge are not drawn.
            const int right = i + 1 < lefts.size() ? lefts.at(i + 1) : m_width;
            m_painter.drawText(QRect(lefts.at(i), m_y, right - lefts.at(i) - 4, height),
                Qt::AlignLeft | Qt::AlignVCenter, cells.at(i));
        }
        m_y += height + pixels / 4;
    }

    // May move past the bottom of the page; the next block then opens a new page at its top, and
    // the gap is not carried over.
    void Gap(int pixels) { m_y += pixels; }
    int Width() const { return m_width; }

private:
    static QFont BaseFont(int pixels, bool bold)
    {
        QFont font(QStringLiteral("WenQuanYi Micro Hei"));
        // Sized in pixels, not points, because all the positions and heights here are counted in
        // the writer's pixels.
        font.setPixelSize(pixels);
        font.setBold(bold);
        return font;
    }
    void Room(int height)
    {
        // Without the test for m_y, a block taller than a page would leave an empty page before
        // it. A block that ends exactly at the bottom still fits.
        if (m_y > 0 && m_y + height > m_height) {
            m_writer.newPage();
            m_y = 0;
        }
    }

    QPdfWriter &m_writer;
    QPainter &m_painter;
    int m_width;
    int m_height;
    // Where the next block's top goes, in pixels from the top of the current page.
    int m_y = 0;
};

// The people each draw of the prize picked from, oldest first: one count per draw (its rows share
// a time and a prize).
QStringList PoolSizes(const QList<TWinnerRow> &rows, const QList<TPrize> &prizes, int prize)
{
    QStringList sizes;
    QString lastDraw;
    for (const TWinnerRow &row : rows) {
        // A prize name that matches nothing in the list has no index, so it differs from every
        // prize and is skipped too. Skipped rows leave lastDraw alone, so they do not split a draw
        // in two.
        if (row.status != kWon || Prizes::PrizeOf(prizes, row.prize) != prize)
            continue;
        // The null character keeps time and prize from running together into the same key. Only
        // neighbouring draws are compared, so the rows must be in the record's order: three rows
        // of one draw from 120 people, then one of a later draw from 117, give 120 and 117.
        const QString draw = row.time + QChar(0) + row.prize;
        if (draw != lastDraw)
            sizes << QString::number(row.poolSize);
        lastDraw = draw;
    }
    return sizes;
}

void WritePrizes(TPages &pages, const TInput &input, const QList<TWinnerRow> &standing)
{
    pages.Text(QCoreApplication::translate("FairnessReport", "各奖项"), 20, true);
    // The list's prizes in order, then any the record names that the list no longer has.
    QList<std::pair<QString, std::optional<int>>> shown;
    for (int i = 0; i < input.prizes.size(); ++i)
        shown.append({ input.prizes.at(i).name, i });
    for (const TWinnerRow &row : standing) {
        if (Prizes::PrizeOf(input.prizes, row.prize))
            continue;
        // Only entries without an index are compared, so a name missing from the list gets one
        // heading however many rows carry it.
        const bool listed = std::any_of(shown.cbegin(), shown.cend(),
            [&](const auto &prize) { return !prize.second && prize.first == row.prize; });
        if (!listed)
            shown.append({ row.prize, std::nullopt });
    }
    if (shown.isEmpty())
        pages.Text(QCoreApplication::translate("FairnessReport", "没有中奖者"), 13);
    for (const auto &[name, index] : shown) {
        QStringList winners;
        for (const TWinnerRow &row : standing) {
            // A listed prize takes rows by the index their name resolves to, an unlisted one by
            // the exact name. A row therefore falls under one heading only, and the counts add up
            // to the standing winners.
            const bool ofPrize = index
                ? Prizes::PrizeOf(input.prizes, row.prize) == index
                : !Prizes::PrizeOf(input.prizes, row.prize) && row.prize == name;
            if (ofPrize)
                winners << WinnerCalled(row)
                        + (row.department.isEmpty()
                                ? QString()
                                : QCoreApplication::translate("FairnessReport", "（%1）")
                                      .arg(row.department));
        }
        QString heading
            = (name.isEmpty() ? QCoreApplication::translate("FairnessReport", "（无奖项）") : name)
            + QCoreApplication::translate("FairnessReport", "：%1 人中奖").arg(winners.size());
        if (index) {
            // Taken from the whole record, not from the standing rows, and only for listed prizes,
            // since PoolSizes works by index.
            const QStringList sizes = PoolSizes(input.rows, input.prizes, *index);
            if (!sizes.isEmpty())
                heading += QCoreApplication::translate("FairnessReport", "，各轮候选人数 ")
                    + sizes.join(QCoreApplication::translate("FairnessReport", "、"));
        }
        pages.Text(heading, 14, true);
        if (!winners.isEmpty())
            pages.Text(
                winners.join(QCoreApplication::translate("FairnessReport", "、")), 12, false, 16);
    }
}

void WriteDepartments(TPages &pages, const TInput &input, const QList<TWinnerRow> &standing)
{
    QHash<QString, int> wins;
    for (const TWinnerRow &row : standing)
        ++wins[row.department];
    // Run before the headcount is looked at, because the verdict below is printed even when there
    // is no table.
    const Fairness::TTest test = Fairness::ByDepartment(input.headcount, wins);
    pages.Text(QCoreApplication::translate("FairnessReport", "各部门"), 20, true);
    if (input.headcount.isEmpty()) {
        pages.Text(
            QCoreApplication::translate("FairnessReport", "找不到照片目录，无法按部门统计人数"),
            13);
    } else {
        int people = 0;
        for (const int count : input.headcount)
            people += count;
        const int w = pages.Width();
        // Left edges as shares of the page's width, in whole pixels: a width of 600 gives 0, 180,
        // 252, 336, 408 and 492. There must be one for each heading and cell below.
        const QList<int> lefts
            = { 0, w * 30 / 100, w * 42 / 100, w * 56 / 100, w * 68 / 100, w * 82 / 100 };
        pages.Row({ QCoreApplication::translate("FairnessReport", "部门"),
                      QCoreApplication::translate("FairnessReport", "人数"),
                      QCoreApplication::translate("FairnessReport", "人数占比"),
                      QCoreApplication::translate("FairnessReport", "中奖"),
                      QCoreApplication::translate("FairnessReport", "中奖占比"),
                      QCoreApplication::translate("FairnessReport", "随机时的范围") },
            lefts, 12, true);
        // The range is narrowed to whole winners inside the bounds: 2.3 to 7.8 prints as 3–7. The
        // 1e-9 absorbs rounding errors, so a bound computed as 3.0000000001 still gives 3 and not
        // 4. A department with no headcount gets a dash.
        for (const Fairness::TDepartment &department : test.departments)
            pages.Row({ DepartmentName(department.name), QString::number(department.headcount),
                          Percent(department.headcount, people), QString::number(department.wins),
                          Percent(department.wins, test.winners),
                          department.headcount > 0
                              ? QStringLiteral("%1–%2")
                                    .arg(std::ceil(department.low - 1e-9), 0, 'f', 0)
                                    .arg(std::floor(department.high + 1e-9), 0, 'f', 0)
                              : QStringLiteral("—") },
                lefts, 12);
    }
    pages.Gap(8);
    // With no degrees of freedom there is no statistic to print. A p of 0.00004 would show as
    // 0.0000 at four decimals, so small values are printed as a limit instead.
    if (test.degrees > 0)
        pages.Text(
            QCoreApplication::translate("FairnessReport",
                "卡方检验：χ² = %1，自由度 %2，p = %3（p 不小于 %4 视为与随机相符）")
                .arg(test.chiSquare, 0, 'f', 2)
                .arg(test.degrees)
                .arg(test.p < 0.0001 ? QStringLiteral("< 0.0001") : QString::number(test.p, 'f', 4))
                .arg(Fairness::kSignificance),
            13);
    pages.Text(QCoreApplication::translate("FairnessReport", "结论：") + test.verdict, 16, true);
    pages.Text(QCoreApplication::translate("FairnessReport",
                   "期望按名单中的人数比例计算；只限部分分组的奖项、"
                   "不再参加抽奖的中奖者会使期望只是近似。"),
        11);
}

} // namespace

// Each photo counts as one person, under the department the names list gives for it.
QHash<QString, int> Headcount(const QStringList &photos, const TNamesList &names)
{
    QHash<QString, int> headcount;
    for (const QString &photo : photos)
        ++headcount[NamesList::PersonFor(names, photo).department];
    return headcount;
}

// An empty result stands for a folder that is missing or cannot be listed as well as for one
// without photos; WriteDepartments then prints a notice in place of the table.
QHash<QString, int> Headcount(const QString &folder)
{
    if (folder.isEmpty() || !Files::DirectoryExists(folder))
        return {};
    Files::TFolderListing listing;
    try {
        listing = Files::ListPhotoFolder(folder);
    } catch (...) {
        return {}; // a folder that cannot be listed has no people to count
    }
    return Headcount(listing.photos, NamesList::Read(folder));
}

// Rows that cannot be used do not fail the call: they come back as problems beside the good rows.
// Headcount and the seal's fields are set only when there is something to set them from, so pass a
// fresh input, or values from an earlier record may remain. The time of making is left as the
// caller gave it.
bool FromRecord(const QString &record, TInput *input, QString *error)
{
    QFile file(record);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QCoreApplication::translate("FairnessReport", "无法读取中奖记录：%1").arg(record);
        return false;
    }
    // Checked before readAll, which takes the whole file into memory. The path is filled in last,
    // so a percent sign in it is not taken for a placeholder.
    if (file.size() > kMaxRecordBytes) {
        *error = QCoreApplication::translate(
            "FairnessReport", "中奖记录超过 %1 MB，不像是一场的记录：%2")
                     .arg(kMaxRecordBytes / (1024 * 1024))
                     .arg(record);
        return false;
    }
    const WinnersCsv::TParsed parsed = WinnersCsv::Parse(file.readAll());
    input->record = record;
    input->rows = parsed.rows;
    input->problems = parsed.problems;
    // Records/ sits beside Setting/ in the installation's data folder.
    const QDir records = QFileInfo(record).absoluteDir();
    input->prizes
        = Prizes::Read(records.absoluteFilePath(QStringLiteral("../Setting/") + Prizes::kFileName))
              .prizes;
    // The people are counted in the folder of the last row, even when earlier rows name another.
    // The guard is needed because last() must not be called on an empty list.
    if (!parsed.rows.isEmpty())
        input->headcount = Headcount(parsed.rows.last().folder);
    AddSeal(record, input);
    return true;
}

// Without a readable seed the input stays as it was; an empty commitment is what makes Write say
// that the draw had no seal.
void AddSeal(const QString &record, TInput *input)
{
    const QString seedFile = SealFiles::SeedFor(record);
    const std::optional<QByteArray> seed = SealFiles::ReadSeed(seedFile);
    if (!seed)
        return;
    input->commitment = SealedDraw::Commitment(*seed);
    // The seed is printed only once the revealed file holds the same bytes. The picks follow from
    // the seed, so showing it earlier would let draws still to come be computed ahead.
    if (const std::optional<QByteArray> revealed
        = SealFiles::ReadSeed(SealFiles::RevealedFor(record));
        revealed && *revealed == *seed)
        input->seed = SealedDraw::SeedText(*seed);
    QStringList lines;
    // Given the sealed seed file, so the record is checked even before the seed is revealed. The
    // lines go into the report whatever they say.
    DrawVerifier::Run(record, seedFile, &lines);
    input->checked = lines;
}

bool Write(const QString &fileName, const TInput &input, QString *error)
{
    // Made in memory and saved in one step: a report that fails half-way leaves no torn file, and
    // an older report of the same name stays until the new one is whole.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter);
    // Set before the painter begins, as TPages measures the page then. At 96 dots per inch,
    // letters of 13 pixels are 9.75 points high.
    writer.setResolution(96);
    writer.setTitle(QCoreApplication::translate("FairnessReport", "抽奖公平性报告"));
    writer.setCreator(QStringLiteral("tavelmira"));
    QPainter painter;
    if (!painter.begin(&writer)) {
        *error = QCoreApplication::translate("FairnessReport", "无法生成报告");
        return false;
    }
    TPages pages(writer, painter);
    pages.Text(QCoreApplication::translate("FairnessReport", "抽奖公平性报告"), 28, true);
    pages.Text(QCoreApplication::translate("FairnessReport", "中奖记录：") + input.record, 12);
    pages.Text(QCoreApplication::translate("FairnessReport", "生成时间：")
            + input.made.toString(QStringLiteral("yyyy-MM-dd HH:mm")),
        12);
    pages.Gap(8);

    pages.Text(QCoreApplication::translate("FairnessReport", "承诺与种子"), 20, true);
    if (input.commitment.isEmpty()) {
        pages.Text(QCoreApplication::translate("FairnessReport",
                       "本场没有密封的种子：中奖者由停下时的照片决定，无法事后重算。"),
            13);
    } else {
        pages.Text(QCoreApplication::translate("FairnessReport", "承诺（种子的 SHA-256）：")
                + input.commitment,
            13);
        pages.Text(input.seed.isEmpty()
                ? QCoreApplication::translate("FairnessReport", "种子尚未公布")
                : QCoreApplication::translate("FairnessReport", "种子：") + input.seed,
            13);
    }
    pages.Gap(8);

    pages.Text(QCoreApplication::translate("FairnessReport", "记录核查"), 20, true);
    for (const QString &problem : input.problems)
        pages.Text(
            QCoreApplication::translate("FairnessReport", "中奖记录中不能使用的行：") + problem,
            12);
    if (input.checked.isEmpty())
        pages.Text(QCoreApplication::translate("FairnessReport", "未核查"), 13);
    for (const QString &line : input.checked)
        pages.Text(line, 12);
    pages.Gap(8);

    const QList<TWinnerRow> standing = WinnersExport::FinalWinners(input.rows, input.prizes);
    WritePrizes(pages, input, standing);
    pages.Gap(8);
    WriteDepartments(pages, input, standing);

    // Ending the painter writes the closing part of the PDF into the buffer; bytes taken before
    // this would be an incomplete document.
    painter.end();
    buffer.close();
    QSaveFile file(fileName);
    // The tests run in order and stop at the first failure. Only commit puts the new file in place
    // of the old, so a short write leaves the old one untouched.
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()
        || !file.commit()) {
        *error = QStringLiteral("Unable to write to %1").arg(fileName);
        return false;
    }
    return true;
}

} // namespace FairnessReport
