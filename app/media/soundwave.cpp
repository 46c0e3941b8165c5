// The sound through the system's own player (platform/waveplayer), for builds without Qt
// Multimedia (TAVEL_SYSTEM_SOUND, the Windows build). Each file is read and converted to a plain
// 16-bit WAVE image on a thread of its own, so a long file never holds up the window; the player
// plays it asynchronously. A request overtaken by a newer one is dropped.

#include "media/sound.h"

#include "media/wav.h"
#include "platform/waveplayer.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QThread>

#include <atomic>

Q_LOGGING_CATEGORY(lcSound, "tavel.sound", QtWarningMsg)

namespace
{

// The rate of the chime: every system player takes it.
constexpr int kChimeRate = 44100;

class TWaveSound : public ISound
{
public:
    TWaveSound()
    {
        if (!QCoreApplication::instance())
            return;
        m_worker = new QObject;
        m_worker->moveToThread(&m_thread);
        m_thread.setObjectName(QStringLiteral("sound"));
        m_thread.start(QThread::HighPriority);
    }

    void PlayLooped(const QString &fileName) override { Post(fileName, true, true); }
    void PlayOnce(const QString &fileName) override { Post(fileName, true, false); }
    void Stop() override { Post({}, false, false); }

    // Ends the thread and the sound while the application still exists; later requests are
    // ignored.
    void Shutdown()
    {
        if (!m_worker)
            return;
        m_thread.quit();
        if (!m_thread.wait(2000)) {
            qCWarning(lcSound) << "the sound thread did not end";
            return; // the worker may still be in use
        }
        delete m_worker;
        m_worker = nullptr;
        WavePlayer::Stop();
    }

private:
    void Post(const QString &fileName, bool play, bool looped)
    {
        if (!m_worker)
            return;
        const quint64 request = ++m_latest;
        QMetaObject::invokeMethod(
            m_worker,
            [this, request, fileName, play, looped] {
                if (request != m_latest.load())
                    return;
                if (play)
                    Play(fileName, looped, request);
                else
                    WavePlayer::Stop();
            },
            Qt::QueuedConnection);
    }

    // On the sound thread.
    void Play(const QString &fileName, bool looped, quint64 request)
    {
        QString error;
        std::optional<TPcmClip> clip = m_clips.Load(fileName, &error);
        if (!clip) {
            qCDebug(lcSound) << error;
            clip = MakeChime(kChimeRate);
            if (looped) {
                const qint64 pauseFrames = qint64(clip->sampleRate) * kChimePauseMs / 1000;
                clip->data.append(QByteArray(pauseFrames * clip->BytesPerFrame(), '\0'));
            }
        }
        QByteArray image = WavImage(*clip);
        // A request made while the file was read replaces this one.
        if (request != m_latest.load())
            return;
        if (image.isEmpty() || clip->FrameCount() == 0) {
            WavePlayer::Stop();
            return;
        }
        if (!WavePlayer::Play(std::move(image), looped))
            qCDebug(lcSound) << "the system did not play" << fileName;
    }

    QThread m_thread;
    QObject *m_worker = nullptr; // lives on m_thread; the requests run in its name
    std::atomic<quint64> m_latest { 0 };
    TClipCache m_clips; // used on the sound thread only
};

TWaveSound *g_systemSound = nullptr;

void ShutDownSystemSound()
{
    if (g_systemSound)
        g_systemSound->Shutdown();
}

} // namespace

ISound &SystemSound()
{
    // Never destroyed: its thread is ended when the application goes.
    if (!g_systemSound) {
        g_systemSound = new TWaveSound;
        qAddPostRoutine(ShutDownSystemSound);
    }
    return *g_systemSound;
}
