#include "platform/datahome.h"

#include <QDir>

// Qt's GenericDataLocation is %LOCALAPPDATA% on Windows, the user's data that stays on this
// machine (the program's files and its picture cache are there); the settings and the party's
// record are to roam with the user's profile. Windows sets
// %APPDATA% for every user; it names the folder the uninstaller knows as $APPDATA
// (packaging/windows/tavelmira.nsi).
QString UserDataHome()
{
    const QString base = qEnvironmentVariable("APPDATA");
    if (base.isEmpty() || QDir::isRelativePath(base))
        return {};
    return QDir::toNativeSeparators(QDir::cleanPath(base));
}
