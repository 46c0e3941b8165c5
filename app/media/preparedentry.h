#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

#include "core/framing.h"
#include "media/jpegdecoder.h"
#include "platform/filestamp.h"

// What a prepared picture was made from: the photo as it was (its stamp, and a fingerprint of its
// bytes, so that a photo replaced by another of the same size and times never matches even where
// the system keeps no status change time) and what was asked of it.
struct TPreparedKey {
    QString fileName;
    TFileStamp stamp;
    QByteArray fingerprint; // PreparedEntry::Fingerprint of the file, empty when unreadable
    QSize drawSize;
    QRect visible;

    // A key that a photo's picture can be kept under: the file was read and did not change
    // while its key was taken.
    bool IsValid() const { return stamp.size >= 0 && !fingerprint.isEmpty(); }
};

// One prepared picture as the bytes of a file: a header (magic, format version, the lengths and
// the picture's sizes), the whole key, the decoder's warning, the picture as a JPEG, and a
// checksum over everything before it, keyed with a secret of the user's (HMAC-SHA256). Reading
// checks all of it, so damaged bytes, another key's entry or another program's file never come
// back as a picture, nor an entry that someone who cannot read the secret wrote or changed (a
// photo's picture put under another photo's key would show the wrong person).
namespace PreparedEntry
{

// With full colour resolution, high enough that the copy cannot be told from the picture on a
// screen: an 800 x 600 phone photo takes about 90 KB.
constexpr int kJpegQuality = 90;
constexpr qsizetype kChecksumBytes = 32;
// The secret an entry's checksum is keyed with; Write and Read refuse one of another length.
constexpr qsizetype kSecretBytes = 32;
// What a stored warning may hold: the decoder's texts are a line long.
constexpr qsizetype kMaxWarningBytes = 4096;

// The key of the photo for this request, read now: stamp, fingerprint, stamp again. Not valid
// when the file cannot be read or changed meanwhile.
TPreparedKey KeyOf(const TDecodeRequest &request);

// A hash of the file's size, its first 64 KiB and its last 4 KiB: what differs between two
// photos (their EXIF blocks, thumbnails and first scan lines) at the cost of two short reads.
// Empty when the file cannot be read or is not a plain file.
QByteArray Fingerprint(const QString &fileName);

// The key as bytes: two keys are equal exactly when these are.
QByteArray KeyBytes(const TPreparedKey &key);

// The entry's file name: a hash of the whole key, 16 lower-case hex digits, then ".prep".
QString FileName(const TPreparedKey &key);
bool IsEntryName(const QString &name);

// The entry for a picture that was decoded well enough to be shown (picture.ok), sealed with
// secret. Empty bytes with error set when there is nothing to keep or the picture cannot be
// encoded.
QByteArray Write(const TPreparedKey &key, const TDecodedPicture &picture, QByteArrayView secret,
    QString *error = nullptr);

// The picture of an entry, if the bytes are a whole, undamaged entry of exactly this key, sealed
// with secret, whose JPEG decodes to the stored part without a fault. Pure: reads nothing but the
// bytes, never crashes or allocates beyond the picture's size on hostile bytes.
std::optional<TDecodedPicture> Read(
    QByteArrayView bytes, const TPreparedKey &key, QByteArrayView secret);

// The checksum of an entry's bytes before it: their HMAC-SHA256 under secret.
QByteArray Checksum(QByteArrayView covered, QByteArrayView secret);

// A 64-bit hash of bytes, the same on every machine, for names and fingerprints; not a defence
// against someone who crafts a collision: the keyed checksum is.
quint64 Hash64(QByteArrayView bytes);

} // namespace PreparedEntry
