/*
 * Turns the bytes of a WAV file into a clip and the clip into samples an output can play. Parsing
 * only locates the chunks and cuts the sample bytes out unchanged; decoding to doubles,
 * resampling, channel mixing and encoding happen later, frame by frame, in RenderPcm. WavImage
 * puts a header before such rendered samples, and TClipCache::Load keeps parsed clips so that
 * repeated plays skip the disk. Clip data stays little-endian while rendered output is
 * host-endian, so code that crosses between the two must convert.
 */
#include "media/wav.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "platform/files.h"

namespace
{

constexpr quint16 kTagPcm = 1;
constexpr quint16 kTagFloat = 3;
// With this tag the real format tag is in the first bytes of the subformat GUID; ParseWav swaps it
// in before it picks a sample type.
constexpr quint16 kTagExtensible = 0xFFFE;

// Bytes 4..15 of every WAVE_FORMAT_EXTENSIBLE subformat GUID; bytes 0..3 hold the format tag.
constexpr unsigned char kSubformatTail[12]
    = { 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 };

// Generous cap on what RenderPcm allocates; beyond it the clip counts as unplayable.
constexpr qint64 kMaxRenderedBytes = qint64(1) << 31;

// A byte range within the file image. ParseWav cuts the size to the bytes present, so a span can
// be read without a further check against the end.
struct TSpan {
    qint64 start = 0;
    qint64 size = 0;
};

// Reads byte by byte order, not host order, and p need not be aligned, which matters because
// chunks can start at odd offsets.
quint16 U16(const char *p)
{
    return qFromLittleEndian<quint16>(p);
}

quint32 U32(const char *p)
{
    return qFromLittleEndian<quint32>(p);
}

// Reads four bytes, so the caller must know they exist. Bytes of 0x80 and above fail whether char
// is signed or not.
bool IsChunkId(const char *p)
{
    return std::all_of(p, p + 4, [](char c) { return c >= 0x20 && c < 0x7F; });
}

// Lets a parser report and return in one statement; callers that return bool use it for the
// message alone and drop the result.
std::optional<TPcmClip> Fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return std::nullopt;
}

// The sample type for a format tag and a container of `bytes` bytes holding `bits` bits.
std::optional<TSampleType> SampleTypeFor(quint16 tag, int bytes)
{
    if (tag == kTagPcm) {
        switch (bytes) {
        case 1:
            return TSampleType::UInt8;
        case 2:
            return TSampleType::Int16;
        case 3:
            return TSampleType::Int24;
        case 4:
            return TSampleType::Int32;
        }
    } else if (tag == kTagFloat) {
        if (bytes == 4)
            return TSampleType::Float32;
        if (bytes == 8)
            return TSampleType::Float64;
    }
    // Reached for sizes without a sample type, such as 16-bit float or PCM wider than 4 bytes.
    return std::nullopt;
}

// Mixes one source frame into the channels of the output: mono is spread, everything is averaged
// for a mono output, and more than two channels fold into left and right.
void MixFrame(const double *in, int inChannels, double *out, int outChannels)
{
    // Equal counts keep their channel order, even above two. The later cases rely on this order of
    // tests: past the mono checks both sides have at least two channels, so in[1] and out[1]
    // exist.
    if (inChannels == outChannels) {
        std::copy(in, in + inChannels, out);
        return;
    }
    if (outChannels == 1) {
        double sum = 0;
        for (int c = 0; c < inChannels; ++c)
            sum += in[c];
        out[0] = sum / inChannels;
        return;
    }
    if (inChannels == 1) {
        std::fill(out, out + outChannels, in[0]);
        return;
    }
    double left = in[0];
    double right = in[1];
    if (inChannels > 2) {
        double rest = 0;
        for (int c = 2; c < inChannels; ++c)
            rest += in[c];
        // Left and right are averages of their own channel and the shared rest, so they cannot
        // exceed the input's range. With 6 channels, left is (in[0] + in[2] + in[3] + in[4] +
        // in[5]) / 5.
        left = (left + rest) / (inChannels - 1);
        right = (right + rest) / (inChannels - 1);
    }
    out[0] = left;
    out[1] = right;
    // Outputs beyond the first two stay silent when a clip with several channels is played on more
    // than two.
    std::fill(out + 2, out + outChannels, 0.0);
}

