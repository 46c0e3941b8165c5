#include "platform/files.h"

#include "core/errors.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include <dirent.h>
#include <sys/stat.h>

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

bool HasJpgExtension(const char *name, size_t length)
{
    return length >= 4 && name[length - 4] == '.' && (name[length - 3] | 0x20) == 'j'
        && (name[length - 2] | 0x20) == 'p' && (name[length - 1] | 0x20) == 'g';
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

QString ExecutablePath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? QString() : QFile::decodeName(QByteArray::fromStdString(exe.native()));
}

namespace Detail
{

// readdir rather than a directory iterator class: the type usually comes with the entry, so only
// symbolic links (and entries of file systems that do not report types) need a stat.
QStringList ListJpegNames(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(opendir(path.constData()), &closedir);
    if (!dir)
        throw EInOutError(FolderError(errno, folder));

    QStringList names;
    for (;;) {
        errno = 0;
        const dirent *entry = readdir(dir.get());
        if (!entry)
            break;
        const char *name = entry->d_name;
        const size_t length = std::strlen(name);
        // A leading dot is what makes a file hidden here.
        if (name[0] == '.' || !HasJpgExtension(name, length))
            continue;
        bool plainFile = entry->d_type == DT_REG;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat target;
            plainFile = fstatat(dirfd(dir.get()), name, &target, 0) == 0 && S_ISREG(target.st_mode);
        }
        if (!plainFile)
            continue;
        // A name that is not valid in the file-name encoding could not be opened again by the
        // text it decodes to; leaving it out beats listing a photo that always fails to load.
        const QByteArray raw(name, qsizetype(length));
        const QString decoded = QFile::decodeName(raw);
        if (QFile::encodeName(decoded) == raw)
            names.append(decoded);
    }
    if (errno != 0)
        throw EInOutError(FolderError(errno, folder));
    return names;
}

} // namespace Detail

} // namespace Files
