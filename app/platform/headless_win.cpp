/*
 * Does nothing here, so callers need no platform check.
 */
#include "platform/headless.h"

namespace Headless
{

void UseOffscreenWithoutDisplay()
{
}

} // namespace Headless
