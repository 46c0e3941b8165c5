#include "core/winnersexport.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <optional>

#include "core/partyrows.h"

namespace
{

QString WriteError(const QString &fileName)
{
    return QStringLiteral("Unable to write to %1").arg(fileName);
}

bool Fail(const QString &fileName, QString *error)
{
    if (error)
        *error = WriteError(fileName);
    return false;
}

// QSaveFile writes a temporary file beside the target, flushes it to disk and renames it over the
// target only when all of it was written: an old export is never left half overwritten.
bool WriteWhole(const QString &fileName, const QByteArray &bytes, QString *error)
{
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return Fail(fileName, error);
    return true;
}

// The record's columns, in its order.
const std::array<QString, 8> kColumns = { QStringLiteral("时间"), QStringLiteral("奖项"),
    QStringLiteral("姓名"), QStringLiteral("部门"), QStringLiteral("照片"),
    QStringLiteral("照片目录"), QStringLiteral("状态"), QStringLiteral("参与人数") };
constexpr int kPoolColumn = 7;

std::array<QString, 8> Texts(const TWinnerRow &row)
{
    return { row.time, row.prize, row.name, row.department, row.photo, row.folder, row.status,
        QString::number(row.poolSize) };
}

// A cell holds at most 32767 characters; a longer text is cut there rather than failing the export.
QByteArray CellText(const QString &text)
{
    constexpr qsizetype kMax = 32767;
    if (text.size() <= kMax)
        return text.toUtf8();
    QString cut = text.left(kMax);
    if (cut.back().isHighSurrogate())
        cut.chop(1);
    return cut.toUtf8();
}

// The text without C0 control characters and DEL; true when it had any.
bool StripControls(QString *text)
{
    const qsizetype before = text->size();
    text->removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
    return text->size() != before;
}

// How wide a text is in a spreadsheet's columns, which are measured in the width of a digit: a
// Chinese character takes two.
double DisplayWidth(const QString &text)
{
    double width = 0;
    for (const QChar c : text)
        width += c.unicode() >= 0x1100 ? 2 : 1;
    return width;
}

// One sheet of the workbook: the header, then the rows. cleaned, when given, gets the rows that
// lost control characters.
bool WriteSheet(lxw_workbook *book, const QString &name, const QList<TWinnerRow> &rows,
    lxw_format *bold, QStringList *cleaned)
{
    lxw_worksheet *sheet = workbook_add_worksheet(book, name.toUtf8().constData());
    if (!sheet)
        return false;
    bool ok = true;
    auto check = [&ok](lxw_error result) { ok = ok && result == LXW_NO_ERROR; };

    std::array<double, 8> widths {};
    for (size_t column = 0; column < kColumns.size(); ++column) {
        check(worksheet_write_string(
            sheet, 0, lxw_col_t(column), kColumns[column].toUtf8().constData(), bold));
        widths[column] = DisplayWidth(kColumns[column]);
    }
    for (int index = 0; index < rows.size(); ++index) {
        const lxw_row_t sheetRow = lxw_row_t(index + 1);
        std::array<QString, 8> texts = Texts(rows[index]);
        QStringList stripped;
        for (size_t column = 0; column < texts.size(); ++column)
            if (StripControls(&texts[column]))
                stripped << kColumns[column];
        if (cleaned && !stripped.isEmpty())
            *cleaned << QCoreApplication::translate(
                "WinnersExport", "第 %1 行的%2含控制字符，已去掉")
                            .arg(sheetRow + 1)
                            .arg(stripped.join(u'、'));
        for (size_t column = 0; column < texts.size(); ++column) {
            if (int(column) == kPoolColumn)
                check(worksheet_write_number(
                    sheet, sheetRow, lxw_col_t(column), rows[index].poolSize, nullptr));
            else if (!texts[column].isEmpty())
                check(worksheet_write_string(sheet, sheetRow, lxw_col_t(column),
                    CellText(texts[column]).constData(), nullptr));
            widths[column] = std::max(widths[column], DisplayWidth(texts[column]));
        }
    }
    // Wide enough for the longest text, with a little room, but a long folder path does not push
    // the other columns off the screen.
    for (size_t column = 0; column < widths.size(); ++column)
        check(worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column),
            std::clamp(widths[column] + 2, 8.0, 60.0), nullptr));
    worksheet_freeze_panes(sheet, 1, 0);
    return ok;
}

// The workbook, made by the library in a file of its own.
bool MakeWorkbook(const QString &path, const QList<TWinnerRow> &rows, const QList<TPrize> &prizes,
    QStringList *cleaned)
{
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    if (!book)
        return false;
    lxw_format *bold = workbook_add_format(book);
    bool ok = bold != nullptr;
    if (ok) {
        format_set_bold(bold);
        ok = WriteSheet(book, QStringLiteral("中奖名单"), rows, bold, cleaned)
            && WriteSheet(book, QStringLiteral("最终名单"),
                WinnersExport::FinalWinners(rows, prizes), bold, nullptr);
    }
    // Closing writes the file and frees the workbook, whatever went wrong before.
    const lxw_error closed = workbook_close(book);
    return ok && closed == LXW_NO_ERROR;
}

} // namespace

namespace WinnersExport
{

QList<TWinnerRow> FinalWinners(const QList<TWinnerRow> &rows, const QList<TPrize> &prizes)
{
    TPartyRows party;
    party.Reset(rows);
    // (place of the prize, index of the row): the prizes' places first, the rest after them
    QList<std::pair<qsizetype, qsizetype>> standing;
    for (const qsizetype index : party.Won()) {
        if (party.Absent(index) || party.Voided(index))
            continue;
        const QString &prize = rows[index].prize;
        const std::optional<int> place
            = prize.isEmpty() ? std::nullopt : Prizes::PrizeOf(prizes, prize);
        standing.append({ place.value_or(prizes.size()), index });
    }
    // Won() is in record order, which the stable sort keeps within a prize.
    std::stable_sort(standing.begin(), standing.end(),
        [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<TWinnerRow> winners;
    winners.reserve(standing.size());
    for (const auto &[place, index] : standing)
        winners.append(rows[index]);
    return winners;
}

bool WriteCsv(const QString &fileName, const QList<TWinnerRow> &rows, QString *error)
{
    QByteArray bytes = WinnersCsv::Header();
    for (const TWinnerRow &row : rows)
        bytes += WinnersCsv::Line(row);
    return WriteWhole(fileName, bytes, error);
}

bool WriteXlsx(const QString &fileName, const QList<TWinnerRow> &rows, const QList<TPrize> &prizes,
    QString *error, QStringList *cleaned)
{
    if (cleaned)
        cleaned->clear();
    // The library writes only to a file it opens itself: the workbook is made in a scratch folder,
    // then saved over the target as the CSV file is.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return Fail(fileName, error);
    const QString made = scratch.filePath(QStringLiteral("winners.xlsx"));
    if (!MakeWorkbook(made, rows, prizes, cleaned))
        return Fail(fileName, error);
    QFile in(made);
    if (!in.open(QIODevice::ReadOnly))
        return Fail(fileName, error);
    return WriteWhole(fileName, in.readAll(), error);
}

} // namespace WinnersExport
