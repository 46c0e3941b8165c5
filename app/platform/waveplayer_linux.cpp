/*
 * Play refuses every sound, so Stop has nothing to end.
 */
#include "platform/waveplayer.h"

namespace WavePlayer
{

bool Play(QByteArray, bool)
{
    return false;
}

void Stop()
{
}

} // namespace WavePlayer
