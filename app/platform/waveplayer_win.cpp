#include "platform/waveplayer.h"

#include <QMutex>

#include "platform/win32.h"

#include <mmsystem.h>

#ifdef _MSC_VER
#pragma comment(lib, "winmm.lib")
#endif

namespace
{

// PlaySoundW reads the image while it plays: it stays here until the next call stops it.
QMutex g_lock;
QByteArray g_playing;

void StopLocked()
{
    // Returns once the player has let go of the image.
    PlaySoundW(nullptr, nullptr, 0);
    g_playing.clear();
}

} // namespace

namespace WavePlayer
{

bool Play(QByteArray image, bool looped)
{
    const QMutexLocker lock(&g_lock);
    StopLocked();
    if (image.isEmpty())
        return false;
    g_playing = std::move(image);
    const DWORD flags = SND_MEMORY | SND_ASYNC | SND_NODEFAULT | (looped ? SND_LOOP : 0);
    if (PlaySoundW(reinterpret_cast<LPCWSTR>(g_playing.constData()), nullptr, flags))
        return true;
    g_playing.clear();
    return false;
}

void Stop()
{
    const QMutexLocker lock(&g_lock);
    StopLocked();
}

} // namespace WavePlayer
