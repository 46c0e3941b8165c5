#include "platform/workerpriority.h"

#include <algorithm>
#include <cerrno>

#include <sys/resource.h>
#include <unistd.h>

namespace
{
// How much nicer than the UI thread the decoding workers are. At 5 a waking UI thread still waited
// for a core now and then (99th percentile of a tick over 10,000 photos 3 to 5 ms on two cores);
// at 10 it takes one at once (about 2 ms). Another busy program still leaves the workers a tenth
// of a core each, and a photo that is late makes its tick wait, never freeze.
constexpr int kWorkerNiceness = 10;
// The nicest there is. Not the idle scheduling class: that one gets next to nothing while any
// other program runs, and a folder would never be prepared on a machine that is busy.
constexpr int kLowestNiceness = 19;

void Lower(int niceness)
{
    const id_t thread = id_t(gettid());
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        setpriority(PRIO_PROCESS, thread, std::min(19, current + niceness));
}
} // namespace

void LowerWorkerPriority()
{
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    Lower(kWorkerNiceness);
}

void LowestWorkerPriority()
{
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    Lower(kLowestNiceness);
}
