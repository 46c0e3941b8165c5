#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// The one JPEG encoder (libjpeg-turbo), for the prepared pictures kept on disk. Safe on any
// thread; never lets the library end the process. Baseline with full colour resolution (4:4:4)
// and optimised Huffman tables.
//
// The bytes of `image` at `quality` (1..100), or empty bytes with error set when the picture is
// empty or there is not enough memory.
QByteArray EncodeJpeg(const QImage &image, int quality, QString *error = nullptr);
