#include "platform/files.h"

#include "core/errors.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstdio> // renameat2
#include <cstring>
#include <filesystem>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

QString FolderError(int code, const QString &folder)
{
    const QString quoted = u'"' + folder + u'"';
    QString reason;
    switch (code) {
    case ENOENT:
        reason = QStringLiteral("the folder %1 does not exist").arg(quoted);
        break;
    case ENOTDIR:
        reason = QStringLiteral("%1 is not a folder").arg(quoted);
        break;
    case EACCES:
        reason = QStringLiteral("access to the folder %1 is denied").arg(quoted);
        break;
    default:
        reason = QStringLiteral("the folder %1 cannot be read (%2)")
                     .arg(quoted, QString::fromLocal8Bit(std::strerror(code)));
        break;
    }
    return QStringLiteral("I/O error %1: %2").arg(QString::number(code), reason);
}

} // namespace

namespace Files
{

QChar PathDelim()
{
    return u'/';
}

QString ExtractFilePath(const QString &path)
{
    return path.left(path.lastIndexOf(u'/') + 1);
}

QByteArray NewLine()
{
    return QByteArrayLiteral("\n");
}

QString ComparablePath(const QString &path)
{
    return path;
}

QString ExecutablePath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? QString() : QFile::decodeName(QByteArray::fromStdString(exe.native()));
}

bool OpenPlainFile(QFile &file, const QString &fileName, QString *error)
{
    auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    // Without O_NONBLOCK the open itself waits for a FIFO's writer, before its type can be seen.
    const int fd = ::open(
        QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return fail(QStringLiteral("not a plain file"));
    }
    // A plain file's reads never wait anyway; the flag goes so that the file reads as any other.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(file.errorString());
    }
    return true;
}

bool RenameToNewName(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from), target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE)
        == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the call: a second link is made only where there is no name yet.
    if (::link(source.constData(), target.constData()) != 0)
        return false;
    ::unlink(source.constData());
    return true;
}

namespace Detail
{

// readdir rather than a directory iterator class: the type usually comes with the entry, so only
// symbolic links (and entries of file systems that do not report types) need a stat.
TFolderListing ListFolderFiles(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(opendir(path.constData()), &closedir);
    if (!dir)
        throw EInOutError(FolderError(errno, folder));

    TFolderListing listing;
    for (;;) {
        errno = 0;
        const dirent *entry = readdir(dir.get());
        if (!entry)
            break;
        const char *name = entry->d_name;
        // A leading dot is what makes a file hidden here.
        if (name[0] == '.')
            continue;
        bool plainFile = entry->d_type == DT_REG;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat target;
            plainFile = fstatat(dirfd(dir.get()), name, &target, 0) == 0 && S_ISREG(target.st_mode);
        }
        if (!plainFile)
            continue;
        const QByteArray raw(name, qsizetype(std::strlen(name)));
        const QString decoded = QFile::decodeName(raw);
        // A name that is not valid in the file-name encoding could not be opened again by the
        // text it decodes to: such a photo would always fail to load, so it is named among the
        // files left out instead.
        if (HasJpegExtension(decoded) && QFile::encodeName(decoded) == raw)
            listing.photos.append(decoded);
        else
            listing.skipped.append(decoded);
    }
    if (errno != 0)
        throw EInOutError(FolderError(errno, folder));
    return listing;
}

} // namespace Detail

} // namespace Files
