/*
 * Builds the cache path under LOCALAPPDATA, or returns an empty string when that is unset or
 * relative.
 */
#include "platform/cachefolder.h"

#include <QDir>

QString CacheFolder()
{
    const QString base = qEnvironmentVariable("LOCALAPPDATA");
    if (base.isEmpty() || QDir::isRelativePath(base))
        return {};
    return QDir::toNativeSeparators(QDir::cleanPath(base + QStringLiteral("/tavelmira")));
}
