#include "media/exiforientation.h"

#include "media/jpegdecoder.h" // ExifOrientation(), part of the decoder's public API

#include <QTransform>
#include <QtEndian>

#include <cstdio> // before jpeglib.h, which uses FILE
#include <cstring>

#include <jpeglib.h>

namespace
{

int OrientationFromTiff(const uchar *tiff, qint64 size)
{
    if (size < 8)
        return 1;
    bool little;
    if (tiff[0] == 'I' && tiff[1] == 'I')
        little = true;
    else if (tiff[0] == 'M' && tiff[1] == 'M')
        little = false;
    else
        return 1;
    auto read16 = [little](const uchar *p) {
        return little ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
    };
    auto read32 = [little](const uchar *p) {
        return little ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
    };
    if (read16(tiff + 2) != 42)
        return 1;
    const qint64 ifd = read32(tiff + 4);
    if (ifd < 8 || ifd + 2 > size)
        return 1;
    const qint64 count = read16(tiff + ifd);
    if (ifd + 2 + count * 12 > size)
        return 1;
    for (qint64 i = 0; i < count; ++i) {
        const uchar *entry = tiff + ifd + 2 + i * 12;
        if (read16(entry) != 0x0112)
            continue;
        const quint16 type = read16(entry + 2);
        if (read32(entry + 4) != 1)
            return 1;
        quint32 value = 0;
        if (type == 3) // SHORT, the type the tag is defined with
            value = read16(entry + 8);
        else if (type == 4) // LONG, written by a few tools
            value = read32(entry + 8);
        return value >= 1 && value <= 8 ? int(value) : 1;
    }
    return 1;
}

// APP1 also carries other blocks (XMP among them); only the EXIF one has the orientation.
bool IsExifBlock(const uchar *data, qint64 size)
{
    return size >= 6 && std::memcmp(data, "Exif\0\0", 6) == 0;
}

} // namespace

namespace Exif
{

int OrientationFromMarkers(jpeg_decompress_struct *cinfo)
{
    for (jpeg_saved_marker_ptr marker = cinfo->marker_list; marker; marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1 && IsExifBlock(marker->data, marker->data_length))
            return OrientationFromTiff(marker->data + 6, qint64(marker->data_length) - 6);
    }
    return 1;
}

bool Transposed(int orientation)
{
    return orientation >= 5;
}

QRect UprightToStored(const QRect &r, QSize stored, int orientation)
{
    const int w = stored.width(), h = stored.height();
    const int u0 = r.x(), u1 = r.x() + r.width(), v0 = r.y(), v1 = r.y() + r.height();
    switch (orientation) {
    case 2:
        return QRect(w - u1, v0, r.width(), r.height());
    case 3:
        return QRect(w - u1, h - v1, r.width(), r.height());
    case 4:
        return QRect(u0, h - v1, r.width(), r.height());
    case 5:
        return QRect(v0, u0, r.height(), r.width());
    case 6:
        return QRect(v0, h - u1, r.height(), r.width());
    case 7:
        return QRect(w - v1, h - u1, r.height(), r.width());
    case 8:
        return QRect(w - v1, u0, r.height(), r.width());
    default:
        return r;
    }
}

QImage ToUpright(const QImage &image, int orientation)
{
    switch (orientation) {
    case 2:
        return image.mirrored(true, false);
    case 3:
        return image.mirrored(true, true);
    case 4:
        return image.mirrored(false, true);
    case 5:
        return image.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6:
        return image.transformed(QTransform().rotate(90));
    case 7:
        return image.transformed(QTransform().rotate(90)).mirrored(false, true);
    case 8:
        return image.transformed(QTransform().rotate(270));
    default:
        return image;
    }
}

} // namespace Exif

// A reader of its own rather than the library's: it takes any start of a file, however short, and
// so gives a second reading to check the decoder's against.
int ExifOrientation(const QByteArray &jpegStart)
{
    const auto *p = reinterpret_cast<const uchar *>(jpegStart.constData());
    const qint64 size = jpegStart.size();
    if (size < 4 || p[0] != 0xFF || p[1] != 0xD8)
        return 1;
    qint64 pos = 2;
    while (pos + 4 <= size) {
        if (p[pos] != 0xFF)
            return 1;
        const uchar marker = p[pos + 1];
        if (marker == 0xFF) { // fill byte
            ++pos;
            continue;
        }
        pos += 2;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) // no length follows
            continue;
        if (marker == 0xDA || marker == 0xD9) // image data or end: no EXIF block came first
            return 1;
        const qint64 length = (p[pos] << 8) | p[pos + 1];
        if (length < 2 || pos + length > size)
            return 1;
        if (marker == JPEG_APP0 + 1 && IsExifBlock(p + pos + 2, length - 2))
            return OrientationFromTiff(p + pos + 8, length - 8);
        pos += length;
    }
    return 1;
}
