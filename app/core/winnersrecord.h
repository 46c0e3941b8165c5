#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "platform/filestamp.h"

// The party's record of winners: Records/winners.csv in the data folder (TInstallation). Every
// winner is appended and flushed to disk the moment the draw comes to rest; earlier rows are never
// rewritten. The file opens in a spreadsheet on a Chinese Windows with a double-click: UTF-8 with
// a byte-order mark, CRLF line ends, RFC 4180 quoting, one header line:
//   时间,奖项,姓名,部门,照片,照片目录,状态,参与人数
// and, once a verifiable draw (core/sealeddraw.h) has been written, two more at its end:
//   轮次,候选摘要
// the draw's number within the party and the digest of its pool. A record without them gets them
// added to its header line in one rewrite before the first such row; the rows before then have
// eight fields and read the two as empty (a row that ends where the draw columns begin is whole).
//
// The organisers open it in a spreadsheet, which may save it back changed; none of that loses a
// winner:
// - Columns are found by the header's names, in any order. A column of another name (a 备注 the
//   organisers added) is kept as it stands and ignored; new rows leave it empty. A header on the
//   first line that lacks some of the eight names (it must name at least four) reads those fields
//   as empty, the count as 0, and says so once; new rows then go without them. A file without a
//   header line reads in the order above.
// - A file that is not UTF-8 but reads cleanly as GB18030 (what a spreadsheet's plain "CSV" is on
//   a Chinese Windows) is read as such, and rewritten whole as UTF-8 with a byte-order mark, every
//   line kept, before the next rows are appended, so that it never mixes encodings. A UTF-8 file
//   saved without the mark gets it back the same way.
// - A last line without a line break that is a whole row (its field count, a count of digits) is
//   a row, and the next append ends it first. One that is not is a line torn by a crash: never a
//   row (see winnersrecord.cpp).

// The status of a row: a winner, a later row that marks an earlier winner absent (the slot goes
// back to the prize, the person stays out), or a later row that voids an earlier winner's win (a
// draw taken back: the slot goes back and the person draws again, as if never drawn).
inline const QString kWon = QStringLiteral("中奖");
inline const QString kAbsent = QStringLiteral("缺席");
inline const QString kVoid = QStringLiteral("作废");

struct TWinnerRow {
    QString time; // local time, ISO 8601 with seconds and UTC offset
    QString prize; // empty without a prize list
    QString name; // from the names list, else the photo's file name without extension
    QString department; // from the names list, else empty
    QString photo; // the photo's file name
    QString folder; // the photo's folder, as the library holds it
    QString status; // kWon, kAbsent or kVoid; another status is kept and counts for nothing
    int poolSize = 0; // photos the winner was drawn from
    int draw = 0; // the verifiable draw's number within the party, from 1; 0: none
    QString poolDigest = {}; // of that draw's pool (SealedDraw::PoolDigest); empty: none
    bool operator==(const TWinnerRow &) const = default;
};

// What the stage and the boxes call a winner: the name, or the photo without a names list row.
inline QString WinnerCalled(const TWinnerRow &row)
{
    return row.name.isEmpty() ? row.photo : row.name;
}

