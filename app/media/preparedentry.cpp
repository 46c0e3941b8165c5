#include "media/preparedentry.h"

#include <QFile>
#include <QMessageAuthenticationCode>
#include <QtEndian>

#include <algorithm>
#include <bit>

#include "media/jpegencoder.h"
#include "platform/files.h"

namespace PreparedEntry
{

namespace
{

// Changes whenever the layout, the encoding or the way pictures are prepared changes: entries of
// another version are discarded and made again.
constexpr quint32 kFormatVersion = 2;
constexpr char kMagic[8] = { '\x89', 'T', 'V', 'P', '\r', '\n', '\x1a', '\n' };
// Magic, version, three lengths, eight numbers of the picture's sizes.
constexpr qsizetype kHeaderBytes = 8 + 4 * 4 + 8 * 4;
constexpr qsizetype kMaxKeyBytes = 64 * 1024;
// Larger than any screen or photo side, small enough that no sum of two overflows.
constexpr qint32 kMaxSide = 1 << 24;
constexpr qint64 kFingerprintHead = 64 * 1024;
constexpr qint64 kFingerprintTail = 4 * 1024;

void Put(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}
void Put(QByteArray &out, qint32 value)
{
    Put(out, quint32(value));
}
void Put(QByteArray &out, quint64 value)
{
    char bytes[8];
    qToLittleEndian(value, bytes);
    out.append(bytes, 8);
}
void Put(QByteArray &out, qint64 value)
{
    Put(out, quint64(value));
}
void PutBytes(QByteArray &out, const QByteArray &bytes)
{
    Put(out, quint32(bytes.size()));
    out.append(bytes);
}

quint32 U32At(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.data() + at);
}
qint32 I32At(QByteArrayView bytes, qsizetype at)
{
    return qint32(U32At(bytes, at));
}

// Whether a picture with these sizes is what the decoder gives for the key's request: the part
// of drawSize that the request's visible part covers (all of it when none is set).
bool FitsKey(const TPreparedKey &key, QSize upright, QSize draw, const QRect &area)
{
    if (upright.isEmpty() || draw.isEmpty() || area.isEmpty()
        || std::max({ upright.width(), upright.height(), draw.width(), draw.height() }) > kMaxSide)
        return false;
    if (key.drawSize.isValid() && !key.drawSize.isEmpty() && draw != key.drawSize)
        return false;
    const QRect whole(QPoint(0, 0), draw);
    const QRect expected = key.visible.isEmpty() ? whole : key.visible & whole;
    return area == expected && qint64(area.width()) * area.height() <= kMaxJpegPixels;
}

// Compares every byte whatever the first difference, so that the time taken tells nothing of how
// much of a forged checksum was right.
bool SameBytes(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

quint64 Hash64(QByteArrayView bytes)
{
    // Each step is one-to-one both in the running value and in the word taken in, so a single
    // changed word always changes the result; murmur's finaliser spreads every bit over all.
    constexpr quint64 kPrime = 0x9e37'79b9'7f4a'7c15ull;
    auto step = [](quint64 h, quint64 word) { return std::rotl((h ^ word) * kPrime, 29); };
    quint64 h = quint64(bytes.size()) * kPrime;
    const qsizetype whole = bytes.size() / 8 * 8;
    for (qsizetype i = 0; i < whole; i += 8)
        h = step(h, qFromLittleEndian<quint64>(bytes.data() + i));
    quint64 last = 0;
    for (qsizetype i = bytes.size() - 1; i >= whole; --i)
        last = last << 8 | quint8(bytes[i]);
    h = step(h, last);
    h ^= h >> 33;
    h *= 0xff51'afd7'ed55'8ccdull;
    h ^= h >> 33;
    h *= 0xc4ce'b9fe'1a85'ec53ull;
    h ^= h >> 33;
    return h;
}

QByteArray Checksum(QByteArrayView covered, QByteArrayView secret)
{
    // Qt 6.4 takes the message and the key as QByteArray only; neither is copied here.
    return QMessageAuthenticationCode::hash(QByteArray::fromRawData(covered.data(), covered.size()),
        QByteArray::fromRawData(secret.data(), secret.size()), QCryptographicHash::Sha256);
}

QByteArray Fingerprint(const QString &fileName)
{
    QFile file;
    if (!Files::OpenPlainFile(file, fileName))
        return {};
    const qint64 size = file.size();
    QByteArray bytes;
    Put(bytes, size);
    bytes += file.read(kFingerprintHead);
    if (size > kFingerprintHead) {
        const qint64 tail = std::min(kFingerprintTail, size - kFingerprintHead);
        if (!file.seek(size - tail))
            return {};
        bytes += file.read(tail);
    }
    if (bytes.size() != 8 + std::min(size, kFingerprintHead + kFingerprintTail))
        return {}; // cut short while it was read
    QByteArray out;
    Put(out, Hash64(bytes));
    return out;
}

TPreparedKey KeyOf(const TDecodeRequest &request)
{
    TPreparedKey key { request.fileName, StampOf(request.fileName), {}, request.drawSize,
        request.visible };
    if (key.stamp.size < 0)
        return key;
    key.fingerprint = Fingerprint(request.fileName);
    if (!(StampOf(request.fileName) == key.stamp))
        key.fingerprint.clear();
    return key;
}

QByteArray KeyBytes(const TPreparedKey &key)
{
    QByteArray out;
    PutBytes(out, key.fileName.toUtf8());
    Put(out, key.stamp.size);
    Put(out, key.stamp.modified);
    Put(out, key.stamp.changed);
    PutBytes(out, key.fingerprint);
    for (int value : { key.drawSize.width(), key.drawSize.height(), key.visible.x(),
             key.visible.y(), key.visible.width(), key.visible.height() })
        Put(out, qint32(value));
    return out;
}

QString FileName(const TPreparedKey &key)
{
    return QStringLiteral("%1.prep").arg(Hash64(KeyBytes(key)), 16, 16, QLatin1Char('0'));
}

bool IsEntryName(const QString &name)
{
    if (name.size() != 16 + 5 || !name.endsWith(QLatin1String(".prep")))
        return false;
    for (int i = 0; i < 16; ++i)
        if (!((name[i] >= u'0' && name[i] <= u'9') || (name[i] >= u'a' && name[i] <= u'f')))
            return false;
    return true;
}

QByteArray Write(
    const TPreparedKey &key, const TDecodedPicture &picture, QByteArrayView secret, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return QByteArray();
    };
    if (secret.size() != kSecretBytes)
        return fail(QStringLiteral("There is no secret to seal the picture with"));
    if (!key.IsValid())
        return fail(QStringLiteral("The photo %1 could not be read").arg(key.fileName));
    if (!picture.ok || picture.image.size() != picture.area.size()
        || !FitsKey(key, picture.uprightSize, picture.drawSize, picture.area))
        return fail(QStringLiteral("There is no picture to keep for %1").arg(key.fileName));
    const QByteArray keyBytes = KeyBytes(key);
    if (keyBytes.size() > kMaxKeyBytes)
        return fail(QStringLiteral("The photo's path is too long to keep its picture"));
    const QByteArray jpeg = EncodeJpeg(picture.image, kJpegQuality, error);
    if (jpeg.isEmpty())
        return {};
    // A code point takes at most 3 bytes per UTF-16 unit in UTF-8.
    const QByteArray warning = picture.warning.left(kMaxWarningBytes / 3).toUtf8();

    QByteArray out;
    out.reserve(kHeaderBytes + keyBytes.size() + warning.size() + jpeg.size() + kChecksumBytes);
    out.append(kMagic, sizeof kMagic);
    Put(out, kFormatVersion);
    Put(out, quint32(keyBytes.size()));
    Put(out, quint32(warning.size()));
    Put(out, quint32(jpeg.size()));
    for (int value : { picture.uprightSize.width(), picture.uprightSize.height(),
             picture.drawSize.width(), picture.drawSize.height(), picture.area.x(),
             picture.area.y(), picture.area.width(), picture.area.height() })
        Put(out, qint32(value));
    out += keyBytes;
    out += warning;
    out += jpeg;
    out += Checksum(out, secret);
    return out;
}

std::optional<TDecodedPicture> Read(
    QByteArrayView bytes, const TPreparedKey &key, QByteArrayView secret)
{
    if (secret.size() != kSecretBytes || bytes.size() < kHeaderBytes + kChecksumBytes
        || bytes.first(sizeof kMagic) != QByteArrayView(kMagic, sizeof kMagic)
        || U32At(bytes, 8) != kFormatVersion)
        return std::nullopt;
    const quint32 keyLength = U32At(bytes, 12), warningLength = U32At(bytes, 16),
                  jpegLength = U32At(bytes, 20);
    if (keyLength > kMaxKeyBytes || warningLength > kMaxWarningBytes
        || qint64(kHeaderBytes) + keyLength + warningLength + jpegLength + kChecksumBytes
            != bytes.size())
        return std::nullopt;
    const qsizetype covered = bytes.size() - kChecksumBytes;
    if (!SameBytes(Checksum(bytes.first(covered), secret), bytes.sliced(covered)))
        return std::nullopt;
    if (bytes.sliced(kHeaderBytes, keyLength) != KeyBytes(key))
        return std::nullopt;
    // Each number within bounds before a rectangle is made of them: its right and bottom edges
    // are sums.
    for (qsizetype at = 24; at < kHeaderBytes; at += 4)
        if (I32At(bytes, at) < 0 || I32At(bytes, at) > kMaxSide)
            return std::nullopt;
    const QSize upright(I32At(bytes, 24), I32At(bytes, 28));
    const QSize draw(I32At(bytes, 32), I32At(bytes, 36));
    const QRect area(I32At(bytes, 40), I32At(bytes, 44), I32At(bytes, 48), I32At(bytes, 52));
    if (!FitsKey(key, upright, draw, area))
        return std::nullopt;

    const QByteArrayView warning = bytes.sliced(kHeaderBytes + keyLength, warningLength);
    const QByteArray jpeg = QByteArray::fromRawData(
        bytes.data() + kHeaderBytes + keyLength + warningLength, jpegLength);
    // The header first: a picture of another size is refused before any pixel is decoded.
    const TJpegHeader header = ReadJpegHeaderFromData(jpeg);
    if (!header.ok || header.orientation != 1 || header.storedSize != area.size())
        return std::nullopt;
    TDecodedPicture picture = DecodeJpegData(jpeg, TDecodeRequest { {}, area.size(), {} });
    if (!picture.ok || !picture.warning.isEmpty() || picture.image.size() != area.size())
        return std::nullopt;
    picture.uprightSize = upright;
    picture.drawSize = draw;
    picture.area = area;
    picture.warning = QString::fromUtf8(warning);
    return picture;
}

} // namespace PreparedEntry
