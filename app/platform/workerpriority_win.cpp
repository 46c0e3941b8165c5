#include "platform/workerpriority.h"

// Windows honours the pool's low thread priority: nothing more to do.
void LowerWorkerPriority()
{
}
