#include "media/photopipeline.h"

#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent>

#include "platform/workerpriority.h"

namespace
{

constexpr int kMaxHeaders = 8192;
// Runs on a worker: values in, values out. The stamp is taken before and after reading, so a file
// replaced while it was read is not taken for either version.
TPreparedPicture Prepare(const TDecodeRequest &request)
{
    TPreparedPicture prepared;
    prepared.stamp = StampOf(request.fileName);
    prepared.picture = DecodeJpeg(request);
    if (!(StampOf(request.fileName) == prepared.stamp))
        prepared.stamp = TFileStamp {};
    return prepared;
}

} // namespace

TPhotoPipeline::TPhotoPipeline(QObject *parent, qint64 cacheBytes)
    : QObject(parent)
    , m_generation(std::make_shared<std::atomic<quint64>>(0))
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
    m_headers.insert(fileName, { stamp, header });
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
    m_cache.insert(
        key, new TCacheEntry { prepared, &m_released }, int(std::max<qint64>(1, bytes / 1024)));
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
