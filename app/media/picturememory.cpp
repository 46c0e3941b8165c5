#include "media/picturememory.h"

#include <atomic>
#include <cstring>
#include <limits>

#include "platform/picturepages.h"

namespace PictureMemory
{
namespace
{

std::atomic<qint64> g_bytesInUse { 0 };

struct TPages {
    void *pages;
    size_t bytes;
};

void Release(void *info)
{
    auto *pages = static_cast<TPages *>(info);
    PicturePages::Give(pages->pages, pages->bytes);
    g_bytesInUse.fetch_sub(qint64(pages->bytes), std::memory_order_relaxed);
    delete pages;
}

} // namespace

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
    void *pages = PicturePages::Take(size_t(bytes));
    if (!pages)
        return {};
    auto *info = new TPages { pages, size_t(bytes) };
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

} // namespace PictureMemory
