#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

// File system operations the window needs: folders end with the platform's separator, and a
// missing file is an answer, not an error.
namespace Files {

// The separator that ends a folder text ('\\' on Windows, '/' elsewhere).
QChar PathDelim();

// Full path of the running executable, and its folder with the trailing separator.
QString ExecutablePath();
QString ExtractFilePath(const QString &path); // up to and including the last separator (or drive colon)

// The line end of the platform's text files ("\r\n" on Windows, "\n" elsewhere).
QByteArray NewLine();

bool DirectoryExists(const QString &path);
bool FileExists(const QString &path);
bool CreateDir(const QString &path); // one level; false on failure

// Names (no folder) of the files directly inside folder matching *.jpg with case ignored,
// leaving out folders and hidden or system files; sorted. Throws EInOutError when the folder
// cannot be listed.
QStringList ListJpegFiles(const QString &folder);

namespace Detail {
// The platform's half of ListJpegFiles: the same names, unsorted.
QStringList ListJpegNames(const QString &folder);
} // namespace Detail

} // namespace Files

// Removes leading and trailing blanks and control characters.
QString Trim(const QString &text);
