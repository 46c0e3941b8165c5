#include "media/jpegdecoder.h"

#include "media/picturememory.h"

#include <QFile>
#include <QTransform>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

// How a call runs: every libjpeg call sits inside Guarded(), whose setjmp catches the library's
// errors (error_exit longjmps back there instead of ending the process). Objects with destructors
// live in TJob, in the caller's frame, so the jump never skips one. There is no shared state:
// each call has its own TJob, and the scratch buffers are per thread.

namespace
{

// A crafted progressive file can carry thousands of tiny scans, each a full pass over the picture.
constexpr int kMaxScans = 500;
// What the library may allocate for one picture. Progressive and multi-scan files need a buffer
// of the whole picture's coefficients, 3 to 6 bytes a pixel: a file of a kilobyte whose header
// claims 100 MP would have it take 600 MB. This lets such files up to about 85 MP (42 MP with full
// colour resolution) through, and refuses larger ones before allocating.
constexpr long kMaxLibraryBytes = 256L << 20;
constexpr qint64 kFileChunk = 64 * 1024;
// Scratch buffers up to this size stay with their thread for the next picture; first touching
// fresh memory costs far more than the decoding on these machines.
constexpr size_t kKeptScratchBytes = size_t(64) << 20;
constexpr int kWeightBits = 14;
constexpr int kRegionMargin = 8; // decoded pixels, around the part that is needed

struct TErrorManager
{
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    char warning[JMSG_LENGTH_MAX];
};

struct TProgress
{
    jpeg_progress_mgr pub;
};

struct TFileSource
{
    jpeg_source_mgr pub;
    QFile *file;
    JOCTET *buffer;
    bool startOfFile;
};

TErrorManager *Errors(j_common_ptr cinfo)
{
    return reinterpret_cast<TErrorManager *>(cinfo->err);
}

[[noreturn]] void ErrorExit(j_common_ptr cinfo)
{
    if (cinfo->err->msg_code == JERR_NO_BACKING_STORE) // the library would need more memory
        std::snprintf(Errors(cinfo)->message, JMSG_LENGTH_MAX,
            "The picture needs more than %ld MB to decode", kMaxLibraryBytes >> 20);
    else
        (*cinfo->err->format_message)(cinfo, Errors(cinfo)->message);
    longjmp(Errors(cinfo)->jump, 1);
}

// Keeps the first warning for the caller; the library would print it to stderr.
void OutputMessage(j_common_ptr cinfo)
{
    TErrorManager *err = Errors(cinfo);
    if (err->warning[0] == '\0')
        (*cinfo->err->format_message)(cinfo, err->warning);
}

// Warnings (corrupt data, premature end) are counted and the first one kept; trace messages are
// dropped. A damaged file can raise a warning per block, so this stays cheap.
void EmitMessage(j_common_ptr cinfo, int msgLevel)
{
    if (msgLevel >= 0)
        return;
    if (cinfo->err->num_warnings == 0)
        (*cinfo->err->output_message)(cinfo);
    cinfo->err->num_warnings++;
}

void CheckScans(j_common_ptr cinfo)
{
    if (!cinfo->is_decompressor)
        return;
    auto *dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (dinfo->input_scan_number > kMaxScans) {
        std::snprintf(Errors(cinfo)->message, JMSG_LENGTH_MAX,
            "The JPEG file has more than %d scans", kMaxScans);
        longjmp(Errors(cinfo)->jump, 1);
    }
}

void InitFileSource(j_decompress_ptr cinfo)
{
    reinterpret_cast<TFileSource *>(cinfo->src)->startOfFile = true;
}

boolean FillFileBuffer(j_decompress_ptr cinfo)
{
    auto *src = reinterpret_cast<TFileSource *>(cinfo->src);
    qint64 count = src->file->read(reinterpret_cast<char *>(src->buffer), kFileChunk);
    if (count <= 0) {
        if (src->startOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        // Like the library's own sources: a cut-off file ends in a made-up end marker, so what
        // was read still decodes and the rest comes out grey.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        count = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = size_t(count);
    src->startOfFile = false;
    return TRUE;
}

void SkipFileData(j_decompress_ptr cinfo, long count)
{
    auto *src = reinterpret_cast<TFileSource *>(cinfo->src);
    if (count <= 0)
        return;
    if (size_t(count) <= src->pub.bytes_in_buffer) {
        src->pub.next_input_byte += count;
        src->pub.bytes_in_buffer -= size_t(count);
        return;
    }
    // Seeking past the end is fine: the next read finds nothing and ends the data.
    src->file->seek(src->file->pos() + qint64(count - long(src->pub.bytes_in_buffer)));
    src->pub.bytes_in_buffer = 0;
}

void TermFileSource(j_decompress_ptr)
{
}

// One decoding from start to end; owns everything the library allocated.
struct TJob
{
    jpeg_decompress_struct cinfo;
    TErrorManager err;
    TProgress progress;
    TFileSource fileSource;
    std::vector<JOCTET> fileBuffer;
    QFile file;

    TJob()
    {
        std::memset(&cinfo, 0, sizeof cinfo);
        std::memset(&err, 0, sizeof err);
        std::memset(&progress, 0, sizeof progress);
        std::memset(&fileSource, 0, sizeof fileSource);
    }
    ~TJob()
    {
        if (cinfo.err)
            jpeg_destroy_decompress(&cinfo);
    }
    TJob(const TJob &) = delete;
    TJob &operator=(const TJob &) = delete;

    QString Error() const { return QString::fromLocal8Bit(err.message); }
    QString Warning() const { return QString::fromLocal8Bit(err.warning); }
};

// Runs one step of libjpeg calls; false when the library gave up (its text is in job.err.message).
// The step must not hold objects with destructors across a library call.
template <typename Step> bool Guarded(TJob &job, Step &&step)
{
    if (setjmp(job.err.jump))
        return false;
    step();
    return true;
}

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

bool IsExifBlock(const uchar *data, qint64 size)
{
    return size >= 6 && std::memcmp(data, "Exif\0\0", 6) == 0;
}

int OrientationFromMarkers(j_decompress_ptr cinfo)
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

QString TooLargeText(QSize size)
{
    return QStringLiteral("The picture is too large: %1 x %2 pixels (at most %3 megapixels)")
        .arg(size.width())
        .arg(size.height())
        .arg(kMaxJpegPixels / 1'000'000);
}

bool OpenFile(TJob &job, const QString &fileName, QString &error)
{
    job.file.setFileName(fileName);
    if (!job.file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        error = QStringLiteral("Cannot open %1: %2").arg(fileName, job.file.errorString());
        return false;
    }
    job.fileBuffer.resize(size_t(kFileChunk));
    return true;
}

// Creates the decompressor on the file (when open) or on data, and reads the headers up to the
// first scan, keeping the EXIF block. Fills the header; false with header.error on failure.
bool ReadHeader(TJob &job, const QByteArray *data, TJpegHeader &header)
{
    job.cinfo.err = jpeg_std_error(&job.err.pub);
    job.err.pub.error_exit = ErrorExit;
    job.err.pub.output_message = OutputMessage;
    job.err.pub.emit_message = EmitMessage;
    job.progress.pub.progress_monitor = CheckScans;

    const bool ok = Guarded(job, [&] {
        jpeg_create_decompress(&job.cinfo);
        job.cinfo.mem->max_memory_to_use = kMaxLibraryBytes;
        job.cinfo.progress = &job.progress.pub;
        if (data) {
            jpeg_mem_src(&job.cinfo, reinterpret_cast<const unsigned char *>(data->constData()),
                static_cast<unsigned long>(data->size()));
        } else {
            TFileSource &src = job.fileSource;
            src.file = &job.file;
            src.buffer = job.fileBuffer.data();
            src.pub.init_source = InitFileSource;
            src.pub.fill_input_buffer = FillFileBuffer;
            src.pub.skip_input_data = SkipFileData;
            src.pub.resync_to_restart = jpeg_resync_to_restart;
            src.pub.term_source = TermFileSource;
            job.cinfo.src = &src.pub;
        }
        jpeg_save_markers(&job.cinfo, JPEG_APP0 + 1, 0xFFFF);
        jpeg_read_header(&job.cinfo, TRUE);
    });
    if (!ok) {
        header.error = job.Error();
        return false;
    }
    header.storedSize = QSize(int(job.cinfo.image_width), int(job.cinfo.image_height));
    header.orientation = OrientationFromMarkers(&job.cinfo);
    header.uprightSize
        = Transposed(header.orientation) ? header.storedSize.transposed() : header.storedSize;
    if (qint64(job.cinfo.image_width) * job.cinfo.image_height > kMaxJpegPixels) {
        header.error = TooLargeText(header.uprightSize);
        return false;
    }
    header.ok = true;
    return true;
}

// A rectangle of the upright picture, mapped onto the picture as stored (of size `stored`).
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

QString NoMemoryText()
{
    return QStringLiteral("Not enough memory to decode the picture");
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

class TScratch
{
public:
    // Uninitialised memory of at least `bytes`, or null when there is not enough memory.
    uchar *Get(size_t bytes)
    {
        if (bytes > m_size) {
            m_data.reset();
            m_data.reset(new (std::nothrow) uchar[bytes]);
            m_size = m_data ? bytes : 0;
        }
        return m_data.get();
    }
    void Trim()
    {
        if (m_size > kKeptScratchBytes) {
            m_data.reset();
            m_size = 0;
        }
    }

private:
    std::unique_ptr<uchar[]> m_data;
    size_t m_size = 0;
};

thread_local TScratch t_region;
thread_local TScratch t_between;
thread_local std::vector<int> t_sums;

// The decoded part of the (DCT-scaled) picture, stored orientation.
struct TRegion
{
    const uchar *bits = nullptr;
    qsizetype stride = 0;
    QRect rect; // in the coordinates of the scaled picture
};

// Which source pixels, with which weights, make each output pixel along one axis. A tent filter
// as wide as one output pixel: bilinear when enlarging, an area average when reducing.
struct TAxisWeights
{
    std::vector<int> first; // first source pixel, relative to the region
    std::vector<int> count;
    std::vector<int> offset; // into weights
    std::vector<int> weights;
};

TAxisWeights AxisWeights(int outStart, int outCount, double factor, int regionStart, int regionEnd)
{
    TAxisWeights axis;
    axis.first.resize(size_t(outCount));
    axis.count.resize(size_t(outCount));
    axis.offset.resize(size_t(outCount));
    const double radius = std::max(1.0, factor);
    std::vector<double> raw;
    for (int i = 0; i < outCount; ++i) {
        const double centre = (double(outStart) + i + 0.5) * factor;
        const int lo = std::max(regionStart, int(std::floor(centre - radius)));
        const int hi = std::min(regionEnd, int(std::ceil(centre + radius)));
        raw.clear();
        double total = 0;
        for (int j = lo; j < hi; ++j) {
            const double w = std::max(0.0, 1.0 - std::abs(j + 0.5 - centre) / radius);
            raw.push_back(w);
            total += w;
        }
        axis.first[size_t(i)] = lo - regionStart;
        axis.offset[size_t(i)] = int(axis.weights.size());
        if (total <= 0) {
            // Only at a region's very edge: take the nearest pixel.
            axis.first[size_t(i)]
                = std::clamp(int(centre), regionStart, regionEnd - 1) - regionStart;
            axis.count[size_t(i)] = 1;
            axis.weights.push_back(1 << kWeightBits);
            continue;
        }
        int sum = 0, biggest = 0;
        for (size_t k = 0; k < raw.size(); ++k) {
            const int w = int(std::lround(raw[k] / total * (1 << kWeightBits)));
            axis.weights.push_back(w);
            sum += w;
            if (w > axis.weights[size_t(axis.offset[size_t(i)]) + size_t(biggest)])
                biggest = int(k);
        }
        // Weights that add up to exactly one keep a plain area plain.
        axis.weights[size_t(axis.offset[size_t(i)]) + size_t(biggest)] += (1 << kWeightBits) - sum;
        axis.count[size_t(i)] = int(raw.size());
    }
    return axis;
}

// Scales the region so that `out` (of size target.size()) shows `target`, a rectangle of the drawn
// picture; fx and fy are decoded pixels per drawn pixel, and the region covers the target with
// margin.
bool Resample(const TRegion &region, double fx, double fy, const QRect &target, QImage &out)
{
    const QRect &r = region.rect;
    const TAxisWeights xs = AxisWeights(target.x(), target.width(), fx, r.x(), r.x() + r.width());
    const TAxisWeights ys = AxisWeights(target.y(), target.height(), fy, r.y(), r.y() + r.height());

    // Horizontal pass over the region's rows, then vertical pass into the result.
    const int outWidth = target.width();
    const qsizetype betweenStride = qsizetype(outWidth) * 4;
    uchar *between = t_between.Get(size_t(betweenStride) * size_t(r.height()));
    if (!between)
        return false;
    for (int row = 0; row < r.height(); ++row) {
        const uchar *src = region.bits + row * region.stride;
        uchar *dst = between + row * betweenStride;
        for (int x = 0; x < outWidth; ++x) {
            const uchar *s = src + qsizetype(xs.first[size_t(x)]) * 4;
            const int *w = xs.weights.data() + xs.offset[size_t(x)];
            int b = 0, g = 0, rr = 0;
            for (int k = 0, n = xs.count[size_t(x)]; k < n; ++k, s += 4) {
                b += s[0] * w[k];
                g += s[1] * w[k];
                rr += s[2] * w[k];
            }
            constexpr int half = 1 << (kWeightBits - 1);
            dst[x * 4 + 0] = uchar((b + half) >> kWeightBits);
            dst[x * 4 + 1] = uchar((g + half) >> kWeightBits);
            dst[x * 4 + 2] = uchar((rr + half) >> kWeightBits);
            dst[x * 4 + 3] = 0xFF;
        }
    }
    std::vector<int> &sums = t_sums;
    sums.assign(size_t(outWidth) * 4, 0);
    for (int y = 0; y < target.height(); ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        const int *w = ys.weights.data() + ys.offset[size_t(y)];
        for (int k = 0, n = ys.count[size_t(y)]; k < n; ++k) {
            const uchar *src = between + (ys.first[size_t(y)] + k) * betweenStride;
            for (qsizetype i = 0; i < betweenStride; ++i)
                sums[size_t(i)] += src[i] * w[k];
        }
        uchar *dst = out.scanLine(y);
        constexpr int half = 1 << (kWeightBits - 1);
        for (qsizetype i = 0; i < betweenStride; ++i)
            dst[i] = uchar((sums[size_t(i)] + half) >> kWeightBits);
    }
    return true;
}

// Adobe's CMYK (what image editors write) stores the inks inverted; the marker tells which.
void CmykRowToRgb(uchar *row, int width, bool inverted)
{
    auto *pixels = reinterpret_cast<QRgb *>(row);
    for (int x = 0; x < width; ++x) {
        int c = row[x * 4], m = row[x * 4 + 1], y = row[x * 4 + 2], k = row[x * 4 + 3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        pixels[x] = qRgb(c * k / 255, m * k / 255, y * k / 255);
    }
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

    // From here on everything is in the stored orientation; the result is turned upright last.
    const QSize storedDraw = Transposed(orientation) ? draw.transposed() : draw;
    const QRect target = UprightToStored(visible, storedDraw, orientation);
    jpeg_decompress_struct &cinfo = job.cinfo;
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;

    // The smallest DCT scale M/8 that still gives at least the drawn size: the library's scaled
    // inverse DCT is both the fastest and the best reduction; the smooth scale does the rest.
    bool ok = Guarded(job, [&] {
        cinfo.out_color_space
            = cmyk ? JCS_CMYK : (Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB);
        cinfo.scale_denom = 8;
        for (unsigned int m = 1; m <= 8; ++m) {
            cinfo.scale_num = m;
            jpeg_calc_output_dimensions(&cinfo);
            if (cinfo.output_width >= JDIMENSION(storedDraw.width())
                && cinfo.output_height >= JDIMENSION(storedDraw.height()))
                break;
        }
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
    const bool sameSize = fx == 1.0 && fy == 1.0;

    // Decoded pixels just inside a crop's edge are not quite those of a whole decode (the chroma
    // upsampling has no neighbour there), so every region keeps a margin.
    QRect wanted = target.adjusted(-kRegionMargin, -kRegionMargin, kRegionMargin, kRegionMargin)
        & QRect(QPoint(0, 0), scaled);
    if (!sameSize) {
        // The filter reaches one output pixel (at least one source pixel) past each edge.
        const double rx = std::max(1.0, fx) + kRegionMargin, ry = std::max(1.0, fy) + kRegionMargin;
        const int x0 = int(std::max(0.0, std::floor(target.x() * fx - rx)));
        const int y0 = int(std::max(0.0, std::floor(target.y() * fy - ry)));
        const int x1 = int(std::min(
            double(scaled.width()), std::ceil((double(target.x()) + target.width()) * fx + rx)));
        const int y1 = int(std::min(
            double(scaled.height()), std::ceil((double(target.y()) + target.height()) * fy + ry)));
        wanted = QRect(x0, y0, x1 - x0, y1 - y0);
    }

    // Decoded rows keep the full scaled width, so the crop's rounding to whole blocks always fits.
    const qsizetype stride = qsizetype(scaled.width()) * 4;
    uchar *bits = t_region.Get(size_t(stride) * size_t(wanted.height()));
    if (!bits) {
        result.error = NoMemoryText();
        return result;
    }

    TRegion region;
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
                CmykRowToRgb(row, int(cinfo.output_width), cinfo.saw_Adobe_marker);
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
    if (sameSize) {
        for (int y = 0; y < target.height(); ++y)
            std::memcpy(image.scanLine(y),
                bits + qsizetype(y + target.y() - region.rect.y()) * stride
                    + qsizetype(target.x() - region.rect.x()) * 4,
                size_t(target.width()) * 4);
    } else if (!Resample(region, fx, fy, target, image)) {
        result.error = NoMemoryText();
        t_region.Trim();
        t_between.Trim();
        return result;
    }
    t_region.Trim();
    t_between.Trim();

    if (QImage upright = ToUpright(image, orientation); upright.cacheKey() != image.cacheKey()) {
        // Turned or mirrored into a new picture by Qt: keep that one in memory of its own too.
        image = PictureMemory::KeptCopy(upright);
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
    if (!OpenFile(job, fileName, header.error))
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
    if (!OpenFile(job, request.fileName, result.error))
        return result;
    return Decode(job, nullptr, request);
}

TDecodedPicture DecodeJpegData(const QByteArray &data, const TDecodeRequest &request)
{
    TJob job;
    return Decode(job, &data, request);
}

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
