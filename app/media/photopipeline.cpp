#include "media/photopipeline.h"

#include <QFile>
#include <QFileInfo>

#include "media/preparedstore.h"
#include "platform/workerpriority.h"

namespace
{

constexpr int kMaxHeaders = 8192;

// Runs on a worker: values in, values out. The stamp is taken before and after reading, so a file
// replaced while it was read is not taken for either version. With a store, the picture kept for
// this very file and request is taken instead of a decode, and a decode is handed to keep for the
// next time.
template <class TCounts, class TKeep>
TPreparedPicture Prepare(
    const TDecodeRequest &request, TPreparedStore *store, TCounts &counts, const TKeep &keep)
{
    TPreparedPicture prepared;
    TPreparedKey key;
    if (store && store->Enabled()) {
        key = PreparedEntry::KeyOf(request);
        if (std::optional<TDecodedPicture> kept = store->Load(key)) {
            ++counts.storeHits;
            prepared.stamp = key.stamp;
            prepared.picture = std::move(*kept);
            return prepared;
        }
    }
    prepared.stamp = key.IsValid() ? key.stamp : StampOf(request.fileName);
    prepared.picture = DecodeJpeg(request);
    ++counts.decodes;
    if (!(StampOf(request.fileName) == prepared.stamp))
        prepared.stamp = TFileStamp {};
    else if (store && key.IsValid() && prepared.picture.ok)
        keep(key, prepared.picture);
    return prepared;
}

} // namespace

TPhotoPipeline::TPhotoPipeline(QObject *parent, qint64 cacheBytes)
    : QObject(parent)
    , m_counts(std::make_shared<TCounts>())
    , m_generation(std::make_shared<std::atomic<quint64>>(0))
{
    m_pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    m_pool.setThreadPriority(QThread::LowPriority);
    // Below the draw's workers, so that a tick's photo never waits for the pass.
    m_passPool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    m_passPool.setThreadPriority(QThread::LowestPriority);
    m_cache.setMaxCost(int(std::max<qint64>(1, cacheBytes / 1024)));
}

TPhotoPipeline::~TPhotoPipeline()
{
    StopPass();
    DropQueued();
    m_pool.waitForDone();
    m_passPool.waitForDone();
}

