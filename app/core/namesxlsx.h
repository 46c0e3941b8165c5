#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>

#include "core/nameslist.h"

// names.xlsx, the names list saved as an Excel workbook: its first worksheet turned into rows of
// text cells, which NamesList::ParseXlsx hands to the same rules as the rows of names.csv.
//
// A cell reads as a spreadsheet shows it without its formatting: text (a shared string, its rich
// text runs joined, without phonetic guides; or an inline string), a number in its shortest form
// (12 reads "12", 7.5 "7.5", up to 15 significant digits), TRUE or FALSE, a formula's value as it
// was last saved, an error as its code ("#N/A"). Dates are numbers to a workbook and read as
// such. A row's number is the sheet's own, so the problems name the row the spreadsheet shows;
// rows and cells the file leaves out are blank.
//
// Anyone can put a file by that name in the photo folder, so the reader trusts none of it: a file
// that is no workbook, an encrypted one, one too large, a part that inflates past a bound or
// holds too many rows, and a part that is not well formed each give one line and no rows; the
// reader never loops on its input and keeps at most one row and one part's shared strings.
//
// Built without minizip (a configure-time choice: TAVEL_XLSX_NAMES), every workbook gives the line
// that asks for a names.csv instead.
namespace NamesXlsx
{

// A workbook of names is well under a megabyte; one beyond this is not read.
inline constexpr qsizetype kMaxFileSize = 50 * 1024 * 1024;
// The bytes one part may inflate to: a sheet of a million rows of a few columns fits, and a zip
// bomb stops here.
inline constexpr qint64 kMaxPartSize = 200 * 1024 * 1024;
inline constexpr int kMaxRows = 1'000'000;
// Excel's own limit on the text of one cell; a longer one is cut there.
inline constexpr qsizetype kMaxCellLength = 32767;

// Whether this build reads workbooks.
bool Supported();

// The rows of the workbook's first worksheet, in the file's order, each handed to take once it is
// complete (a row without cells is not handed). Returns an empty text when the whole sheet was
// read, else the one line that says why the workbook cannot be used (a row already handed is
// then to be dropped).
QString ReadRows(const QByteArray &bytes, const std::function<void(const TNamesRow &)> &take);

} // namespace NamesXlsx
