/*
 * Turns a version record into display text with minor and release run together: 2, 1 and 3 give
 * "2.13".
 */
#include "core/versiontext.h"

QString FormatVersionText(const TFileVersion &version)
{
    return QString::asprintf(
        "%d.%d%d", int(version.major), int(version.minor), int(version.release));
}

QString VersionTextOf(const QString &fileName)
{
    const std::optional<TFileVersion> version = ReadFileVersion(fileName);
    return version ? FormatVersionText(*version) : QString();
}
