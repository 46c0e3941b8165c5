#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

class QFile;

// File system operations the window needs: folders end with the platform's separator, and a
// missing file is an answer, not an error.
namespace Files
{

// The separator that ends a folder text ('\\' on Windows, '/' elsewhere).
QChar PathDelim();

// Full path of the running executable, and its folder with the trailing separator.
QString ExecutablePath();
QString ExtractFilePath(
    const QString &path); // up to and including the last separator (or drive colon)

// The line end of the platform's text files ("\r\n" on Windows, "\n" elsewhere).
QByteArray NewLine();

// A path in a form that compares equal exactly when the platform's file system takes two paths
// for the same file: on Windows case folded, with '\\' written as '/'; unchanged elsewhere.
QString ComparablePath(const QString &path);

bool DirectoryExists(const QString &path);
bool FileExists(const QString &path);
bool CreateDir(const QString &path); // one level; false on failure
bool CreatePath(const QString &path); // with every missing folder above it; false on failure

// Opens fileName into file, unbuffered, for reading, when it is a plain file; anything else under
// a file's name (a FIFO, a device, a folder) is refused at once, never waited on: opening a FIFO
// waits for a writer, and a device may never end. false with error set to the reason ("not a
// plain file", or the system's) otherwise.
bool OpenPlainFile(QFile &file, const QString &fileName, QString *error = nullptr);

// Gives the file `from` the name `to` in one step, unless `to` names something already, a link
// that leads nowhere included: then false, and nothing changes. Never copies, never replaces.
bool RenameToNewName(const QString &from, const QString &to);

// What a photo folder holds, by name (no folder), each list sorted.
struct TFolderListing {
    QStringList photos; // the JPEG files: *.jpg, *.jpeg and *.jpe with case ignored
    QStringList skipped; // every other plain file, which the draw leaves out
};

// Lists the files directly inside folder. Folders, hidden or system files and anything that is
// not a plain file are in neither list. Throws EInOutError when the folder cannot be listed.
TFolderListing ListPhotoFolder(const QString &folder);

// Whether a file name carries one of the extensions JPEG photos are saved with.
bool HasJpegExtension(QStringView name);

namespace Detail
{
// The platform's half of ListPhotoFolder: the same lists, unsorted.
TFolderListing ListFolderFiles(const QString &folder);
} // namespace Detail

} // namespace Files

// Removes leading and trailing blanks and control characters.
QString Trim(const QString &text);