// Encodes one sample in host byte order. NaN is caught first because clamp would let it through
// and rounding it gives no defined number; memcpy is used since dst may be unaligned.
void WriteSample(double value, TSampleType type, char *dst)
{
    const double x = std::isnan(value) ? 0.0 : std::clamp(value, -1.0, 1.0);
    switch (type) {
    case TSampleType::UInt8: {
        // Maps -1, 0 and 1 to 1, 128 and 255; 128 is the silence level of unsigned samples.
        const quint8 v = quint8(std::lround(x * 127.0) + 128);
        std::memcpy(dst, &v, sizeof v);
        break;
    }
    case TSampleType::Int16: {
        // Scaling by 32767 keeps +1 within range. As Sample divides by 32768, a stored 32767 comes
        // back as 32766; only the direct copy in RenderPcm is exact.
        const qint16 v = qint16(std::lround(x * 32767.0));
        std::memcpy(dst, &v, sizeof v);
        break;
    }
    case TSampleType::Int32: {
        const qint32 v = qint32(std::llround(x * 2147483647.0));
        std::memcpy(dst, &v, sizeof v);
        break;
    }
    case TSampleType::Float32: {
        const float v = float(x);
        std::memcpy(dst, &v, sizeof v);
        break;
    }
    // Int24 and Float64 write nothing; CanRender turns those output types away beforehand.
    default:
        break;
    }
}

// True when the clip's bytes already are samples of the output's type (device formats are
// host-endian; a float clip may hold NaN, which the conversion silences).
bool StoredAs(TSampleType clip, TSampleType output)
{
    if constexpr (std::endian::native != std::endian::little)
        return false;
    return clip == output
        && (clip == TSampleType::UInt8 || clip == TSampleType::Int16 || clip == TSampleType::Int32);
}

// Only the low 16 bits are written, low byte first, whatever the host's byte order.
void PutU16(QByteArray &out, quint32 value)
{
    out.append(char(value & 0xFF)).append(char(value >> 8 & 0xFF));
}

void PutU32(QByteArray &out, quint32 value)
{
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

} // namespace

int BytesPerSample(TSampleType type)
{
    switch (type) {
    case TSampleType::UInt8:
        return 1;
    case TSampleType::Int16:
        return 2;
    case TSampleType::Int24:
        return 3;
    case TSampleType::Int32:
    case TSampleType::Float32:
        return 4;
    case TSampleType::Float64:
        return 8;
    }
    // A value outside the enum gives 0, which FrameCount then treats as a clip without frames.
    return 0;
}

int TPcmClip::BytesPerSample() const
{
    return ::BytesPerSample(sampleType);
}

qint64 TPcmClip::FrameCount() const
{
    // A default clip has no channels and so a frame size of 0; the test avoids dividing by it.
    const int frameBytes = BytesPerFrame();
    return frameBytes > 0 ? data.size() / frameBytes : 0;
}

qint64 TPcmClip::DurationUSecs() const
{
    // Multiplying first keeps the fraction of a second: 22050 frames at 44100 give 500000, where
    // dividing first would give 0.
    return sampleRate > 0 ? FrameCount() * 1'000'000 / sampleRate : 0;
}

// Does no range check: frame must lie in 0..FrameCount() - 1 and channel in 0..channels - 1.
// RenderPcm ensures this through its own range test.
double TPcmClip::Sample(qint64 frame, int channel) const
{
    const char *s = data.constData() + (frame * channels + channel) * BytesPerSample();
    switch (sampleType) {
    case TSampleType::UInt8:
        return (int(quint8(*s)) - 128) / 128.0;
    case TSampleType::Int16:
        return qint16(U16(s)) / 32768.0;
    case TSampleType::Int24: {
        const quint32 u
            = quint32(quint8(s[0])) | quint32(quint8(s[1])) << 8 | quint32(quint8(s[2])) << 16;
        // Shifting the three bytes to the top puts their sign bit at bit 31. FF FF FF becomes
        // 0xFFFFFF00, that is -256, and so -1/8388608.
        return qint32(u << 8) / 2147483648.0;
    }
    case TSampleType::Int32:
        return qint32(U32(s)) / 2147483648.0;
    case TSampleType::Float32: {
        const float v = std::bit_cast<float>(U32(s));
        return std::isnan(v) ? 0.0 : double(v);
    }
    case TSampleType::Float64: {
        const double v = std::bit_cast<double>(qFromLittleEndian<quint64>(s));
        return std::isnan(v) ? 0.0 : v;
    }
    }
    return 0.0;
}

