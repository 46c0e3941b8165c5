#pragma once

#include <QByteArray>

// The system's own player of one sound at a time, given as a WAVE file in memory; it plays on its
// own and returns at once. On Windows the multimedia system's PlaySoundW. Elsewhere there is none
// (Play returns false): the program plays through Qt Multimedia there (media/sound.cpp).
namespace WavePlayer
{
// Replaces what plays. False when the system cannot play it (no sound device, say).
bool Play(QByteArray image, bool looped);
void Stop();
} // namespace WavePlayer
