#pragma once

#include <QList>
#include <QString>

#include "core/winnersrecord.h"

// The record saved elsewhere for the organisers: the same rows as a CSV file (the record's own
// format) and as an Excel workbook (.xlsx, one sheet "中奖名单", the header row bold, the
// participant count as a number).
namespace WinnersExport
{

// Each writes the whole file anew (atomically: a temporary file renamed over it). false with
// error ("Unable to write to <path>") when it could not.
bool WriteCsv(const QString &fileName, const QList<TWinnerRow> &rows, QString *error = nullptr);
bool WriteXlsx(const QString &fileName, const QList<TWinnerRow> &rows, QString *error = nullptr);

} // namespace WinnersExport
