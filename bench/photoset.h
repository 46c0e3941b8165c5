#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

// The photo sets the benchmark draws from, made by the benchmark itself: JPEG files with the
// make-up of camera pictures (4:2:0 chroma, quality 90, sensor noise over smooth areas and fine
// texture), so that decoding costs what it costs on real photos.
struct TPhotoClass {
    QString id; // short name used on the command line and in result files
    QString label; // name in the table
    QSize stored; // pixels as stored in the file
    bool progressive = false;
    int rotatedEvery = 0; // every n-th photo carries EXIF orientation 6 (a portrait shot); 0: none
};

QList<TPhotoClass> PhotoClasses();

// Makes count photos of the class in folder, or keeps the ones a previous run made with the same
// recipe. The names are sorted. Empty with error set on failure.
QStringList EnsurePhotoSet(
    const QString &folder, const TPhotoClass &photoClass, int count, QString &error);

// A folder of count names, each a hard link to one of the photos (round robin): a big library
// for the cost of a small one. Falls back to copies where links are refused.
bool EnsureLinkedFolder(
    const QString &folder, const QStringList &photos, int count, QString &error);

// A folder of count photos, each a copy of one of the photos (round robin) made a file of its own
// by a comment of its number: a big library of distinct files that decode as the originals do.
bool EnsureCopiedFolder(
    const QString &folder, const QStringList &photos, int count, QString &error);
