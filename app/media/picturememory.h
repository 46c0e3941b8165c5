#pragma once

#include <QImage>
#include <QSize>

#include <cstddef>

// Memory for the pictures a draw keeps ready. Thousands of them pass through the picture cache in
// a long draw, made on one worker and dropped on another in no particular order; in the C
// library's heaps they leave holes that the heaps never give back, and the resident memory creeps
// up for as long as the draw runs. Each picture here has pages of its own, taken from the system
// and given back whole when its last copy goes.
namespace PictureMemory
{

// Pages of pictures that have gone wait for the next picture of their class up to this many bytes
// (thirty pictures of 800×600); past it they go back to the system.
constexpr size_t kKeptIdleBytes = size_t(64) << 20;

// The bytes a picture of `bytes` takes: whole pages, then one of eight steps to each doubling.
size_t PageClass(size_t bytes);

// A picture of `size` whose pixels are uninitialised; a null image when the size is empty, too
// large to address, or the system has no memory for it.
QImage NewPicture(const QSize &size, QImage::Format format);

// A copy of `image` in memory of its own (a null image when there is no memory for it).
QImage KeptCopy(const QImage &image);

// The bytes of such pictures alive now, in the whole process.
qint64 BytesInUse();
// The bytes of pages kept for the next pictures.
qint64 IdleBytes();

} // namespace PictureMemory
