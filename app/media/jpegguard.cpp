#include "media/jpegguard.h"

#include <algorithm>
#include <cstring>

#include <jerror.h>

#include "platform/files.h"

namespace JpegGuard
{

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
// Coded data a picture may take per sample: noise coded at quality 100 without subsampling takes
// about one byte.
constexpr qint64 kMaxBytesPerSample = 4;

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

// The library has no limit of its own on the number of scans.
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

[[noreturn]] void PastLimit(j_decompress_ptr cinfo, const TFileSource &src)
{
    TErrorManager *err = Errors(reinterpret_cast<j_common_ptr>(cinfo));
    std::snprintf(err->message, JMSG_LENGTH_MAX,
        src.pastHeader ? "The JPEG file goes on past %lld MB, more than its picture can take"
                       : "Not a JPEG photo: no picture header in its first %lld MB",
        static_cast<long long>(src.limit >> 20));
    longjmp(err->jump, 1);
}

boolean FillFileBuffer(j_decompress_ptr cinfo)
{
    auto *src = reinterpret_cast<TFileSource *>(cinfo->src);
    const qint64 at = src->file->pos();
    if (at >= src->limit && src->file->bytesAvailable() > 0)
        PastLimit(cinfo, *src);
    const qint64 wanted = at < src->limit ? std::min(kFileChunk, src->limit - at) : kFileChunk;
    qint64 count = src->file->read(reinterpret_cast<char *>(src->buffer), wanted);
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

// The file belongs to the job, which closes it.
void TermFileSource(j_decompress_ptr)
{
}

} // namespace

TJob::TJob()
{
    std::memset(&cinfo, 0, sizeof cinfo);
    std::memset(&err, 0, sizeof err);
    std::memset(&progress, 0, sizeof progress);
    std::memset(&fileSource, 0, sizeof fileSource);
}

TJob::~TJob()
{
    if (cinfo.err)
        jpeg_destroy_decompress(&cinfo);
}

bool OpenFile(TJob &job, const QString &fileName, QString &error)
{
    QString reason;
    if (!Files::OpenPlainFile(job.file, fileName, &reason)) {
        error = QStringLiteral("Cannot open %1: %2").arg(fileName, reason);
        return false;
    }
    job.fileBuffer.resize(size_t(kFileChunk));
    return true;
}

jpeg_error_mgr *UseErrorManager(TErrorManager &err)
{
    jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    err.pub.output_message = OutputMessage;
    err.pub.emit_message = EmitMessage;
    return &err.pub;
}

void CreateDecompressor(TJob &job, const QByteArray *data)
{
    job.cinfo.err = UseErrorManager(job.err);
    job.progress.progress_monitor = CheckScans;

    jpeg_create_decompress(&job.cinfo);
    job.cinfo.mem->max_memory_to_use = kMaxLibraryBytes;
    job.cinfo.progress = &job.progress;
    if (data) {
        jpeg_mem_src(&job.cinfo, reinterpret_cast<const unsigned char *>(data->constData()),
            static_cast<unsigned long>(data->size()));
        return;
    }
    TFileSource &src = job.fileSource;
    src.file = &job.file;
    src.buffer = job.fileBuffer.data();
    src.pub.init_source = InitFileSource;
    src.pub.fill_input_buffer = FillFileBuffer;
    src.pub.skip_input_data = SkipFileData;
    src.pub.resync_to_restart = jpeg_resync_to_restart;
    src.pub.term_source = TermFileSource;
    src.limit = kMaxHeaderBytes;
    src.pastHeader = false;
    job.cinfo.src = &src.pub;
}

void LimitToPicture(TJob &job)
{
    const jpeg_decompress_struct &cinfo = job.cinfo;
    const qint64 samples
        = qint64(cinfo.image_width) * qint64(cinfo.image_height) * cinfo.num_components;
    job.fileSource.limit = kMaxHeaderBytes + samples * kMaxBytesPerSample;
    job.fileSource.pastHeader = true;
}

} // namespace JpegGuard
