#include "platform/workerpriority.h"

// Windows honours the pools' low thread priorities: nothing more to do.
void LowerWorkerPriority()
{
}

void LowestWorkerPriority()
{
}
