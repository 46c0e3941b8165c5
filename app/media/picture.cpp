/*
 * Reads a picture in at most two attempts, the first led by the file name's suffix and the second
 * by the file's leading bytes. Each attempt hands back an image and, on failure, a reason; a null
 * image alone decides whether to go on, and the reasons serve only the text of the exception.
 */
#include "media/picture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include "core/errors.h"
#include "media/jpegdecoder.h"

namespace
{

bool HasJpegName(const QFileInfo &info)
{
    static const QStringList suffixes { "jpg", "jpeg", "jpe", "jfif" };
    return suffixes.contains(info.suffix(), Qt::CaseInsensitive);
}

bool StartsLikeJpeg(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A file shorter than three bytes yields a shorter array, so it compares unequal and counts as
    // not JPEG.
    return file.read(3) == QByteArray("\xFF\xD8\xFF", 3);
}

// JPEG goes through the program's one decoder, so a background is upright and size-checked the
// same way as the photos.
QImage ReadJpeg(const QString &fileName, QString &reason)
{
    TDecodeRequest request;
    request.fileName = fileName;
    TDecodedPicture picture = DecodeJpeg(request);
    if (!picture.ok)
        reason = picture.error;
    return picture.image;
}

QImage ReadWithQt(QImageReader &reader, QString &reason)
{
    // Must be set before read(), which then applies the orientation stored in the file.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        reason = reader.errorString();
    return image;
}

} // namespace

QImage LoadPictureFile(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString shown = QDir::toNativeSeparators(fileName);
    if (!info.exists() || !info.isFile())
        throw EInvalidGraphic(
            QStringLiteral("Cannot load picture %1: the file does not exist").arg(shown));

    // The name's extension decides first; the content only when that fails (a PNG saved as
    // .bmp), and the first reason is the one reported.
    QString reason, laterReason;
    const bool jpegName = HasJpegName(info);
    QImage image;
    if (jpegName) {
        image = ReadJpeg(fileName, reason);
    } else {
        QImageReader reader(fileName, info.suffix().toLower().toLatin1());
        // Without this the reader could probe other formats itself; the suffix alone is to decide
        // in this attempt.
        reader.setAutoDetectImageFormat(false);
        image = ReadWithQt(reader, reason);
    }
    if (image.isNull()) {
        // JPEG content under a JPEG name has already been through ReadJpeg, so it is not decoded
        // again. A PNG named .jpg lacks the JPEG start and goes to the content-led reader below.
        if (StartsLikeJpeg(fileName)) {
            if (!jpegName)
                image = ReadJpeg(fileName, laterReason);
        } else {
            QImageReader reader(fileName);
            reader.setDecideFormatFromContent(true);
            image = ReadWithQt(reader, laterReason);
        }
    }
    if (image.isNull()) {
        if (reason.isEmpty())
            reason = laterReason.isEmpty() ? QStringLiteral("unknown picture format") : laterReason;
        throw EInvalidGraphic(QStringLiteral("Cannot load picture %1: %2").arg(shown, reason));
    }
    return image;
}
