#include "media/sound.h"

#include "media/wav.h"
#include "platform/soundthread.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QCoreApplication>
#include <QIODevice>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>

Q_LOGGING_CATEGORY(lcSound, "tavel.sound", QtWarningMsg)

namespace
{

// What the sound server holds ahead of what is heard. Enough to ride out a busy moment; a stop
// does not wait for it, since the stream is dropped at once.
constexpr int kBufferMs = 250;
// Silence after a one-shot, so the sound's last samples are surely out before the stream closes.
constexpr int kTailMs = 200;

// The device's format in the converter's terms; nothing for a sample format it does not write.
std::optional<TPcmFormat> PcmFormatOf(const QAudioFormat &format)
{
    TPcmFormat pcm { format.sampleRate(), format.channelCount(), TSampleType::Int16 };
    switch (format.sampleFormat()) {
    case QAudioFormat::UInt8:
        pcm.sampleType = TSampleType::UInt8;
        break;
    case QAudioFormat::Int16:
        pcm.sampleType = TSampleType::Int16;
        break;
    case QAudioFormat::Int32:
        pcm.sampleType = TSampleType::Int32;
        break;
    case QAudioFormat::Float:
        pcm.sampleType = TSampleType::Float32;
        break;
    default:
        return std::nullopt;
    }
    return pcm;
}

// Feeds the sink, converting the clip as it goes (a long file starts at once): round and round for
// a loop, so the joint has no gap, or once followed by a short silence and then the end.
class TClipDevice : public QIODevice
{
public:
    TClipDevice(TPcmClip clip, const TPcmFormat &format, bool looped, QObject *parent)
        : QIODevice(parent)
        , m_clip(std::move(clip))
        , m_format(format)
        , m_frameBytes(format.BytesPerFrame())
        , m_frames(RenderedFrames(m_clip, format.sampleRate))
        , m_looped(looped)
        , m_tailLeft(looped ? 0 : qint64(format.sampleRate) * kTailMs / 1000)
    {
    }

    bool isSequential() const override { return true; }

    qint64 bytesAvailable() const override
    {
        // A loop never runs dry; some sinks read no more than announced.
        if (m_looped)
            return qint64(1) << 30;
        return (m_frames - m_pos + m_tailLeft) * m_frameBytes + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // Sinks take whole frames only.
        const qint64 wanted = maxSize / m_frameBytes;
        qint64 done = 0;
        while (done < wanted) {
            if (m_pos < m_frames) {
                const qint64 n = std::min(wanted - done, m_frames - m_pos);
                RenderPcm(m_clip, m_format, m_pos, n, data + done * m_frameBytes);
                m_pos += n;
                done += n;
            } else if (m_looped) {
                m_pos = 0;
            } else if (m_tailLeft > 0) {
                const qint64 n = std::min(wanted - done, m_tailLeft);
                const char silence = m_format.sampleType == TSampleType::UInt8 ? '\x80' : '\0';
                std::memset(data + done * m_frameBytes, silence, size_t(n * m_frameBytes));
                m_tailLeft -= n;
                done += n;
            } else {
                break;
            }
        }
        return done * m_frameBytes;
    }

    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const TPcmClip m_clip;
    const TPcmFormat m_format;
    const qint64 m_frameBytes;
    const qint64 m_frames;
    const bool m_looped;
    qint64 m_tailLeft;
    qint64 m_pos = 0;
};

// A format the device takes for the clip: its own rate, at most two channels, its own sample type
// where possible; else the device's preferred format, into which the clip is converted.
QAudioFormat ChooseFormat(const QAudioDevice &device, const TPcmClip &clip)
{
    QAudioFormat::SampleFormat own = QAudioFormat::Float;
    if (clip.sampleType == TSampleType::UInt8)
        own = QAudioFormat::UInt8;
    else if (clip.sampleType == TSampleType::Int16)
        own = QAudioFormat::Int16;
    else if (clip.sampleType == TSampleType::Int24 || clip.sampleType == TSampleType::Int32)
        own = QAudioFormat::Int32;
    for (const QAudioFormat::SampleFormat sampleFormat : { own, QAudioFormat::Int16 }) {
        QAudioFormat format;
        format.setSampleRate(clip.sampleRate);
        format.setChannelCount(std::min(clip.channels, 2));
        format.setSampleFormat(sampleFormat);
        if (device.isFormatSupported(format))
            return format;
    }
    return device.preferredFormat();
}

// Lives on the sound thread: reads the file, converts it, and owns the sink that plays it.
class TSoundWorker : public QObject
{
public:
    explicit TSoundWorker(const std::atomic<quint64> &latest)
        : m_latest(latest)
    {
        m_releaseTimer.setSingleShot(true);
        connect(&m_releaseTimer, &QTimer::timeout, this, &TSoundWorker::Release);
    }
    ~TSoundWorker() override { Release(); }

