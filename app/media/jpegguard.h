#pragma once

// Internal to app/media: the guard every libjpeg call of the decoder runs under.
//
// The library reports a fatal error by calling error_exit, which would end the process; here it
// longjmps back to Guarded() instead, keeping the library's message. A longjmp skips destructors,
// so every object with one lives in TJob, in the caller's frame, never in a guarded step. There is
// no shared state: each call has its own TJob.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <csetjmp>
#include <cstdio> // before jpeglib.h, which uses FILE
#include <vector>

#include <jpeglib.h>

namespace JpegGuard
{

struct TErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    char warning[JMSG_LENGTH_MAX];
};

// How far into a file its frame header may lie. A photo's markers (EXIF with its thumbnail, colour
// profiles) take some hundred KB; the library looks for the next marker byte by byte, so without
// a bound a file of zeros after a start marker would be read to its end, gigabytes on the UI
// thread.
constexpr qint64 kMaxHeaderBytes = 4 << 20;

struct TFileSource {
    jpeg_source_mgr pub;
    QFile *file;
    JOCTET *buffer;
    bool startOfFile;
    qint64 limit; // the file is not read past this offset
    bool pastHeader; // the limit is the picture's (LimitToPicture), not the header's
};

// One decoding from start to end; owns everything the library allocated.
struct TJob {
    jpeg_decompress_struct cinfo;
    TErrorManager err;
    jpeg_progress_mgr progress;
    TFileSource fileSource;
    std::vector<JOCTET> fileBuffer;
    QFile file;

    TJob();
    ~TJob();
    TJob(const TJob &) = delete;
    TJob &operator=(const TJob &) = delete;

    QString Error() const { return QString::fromLocal8Bit(err.message); }
    QString Warning() const { return QString::fromLocal8Bit(err.warning); }
};

// Runs one step of libjpeg calls; false when the library gave up (its text is in err.message).
// The step must not hold objects with destructors across a library call.
template <typename Step> bool Guarded(TErrorManager &err, Step &&step)
{
    if (setjmp(err.jump))
        return false;
    step();
    return true;
}
template <typename Step> bool Guarded(TJob &job, Step &&step)
{
    return Guarded(job.err, step);
}

// Makes err the library's error manager, for a compressor or a decompressor: an error jumps back
// to Guarded(), the first warning is kept, trace messages are dropped.
jpeg_error_mgr *UseErrorManager(TErrorManager &err);

// Opens the file the job reads from; false with `error` set when it cannot be read.
bool OpenFile(TJob &job, const QString &fileName, QString &error);

// Creates the decompressor with the guard's error manager and its memory and scan caps, reading
// from `data`, or from the job's open file when data is null. Runs inside Guarded(): creating
// the decompressor can already fail.
void CreateDecompressor(TJob &job, const QByteArray *data);

// Once the header is read: the file may go on as far as the header's bound and what its picture
// could take coded (several times a noisy photo's at the highest quality); past that it is
// garbage, which the library would also scan byte by byte between scans. Only the file source
// has a bound: data in memory ends where it ends.
void LimitToPicture(TJob &job);

} // namespace JpegGuard
