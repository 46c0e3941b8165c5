/*
 * Takes the per-user data folder from Qt, with no application name appended.
 */
#include "platform/datahome.h"

#include <QStandardPaths>

QString UserDataHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}