std::optional<TPcmClip> ParseWav(QByteArray bytes, QString *error)
{
    const qint64 size = bytes.size();
    const char *p = bytes.constData();
    if (size < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0)
        return Fail(error, QStringLiteral("not a RIFF/WAVE file"));

    // The RIFF size is ignored: recorders that were cut off leave it at 0 or at its maximum.
    std::optional<TSpan> fmt;
    std::optional<TSpan> data;
    qint64 pos = 12;
    // Only the spans are noted here, so data may come before fmt. The first chunk of each kind
    // counts, and the walk ends once both are found or fewer than 8 bytes remain for a header.
    while (pos + 8 <= size && !(fmt && data)) {
        const char *header = p + pos;
        const qint64 declared = U32(header + 4);
        const qint64 start = pos + 8;
        // The span is cut to the bytes present, but the walk below moves on by the declared size.
        // In 64 bits that sum cannot overflow, and a size past the end simply ends the loop.
        const TSpan body { start, std::min(declared, size - start) };
        if (!fmt && std::memcmp(header, "fmt ", 4) == 0)
            fmt = body;
        else if (!data && std::memcmp(header, "data", 4) == 0)
            data = body;
        pos = start + declared;
        // Odd chunks are padded to an even size, but some writers forget the pad byte: then a
        // chunk id starts right at the odd position.
        if (declared & 1) {
            // If an odd chunk ends at 25, the next header is taken at 25 only when an id stands
            // there and none at 26; in doubt the pad byte is assumed.
            const bool unpadded = pos + 8 <= size && IsChunkId(p + pos)
                && !(pos + 9 <= size && IsChunkId(p + pos + 1));
            if (!unpadded)
                ++pos;
        }
    }

    if (!fmt)
        return Fail(error, QStringLiteral("no fmt chunk"));
    // The basic fields fill 16 bytes, the last of them read at offset 14.
    if (fmt->size < 16)
        return Fail(error, QStringLiteral("fmt chunk too short"));
    const char *f = p + fmt->start;
    quint16 tag = U16(f);
    const int channels = U16(f + 2);
    const quint32 rate = U32(f + 4);
    const int blockAlign = U16(f + 12);
    const int bits = U16(f + 14);
    if (tag == kTagExtensible) {
        // The GUID begins at offset 24 and is 16 bytes long, hence 40.
        if (fmt->size < 40)
            return Fail(error, QStringLiteral("extensible fmt chunk too short"));
        const char *guid = f + 24;
        if (U32(guid) > 0xFFFF || std::memcmp(guid + 4, kSubformatTail, sizeof kSubformatTail) != 0)
            return Fail(error, QStringLiteral("unknown extensible subformat"));
        tag = quint16(U32(guid));
    }
    // Must come before the block alignment is divided by the channel count, which a file may give
    // as 0.
    if (channels < 1 || channels > kMaxWavChannels)
        return Fail(error, QStringLiteral("unsupported channel count %1").arg(channels));
    if (rate < quint32(kMinWavRate) || rate > quint32(kMaxWavRate))
        return Fail(error, QStringLiteral("unsupported sample rate %1").arg(rate));
    if (bits < 1)
        return Fail(error, QStringLiteral("no sample size"));

    // A sample sits left-justified in a container of whole bytes; the block alignment may announce
    // a larger container than the bit count needs (24 bits in 32, say).
    int container = (bits + 7) / 8;
    // For 24-bit stereo with a block alignment of 8, the container grows from 3 to 4 bytes. An
    // alignment that is zero, too small or uneven is ignored, and the bit count decides.
    if (tag == kTagPcm && blockAlign % channels == 0 && blockAlign / channels > container
        && blockAlign / channels <= 4)
        container = blockAlign / channels;
    const std::optional<TSampleType> type = SampleTypeFor(tag, container);
    if (!type)
        return Fail(
            error, QStringLiteral("unsupported sample format %1 with %2 bits").arg(tag).arg(bits));

    if (!data)
        return Fail(error, QStringLiteral("no data chunk"));

    TPcmClip clip;
    clip.sampleRate = int(rate);
    clip.channels = channels;
    clip.sampleType = *type;
    const qint64 frameBytes = clip.BytesPerFrame();
    // Drops a partial last frame: 1003 bytes of 4-byte frames leave 1000. An empty data chunk
    // still yields a clip, with no frames, so callers have to check FrameCount.
    const qint64 usable = data->size / frameBytes * frameBytes;
    clip.data = std::move(bytes);
    // The tail goes first, while data->start still counts from the beginning of the file; removing
    // the front first would shift that offset.
    clip.data.truncate(data->start + usable);
    clip.data.remove(0, data->start);
    return clip;
}

