#pragma once

#include <QString>

// The program's one sound channel: asynchronous, one sound at a time; a new sound replaces the
// one that plays. A missing or unplayable file plays a short built-in chime instead. With no
// audio device nothing plays and nothing fails.
class ISound
{
public:
    virtual ~ISound() = default;
    virtual void PlayLooped(const QString &fileName) = 0; // over and over until stopped
    virtual void PlayOnce(const QString &fileName) = 0; // once, to its very end
    virtual void Stop() = 0;
};

// The real sound output: Qt Multimedia, or the system's own player where the build chooses it
// (TAVEL_SYSTEM_SOUND).
ISound &SystemSound();
