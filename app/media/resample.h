#pragma once

// Internal to app/media: from the decoder's pixels to the drawn picture. The DCT scale the
// library decodes at, the part of the picture to decode, the smooth scale to the drawn size and
// the pixel conversions. All in the picture's stored orientation.

#include <QImage>
#include <QRect>
#include <QSize>

struct jpeg_decompress_struct;

namespace Resample
{

// The decoded part of the (DCT-scaled) picture, stored orientation.
struct TRegion {
    const uchar *bits = nullptr;
    qsizetype stride = 0;
    QRect rect; // in the coordinates of the scaled picture
};

// Sets the smallest DCT scale M/8 at which the library's output is at least `drawSize` (8/8 when
// none is). Calls the library, so it runs inside JpegGuard::Guarded().
void ChooseDctScale(jpeg_decompress_struct &cinfo, QSize drawSize);

// The part of the scaled picture (of size `scaled`) to decode for `target`, a rectangle of the
// drawn picture; fx and fy are scaled pixels per drawn pixel.
QRect NeededRegion(const QRect &target, double fx, double fy, QSize scaled);

// Fills `out` (of size target.size()) with `target` from the region, which NeededRegion() gave;
// false when there is not enough memory.
bool ToTarget(const TRegion &region, double fx, double fy, const QRect &target, QImage &out);

// A row of CMYK pixels as the library gives them (YCCK files too), turned into RGB32 in place.
// Adobe's CMYK (what image editors write) stores the inks inverted; its marker tells which.
void CmykRowToRgb(uchar *row, int width, bool inverted);

} // namespace Resample
