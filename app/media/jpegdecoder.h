#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include "core/framing.h"

// The one JPEG decoder (libjpeg-turbo). Safe on any thread; never lets the library end the
// process; refuses pictures beyond kMaxJpegPixels before allocating anything large.
// Images come out as QImage::Format_RGB32, upright (all eight EXIF orientations applied).

constexpr qint64 kMaxJpegPixels = 100'000'000; // 100 MP

struct TJpegHeader {
    bool ok = false;
    QString error; // why ok is false
    QSize storedSize; // as stored in the frame header
    int orientation = 1; // EXIF orientation 1..8 (1 when absent or unreadable)
    QSize uprightSize; // storedSize, swapped for orientations 5..8
};

// Frame header and EXIF orientation only.
TJpegHeader ReadJpegHeader(const QString &fileName);
TJpegHeader ReadJpegHeaderFromData(const QByteArray &data);

struct TDecodedPicture {
    bool ok = false;
    QString error;
    QSize uprightSize; // natural size of the photo, upright
    QSize drawSize; // the size the whole picture is drawn at
    QRect area; // the part of drawSize that `image` covers
    QImage image; // area.size() pixels, upright, smoothly scaled
    QString warning; // set when ok: the file is damaged or cut off; what could be read is
                     // shown, and a cut-off file's missing part comes out grey
};

TDecodedPicture DecodeJpeg(const TDecodeRequest &request);
TDecodedPicture DecodeJpegData(const QByteArray &data, const TDecodeRequest &request);

// EXIF orientation from the APP1 block of a JPEG file's start (1 when absent or malformed).
int ExifOrientation(const QByteArray &jpegStart);
