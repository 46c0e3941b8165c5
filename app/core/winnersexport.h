#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "core/winnersrecord.h"

// The record saved elsewhere for the organisers: the same rows as a CSV file (the record's own
// format) and as an Excel workbook (.xlsx, one sheet "中奖名单", the header row bold, the
// participant count as a number).
namespace WinnersExport
{

// Each writes the whole file anew (atomically: a temporary file renamed over it). false with
// error ("Unable to write to <path>") when it could not.
// The CSV file is a faithful copy of the rows.
bool WriteCsv(const QString &fileName, const QList<TWinnerRow> &rows, QString *error = nullptr);
// A workbook's cell cannot hold control characters (a NUL would cut it short there): they are
// taken out of every cell, and cleaned gets a line for each row that had some, as
// "第 N 行的姓名、部门含控制字符，已去掉" with N the row's number in the sheet (the header is 1).
bool WriteXlsx(const QString &fileName, const QList<TWinnerRow> &rows, QString *error = nullptr,
    QStringList *cleaned = nullptr);

} // namespace WinnersExport