bool CanRender(const TPcmClip &clip, const TPcmFormat &format)
{
    // The types WriteSample can encode. The positive rates and channel counts required below also
    // keep the divisions in RenderPcm and MixFrame away from zero.
    const bool writable = format.sampleType == TSampleType::UInt8
        || format.sampleType == TSampleType::Int16 || format.sampleType == TSampleType::Int32
        || format.sampleType == TSampleType::Float32;
    return clip.channels >= 1 && clip.channels <= kMaxWavChannels && clip.sampleRate > 0
        && format.channels >= 1 && format.sampleRate > 0 && writable;
}

qint64 RenderedFrames(const TPcmClip &clip, int rate)
{
    // Rounds down, so the last output frame still falls inside the source: 1000 frames from 44100
    // to 48000 give 1088, and frame 1087 reads at source position 998.7.
    return clip.sampleRate > 0 && rate > 0 ? clip.FrameCount() * rate / clip.sampleRate : 0;
}

// Each output frame is computed from its index alone, with nothing carried between calls, so a
// clip rendered in consecutive pieces equals one rendered whole.
bool RenderPcm(
    const TPcmClip &clip, const TPcmFormat &format, qint64 first, qint64 frames, char *dst)
{
    if (!CanRender(clip, format) || first < 0 || frames < 0
        || first + frames > RenderedFrames(clip, format.sampleRate))
        return false;
    const int outChannels = format.channels;
    const int outRate = format.sampleRate;
    const int outSampleBytes = format.BytesPerSample();
    const TSampleType outType = format.sampleType;
    const int inRate = clip.sampleRate;
    // Besides being faster, the copy keeps the samples bit for bit, which the way through doubles
    // does not.
    if (outRate == inRate && outChannels == clip.channels && StoredAs(clip.sampleType, outType)) {
        const qint64 frameBytes = clip.BytesPerFrame();
        std::memcpy(dst, clip.data.constData() + first * frameBytes, size_t(frames * frameBytes));
        return true;
    }

    const qint64 inFrames = clip.FrameCount();
    std::vector<double> a(clip.channels), b(clip.channels), in(clip.channels), mixed(outChannels);
    for (qint64 i = first; i < first + frames; ++i) {
        // Position in the source as a whole frame plus a fraction, in exact integer steps.
        const qint64 scaled = i * inRate;
        // From 44100 to 48000, output frame 2 gives 88200: source frame 1 and fraction 0.8375.
        // Working from the index keeps rounding errors from adding up over a long clip.
        const qint64 frame = scaled / outRate;
        const double fraction = double(scaled % outRate) / outRate;
        for (int c = 0; c < clip.channels; ++c)
            a[c] = clip.Sample(frame, c);
        // At equal rates the fraction is 0 and the frame is used as it is. The last source frame
        // has no successor, so it is held instead of read past.
        if (fraction > 0 && frame + 1 < inFrames) {
            for (int c = 0; c < clip.channels; ++c) {
                b[c] = clip.Sample(frame + 1, c);
                in[c] = a[c] + (b[c] - a[c]) * fraction;
            }
        } else {
            in = a;
        }
        MixFrame(in.data(), clip.channels, mixed.data(), outChannels);
        for (int c = 0; c < outChannels; ++c, dst += outSampleBytes)
            WriteSample(mixed[c], outType, dst);
    }
    return true;
}

QByteArray RenderPcm(const TPcmClip &clip, const TPcmFormat &format)
{
    if (!CanRender(clip, format))
        return {};
    const qint64 frames = RenderedFrames(clip, format.sampleRate);
    // Checked before allocating. Callers see the same empty array for a refused clip and for one
    // without frames.
    if (frames * format.BytesPerFrame() > kMaxRenderedBytes)
        return {};
    QByteArray out(frames * format.BytesPerFrame(), Qt::Uninitialized);
    RenderPcm(clip, format, 0, frames, out.data());
    return out;
}

