#pragma once

#include <QCache>
#include <QHash>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <memory>

#include "media/jpegdecoder.h"
#include "platform/filestamp.h"

// A decode made ahead of its tick, with the stamp of the file it was made from.
struct TPreparedPicture {
    TFileStamp stamp;
    TDecodedPicture picture;
};

// Photos decoded off the UI thread at the size they will be shown. The UI thread asks for a
// picture with Request() and takes it with Prepared() once Ready() has said so; the workers get
// values only and never touch a widget. Prepared pictures are kept in a bounded cache.
class TPhotoPipeline : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kDefaultCacheBytes = 256ll * 1024 * 1024;

    explicit TPhotoPipeline(QObject *parent = nullptr, qint64 cacheBytes = kDefaultCacheBytes);
    ~TPhotoPipeline() override;

    // Frame header and orientation, read once per file version (cheap: no pixels are decoded).
    TJpegHeader Header(const QString &fileName);

    // The prepared picture for request, if it is ready and the file has not changed since.
    const TDecodedPicture *Prepared(const TDecodeRequest &request);
    // Starts preparing request unless it is ready or on its way; urgent ones (a tick waits for
    // them) go first and are never dropped.
    void Request(const TDecodeRequest &request, bool urgent);
    // Work queued for an earlier library is dropped before it starts.
    void DropQueued();

    static QString KeyOf(const TDecodeRequest &request);
    qint64 CacheBytes() const { return qint64(m_cache.totalCost()) * 1024; }
    void WaitForIdle() { m_pool.waitForDone(); }

signals:
    void Ready(const QString &key, const TDecodedPicture &picture);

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
    void Deliver(const QString &key, const TPreparedPicture &prepared);
    void FreeReleased();

    QList<QImage> m_released; // outlives the cache, whose entries land here when it goes
    QThreadPool m_pool;
    QCache<QString, TCacheEntry> m_cache; // cost in KiB
    QHash<QString, THeaderEntry> m_headers;
    // Work on its way, with whether a tick waits for it (set from the UI thread, read by the
    // worker before it starts).
    QHash<QString, std::shared_ptr<std::atomic<bool>>> m_inFlight;
    std::shared_ptr<std::atomic<quint64>> m_generation;
};
