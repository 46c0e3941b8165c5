#include "platform/files.h"

#include "core/errors.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <string>

#include "platform/win32.h"

namespace
{

QString FolderError(DWORD code, const QString &folder)
{
    const QString quoted = u'"' + folder + u'"';
    QString reason;
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        reason = QStringLiteral("the folder %1 does not exist").arg(quoted);
        break;
    case ERROR_DIRECTORY:
        reason = QStringLiteral("%1 is not a folder").arg(quoted);
        break;
    case ERROR_ACCESS_DENIED:
        reason = QStringLiteral("access to the folder %1 is denied").arg(quoted);
        break;
    default:
        reason = QStringLiteral("the folder %1 cannot be read").arg(quoted);
        break;
    }
    return QStringLiteral("I/O error %1: %2").arg(QString::number(code), reason);
}

bool IsFolder(const QString &path)
{
    const DWORD attributes = GetFileAttributesW(reinterpret_cast<LPCWSTR>(path.utf16()));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

namespace Files
{

QChar PathDelim()
{
    return u'\\';
}

QString ExtractFilePath(const QString &path)
{
    // Both slashes separate folders on Windows, and "C:name" names a file on drive C.
    const qsizetype last
        = std::max({ path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'), path.lastIndexOf(u':') });
    return path.left(last + 1);
}

QByteArray NewLine()
{
    return QByteArrayLiteral("\r\n");
}

// NTFS and FAT compare names without case, and both slashes separate folders.
QString ComparablePath(const QString &path)
{
    QString comparable = path.toCaseFolded();
    comparable.replace(u'\\', u'/');
    return comparable;
}

// The module's own path, with backslashes, as the rest of the program builds paths with them.
QString ExecutablePath()
{
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (length == 0)
            return QString();
        if (length < buffer.size())
            return QString::fromWCharArray(buffer.data(), qsizetype(length));
        buffer.resize(buffer.size() * 2);
    }
}

bool OpenPlainFile(QFile &file, const QString &fileName, QString *error)
{
    auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    // A pipe has no place in a folder here, so a look at the name before the open is enough to
    // refuse a folder or a device under a file's name.
    const QString native = QDir::toNativeSeparators(fileName);
    const DWORD attributes = GetFileAttributesW(reinterpret_cast<LPCWSTR>(native.utf16()));
    if (attributes != INVALID_FILE_ATTRIBUTES
        && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
        return fail(QStringLiteral("not a plain file"));
    file.setFileName(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return fail(file.errorString());
    return true;
}

bool RenameToNewName(const QString &from, const QString &to)
{
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken.
    const QString source = QDir::toNativeSeparators(from), target = QDir::toNativeSeparators(to);
    return MoveFileExW(reinterpret_cast<LPCWSTR>(source.utf16()),
               reinterpret_cast<LPCWSTR>(target.utf16()), MOVEFILE_WRITE_THROUGH)
        != 0;
}

namespace Detail
{

TFolderListing ListFolderFiles(const QString &folder)
{
    // Every entry is listed and sorted out here: the files left out are named too, and a system
    // pattern such as "*.jpg" would also match by a name's short 8.3 alias.
    QString pattern = folder;
    if (!pattern.endsWith(u'\\') && !pattern.endsWith(u'/'))
        pattern += u'\\';
    pattern += u'*';

    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileExW(reinterpret_cast<LPCWSTR>(pattern.utf16()),
        FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND && IsFolder(folder))
            return {}; // an empty drive root has no "." entry
        throw EInOutError(FolderError(code, folder));
    }

    TFolderListing listing;
    const DWORD leftOut = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    do {
        if (data.dwFileAttributes & leftOut)
            continue;
        const QString name = QString::fromWCharArray(data.cFileName);
        if (HasJpegExtension(name))
            listing.photos.append(name);
        else
            listing.skipped.append(name);
    } while (FindNextFileW(find, &data));
    const DWORD code = GetLastError();
    FindClose(find);
    if (code != ERROR_NO_MORE_FILES)
        throw EInOutError(FolderError(code, folder));
    return listing;
}

} // namespace Detail

} // namespace Files