QByteArray WavImage(const TPcmClip &clip)
{
    // Keeping the clip's own rate means no interpolation; clips with more than two channels are
    // folded to stereo by MixFrame.
    const TPcmFormat format { clip.sampleRate, std::min(clip.channels, 2), TSampleType::Int16 };
    if (!CanRender(clip, format))
        return {};
    const qint64 frames = RenderedFrames(clip, format.sampleRate);
    // The RIFF sizes are 32-bit.
    if (frames * format.BytesPerFrame() > kMaxRenderedBytes - 44)
        return {};
    const quint32 dataBytes = quint32(frames * format.BytesPerFrame());
    QByteArray image;
    image.reserve(44 + qsizetype(dataBytes));
    image.append("RIFF");
    // The RIFF size counts what follows its own field: the whole image less 8 bytes.
    PutU32(image, 36 + dataBytes);
    image.append("WAVEfmt ");
    PutU32(image, 16);
    PutU16(image, kTagPcm);
    PutU16(image, quint32(format.channels));
    PutU32(image, quint32(format.sampleRate));
    PutU32(image, quint32(format.sampleRate * format.BytesPerFrame()));
    PutU16(image, quint32(format.BytesPerFrame()));
    PutU16(image, 16);
    image.append("data");
    PutU32(image, dataBytes);
    image.resize(44 + qsizetype(dataBytes));
    // Fills the space that resize left after the 44 header bytes. 16-bit samples make an even
    // length, so the data chunk needs no pad byte.
    RenderPcm(clip, format, 0, frames, image.data() + 44);
    // RenderPcm wrote host-endian samples, but a WAVE file holds little-endian ones.
    if constexpr (std::endian::native != std::endian::little) {
        for (qsizetype i = 44; i + 1 < image.size(); i += 2)
            std::swap(image[i], image[i + 1]);
    }
    return image;
}

std::optional<TPcmClip> TClipCache::Load(const QString &fileName, QString *error)
{
    const QFileInfo info(fileName);
    // Size and modification time are part of the key, so a changed file misses its old entry and
    // is read again.
    const auto key = std::make_tuple(info.absoluteFilePath(), info.size(), info.lastModified());
    for (const TEntry &entry : m_entries)
        if (entry.key == key)
            return entry.clip;

    QFile file(fileName);
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly))
        return Fail(error, QStringLiteral("cannot open ") + fileName);
    // Tested before readAll, so an oversized file does not take up memory.
    if (file.size() > kMaxFileBytes)
        return Fail(error, QStringLiteral("too large: ") + fileName);
    std::optional<TPcmClip> clip = ParseWav(file.readAll(), error);
    if (!clip)
        return std::nullopt;
    // The entry and the returned clip share their sample bytes through QByteArray. A hit does not
    // reorder the entries, so the one loaded longest ago is dropped. Failures are not kept, and
    // the next call tries the file again.
    m_entries.push_front({ key, *clip });
    if (m_entries.size() > kKept)
        m_entries.pop_back();
    return clip;
}

bool CheckWavFile(const QString &fileName, QString *error)
{
    QFile file;
    if (!Files::OpenPlainFile(file, fileName, error))
        return false;
    if (file.size() > kMaxFileBytes) {
        Fail(error, QStringLiteral("too large: ") + fileName);
        return false;
    }
    // The samples past the first bytes are cut off: what counts is that the chunks make a clip.
    const std::optional<TPcmClip> clip = ParseWav(file.read(kWavCheckBytes), error);
    if (!clip)
        return false;
    // A file with a proper header but less than one whole frame parses, yet has nothing to play.
    if (clip->FrameCount() == 0) {
        Fail(error, QStringLiteral("no sound: ") + fileName);
        return false;
    }
    return true;
}

TPcmClip MakeChime(int sampleRate)
{
    // Two falling tones, each with a quick attack and a gentle release so neither clicks.
    struct TTone {
        double frequency;
        double seconds;
    };
    constexpr TTone kTones[] = { { 1046.5, 0.13 }, { 784.0, 0.17 } };
    constexpr double kAmplitude = 0.35;
    constexpr double kAttack = 0.005;
    constexpr double kRelease = 0.06;

    TPcmClip clip;
    // Rates below the minimum, zero included, are raised to it, so the divisions by the rate hold.
    clip.sampleRate = std::max(sampleRate, kMinWavRate);
    clip.channels = 1;
    clip.sampleType = TSampleType::Int16;
    for (const TTone &tone : kTones) {
        const qint64 frames = qint64(tone.seconds * clip.sampleRate);
        for (qint64 i = 0; i < frames; ++i) {
            // Time restarts at 0 for each tone, so its sine and its envelope both begin at zero.
            const double t = double(i) / clip.sampleRate;
            // The lowest of full level, rising ramp and falling ramp wins. In the first tone the
            // level is 0.5 at 0.0025 s, 1 in the middle and 0.5 again at 0.1 s.
            const double envelope = std::min({ 1.0, t / kAttack, (tone.seconds - t) / kRelease });
            const double value
                = kAmplitude * envelope * std::sin(2 * std::numbers::pi * tone.frequency * t);
            // Stored little-endian, as clip data must be for Sample and the direct copy.
            const qint16 v = qToLittleEndian(qint16(std::lround(value * 32767.0)));
            clip.data.append(reinterpret_cast<const char *>(&v), sizeof v);
        }
    }
    return clip;
}
