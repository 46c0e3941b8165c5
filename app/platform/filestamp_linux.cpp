#include "platform/filestamp.h"

#include <QFile>

#include <sys/stat.h>

TFileStamp StampOf(const QString &fileName)
{
    // A tick takes several stamps; the file's times as local-time dates would cost more than
    // everything else the tick does (each conversion consults the time zone file).
    struct stat status;
    if (::stat(QFile::encodeName(fileName).constData(), &status) != 0)
        return {};
    auto nanoseconds
        = [](const timespec &t) { return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
    return { qint64(status.st_size), nanoseconds(status.st_mtim), nanoseconds(status.st_ctim) };
}
