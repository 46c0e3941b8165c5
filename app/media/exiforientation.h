#pragma once

// Internal to app/media: the EXIF orientation of a JPEG file, and what each of the eight
// orientations does to a picture. The public ExifOrientation() is declared in jpegdecoder.h.
// Orientation numbers are EXIF's: 1 upright, 2..8 mirrored and/or turned; anything else counts
// as 1.

#include <QImage>
#include <QRect>
#include <QSize>

struct jpeg_decompress_struct;

namespace Exif
{

// The orientation in the first EXIF block among the markers the library kept (APP1 must have
// been saved before the header was read); 1 when there is none or it is malformed.
int OrientationFromMarkers(jpeg_decompress_struct *cinfo);

// Whether the orientation swaps width and height (orientations 5..8).
bool Transposed(int orientation);

// A rectangle of the upright picture, mapped onto the picture as stored (of size `stored`).
QRect UprightToStored(const QRect &r, QSize stored, int orientation);

// The stored picture turned upright; the same image when the orientation is 1.
QImage ToUpright(const QImage &image, int orientation);

} // namespace Exif
