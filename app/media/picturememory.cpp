#include "media/picturememory.h"

#include <atomic>
#include <bit>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

#include "platform/picturepages.h"

namespace PictureMemory
{
namespace
{

std::atomic<qint64> g_bytesInUse { 0 };

struct TPages {
    void *pages;
    size_t bytes; // the picture's
    size_t taken; // its class's, as the system gave them
};

// Pages of pictures that have gone, kept for the next picture of their class: a draw makes and
// drops a picture every tick, and giving pages back to the system and taking fresh ones makes
// every thread of the process wait on the kernel's lock of its memory map (and fault the fresh
// pages in again). The newest go out first, while they are still in the processor's caches.
class TIdlePages
{
public:
    void *Take(size_t taken)
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_idle.rbegin(); it != m_idle.rend(); ++it)
            if (it->bytes == taken) {
                void *pages = it->pages;
                m_idleBytes -= taken;
                m_idle.erase(std::next(it).base());
                return pages;
            }
        return nullptr;
    }
    // False when they do not fit in what is kept idle: the caller gives them back.
    bool Keep(void *pages, size_t taken)
    {
        std::lock_guard lock(m_mutex);
        if (m_idleBytes + taken > kKeptIdleBytes)
            return false;
        if (m_idle.size() == m_idle.capacity())
            m_idle.reserve(std::max<size_t>(64, 2 * m_idle.size()));
        m_idle.push_back({ pages, taken });
        m_idleBytes += taken;
        return true;
    }
    size_t IdleBytes()
    {
        std::lock_guard lock(m_mutex);
        return m_idleBytes;
    }

private:
    struct TIdle {
        void *pages;
        size_t bytes;
    };
    std::mutex m_mutex;
    std::vector<TIdle> m_idle;
    size_t m_idleBytes = 0;
};

TIdlePages &IdlePages()
{
    // Never destroyed: a picture may outlive every other static of the process.
    static TIdlePages *const idle = new TIdlePages;
    return *idle;
}

void Release(void *info)
{
    auto *pages = static_cast<TPages *>(info);
    g_bytesInUse.fetch_sub(qint64(pages->bytes), std::memory_order_relaxed);
    if (!IdlePages().Keep(pages->pages, pages->taken))
        PicturePages::Give(pages->pages, pages->taken);
    delete pages;
}

} // namespace

size_t PageClass(size_t bytes)
{
    constexpr size_t kPage = 4096;
    if (bytes <= 8 * kPage)
        return (bytes + kPage - 1) / kPage * kPage;
    // Eight steps to each doubling: at most an eighth more than asked, and the pictures of one
    // frame, whatever their proportions, share a few classes.
    const size_t step = std::bit_floor(bytes) / 8;
    return (bytes + step - 1) / step * step;
}

QImage NewPicture(const QSize &size, QImage::Format format)
{
    if (size.isEmpty() || format == QImage::Format_Invalid)
        return {};
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // Rows of whole 32-bit words, as QImage keeps them.
    const qint64 stride = ((qint64(size.width()) * depth + 31) / 32) * 4;
    const qint64 bytes = stride * size.height();
    if (depth <= 0 || stride > std::numeric_limits<int>::max()
        || bytes > std::numeric_limits<qsizetype>::max() / 2)
        return {};
    const size_t taken = PageClass(size_t(bytes));
    void *pages = IdlePages().Take(taken);
    if (!pages)
        pages = PicturePages::Take(taken);
    if (!pages)
        return {};
    auto *info = new TPages { pages, size_t(bytes), taken };
    g_bytesInUse.fetch_add(bytes, std::memory_order_relaxed);
    QImage image(static_cast<uchar *>(pages), size.width(), size.height(), qsizetype(stride),
        format, Release, info);
    if (image.isNull())
        Release(info);
    return image;
}

QImage KeptCopy(const QImage &image)
{
    QImage copy = NewPicture(image.size(), image.format());
    if (copy.isNull())
        return copy;
    const size_t row = size_t(std::min(image.bytesPerLine(), copy.bytesPerLine()));
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(copy.scanLine(y), image.constScanLine(y), row);
    copy.setColorTable(image.colorTable());
    copy.setDevicePixelRatio(image.devicePixelRatio());
    return copy;
}

qint64 BytesInUse()
{
    return g_bytesInUse.load(std::memory_order_relaxed);
}

qint64 IdleBytes()
{
    return qint64(IdlePages().IdleBytes());
}

} // namespace PictureMemory
