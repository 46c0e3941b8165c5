#include "media/jpegdecoder.h"

#include "media/exiforientation.h"
#include "media/jpegguard.h"
#include "media/jpegscratch.h"
#include "media/picturememory.h"
#include "media/resample.h"

#include <cstdio> // before jpeglib.h, which uses FILE

#include <jpeglib.h>

using JpegGuard::Guarded;
using JpegGuard::TJob;

namespace
{

// The decoded rows, kept with their thread like the resampler's scratch.
thread_local TScratch t_region;

QString TooLargeText(QSize size)
{
    return QStringLiteral("The picture is too large: %1 x %2 pixels (at most %3 megapixels)")
        .arg(size.width())
        .arg(size.height())
        .arg(kMaxJpegPixels / 1'000'000);
}

QString NoMemoryText()
{
    return QStringLiteral("Not enough memory to decode the picture");
}

// Creates the decompressor on the file (when open) or on data, and reads the headers up to the
// first scan, keeping the EXIF block. Fills the header; false with header.error on failure.
bool ReadHeader(TJob &job, const QByteArray *data, TJpegHeader &header)
{
    const bool ok = Guarded(job, [&] {
        JpegGuard::CreateDecompressor(job, data);
        jpeg_save_markers(&job.cinfo, JPEG_APP0 + 1, 0xFFFF);
        jpeg_read_header(&job.cinfo, TRUE);
    });
    if (!ok) {
        header.error = job.Error();
        return false;
    }
    header.storedSize = QSize(int(job.cinfo.image_width), int(job.cinfo.image_height));
    header.orientation = Exif::OrientationFromMarkers(&job.cinfo);
    header.uprightSize
        = Exif::Transposed(header.orientation) ? header.storedSize.transposed() : header.storedSize;
    if (qint64(job.cinfo.image_width) * job.cinfo.image_height > kMaxJpegPixels) {
        header.error = TooLargeText(header.uprightSize);
        return false;
    }
    header.ok = true;
    return true;
}

TDecodedPicture Decode(TJob &job, const QByteArray *data, const TDecodeRequest &request)
{
    TDecodedPicture result;
    TJpegHeader header;
    if (!ReadHeader(job, data, header)) {
        result.error = header.error;
        result.uprightSize = header.uprightSize;
        return result;
    }
    JpegGuard::LimitToPicture(job);
    const int orientation = header.orientation;
    const QSize upright = header.uprightSize;
    result.uprightSize = upright;

    const QSize draw
        = request.drawSize.isValid() && !request.drawSize.isEmpty() ? request.drawSize : upright;
    const QRect whole(QPoint(0, 0), draw);
    const QRect visible = request.visible.isEmpty() ? whole : request.visible & whole;
    result.drawSize = draw;
    if (visible.isEmpty()) {
        result.error = QStringLiteral("No part of the picture is visible");
        return result;
    }
    if (qint64(visible.width()) * visible.height() > kMaxJpegPixels) {
        result.error = TooLargeText(visible.size());
        return result;
    }

    // The library crops and skips rows of the picture as stored, so everything from here on is in
    // the stored orientation; the result is turned upright last.
    const QSize storedDraw = Exif::Transposed(orientation) ? draw.transposed() : draw;
    const QRect target = Exif::UprightToStored(visible, storedDraw, orientation);
    jpeg_decompress_struct &cinfo = job.cinfo;
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;

    bool ok = Guarded(job, [&] {
        cinfo.out_color_space
            = cmyk ? JCS_CMYK : (Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB);
        Resample::ChooseDctScale(cinfo, storedDraw);
    });
    if (!ok) {
        result.error = job.Error();
        return result;
    }
    const QSize scaled(int(cinfo.output_width), int(cinfo.output_height));
    // The scaled picture is the stored one times M/8 exactly; its last row and column of pixels
    // may reach past that, so the factor comes from the scale, not from the rounded-up size.
    const double scale = double(cinfo.scale_num) / cinfo.scale_denom;
    const double fx = header.storedSize.width() * scale / storedDraw.width();
    const double fy = header.storedSize.height() * scale / storedDraw.height();
    const QRect wanted = Resample::NeededRegion(target, fx, fy, scaled);

    // Decoded rows keep the full scaled width, so the crop's rounding to whole blocks always fits.
    const qsizetype stride = qsizetype(scaled.width()) * 4;
    uchar *bits = t_region.Get(size_t(stride) * size_t(wanted.height()));
    if (!bits) {
        result.error = NoMemoryText();
        return result;
    }

    Resample::TRegion region;
    region.bits = bits;
    region.stride = stride;
    bool rowsMissing = false;
    ok = Guarded(job, [&] {
        jpeg_start_decompress(&cinfo);
        JDIMENSION left = JDIMENSION(wanted.x()), width = JDIMENSION(wanted.width());
        if (width < cinfo.output_width)
            jpeg_crop_scanline(&cinfo, &left, &width);
        else
            left = 0;
        region.rect = QRect(int(left), wanted.y(), int(cinfo.output_width), wanted.height());
        if (wanted.y() > 0)
            jpeg_skip_scanlines(&cinfo, JDIMENSION(wanted.y()));
        const JDIMENSION end = JDIMENSION(wanted.y() + wanted.height());
        while (cinfo.output_scanline < end) {
            JSAMPROW row
                = bits + qsizetype(cinfo.output_scanline - JDIMENSION(wanted.y())) * stride;
            if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
                rowsMissing = true;
                break;
            }
            if (cmyk)
                Resample::CmykRowToRgb(row, int(cinfo.output_width), cinfo.saw_Adobe_marker);
        }
    });
    if (!ok || rowsMissing) {
        result.error = ok ? QStringLiteral("The JPEG data ended early") : job.Error();
        t_region.Trim();
        return result;
    }

    QImage image = PictureMemory::NewPicture(target.size(), QImage::Format_RGB32);
    if (image.isNull()) {
        result.error = NoMemoryText();
        t_region.Trim();
        return result;
    }
    const bool filled = Resample::ToTarget(region, fx, fy, target, image);
    t_region.Trim();
    if (!filled) {
        result.error = NoMemoryText();
        return result;
    }

    if (QImage turned = Exif::ToUpright(image, orientation);
        turned.cacheKey() != image.cacheKey()) {
        // Qt made a new picture in the C library's heap; like every picture kept, it gets memory
        // of its own.
        image = PictureMemory::KeptCopy(turned);
        if (image.isNull()) {
            result.error = NoMemoryText();
            return result;
        }
    }
    result.image = image;
    result.area = visible;
    result.warning = job.Warning();
    result.ok = true;
    return result;
}

} // namespace

TJpegHeader ReadJpegHeader(const QString &fileName)
{
    TJpegHeader header;
    TJob job;
    if (!JpegGuard::OpenFile(job, fileName, header.error))
        return header;
    ReadHeader(job, nullptr, header);
    return header;
}

TJpegHeader ReadJpegHeaderFromData(const QByteArray &data)
{
    TJpegHeader header;
    TJob job;
    ReadHeader(job, &data, header);
    return header;
}

TDecodedPicture DecodeJpeg(const TDecodeRequest &request)
{
    TJob job;
    TDecodedPicture result;
    if (!JpegGuard::OpenFile(job, request.fileName, result.error))
        return result;
    return Decode(job, nullptr, request);
}

TDecodedPicture DecodeJpegData(const QByteArray &data, const TDecodeRequest &request)
{
    TJob job;
    return Decode(job, &data, request);
}
