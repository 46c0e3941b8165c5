#pragma once

#include <QCache>
#include <QHash>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

#include "media/jpegdecoder.h"
#include "media/preparedstore.h"
#include "platform/filestamp.h"

// A decode made ahead of its tick, with the stamp of the file it was made from.
struct TPreparedPicture {
    TFileStamp stamp;
    TDecodedPicture picture;
};

// The request a tick will make for a photo, given its header. Runs on a worker: it holds values
// only.
using TRequestRule = std::function<TDecodeRequest(const QString &fileName, const TJpegHeader &)>;
// The requests of every view that shows a tick (the stage, and the projector's window).
using TRequestRules
    = std::function<QList<TDecodeRequest>(const QString &fileName, const TJpegHeader &)>;

// Photos decoded off the UI thread at the size they will be shown. The UI thread asks for a
// picture with Request() and takes it with Prepared() once Ready() has said so; the workers get
// values only and never touch a widget. Prepared pictures are kept in a bounded cache, and with a
// store open, on disk as well: a worker takes a picture from the store before it decodes the
// photo, and keeps what it decoded there.
//
// A pass (StartPass) prepares a whole folder into the store ahead of the draws, on workers of its
// own that run only when no other thread wants the processor, a few photos at a time, so that a
// tick's work always goes first. Its pictures go to the store only: the memory holds what the
// next ticks need.
class TPhotoPipeline : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kDefaultCacheBytes = 256ll * 1024 * 1024;
    // Pictures a draw decoded that may wait at once for their turn to be written to the store.
    static constexpr qint64 kDefaultKeepingBytes = 32ll * 1024 * 1024;

    explicit TPhotoPipeline(QObject *parent = nullptr, qint64 cacheBytes = kDefaultCacheBytes);
    ~TPhotoPipeline() override;

    // Keeps pictures in folder between starts (TPreparedStore, bounded by maxBytes). Once, before
    // the first request.
    void OpenStore(const QString &folder, qint64 maxBytes = TPreparedStore::kDefaultMaxBytes);
    const TPreparedStore *Store() const { return m_store.get(); }

    // Frame header and orientation, read once per file version (cheap: no pixels are decoded).
    // stamp is the file's as the caller took it just now.
    TJpegHeader Header(const QString &fileName, const TFileStamp &stamp);
    TJpegHeader Header(const QString &fileName) { return Header(fileName, StampOf(fileName)); }
    // For work ahead: the header read last, without looking at the file (the tick that shows the
    // photo looks); read now when there is none.
    TJpegHeader KnownHeader(const QString &fileName);

    // The prepared picture for request, if it is ready and the file has not changed since (stamp
    // is the file's, taken just now).
    const TDecodedPicture *Prepared(const TDecodeRequest &request, const TFileStamp &stamp);
    const TDecodedPicture *Prepared(const TDecodeRequest &request)
    {
        return Prepared(request, StampOf(request.fileName));
    }
    // Starts preparing request unless it is ready or on its way; urgent ones (a tick waits for
    // them) go first and are never dropped.
    void Request(const TDecodeRequest &request, bool urgent);
    // Work queued for an earlier library is dropped before it starts.
    void DropQueued();

    // Prepares every one of files by rule into the store, unless it is there already; replaces a
    // pass under way. Without a store that takes pictures, only the headers are read (which finds
    // the photos that cannot be read).
    void StartPass(const QStringList &files, TRequestRule rule);
    // The same, each photo prepared for every request rules gives.
    void StartPass(const QStringList &files, TRequestRules rules);
    // A paused pass finishes the photos it has begun and starts no more until it is resumed.
    void PausePass(bool paused);
    void StopPass();
    bool PassRunning() const { return m_pass.done < m_pass.files.size(); }
    bool PassPaused() const { return m_pass.paused; }
    int PassDone() const { return int(m_pass.done); }
    int PassTotal() const { return int(m_pass.files.size()); }

    static QString KeyOf(const TDecodeRequest &request);
    qint64 CacheBytes() const { return qint64(m_cache.totalCost()) * 1024; }
    void WaitForIdle()
    {
        m_pool.waitForDone();
        m_passPool.waitForDone();
    }
    // What the workers did since the pipeline was made: photos decoded, and pictures taken from
    // the store instead.
    qint64 Decodes() const { return m_counts->decodes; }
    qint64 StoreHits() const { return m_counts->storeHits; }
    // A cold draw decodes faster than the lowest-priority workers write: past this many bytes
    // waiting, a picture the draw decoded is not written (the pass prepares its photo when it
    // reaches it), so the memory stays bounded however long the draw.
    void SetKeepingBound(qint64 bytes) { m_keepingBound = bytes; }
    qint64 KeepingBytes() const { return m_counts->keeping; }

signals:
    void Ready(const QString &key, const TDecodedPicture &picture);
    // After each photo of the pass; done == total at its end.
    void PassProgress(int done, int total);
    // A photo of the pass that cannot be read or decoded.
    void PassUnreadable(const QString &fileName, const QString &error);
    // The store's Problem() changed (a write failed, or the disk filled up).
    void StoreChanged();

private:
    struct THeaderEntry {
        TFileStamp stamp;
        TJpegHeader header;
    };
    // An entry hands its pixels back when the cache lets it go, so that they are freed on a
    // worker: freeing a big picture takes long enough to be felt in a tick.
    struct TCacheEntry {
        TPreparedPicture prepared;
        QList<QImage> *released = nullptr;
        ~TCacheEntry()
        {
            if (released)
                released->append(std::move(prepared.picture.image));
        }
    };
    struct TCounts {
        std::atomic<qint64> decodes { 0 };
        std::atomic<qint64> storeHits { 0 };
        std::atomic<qint64> keeping { 0 }; // bytes of pictures waiting to be written
    };
    struct TPassPhoto {
        QString fileName;
        TFileStamp stamp; // when its header was read
        TJpegHeader header;
        QString error; // set when it cannot be read or decoded
    };
    struct TPass {
        QStringList files;
        TRequestRules rule;
        qsizetype next = 0; // the first photo not yet begun
        qsizetype done = 0;
        int running = 0; // photos begun and not yet done
        bool paused = false;
        quint64 number = 0; // tells a pass from the one it replaced
    };
    void Deliver(const QString &key, const TPreparedPicture &prepared);
    void FreeReleased();
    void RememberHeader(const QString &fileName, const TFileStamp &stamp, const TJpegHeader &);
    void FeedPass();
    static TPassPhoto PreparePassPhoto(
        const QString &fileName, const TRequestRules &rule, TPreparedStore *store, TCounts &counts);
    void PassPhotoDone(quint64 number, const TPassPhoto &photo);
    void CheckStore();
    void Keep(const std::shared_ptr<TPreparedStore> &store, const TPreparedKey &key,
        const TDecodedPicture &picture);

    QList<QImage> m_released; // outlives the cache, whose entries land here when it goes
    std::shared_ptr<TPreparedStore> m_store; // shared with the workers
    QString m_storeProblem; // as last told
    std::shared_ptr<TCounts> m_counts;
    TPass m_pass;
    QThreadPool m_pool;
    QThreadPool m_passPool; // below everything else of the machine
    std::atomic<qint64> m_keepingBound { kDefaultKeepingBytes };
    QCache<QString, TCacheEntry> m_cache; // cost in KiB
    QHash<QString, THeaderEntry> m_headers;
    // Work on its way, with whether a tick waits for it (set from the UI thread, read by the
    // worker before it starts).
    QHash<QString, std::shared_ptr<std::atomic<bool>>> m_inFlight;
    std::shared_ptr<std::atomic<quint64>> m_generation;
};
