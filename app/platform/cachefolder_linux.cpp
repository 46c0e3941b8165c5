#include "platform/cachefolder.h"

#include <QDir>

QString CacheFolder()
{
    // A relative XDG_CACHE_HOME is invalid and is to be ignored.
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base)) {
        const QString home = qEnvironmentVariable("HOME");
        if (home.isEmpty() || QDir::isRelativePath(home))
            return {};
        base = home + QStringLiteral("/.cache");
    }
    return QDir::cleanPath(base + QStringLiteral("/tavelmira"));
}
