#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// The optional names list beside the photos: names.csv in the photo folder, one row per photo,
// header 照片,姓名,部门 (or file,name,department, in any case). Saved as UTF-8 with or without a
// byte-order mark, or as GB18030 (what a spreadsheet saves on a Chinese Windows): the reader tells
// which. A malformed file never stops a draw: rows that cannot be used are left out and listed.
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
    QStringList groups;
    bool operator==(const TPerson &) const = default;
};

struct TNamesList {
    bool present = false; // the folder has a names.csv
    QString encoding; // "UTF-8" or "GB18030"
    // Keyed by the photo's file name as written in the file; no two keys name the same file.
    QHash<QString, TPerson> byPhoto;
    // Rows that could not be used: "第 N 行：why".
    QStringList problems;

    std::optional<TPerson> Find(const QString &photoFileName) const;
};

namespace NamesList
{

inline const QString kFileName = QStringLiteral("names.csv");

TNamesList Parse(const QByteArray &bytes);
// names.csv in folder (with or without its trailing separator); a missing file gives an empty
// list with present false; an unreadable one says so in problems.
TNamesList Read(const QString &folder);

// The photos of the library the list has no row for, and the rows naming no photo of the
// library, each sorted.
QStringList PhotosWithoutName(const TNamesList &list, const QStringList &photos);
QStringList NamesWithoutPhoto(const TNamesList &list, const QStringList &photos);

// What the record and the stage show for a photo: its row, else the file name without its
// extension and no department.
TPerson PersonFor(const TNamesList &list, const QString &photoFileName);

} // namespace NamesList
