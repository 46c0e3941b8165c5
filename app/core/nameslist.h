#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// The optional names list beside the photos: names.csv in the photo folder, one row per photo,
// header 照片,姓名,部门 (or file,name,department, in any case) and optionally 分组 (group): the
// groups a person belongs to, separated by ; or ；. Saved as UTF-8 with or without a byte-order
// mark, or as GB18030 (what a spreadsheet saves on a Chinese Windows): the reader tells which. Or
// names.xlsx, an Excel workbook whose first sheet has the same header (core/namesxlsx.h); names.csv
// wins when both are there. A malformed file never stops a draw: rows that cannot be used are left
// out and listed.
//
// A row names the photo whose file name is the same as the platform compares file names
// (Files::ComparablePath): with case on Linux, where A.jpg and a.jpg are two photos of two people,
// without it on Windows, where they are one file. Nothing is matched by a looser rule, so a row
// never lends its name to a photo it does not name: two rows naming one photo as the platform
// sees it are reported (the later one is not used), and a row whose name differs from a photo's
// only in case on Linux names no photo, and the report lists both the row (a name without a photo)
// and the photo (a photo without a name).

struct TPerson {
    QString name;
    QString department;
    QStringList groups; // as written, each once, none without a group column
    bool operator==(const TPerson &) const = default;
};

struct TNamesList {
    bool present = false; // the folder has a names.csv or a names.xlsx
    QString encoding; // of names.csv: "UTF-8" or "GB18030"; empty for a workbook
    // Keyed by the photo's file name as written in the file; no two keys name the same file.
    QHash<QString, TPerson> byPhoto;
    // Rows that could not be used: "第 N 行：why".
    QStringList problems;

    std::optional<TPerson> Find(const QString &photoFileName) const;
};

// A row of a names list as its file holds it, before its cells are understood: a record of the
// CSV or a row of the sheet. Both readers hand their rows to the same rules (NamesList::TBuilder).
struct TNamesRow {
    enum class Fault {
        None,
        Quotes, // a CSV record whose quotes do not pair
        Garbled, // text that could not be decoded (U+FFFD in the cells)
    };
    int line = 0; // the CSV line of its first character, or the sheet's row number; from 1
    QStringList cells; // the columns from the first; a cell left off the end is missing
    Fault fault = Fault::None;
};

namespace NamesList
{

inline const QString kFileName = QStringLiteral("names.csv");
inline const QString kXlsxFileName = QStringLiteral("names.xlsx");
// Cells past these are read over but not kept: a line of commas would otherwise cost memory by
// the cell, and no list of people has this many columns.
inline constexpr qsizetype kMaxCells = 1000;

// The rules a list's rows follow, whatever file they come from: blank rows are passed over, the
// first other one must be the header, then each row is a person or a problem of its line.
class TBuilder
{
public:
    // fileName is the file as the problems name it.
    explicit TBuilder(const QString &fileName);
    void Add(const TNamesRow &row);
    // The header was refused: the rows after it change nothing.
    bool Refused() const { return m_refused; }
    TNamesList Take();

private:
    struct Columns {
        qsizetype photo = -1;
        qsizetype name = -1;
        qsizetype department = -1;
        qsizetype group = -1;
    };
    static std::optional<Columns> HeaderColumns(const QStringList &cells);
    template <typename Why> void Problem(int line, const Why &why);

    QString m_fileName;
    TNamesList m_list;
    std::optional<Columns> m_columns;
    bool m_refused = false;
    qsizetype m_unlisted = 0;
    QHash<QString, int> m_firstLineOf; // by the photo's name as the platform compares file names
};

// names.csv's bytes.
TNamesList Parse(const QByteArray &bytes);
// names.xlsx's bytes.
TNamesList ParseXlsx(const QByteArray &bytes);
// The names list of folder (with or without its trailing separator): names.csv, else names.xlsx,
// each found in any case. Neither gives an empty list with present false; an unreadable one says
// so in problems.
TNamesList Read(const QString &folder);
// The file of folder named fileName in any case (the same name first), or empty.
QString FileIn(const QString &folder, const QString &fileName);

// The photos of the library the list has no row for, and the rows naming no photo of the
// library, each sorted.
QStringList PhotosWithoutName(const TNamesList &list, const QStringList &photos);
QStringList NamesWithoutPhoto(const TNamesList &list, const QStringList &photos);

// What the record and the stage show for a photo: its row, else the file name without its
// extension and no department.
TPerson PersonFor(const TNamesList &list, const QString &photoFileName);

} // namespace NamesList
