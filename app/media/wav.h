#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <deque>
#include <optional>
#include <tuple>

// Sound clips in memory: the WAV reader, the conversion to what an output device takes, and the
// built-in chime that stands in for a sound that cannot be played.

enum class TSampleType { UInt8, Int16, Int24, Int32, Float32, Float64 };
int BytesPerSample(TSampleType type);

// Interleaved little-endian frames exactly as the file stores them; whole frames only.
struct TPcmClip {
    int sampleRate = 0;
    int channels = 0;
    TSampleType sampleType = TSampleType::Int16;
    QByteArray data;

    int BytesPerSample() const;
    int BytesPerFrame() const { return BytesPerSample() * channels; }
    qint64 FrameCount() const;
    qint64 DurationUSecs() const;
    // One sample scaled to -1..1 (a float sample is passed through as stored, NaN as 0).
    double Sample(qint64 frame, int channel) const;
};

constexpr int kMaxWavChannels = 8;
constexpr int kMinWavRate = 1000;
constexpr int kMaxWavRate = 768000;

// Reads a RIFF/WAVE file from memory: integer PCM of 8 (unsigned) to 32 bits, IEEE float of 32 or
// 64 bits, plain or WAVE_FORMAT_EXTENSIBLE; chunks in any order. Sizes that run past the end are
// cut to what is there. Never reads outside `bytes`. On failure returns nothing and says why.
// Pass the bytes with std::move to spare a copy of the samples.
std::optional<TPcmClip> ParseWav(QByteArray bytes, QString *error = nullptr);

// What an output takes: interleaved host-endian frames of unsigned 8-bit, signed 16- or 32-bit or
// 32-bit float samples.
struct TPcmFormat {
    int sampleRate = 0;
    int channels = 0;
    TSampleType sampleType = TSampleType::Int16;

    int BytesPerSample() const { return ::BytesPerSample(sampleType); }
    int BytesPerFrame() const { return BytesPerSample() * channels; }
};

// Conversion of the clip's sound into `format`: channels are mixed down or spread, and the rate is
// converted by linear interpolation when it differs.
bool CanRender(const TPcmClip &clip, const TPcmFormat &format);
// How many frames the clip has at `rate`.
qint64 RenderedFrames(const TPcmClip &clip, int rate);
// Writes output frames [first, first + frames) to dst (frames * bytesPerFrame bytes), so a player
// converts as it goes. False, writing nothing, for a format or a range it cannot serve.
bool RenderPcm(
    const TPcmClip &clip, const TPcmFormat &format, qint64 first, qint64 frames, char *dst);
// The whole clip converted; empty for a format it cannot write.
QByteArray RenderPcm(const TPcmClip &clip, const TPcmFormat &format);
// The clip as a WAVE file in memory, 16-bit PCM at its own rate with at most two channels: what
// the system's own sound player takes. Empty for a clip it cannot convert.
QByteArray WavImage(const TPcmClip &clip);

// A file larger than this is not read (a WAV of about an hour of CD sound still fits).
constexpr qint64 kMaxFileBytes = qint64(1) << 30;

// Whether a file would play, asked before it is needed: a plain file (no folder, FIFO or device)
// of at most kMaxFileBytes whose chunks, as far as its first kWavCheckBytes hold them, make a
// clip with sound. Reads no more than that, so a large file costs no more than a small one.
// false, saying why, otherwise.
constexpr qint64 kWavCheckBytes = 1024 * 1024;
bool CheckWavFile(const QString &fileName, QString *error = nullptr);

// The program plays the same two files again and again (music at each draw, the result sound at
// its end): the last clips read are kept while their files stay unchanged.
class TClipCache
{
public:
    // The clip of a WAV file; nothing, saying why, for a file that cannot be read or played.
    std::optional<TPcmClip> Load(const QString &fileName, QString *error = nullptr);

private:
    static constexpr size_t kKept = 2;
    struct TEntry {
        std::tuple<QString, qint64, QDateTime> key;
        TPcmClip clip;
    };
    std::deque<TEntry> m_entries;
};

// The short two-tone chime (16-bit mono) played in place of a missing or unplayable file.
TPcmClip MakeChime(int sampleRate = 44100);
// The chime standing in for looped music repeats with a pause, as a signal rather than a tone.
constexpr int kChimePauseMs = 700;