    void Play(const QString &fileName, bool looped, quint64 request)
    {
        Release();
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return;
        QString error;
        std::optional<TPcmClip> clip = m_clips.Load(fileName, &error);
        if (!clip)
            qCDebug(lcSound) << error;
        const bool chime = !clip;
        if (chime)
            clip = MakeChime(device.preferredFormat().sampleRate());
        // A request made while the file was read replaces this one.
        if (request != m_latest.load() || clip->FrameCount() == 0)
            return;

        if (chime && looped) {
            const qint64 pauseFrames = qint64(clip->sampleRate) * kChimePauseMs / 1000;
            clip->data.append(QByteArray(pauseFrames * clip->BytesPerFrame(), '\0'));
        }
        const QAudioFormat format = ChooseFormat(device, *clip);
        const std::optional<TPcmFormat> pcm = PcmFormatOf(format);
        if (!pcm || !CanRender(*clip, *pcm) || RenderedFrames(*clip, pcm->sampleRate) == 0)
            return;

        m_sink = new QAudioSink(device, format, this);
        m_sink->setBufferSize(format.bytesForDuration(kBufferMs * 1000));
        m_looped = looped;
        m_device = new TClipDevice(std::move(*clip), *pcm, looped, m_sink);
        m_device->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        connect(m_sink, &QAudioSink::stateChanged, this, &TSoundWorker::SinkStateChanged);
        m_sink->start(m_device);
        if (m_sink->state() == QAudio::StoppedState) {
            qCDebug(lcSound) << "the sound device refused" << format << m_sink->error();
            Release();
        }
    }

    void Release()
    {
        m_releaseTimer.stop();
        if (!m_sink)
            return;
        m_sink->disconnect(this);
        m_sink->stop();
        // Qt's audio sink may run the event loop while it is destroyed; leave that for later.
        m_sink->deleteLater();
        m_sink = nullptr;
        m_device = nullptr;
    }

private:
    void SinkStateChanged(QAudio::State state)
    {
        if (state == QAudio::StoppedState) {
            m_releaseTimer.start(0);
        } else if (state == QAudio::IdleState && !m_looped && m_device && m_device->atEnd()) {
            // All is handed over; close once the server's buffer has surely played out.
            const qint32 bytes = qint32(std::min<qsizetype>(m_sink->bufferSize(), INT32_MAX));
            const qint64 bufferedMs = m_sink->format().durationForBytes(bytes) / 1000;
            m_releaseTimer.start(int(std::clamp<qint64>(bufferedMs, kBufferMs, 5000)) + kTailMs);
        }
    }

    const std::atomic<quint64> &m_latest;
    QAudioSink *m_sink = nullptr;
    TClipDevice *m_device = nullptr;
    bool m_looped = false;
    TClipCache m_clips;
    QTimer m_releaseTimer { this }; // a child, so it moves to the sound thread with us
};

// The thread the worker lives on; the worker ends with it, on it.
class TSoundThread : public QThread
{
public:
    TSoundWorker *worker = nullptr;

protected:
    void run() override
    {
        const TSoundThreadScope scope;
        exec();
        delete worker;
    }
};

// The sound runs on a thread of its own, so neither reading a long file nor a busy user-interface
// thread can hold up the stream. Requests are posted; one overtaken by a newer one is dropped.
class TQtSound : public ISound
{
public:
    TQtSound()
    {
        if (!QCoreApplication::instance())
            return;
        // Qt's device list and its connection to the sound server are made here, so they
        // belong to the user-interface thread, which outlives ours.
        QMediaDevices::audioOutputs();
        m_worker = new TSoundWorker(m_latest);
        m_worker->moveToThread(&m_thread);
        m_thread.worker = m_worker;
        m_thread.setObjectName(QStringLiteral("sound"));
        m_thread.start(QThread::HighPriority);
    }

    void PlayLooped(const QString &fileName) override { Post(fileName, true, true); }
    void PlayOnce(const QString &fileName) override { Post(fileName, true, false); }
    void Stop() override { Post({}, false, false); }

    // Ends the thread while the application still exists; later requests are ignored.
    void Shutdown()
    {
        if (!m_worker)
            return;
        m_worker = nullptr;
        m_thread.quit();
        if (!m_thread.wait(2000))
            qCWarning(lcSound) << "the sound thread did not end";
    }

private:
    void Post(const QString &fileName, bool play, bool looped)
    {
        if (!m_worker)
            return;
        const quint64 request = ++m_latest;
        TSoundWorker *worker = m_worker;
        const std::atomic<quint64> &latest = m_latest;
        QMetaObject::invokeMethod(
            worker,
            [worker, &latest, request, fileName, play, looped] {
                if (request != latest.load())
                    return;
                if (play)
                    worker->Play(fileName, looped, request);
                else
                    worker->Release();
            },
            Qt::QueuedConnection);
    }

    TSoundThread m_thread;
    TSoundWorker *m_worker = nullptr;
    std::atomic<quint64> m_latest { 0 };
};

TQtSound *g_systemSound = nullptr;

void ShutDownSystemSound()
{
    if (g_systemSound)
        g_systemSound->Shutdown();
}

} // namespace

ISound &SystemSound()
{
    // Never destroyed: its thread is ended when the application goes, before Qt's sound
    // back end is taken down.
    if (!g_systemSound) {
        g_systemSound = new TQtSound;
        qAddPostRoutine(ShutDownSystemSound);
    }
    return *g_systemSound;
}
