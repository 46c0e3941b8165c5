// Reading any bytes as a prepared picture kept on disk: nothing, or a picture of exactly the part
// its key asks for; never a crash, a hang or a huge allocation. Each input is read as it is,
// where nearly every change is caught by the checksum, and again with its checksum made right
// under the fixed secret, so that the checks behind it (lengths, key, sizes, the JPEG) are reached
// too. The seeds are entries written under the keys and the secret of preparedkeys.h; each input
// is tried with both keys.

#include "fuzzcheck.h"
#include "media/preparedentry.h"
#include "preparedkeys.h"

#include <vector>

namespace
{

void Check(QByteArrayView bytes, const TPreparedKey &key, const QByteArray &secret)
{
    const std::optional<TDecodedPicture> picture = PreparedEntry::Read(bytes, key, secret);
    if (!picture)
        return;
    FUZZ_CHECK(picture->ok);
    FUZZ_CHECK(picture->error.isEmpty());
    FUZZ_CHECK(!picture->uprightSize.isEmpty());
    FUZZ_CHECK(picture->drawSize == key.drawSize);
    const QRect whole(QPoint(0, 0), key.drawSize);
    FUZZ_CHECK(picture->area == (key.visible.isEmpty() ? whole : key.visible & whole));
    FUZZ_CHECK(picture->image.size() == picture->area.size());
    FUZZ_CHECK(picture->image.format() == QImage::Format_RGB32);
    FUZZ_CHECK(picture->warning.toUtf8().size() <= PreparedEntry::kMaxWarningBytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A buffer of exactly the input's bytes, so that reading past them is caught.
    const std::vector<char> bytes(data, data + size);
    const QByteArrayView input(bytes.data(), qsizetype(bytes.size()));
    const QByteArray secret = FuzzSecret();
    std::vector<char> sealed = bytes;
    if (qsizetype(sealed.size()) >= PreparedEntry::kChecksumBytes) {
        const qsizetype covered = qsizetype(sealed.size()) - PreparedEntry::kChecksumBytes;
        const QByteArray checksum = PreparedEntry::Checksum(input.first(covered), secret);
        std::copy(checksum.cbegin(), checksum.cend(), sealed.begin() + covered);
    }
    const QByteArrayView resealed(sealed.data(), qsizetype(sealed.size()));
    for (const TPreparedKey &key : { FuzzWholeKey(), FuzzPartKey() }) {
        Check(input, key, secret);
        Check(resealed, key, secret);
    }
    return 0;
}
