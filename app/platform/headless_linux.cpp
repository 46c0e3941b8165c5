/*
 * Selects Qt's offscreen platform through the environment, which Qt reads as the application
 * object is made; a platform already chosen there is kept.
 */
#include "platform/headless.h"

#include <QByteArray>
#include <QtGlobal>

namespace Headless
{

void UseOffscreenWithoutDisplay()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
}

} // namespace Headless
