#include "platform/durablefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

QString WriteFailure(const QString &fileName)
{
    return QStringLiteral("Unable to write to %1").arg(fileName);
}

bool SyncFolder(const QString &folder)
{
    const int fd
        = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int result;
    do
        result = ::fsync(fd);
    while (result != 0 && errno == EINTR);
    // A file system that cannot sync a folder says so with EINVAL; there is nothing more to do.
    const bool synced = result == 0 || errno == EINVAL;
    ::close(fd);
    return synced;
}

// Makes folder and the missing folders above it. A new folder's entry lives in its parent, which
// is flushed too: otherwise a power cut could take the new folder, and the file in it, away.
bool MakeFolder(const QString &folder)
{
    QStringList missing;
    for (QString path = QDir::cleanPath(folder); !QFileInfo::exists(path);) {
        missing.prepend(path);
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            break;
        path = parent;
    }
    if (missing.isEmpty())
        return true;
    if (!QDir().mkpath(folder))
        return false;
    for (const QString &path : missing)
        if (!SyncFolder(QFileInfo(path).path()))
            return false;
    return true;
}

// Opens fileName for appending and says whether this call created it: only a new file needs its
// folder flushed. O_EXCL tells the two cases apart without a gap in which another process could
// create or remove the file unnoticed.
int OpenForAppend(const QByteArray &path, bool *created)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            *created = true;
            return fd;
        }
        if (errno == EINTR)
            continue;
        if (errno != EEXIST)
            return -1;
        fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd >= 0) {
            *created = false;
            return fd;
        }
        if (errno != ENOENT && errno != EINTR)
            return -1;
    }
    return -1;
}

bool WriteAll(int fd, const QByteArray &bytes)
{
    const char *next = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0)
            return false;
        next += written;
        left -= written;
    }
    return true;
}

} // namespace

namespace DurableFile
{

bool Append(const QString &fileName, const QByteArray &bytes, QString *error)
{
    auto fail = [&] {
        if (error)
            *error = WriteFailure(fileName);
        return false;
    };
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!MakeFolder(folder))
        return fail();
    bool created = false;
    const int fd = OpenForAppend(QFile::encodeName(fileName), &created);
    if (fd < 0)
        return fail();
    bool ok = WriteAll(fd, bytes);
    if (ok) {
        // Only an interrupted fsync is repeated. A failed one is not: the kernel may already have
        // dropped the pages it could not write, and a second fsync would then report success.
        int synced;
        do
            synced = ::fsync(fd);
        while (synced != 0 && errno == EINTR);
        ok = synced == 0;
    }
    ::close(fd);
    if (ok && created)
        ok = SyncFolder(folder);
    return ok ? true : fail();
}

int LastByte(const QString &fileName)
{
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat status;
    unsigned char last = 0;
    ssize_t read = -1;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
        do
            read = ::pread(fd, &last, 1, status.st_size - 1);
        while (read < 0 && errno == EINTR);
    }
    ::close(fd);
    return read == 1 ? int(last) : -1;
}

} // namespace DurableFile
