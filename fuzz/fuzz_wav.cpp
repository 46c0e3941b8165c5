// The WAV reader and the conversion for the sound device, on any bytes: a clip whose promises
// hold (whole frames, sane rate and channels), converted in slices as the player asks for them,
// or a reason; never a read outside the file's bytes.

#include "fuzzcheck.h"
#include "media/wav.h"

#include <cmath>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const uint32_t position = in.ConsumeIntegral<uint32_t>();
    // A buffer of exactly the remaining bytes, so that reading past them is caught.
    const std::vector<char> rest = in.ConsumeRemainingBytes<char>();

    QString error;
    const std::optional<TPcmClip> clip
        = ParseWav(QByteArray::fromRawData(rest.data(), qsizetype(rest.size())), &error);
    if (!clip) {
        FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    FUZZ_CHECK(clip->channels >= 1 && clip->channels <= kMaxWavChannels);
    FUZZ_CHECK(clip->sampleRate >= kMinWavRate && clip->sampleRate <= kMaxWavRate);
    FUZZ_CHECK(clip->data.size() % clip->BytesPerFrame() == 0);
    FUZZ_CHECK(clip->FrameCount() * clip->BytesPerFrame() == clip->data.size());
    FUZZ_CHECK(clip->DurationUSecs() >= 0);

    const qint64 frames = clip->FrameCount();
    const bool isFloat
        = clip->sampleType == TSampleType::Float32 || clip->sampleType == TSampleType::Float64;
    for (qint64 f : { qint64(0), frames / 2, frames - 1 }) {
        if (f < 0 || f >= frames)
            continue; // a data chunk shorter than one frame gives a clip of none
        for (int c = 0; c < clip->channels; ++c) {
            const double s = clip->Sample(f, c);
            FUZZ_CHECK(!std::isnan(s));
            if (!isFloat)
                FUZZ_CHECK(s >= -1.0 && s <= 1.0);
        }
    }

    const TPcmFormat formats[] = {
        { 44100, 2, TSampleType::Int16 },
        { 48000, 1, TSampleType::Float32 },
        { 8000, 2, TSampleType::UInt8 },
        { clip->sampleRate, std::min(clip->channels, 2), TSampleType::Int32 },
    };
    std::vector<char> buffer;
    for (const TPcmFormat &format : formats) {
        if (!CanRender(*clip, format))
            continue;
        const qint64 total = RenderedFrames(*clip, format.sampleRate);
        FUZZ_CHECK(total >= 0);
        const qint64 first = total > 0 ? qint64(position % quint64(total)) : 0;
        const qint64 count = std::min<qint64>(total - first, 2048);
        buffer.assign(size_t(std::max<qint64>(count, 1)) * size_t(format.BytesPerFrame()), '\0');
        if (count > 0)
            FUZZ_CHECK(RenderPcm(*clip, format, first, count, buffer.data()));
        FUZZ_CHECK(!RenderPcm(*clip, format, total, 1, buffer.data()));
        if (format.sampleType == TSampleType::Float32) {
            const auto *samples = reinterpret_cast<const float *>(buffer.data());
            for (qint64 i = 0; i < count * format.channels; ++i)
                FUZZ_CHECK(samples[i] >= -1.0f && samples[i] <= 1.0f);
        }
    }
    // The image the system's player takes reads back as a 16-bit clip of the same rate.
    const QByteArray image = WavImage(*clip);
    if (!image.isEmpty()) {
        const std::optional<TPcmClip> back = ParseWav(image);
        FUZZ_CHECK(back && back->sampleType == TSampleType::Int16);
        FUZZ_CHECK(back->sampleRate == clip->sampleRate);
        FUZZ_CHECK(back->FrameCount() == clip->FrameCount());
    }
    return 0;
}
