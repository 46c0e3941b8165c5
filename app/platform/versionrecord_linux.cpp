#include "platform/versionrecord.h"

#include "platform/elfversion.h"

#include <QFile>
#include <QFileInfo>

// The build writes the record into a section of its own (cmake/versionrecord.cmake), so only that
// section is read. A scan of the whole file for the signature would be unreliable: a program's
// code may hold the signature as an immediate operand (this reader's does).
std::optional<TFileVersion> ReadFileVersion(const QString &fileName)
{
    // Opening a FIFO or a device would block or never end; an executable is a regular file.
    if (!QFileInfo(fileName).isFile())
        return std::nullopt;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    if (file.size() == 0)
        return std::nullopt;
    if (const uchar *mapped = file.map(0, file.size())) {
        const auto result = FindElfFileVersion(
            QByteArrayView(reinterpret_cast<const char *>(mapped), qsizetype(file.size())));
        file.unmap(const_cast<uchar *>(mapped));
        return result;
    }
    return FindElfFileVersion(file.readAll());
}
