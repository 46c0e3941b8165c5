#include "media/jpegencoder.h"

#include "media/jpegguard.h"

#include <cstdlib>
#include <cstring>

#include <jerror.h>

namespace
{

constexpr size_t kFirstChunk = 64 * 1024;

// The output grows in memory of the C library's own: a failed allocation is reported to the
// library, which jumps back to the guard, where an exception could not pass through its frames.
struct TDestination {
    jpeg_destination_mgr pub;
    JOCTET *bytes = nullptr;
    size_t capacity = 0;
};

// Everything with a destructor lives here, in the caller's frame (see jpegguard.h).
struct TEncodeJob {
    jpeg_compress_struct cinfo;
    JpegGuard::TErrorManager err;
    TDestination destination;

    TEncodeJob()
    {
        std::memset(&cinfo, 0, sizeof cinfo);
        std::memset(&err, 0, sizeof err);
        std::memset(&destination.pub, 0, sizeof destination.pub);
    }
    ~TEncodeJob()
    {
        if (cinfo.err)
            jpeg_destroy_compress(&cinfo);
        std::free(destination.bytes);
    }
    TEncodeJob(const TEncodeJob &) = delete;
    TEncodeJob &operator=(const TEncodeJob &) = delete;
};

TDestination *DestinationOf(j_compress_ptr cinfo)
{
    return reinterpret_cast<TDestination *>(cinfo->dest);
}

void Grow(j_compress_ptr cinfo, size_t capacity)
{
    TDestination *dest = DestinationOf(cinfo);
    const size_t used = dest->capacity - dest->pub.free_in_buffer;
    auto *bytes = static_cast<JOCTET *>(std::realloc(dest->bytes, capacity));
    if (!bytes)
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    dest->bytes = bytes;
    dest->capacity = capacity;
    dest->pub.next_output_byte = bytes + used;
    dest->pub.free_in_buffer = capacity - used;
}

void InitDestination(j_compress_ptr cinfo)
{
    DestinationOf(cinfo)->pub.free_in_buffer = DestinationOf(cinfo)->capacity;
    Grow(cinfo, kFirstChunk);
}

// Called with the buffer full.
boolean EmptyDestination(j_compress_ptr cinfo)
{
    TDestination *dest = DestinationOf(cinfo);
    dest->pub.free_in_buffer = 0;
    Grow(cinfo, dest->capacity * 2);
    return TRUE;
}

void TermDestination(j_compress_ptr)
{
}

} // namespace

QByteArray EncodeJpeg(const QImage &image, int quality, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return QByteArray();
    };
    if (image.isNull())
        return fail(QStringLiteral("There is no picture to encode"));
    // The program's pictures are RGB32 already; anything else is converted once.
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    if (pixels.isNull())
        return fail(QStringLiteral("Not enough memory to encode the picture"));

    TEncodeJob job;
    jpeg_compress_struct &cinfo = job.cinfo;
    const bool ok = JpegGuard::Guarded(job.err, [&] {
        cinfo.err = JpegGuard::UseErrorManager(job.err);
        jpeg_create_compress(&cinfo);
        job.destination.pub.init_destination = InitDestination;
        job.destination.pub.empty_output_buffer = EmptyDestination;
        job.destination.pub.term_destination = TermDestination;
        cinfo.dest = &job.destination.pub;
        cinfo.image_width = JDIMENSION(pixels.width());
        cinfo.image_height = JDIMENSION(pixels.height());
        cinfo.input_components = 4;
        cinfo.in_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, quality, TRUE);
        // Full colour resolution: a photo shrunk to its frame has colour detail down to the pixel,
        // which halved chroma would smear.
        cinfo.comp_info[0].h_samp_factor = 1;
        cinfo.comp_info[0].v_samp_factor = 1;
        cinfo.optimize_coding = TRUE;
        jpeg_start_compress(&cinfo, TRUE);
        while (cinfo.next_scanline < cinfo.image_height) {
            // The library only reads the rows it is given.
            auto *row = const_cast<JSAMPLE *>(pixels.constScanLine(int(cinfo.next_scanline)));
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
    });
    if (!ok)
        return fail(job.err.message[0] ? QString::fromLocal8Bit(job.err.message)
                                       : QStringLiteral("The picture could not be encoded"));
    const size_t used = job.destination.capacity - job.destination.pub.free_in_buffer;
    return QByteArray(reinterpret_cast<const char *>(job.destination.bytes), qsizetype(used));
}
