/*
 * Builds the stamp from file information, with times in milliseconds; a missing file gives the
 * default stamp, all -1.
 */
#include "platform/filestamp.h"

#include <QDateTime>
#include <QFileInfo>

TFileStamp StampOf(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return {};
    return { info.size(), info.lastModified().toMSecsSinceEpoch(),
        info.metadataChangeTime().toMSecsSinceEpoch() };
}
