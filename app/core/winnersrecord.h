#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The party's record of winners: Records/winners.csv in the data folder (TInstallation). Every
// winner is appended and flushed to disk the moment the draw comes to rest; earlier rows are never
// rewritten. The file opens in a spreadsheet on a Chinese Windows with a double-click: UTF-8 with
// a byte-order mark, CRLF line ends, RFC 4180 quoting, one header line:
//   时间,奖项,姓名,部门,照片,照片目录,状态,参与人数

// The status of a row: a winner, or a later row that marks an earlier winner absent.
inline const QString kWon = QStringLiteral("中奖");
inline const QString kAbsent = QStringLiteral("缺席");

struct TWinnerRow {
    QString time; // local time, ISO 8601 with seconds and UTC offset
    QString prize; // empty without a prize list
    QString name; // from the names list, else the photo's file name without extension
    QString department; // from the names list, else empty
    QString photo; // the photo's file name
    QString folder; // the photo's folder, as the library holds it
    QString status; // kWon or kAbsent
    int poolSize = 0; // photos the winner was drawn from
    bool operator==(const TWinnerRow &) const = default;
};

namespace WinnersCsv
{

// "2026-12-17T20:31:05+08:00"
QString TimeText(const QDateTime &local);
// The byte-order mark and the header line, CRLF-terminated.
QByteArray Header();
// One row, RFC 4180 quoted where needed, CRLF-terminated. Line breaks inside a field are written
// as spaces, so that every row is one line and a torn last line spoils nothing before it.
QByteArray Line(const TWinnerRow &row);

struct TParsed {
    QList<TWinnerRow> rows;
    // Lines that could not be used, as "第 N 行：why" (a torn last line is one, quietly).
    QStringList problems;
};
// Never fails: what cannot be read is left out and said in problems.
TParsed Parse(const QByteArray &bytes);

} // namespace WinnersCsv

class TWinnersRecord
{
public:
    explicit TWinnersRecord(const QString &fileName);
    const QString &FileName() const { return m_fileName; }

    // Appends rows in one write (the header first when the file is new or empty, a comma and a
    // line break first when the last line was torn, so that the torn line never reads as a row)
    // and flushes the file to disk before returning. false, with the reason in error ("Unable to
    // write to <path>"), when any of it failed.
    bool Append(const QList<TWinnerRow> &rows, QString *error = nullptr);
    // The rows on disk now; a missing file has none.
    WinnersCsv::TParsed Read() const;
    // Renames the record to winners-YYYYMMDD-HHMMSS.csv (of now) in its folder, so that the next
    // append starts an empty one. The archive's path in archivedTo. false with error when it could
    // not; a missing record is nothing to archive and succeeds with an empty archivedTo.
    bool Archive(const QDateTime &now, QString *archivedTo, QString *error = nullptr);

private:
    QString m_fileName;
};