namespace WinnersCsv
{

// "2026-12-17T20:31:05+08:00"
QString TimeText(const QDateTime &local);
// The byte-order mark and the header line, CRLF-terminated; draws: with the draw columns.
QByteArray Header(bool draws = false);
// One row, RFC 4180 quoted where needed, CRLF-terminated. Line breaks inside a field are written
// as spaces, so that every row is one line and a torn last line spoils nothing before it.
QByteArray Line(const TWinnerRow &row);

struct TParsed {
    QList<TWinnerRow> rows;
    // What the window shows about the file: lines that could not be used, as "第 N 行：why" (a
    // torn last line is one), a header's missing columns on its line, and kReadAsGb18030.
    QStringList problems;
};
// Never fails: what cannot be read is left out and said in problems.
TParsed Parse(const QByteArray &bytes);

// Notes on the record as a whole, kept in the source language (a party finds one by its text);
// Shown() gives a note, or any problem, in the language in use.
inline const QString kReadAsGb18030 = QString::fromUtf8(QT_TRANSLATE_NOOP(
    "WinnersCsv", "中奖记录为 GB18030 编码，已照此读取；下次记下中奖者时将改存为 UTF-8"));
inline const QString kRewrittenAsUtf8 = QString::fromUtf8(
    QT_TRANSLATE_NOOP("WinnersCsv", "中奖记录原为 GB18030 编码，已改存为 UTF-8"));
inline const QString kDrawColumnsAdded = QString::fromUtf8(
    QT_TRANSLATE_NOOP("WinnersCsv", "中奖记录的表头已添加“轮次”和“候选摘要”两列"));
inline QString Shown(const QString &note)
{
    return QCoreApplication::translate("WinnersCsv", note.toUtf8().constData());
}

// Whether bytes are a record in GB18030: no byte-order mark, not UTF-8, and GB18030 without a
// fault (an incomplete character at the very end, a torn line, is no fault in either).
bool IsGb18030(const QByteArray &bytes);
// Whether an append must first rewrite the record with a byte-order mark: it has lines but no
// mark (GB18030, or UTF-8 a spreadsheet or an editor saved without one). Without the mark, a
// UTF-8 record that a crash tore inside a character could later pass for GB18030.
bool LacksByteOrderMark(const QByteArray &bytes);
// The record as UTF-8 with a byte-order mark, every line and line end kept: GB18030 re-encoded,
// UTF-8 given the mark.
QByteArray ToUtf8(const QByteArray &bytes);
// What an append of rows writes after a record in UTF-8 that holds bytes: the header when there is
// none yet (the rest of it when a first write was cut inside it), the line end a whole last row
// lacks, or the closer of a torn last line; then the rows, in the columns of the file's header.
// columns, when given, gets the file's columns in effect at its end (each a field of TWinnerRow in
// the order above, -1 for a column of another name), for LinesIn.
QByteArray Appended(
    const QByteArray &bytes, const QList<TWinnerRow> &rows, QList<int> *columns = nullptr);
// Whether rows carry a verifiable draw's number and the record in UTF-8 bytes has no draw columns
// yet to take it (a first write cut inside a header is completed by the append instead).
bool NeedsDrawColumns(const QByteArray &bytes, const QList<TWinnerRow> &rows);
// The record with 轮次 and 候选摘要 added at the end of the header line in effect at its end (a
// record without one gets a whole header first), every other byte kept; unchanged when it has
// them.
QByteArray WithDrawColumns(const QByteArray &bytes);
// One field as the record writes it: guarded against a spreadsheet's formulas, quoted where
// needed, line breaks as spaces; and a line split back into its fields, guards taken off (false
// when its quotes do not close). The party's other CSV files (Records/pools.csv) use the same.
QByteArray CsvField(const QString &text);
bool CsvFields(const QString &line, QStringList *fields);
// The rows as lines in those columns, as Appended writes them after a whole last line.
QByteArray LinesIn(const QList<TWinnerRow> &rows, const QList<int> &columns);

} // namespace WinnersCsv

class TWinnersRecord
{
public:
    explicit TWinnersRecord(const QString &fileName);
    const QString &FileName() const { return m_fileName; }

    // Appends rows in one write (WinnersCsv::Appended: the header first when the file is new or
    // empty, the end of a whole last row or the closer of a torn one) and flushes the file to
    // disk before returning. A record without a byte-order mark is first rewritten with one (one
    // in GB18030 re-encoded as UTF-8, which notes gets as kRewrittenAsUtf8), and one whose header
    // lacks the draw columns that rows carry gets them in the same rewrite (kDrawColumnsAdded).
    // false, with the reason
    // in error ("Unable to write to <path>"), when any of it failed; the file is then as it was
    // (re-encoded at most), so that a retry writes every row once.
    bool Append(
        const QList<TWinnerRow> &rows, QString *error = nullptr, QStringList *notes = nullptr);
    // The rows on disk now; a missing file has none.
    WinnersCsv::TParsed Read();
    // Renames the record to winners-YYYYMMDD-HHMMSS.csv (of now) in its folder, so that the next
    // append starts an empty one. The archive's path in archivedTo. false with error when it could
    // not; a missing record is nothing to archive and succeeds with an empty archivedTo.
    bool Archive(const QDateTime &now, QString *archivedTo, QString *error = nullptr);

private:
    // The record as this object last left it: as long as the file is still exactly that (its
    // stamp), an append needs neither to read it nor to look at its header again, which for a
    // party's record of 100,000 rows is most of a draw's end.
    struct TKnownEnd {
        TFileStamp stamp;
        QList<int> columns;
    };
    void NoteEnd(const TFileStamp &before, QList<int> columns);

    QString m_fileName;
    std::optional<TKnownEnd> m_known;
};
