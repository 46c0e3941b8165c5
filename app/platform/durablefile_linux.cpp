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

// Only an interrupted fsync is repeated. A failed one is not: the kernel may already have dropped
// the pages it could not write, and a second fsync would then report success.
bool Sync(int fd)
{
    int synced;
    do
        synced = ::fsync(fd);
    while (synced != 0 && errno == EINTR);
    return synced == 0;
}

// Takes a failed append back: the file cut to its old length and flushed, or, when the append
// created it, removed. Whatever of this fails too, the caller reports the append as failed.
void RollBack(int fd, const QByteArray &path, off_t before, bool created)
{
    if (created) {
        ::unlink(path.constData());
        return;
    }
    int cut;
    do
        cut = ::ftruncate(fd, before);
    while (cut != 0 && errno == EINTR);
    if (cut == 0)
        Sync(fd);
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
    const QByteArray path = QFile::encodeName(fileName);
    bool created = false;
    const int fd = OpenForAppend(path, &created);
    if (fd < 0)
        return fail();
    struct stat status;
    const bool measured = ::fstat(fd, &status) == 0;
    const off_t before = measured ? status.st_size : 0;
    // A write cut short by a full disk or a size limit, or a failed flush, is taken back whole:
    // rows that reached the disk would otherwise be written again by the caller's retry.
    const bool ok = measured && WriteAll(fd, bytes) && Sync(fd) && (!created || SyncFolder(folder));
    if (!ok && (measured || created))
        RollBack(fd, path, before, created);
    ::close(fd);
    if (!ok && created)
        SyncFolder(folder);
    return ok ? true : fail();
}

bool Replace(const QString &fileName, const QByteArray &bytes, QString *error)
{
    auto fail = [&] {
        if (error)
            *error = WriteFailure(fileName);
        return false;
    };
    const QString folder = QFileInfo(fileName).absolutePath();
    const QByteArray target = QFile::encodeName(fileName);
    // The new file takes the old one's permissions, so that a record the organisers shared stays
    // shared.
    struct stat old;
    const mode_t mode = ::stat(target.constData(), &old) == 0 ? old.st_mode & 07777 : 0644;
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        temporary
            = target + ".new-" + QByteArray::number(::getpid()) + '-' + QByteArray::number(attempt);
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST && errno != EINTR)
            return fail();
    }
    if (fd < 0)
        return fail();
    bool ok = WriteAll(fd, bytes) && ::fchmod(fd, mode) == 0 && Sync(fd);
    ::close(fd);
    ok = ok && ::rename(temporary.constData(), target.constData()) == 0;
    if (!ok) {
        ::unlink(temporary.constData());
        return fail();
    }
    // The rename is done; only its flush to the disk is left. Should that fail, the file holds
    // the new bytes now and perhaps the old ones after a power cut, both whole.
    return SyncFolder(folder) ? true : fail();
}

} // namespace DurableFile
