// Decoding any bytes as a photo, at the sizes and with the crops a draw asks for: a picture of
// exactly the promised part, or an error text; never a crash, a hang or a huge allocation.
// The request comes from the input's last bytes, so a seed stays a JPEG file.

#include "fuzzcheck.h"
#include "media/jpegdecoder.h"

#include <algorithm>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

namespace
{
// Larger photos take the same paths, only more slowly: the fuzzer would spend its time decoding
// and scaling rather than trying new inputs. Pictures over 100 MP are refused by the header
// reader, which fuzz_jpeg_header covers. A long side costs time even with few pixels: a picture
// 17 pixels wide and 60,000 high, squeezed into a frame, takes the scaler a second here.
constexpr qint64 kFuzzedPixels = 4'000'000;
constexpr int kFuzzedSide = 4096;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const uint8_t mode = in.ConsumeIntegral<uint8_t>();
    const int drawWidth = in.ConsumeIntegralInRange(1, 700);
    const int drawHeight = in.ConsumeIntegralInRange(1, 700);
    const QRect visible(in.ConsumeIntegralInRange(-40, 700), in.ConsumeIntegralInRange(-40, 700),
        in.ConsumeIntegralInRange(0, 700), in.ConsumeIntegralInRange(0, 700));
    // A buffer of exactly the remaining bytes, so that reading past them is caught.
    const std::vector<char> rest = in.ConsumeRemainingBytes<char>();
    const QByteArray bytes = QByteArray::fromRawData(rest.data(), qsizetype(rest.size()));

    const TJpegHeader header = ReadJpegHeaderFromData(bytes);
    const QSize stored = header.storedSize;
    if (header.ok
        && (qint64(stored.width()) * stored.height() > kFuzzedPixels
            || std::max(stored.width(), stored.height()) > kFuzzedSide))
        return 0;
    TDecodeRequest request;
    const bool natural = (mode & 3) == 0 && header.ok;
    if (!natural)
        request.drawSize = QSize(drawWidth, drawHeight);
    if (mode & 4)
        request.visible = visible;

    const TDecodedPicture picture = DecodeJpegData(bytes, request);
    if (!picture.ok) {
        FUZZ_CHECK(!picture.error.isEmpty());
        FUZZ_CHECK(picture.image.isNull());
        return 0;
    }
    // The decoder reads the same header as the header reader.
    FUZZ_CHECK(header.ok);
    FUZZ_CHECK(picture.error.isEmpty());
    FUZZ_CHECK(picture.uprightSize == header.uprightSize);
    const QSize draw = natural ? header.uprightSize : request.drawSize;
    FUZZ_CHECK(picture.drawSize == draw);
    const QRect whole(QPoint(0, 0), draw);
    FUZZ_CHECK(picture.area == (request.visible.isEmpty() ? whole : request.visible & whole));
    FUZZ_CHECK(!picture.area.isEmpty());
    FUZZ_CHECK(picture.image.size() == picture.area.size());
    FUZZ_CHECK(picture.image.format() == QImage::Format_RGB32);
    return 0;
}
