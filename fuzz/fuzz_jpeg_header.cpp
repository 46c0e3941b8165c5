// The frame header and the EXIF orientation, read from any bytes: what every tick of a draw does
// with a photo before anything is decoded.

#include "fuzzcheck.h"
#include "media/jpegdecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // No copy: reading one byte past the input is caught.
    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));

    const int orientation = ExifOrientation(bytes);
    FUZZ_CHECK(orientation >= 1 && orientation <= 8);

    const TJpegHeader header = ReadJpegHeaderFromData(bytes);
    FUZZ_CHECK(header.ok == header.error.isEmpty());
    FUZZ_CHECK(header.orientation >= 1 && header.orientation <= 8);
    if (header.ok) {
        const QSize stored = header.storedSize;
        FUZZ_CHECK(stored.width() > 0 && stored.height() > 0);
        FUZZ_CHECK(qint64(stored.width()) * stored.height() <= kMaxJpegPixels);
        FUZZ_CHECK(header.uprightSize == (header.orientation >= 5 ? stored.transposed() : stored));
    }
    return 0;
}
