#include "photopipeline.h"

#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent>

#ifdef Q_OS_LINUX
#include <cerrno>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr int kMaxHeaders = 8192;
// How much nicer than the UI thread the decoding workers are on Linux. At 5 a waking UI thread
// still waited for a core now and then (99th percentile of a tick over 10,000 photos 3 to 5 ms on
// two cores); at 10 it takes one at once (about 2 ms). Another busy program still leaves the
// workers a tenth of a core each, and a photo that is late makes its tick wait, never freeze.
constexpr int kWorkerNiceness = 10;

// Decoding ahead is background work: when the draw's timer fires, the UI thread must get a core
// at once, even while every core is decoding. The pool's thread priority says so where the system
// honours it; Linux ignores it for ordinary threads, so there each worker lowers itself once.
void LowerWorkerPriority()
{
#ifdef Q_OS_LINUX
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    const id_t thread = id_t(gettid());
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        setpriority(PRIO_PROCESS, thread, std::min(19, current + kWorkerNiceness));
#endif
}

// Runs on a worker: values in, values out. The stamp is taken before and after reading, so a file
// replaced while it was read is not taken for either version.
TPreparedPicture Prepare(const TDecodeRequest &request)
{
    TPreparedPicture prepared;
    prepared.stamp = StampOf(request.fileName);
    prepared.picture = DecodeJpeg(request);
    if (!(StampOf(request.fileName) == prepared.stamp))
        prepared.stamp = TFileStamp{};
    return prepared;
}

} // namespace

TFileStamp StampOf(const QString &fileName)
{
#ifdef Q_OS_LINUX
    // A tick takes several stamps; the file's times as local-time dates would cost more than
    // everything else the tick does (each conversion consults the time zone file).
    struct stat status;
    if (::stat(QFile::encodeName(fileName).constData(), &status) != 0)
        return {};
    auto nanoseconds = [](const timespec &t) { return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
    return {qint64(status.st_size), nanoseconds(status.st_mtim), nanoseconds(status.st_ctim)};
#else
    const QFileInfo info(fileName);
    if (!info.exists())
        return {};
    return {info.size(), info.lastModified().toMSecsSinceEpoch(),
            info.metadataChangeTime().toMSecsSinceEpoch()};
#endif
}

TPhotoPipeline::TPhotoPipeline(QObject *parent, qint64 cacheBytes)
    : QObject(parent), m_generation(std::make_shared<std::atomic<quint64>>(0))
{
    m_pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    m_pool.setThreadPriority(QThread::LowPriority);
    m_cache.setMaxCost(int(std::max<qint64>(1, cacheBytes / 1024)));
}

TPhotoPipeline::~TPhotoPipeline()
{
    DropQueued();
    m_pool.waitForDone();
}

QString TPhotoPipeline::KeyOf(const TDecodeRequest &request)
{
    const QRect &v = request.visible;
    return QStringLiteral("%1|%2x%3|%4,%5,%6x%7")
        .arg(request.fileName)
        .arg(request.drawSize.width())
        .arg(request.drawSize.height())
        .arg(v.x())
        .arg(v.y())
        .arg(v.width())
        .arg(v.height());
}

TJpegHeader TPhotoPipeline::Header(const QString &fileName)
{
    const TFileStamp stamp = StampOf(fileName);
    auto found = m_headers.constFind(fileName);
    if (found != m_headers.constEnd() && found->stamp == stamp && stamp.size >= 0)
        return found->header;
    TJpegHeader header = ReadJpegHeader(fileName);
    if (m_headers.size() >= kMaxHeaders)
        m_headers.clear();
    m_headers.insert(fileName, {stamp, header});
    return header;
}

const TDecodedPicture *TPhotoPipeline::Prepared(const TDecodeRequest &request)
{
    const QString key = KeyOf(request);
    TCacheEntry *entry = m_cache.object(key);
    if (!entry)
        return nullptr;
    const TFileStamp &stamp = entry->prepared.stamp;
    if (stamp.size < 0 || !(stamp == StampOf(request.fileName))) {
        m_cache.remove(key); // the file changed since it was decoded
        FreeReleased();
        return nullptr;
    }
    return &entry->prepared.picture;
}

void TPhotoPipeline::Request(const TDecodeRequest &request, bool urgent)
{
    const QString key = KeyOf(request);
    if (const auto found = m_inFlight.constFind(key); found != m_inFlight.constEnd()) {
        // Already on its way; a tick now waits for it, so it must not be dropped.
        if (urgent)
            found.value()->store(true);
        return;
    }
    // Work ahead trusts the cache without looking at the file: the look is made when the
    // picture is taken, so a changed file costs a wait at its tick, never a stale picture.
    if (urgent ? Prepared(request) != nullptr : m_cache.contains(key))
        return;
    auto wanted = std::make_shared<std::atomic<bool>>(urgent);
    m_inFlight.insert(key, wanted);
    const quint64 generation = m_generation->load();
    auto current = m_generation;
    auto *watcher = new QFutureWatcher<std::optional<TPreparedPicture>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, key, request, wanted] {
        const std::optional<TPreparedPicture> result = watcher->result();
        watcher->deleteLater();
        m_inFlight.remove(key);
        if (result)
            Deliver(key, *result);
        else if (wanted->load())
            Request(request, true); // dropped just before a tick asked for it
    });
    watcher->setFuture(QtConcurrent::task([request, generation, current, wanted]() {
                           LowerWorkerPriority();
                           // Work ahead is skipped when the library changed while it waited
                           // its turn; a photo a tick waits for never is.
                           if (!wanted->load() && current->load() != generation)
                               return std::optional<TPreparedPicture>();
                           return std::optional<TPreparedPicture>(Prepare(request));
                       })
                           .onThreadPool(m_pool)
                           .withPriority(urgent ? 1 : 0)
                           .spawn());
}

void TPhotoPipeline::DropQueued()
{
    ++*m_generation;
}

void TPhotoPipeline::Deliver(const QString &key, const TPreparedPicture &prepared)
{
    const qint64 bytes = prepared.picture.image.sizeInBytes();
    m_cache.insert(key, new TCacheEntry{prepared, &m_released},
                   int(std::max<qint64>(1, bytes / 1024)));
    FreeReleased();
    emit Ready(key, prepared.picture);
}

void TPhotoPipeline::FreeReleased()
{
    if (m_released.isEmpty())
        return;
    // Ahead of the decodes, so the memory is back before more is taken; it is quick. The worker
    // empties the list itself, so the pixels go there whichever thread drops the last
    // reference to the list.
    auto batch = std::make_shared<QList<QImage>>(std::exchange(m_released, {}));
    m_pool.start([batch] { batch->clear(); }, 2);
}