void TPhotoPipeline::OpenStore(const QString &folder, qint64 maxBytes)
{
    m_store = std::make_shared<TPreparedStore>(folder, maxBytes);
    m_storeProblem = m_store->Problem();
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

TJpegHeader TPhotoPipeline::Header(const QString &fileName, const TFileStamp &stamp)
{
    auto found = m_headers.constFind(fileName);
    if (found != m_headers.constEnd() && found->stamp == stamp && stamp.size >= 0)
        return found->header;
    TJpegHeader header = ReadJpegHeader(fileName);
    RememberHeader(fileName, stamp, header);
    return header;
}

TJpegHeader TPhotoPipeline::KnownHeader(const QString &fileName)
{
    auto found = m_headers.constFind(fileName);
    if (found != m_headers.constEnd() && found->stamp.size >= 0)
        return found->header;
    return Header(fileName);
}

void TPhotoPipeline::RememberHeader(
    const QString &fileName, const TFileStamp &stamp, const TJpegHeader &header)
{
    if (m_headers.size() >= kMaxHeaders && !m_headers.contains(fileName))
        m_headers.clear();
    m_headers.insert(fileName, { stamp, header });
}

const TDecodedPicture *TPhotoPipeline::Prepared(
    const TDecodeRequest &request, const TFileStamp &fileStamp)
{
    const QString key = KeyOf(request);
    TCacheEntry *entry = m_cache.object(key);
    if (!entry)
        return nullptr;
    const TFileStamp &stamp = entry->prepared.stamp;
    if (stamp.size < 0 || !(stamp == fileStamp)) {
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
    if (m_cache.contains(key) && (!urgent || Prepared(request) != nullptr))
        return;
    auto wanted = std::make_shared<std::atomic<bool>>(urgent);
    m_inFlight.insert(key, wanted);
    const quint64 generation = m_generation->load();
    // One queued call hands the picture back: a tick of a grid takes twenty pictures, and every
    // event a worker posts is a lock the UI thread may have to wait for.
    m_pool.start(
        [this, key, request, generation, current = m_generation, wanted, store = m_store,
            counts = m_counts] {
            LowerWorkerPriority();
            std::optional<TPreparedPicture> result;
            // Work ahead is skipped when the library changed while it waited its turn; a photo
            // a tick waits for never is.
            if (wanted->load() || current->load() == generation) {
                try {
                    result = Prepare(request, store.get(), *counts,
                        [this, store](const TPreparedKey &key, const TDecodedPicture &picture) {
                            Keep(store, key, picture);
                        });
                } catch (...) { // out of memory: the tick reports the photo, as for any failure
                    result = TPreparedPicture {};
                    result->picture.error = QStringLiteral("Not enough memory for the picture");
                }
            }
            // The destructor waits for the pool, so this outlives the call; a call still queued
            // when it goes is dropped with it.
            QMetaObject::invokeMethod(
                this,
                [this, key, request, wanted, result = std::move(result)] {
                    m_inFlight.remove(key);
                    CheckStore();
                    if (result)
                        Deliver(key, *result);
                    else if (wanted->load())
                        Request(request, true); // dropped just before a tick asked for it
                },
                Qt::QueuedConnection);
        },
        urgent ? 1 : 0);
}

// Writing an entry takes an encode and a flush to the disk: it is done after the picture has gone
// to the tick that waits for it, on the pass's workers, ahead of the pass's own photos. Called
// from a worker; the destructor waits for both pools, so the pipeline outlives the write.
void TPhotoPipeline::Keep(const std::shared_ptr<TPreparedStore> &store, const TPreparedKey &key,
    const TDecodedPicture &picture)
{
    const qint64 bytes = picture.image.sizeInBytes();
    if (m_counts->keeping.fetch_add(bytes) + bytes > m_keepingBound) {
        m_counts->keeping.fetch_sub(bytes);
        return;
    }
    m_passPool.start(
        [this, store, key, picture, bytes, counts = m_counts] {
            LowestWorkerPriority();
            store->Save(key, picture); // a failure makes the store say so; the picture stands
            counts->keeping.fetch_sub(bytes);
            QMetaObject::invokeMethod(
                this, [this] { CheckStore(); }, Qt::QueuedConnection);
        },
        1);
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

void TPhotoPipeline::CheckStore()
{
    if (!m_store)
        return;
    QString problem = m_store->Problem();
    if (problem == m_storeProblem)
        return;
    m_storeProblem = std::move(problem);
    emit StoreChanged();
}

void TPhotoPipeline::StartPass(const QStringList &files, TRequestRule rule)
{
    StartPass(files, [rule = std::move(rule)](const QString &fileName, const TJpegHeader &header) {
        return QList<TDecodeRequest> { rule(fileName, header) };
    });
}

void TPhotoPipeline::StartPass(const QStringList &files, TRequestRules rules)
{
    const quint64 number = m_pass.number + 1;
    m_pass = TPass {};
    m_pass.files = files;
    m_pass.rule = std::move(rules);
    m_pass.number = number;
    emit PassProgress(0, int(files.size()));
    FeedPass();
}

void TPhotoPipeline::PausePass(bool paused)
{
    m_pass.paused = paused;
    if (!paused)
        FeedPass();
}

void TPhotoPipeline::StopPass()
{
    // Photos begun finish on their own; their results no longer count.
    const quint64 number = m_pass.number + 1;
    m_pass = TPass {};
    m_pass.number = number;
}

// Keeps as many photos of the pass on their way as the pass has workers, and no more: a pass
// paused for a draw has then little left to finish.
void TPhotoPipeline::FeedPass()
{
    while (!m_pass.paused && m_pass.next < m_pass.files.size()
        && m_pass.running < m_passPool.maxThreadCount()) {
        const QString fileName = m_pass.files.at(m_pass.next++);
        ++m_pass.running;
        const quint64 number = m_pass.number;
        // Handed back in one queued call, as the draw's pictures are.
        m_passPool.start([this, fileName, number, rule = m_pass.rule, store = m_store,
                             counts = m_counts] {
            LowestWorkerPriority();
            TPassPhoto photo = PreparePassPhoto(fileName, rule, store.get(), *counts);
            QMetaObject::invokeMethod(
                this, [this, number, photo = std::move(photo)] { PassPhotoDone(number, photo); },
                Qt::QueuedConnection);
        });
    }
}

// Runs on a pass's worker. A photo whose picture is kept already costs a header and a
// fingerprint: a folder prepared before is gone through in moments.
TPhotoPipeline::TPassPhoto TPhotoPipeline::PreparePassPhoto(
    const QString &fileName, const TRequestRules &rule, TPreparedStore *store, TCounts &counts)
{
    TPassPhoto photo;
    photo.fileName = fileName;
    photo.stamp = StampOf(fileName);
    photo.header = ReadJpegHeader(fileName);
    if (!photo.header.ok) {
        photo.error = photo.header.error;
        return photo;
    }
    if (!store || !store->Writable())
        return photo;
    for (const TDecodeRequest &request : rule(fileName, photo.header)) {
        const TPreparedKey key = PreparedEntry::KeyOf(request);
        if (!key.IsValid() || store->Has(key))
            continue;
        const TDecodedPicture picture = DecodeJpeg(request);
        ++counts.decodes;
        if (!picture.ok) {
            photo.error = picture.error;
            return photo;
        }
        if (StampOf(fileName) == key.stamp)
            store->Save(key, picture);
    }
    return photo;
}

void TPhotoPipeline::PassPhotoDone(quint64 number, const TPassPhoto &photo)
{
    CheckStore();
    if (number != m_pass.number)
        return; // a pass since replaced or stopped
    --m_pass.running;
    ++m_pass.done;
    if (photo.stamp.size >= 0)
        RememberHeader(photo.fileName, photo.stamp, photo.header);
    if (!photo.error.isEmpty())
        emit PassUnreadable(photo.fileName, photo.error);
    if (number != m_pass.number)
        return; // a receiver of the unreadable photo started another pass
    emit PassProgress(int(m_pass.done), int(m_pass.files.size()));
    if (number == m_pass.number)
        FeedPass(); // a receiver of the progress may have started another pass, or paused this one
}
