#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "core/prizes.h"
#include "core/winnersrecord.h"

// The record saved elsewhere for the organisers: the same rows as a CSV file (the record's own
// format) and as an Excel workbook (.xlsx) of two sheets in the record's columns, the header row
// bold, the participant count as a number: "中奖名单", every row of the record as it stands, and
// "最终名单", the final winners (FinalWinners), the list the prizes are handed out by.
namespace WinnersExport
{

// The winners that stand: the winning rows less those a later absent row marks or a void row
// takes back (the rules of TPartyRows::Absent and Voided), without the absent and void rows or
// rows of any other status. Ordered by prize, the
// prizes' order (a row counts for a prize as Prizes::PrizeOf says, former names included); rows
// of a prize not in the list, or of none, come after them; in record order within each.
QList<TWinnerRow> FinalWinners(const QList<TWinnerRow> &rows, const QList<TPrize> &prizes);

// Each writes the whole file anew (atomically: a temporary file renamed over it). false with
// error ("Unable to write to <path>") when it could not.
// The CSV file is a faithful copy of the rows.
bool WriteCsv(const QString &fileName, const QList<TWinnerRow> &rows, QString *error = nullptr);
// prizes orders the sheet of final winners. A workbook's cell cannot hold control characters (a
// NUL would cut it short there): they are taken out of every cell, and cleaned gets a line for
// each row that had some, as "第 N 行的姓名、部门含控制字符，已去掉" with N the row's number in the
// first sheet (the header is 1); the second sheet holds some of the same rows, said once.
bool WriteXlsx(const QString &fileName, const QList<TWinnerRow> &rows, const QList<TPrize> &prizes,
    QString *error = nullptr, QStringList *cleaned = nullptr);

} // namespace WinnersExport
