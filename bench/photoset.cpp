/*
 * Generates JPEG photos from seeded random scenes and keeps them on disk between benchmark runs. A
 * picture is painted, given noise and compressed in memory, then written under a numbered name.
 * Larger folders are built from existing photos by hard link or by copy. A small recipe file
 * guards each folder: when its text matches the request and the named files exist, the folder is
 * reused, otherwise it is deleted and rebuilt. The recipe is written last, so a run that fails or
 * stops midway is never mistaken for a complete set.
 */
#include "photoset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QtConcurrent>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <jpeglib.h>
#include <unistd.h>

namespace
{

// Bump when the content or the encoding changes, so sets made by an older recipe are made again.
constexpr int kRecipeVersion = 3;
const QString kRecipeFile = QStringLiteral(".recipe");

// Zero padding keeps text order equal to number order as long as the number fits in digits: 7 with
// 4 digits gives IMG_0007.jpg, while 10000 would sort before 9999.
QString PhotoName(int index, int digits)
{
    return QStringLiteral("IMG_%1.jpg").arg(index, digits, 10, QLatin1Char('0'));
}

// The upper bounds are exclusive, so minValue must stay below 250. A higher minValue gives a
// brighter colour.
QColor RandomColour(QRandomGenerator &random, int minValue = 30)
{
    return QColor::fromHsv(
        random.bounded(360), random.bounded(40, 220), random.bounded(minValue, 250));
}

// A scene of a few large soft shapes over a sky-to-ground gradient, a band of fine foliage-like
// detail, and sensor noise over everything. Scaled with the picture, so every size has the same
// detail per pixel as a camera's.
QImage SceneOf(QSize size, quint32 seed)
{
    // Everything random below derives from seed, so a deleted photo comes back as the same scene
    // when its set is rebuilt.
    QRandomGenerator random(seed);
    QImage image(size, QImage::Format_RGB32);
    const int w = size.width(), h = size.height();
    // Lengths multiply by unit and the leaf count by its square: 4032x3024 gives about 3.49, hence
    // longer strokes and some 36,500 leaves instead of 3000.
    const double unit = std::sqrt(double(w) * h) / 1000.0; // 1 at one megapixel
    {
        // The painter lives in its own block so that it has finished with the image before the
        // noise loop writes to the pixels directly.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, 0, h);
        sky.setColorAt(0, RandomColour(random, 150));
        sky.setColorAt(0.55, RandomColour(random, 100));
        sky.setColorAt(1, RandomColour(random, 40));
        painter.fillRect(image.rect(), sky);

        painter.setPen(Qt::NoPen);
        for (int i = 0; i < 28; ++i) {
            const QPointF centre(random.bounded(w), random.bounded(h));
            const double radius = (40 + random.bounded(260)) * unit;
            QRadialGradient shade(centre - QPointF(radius / 3, radius / 3), radius * 1.3);
            shade.setColorAt(0, RandomColour(random, 120));
            shade.setColorAt(1, RandomColour(random, 20));
            painter.setBrush(shade);
            if (i % 3 == 0)
                painter.drawRect(QRectF(centre, QSizeF(radius * 1.6, radius)));
            else
                painter.drawEllipse(centre, radius, radius * (0.5 + random.generateDouble()));
        }
        // Foliage: many small strokes of close colours in the lower part.
        const int leaves = int(3000 * unit * unit);
        const QColor leaf = RandomColour(random, 60);
        for (int i = 0; i < leaves; ++i) {
            // Leaves start at 55% of the height, where the gradient has its middle stop.
            const QPointF at(random.bounded(w), h * 0.55 + random.bounded(int(h * 0.45)));
            QColor c = leaf;
            // Hue wraps round at 360, while value moves by -60 to +59 and has to be clamped,
            // because setHsv accepts only 0 to 255.
            c.setHsv((leaf.hue() + random.bounded(40)) % 360, leaf.saturation(),
                std::clamp(leaf.value() - 60 + random.bounded(120), 0, 255));
            painter.setBrush(c);
            painter.drawEllipse(
                at, (1.5 + random.bounded(6)) * unit, (1 + random.bounded(3)) * unit);
        }
    }
    // Sensor noise: mostly in brightness, a little in colour.
    quint32 state = seed * 2654435761u + 1;
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // A xorshift step, much cheaper per pixel than the generator above. A state of zero
            // would stay zero for good; the 1 added to the start value avoids that for seed 0.
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            // Brightness noise runs from -8 to 7 and colour noise from -1 to 2, taken from
            // separate bits. With 7 and 2, red gains 9, green 7 and blue 5. The clamps matter
            // because qRgb keeps just the low eight bits, which would turn 258 into 2.
            const int luma = int(state & 15) - 8;
            const int chroma = int((state >> 8) & 3) - 1;
            const QRgb p = row[x];
            row[x] = qRgb(std::clamp(qRed(p) + luma + chroma, 0, 255),
                std::clamp(qGreen(p) + luma, 0, 255), std::clamp(qBlue(p) + luma - chroma, 0, 255));
        }
    }
    return image;
}

// An EXIF block holding only the orientation tag.
QByteArray ExifOrientationBlock(int orientation)
{
    // The length is given because the text contains zero bytes, at which a plain C string would
    // end.
    QByteArray block("Exif\0\0", 6);
    // II means little-endian, so low bytes come first. Offsets count from this first I, not from
    // the Exif prefix. The array is 26 bytes: 8 of header, 2 of entry count, 12 of entry and 4 of
    // next offset.
    const char tiff[] = { 'I', 'I', 42, 0, 8, 0, 0, 0, // header, first IFD at 8
        1, 0, // one entry
        0x12, 0x01, 3, 0, 1, 0, 0, 0, // orientation, SHORT, 1
        char(orientation), 0, 0, 0, // value
        0, 0, 0, 0 }; // no next IFD
    block.append(tiff, sizeof tiff);
    return block;
}

// pub has to stay the first member: libjpeg hands back a pointer to it, and CompressErrorExit
// casts that pointer to the whole struct.
struct TCompressErrors {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// Replaces libjpeg's default handler, which ends the process. libjpeg does not expect this
// function to return, so it jumps back to the setjmp in Encode.
[[noreturn]] void CompressErrorExit(j_common_ptr cinfo)
{
    longjmp(reinterpret_cast<TCompressErrors *>(cinfo->err)->jump, 1);
}

// Encodes as a camera does: YCbCr 4:2:0, quality 90; progressive when asked.
QByteArray Encode(const QImage &image, int orientation, bool progressive)
{
    jpeg_compress_struct cinfo;
    TCompressErrors errors;
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = CompressErrorExit;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        // An empty array is how a failed compression reaches EnsurePhotoSet, which counts it as a
        // failed photo.
        return {};
    }
    jpeg_create_compress(&cinfo);
    // libjpeg allocates the output with malloc and enlarges it as needed; the caller owns it and
    // releases it with free.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(image.width());
    cinfo.image_height = JDIMENSION(image.height());
    // Format_RGB32 lies in memory as blue, green, red and a filler byte on little-endian machines,
    // so the rows go in without conversion.
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRX;
    // Picks the file's colour space and sampling from in_color_space, so the input fields must be
    // set first, and quality and progression after it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    if (progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // Orientation 1 means upright as stored and needs no tag. A marker can be written only between
    // jpeg_start_compress and the first scanline.
    if (orientation != 1) {
        const QByteArray exif = ExifOrientationBlock(orientation);
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, reinterpret_cast<const JOCTET *>(exif.constData()),
            unsigned(exif.size()));
    }
    // jpeg_write_scanlines advances next_scanline itself, which is what ends this loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        auto *row = const_cast<JSAMPROW>(image.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Flushes the remaining data and sets the final buffer and size, so neither may be used before
    // this call.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

// Holds whatever shapes the files, for example "3 4032x3024 baseline 5 200" for 200 photos of the
// 12mp class. The id and label are left out, so renaming a class keeps its photos.
QString RecipeOf(const TPhotoClass &c, int count)
{
    return QStringLiteral("%1 %2x%3 %4 %5 %6")
        .arg(kRecipeVersion)
        .arg(c.stored.width())
        .arg(c.stored.height())
        .arg(c.progressive ? "progressive" : "baseline")
        .arg(c.rotatedEvery)
        .arg(count);
}

// A missing or unreadable recipe counts as no match. Photos are checked for existence only; their
// content is not read.
bool RecipeMatches(const QString &folder, const QString &recipe, const QStringList &names)
{
    QFile file(folder + QLatin1Char('/') + kRecipeFile);
    if (!file.open(QIODevice::ReadOnly) || QString::fromUtf8(file.readAll()) != recipe)
        return false;
    for (const QString &name : names)
        if (!QFileInfo::exists(folder + QLatin1Char('/') + name))
            return false;
    return true;
}

bool WriteRecipe(const QString &folder, const QString &recipe)
{
    QFile file(folder + QLatin1Char('/') + kRecipeFile);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(recipe.toUtf8()) == recipe.toUtf8().size();
}

} // namespace

QList<TPhotoClass> PhotoClasses()
{
    return {
        { QStringLiteral("id"), QStringLiteral("ID 600x800"), QSize(600, 800), false, 0 },
        { QStringLiteral("12mp"), QStringLiteral("12 MP 4032x3024"), QSize(4032, 3024), false, 5 },
        { QStringLiteral("24mp"), QStringLiteral("24 MP 6000x4000"), QSize(6000, 4000), false, 5 },
        { QStringLiteral("18mp-prog"), QStringLiteral("18 MP 5640x3172 progr."), QSize(5640, 3172),
            true, 5 },
    };
}

QStringList EnsurePhotoSet(
    const QString &folder, const TPhotoClass &photoClass, int count, QString &error)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << PhotoName(i, 4);
    const QString recipe = RecipeOf(photoClass, count);
    if (RecipeMatches(folder, recipe, names))
        return names;
    // Deletes everything in the folder, not just photos, so callers must pass one that holds
    // nothing else. The old recipe goes too.
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("cannot make %1").arg(folder);
        return {};
    }
    std::fprintf(stderr, "bench: making %d photos of %s in %s\n", count,
        qPrintable(photoClass.label), qPrintable(folder));
    QList<int> indexes;
    for (int i = 1; i <= count; ++i)
        indexes << i;
    // Atomic because the workers below run on several threads; it is the one variable they all
    // change.
    std::atomic<int> failed { 0 };
    // Blocks until every photo is done, which keeps the captured references valid. Each worker
    // holds an uncompressed scene, 96 MB at 6000x4000, so memory use grows with the thread count.
    QtConcurrent::blockingMap(indexes, [&](int index) {
        // The first test prevents a modulo by zero for classes without rotation. With 5, photos 5,
        // 10, 15 and so on are tagged; their pixels are stored unturned.
        const bool rotated = photoClass.rotatedEvery > 0 && index % photoClass.rotatedEvery == 0;
        // The seed depends on index and width alone, so the order in which threads pick up photos
        // does not affect the pictures.
        const QImage scene
            = SceneOf(photoClass.stored, quint32(index * 7919 + photoClass.stored.width()));
        const QByteArray bytes = Encode(scene, rotated ? 6 : 1, photoClass.progressive);
        QFile file(folder + QLatin1Char('/') + PhotoName(index, 4));
        if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly)
            || file.write(bytes) != bytes.size())
            ++failed;
    });
    // With any failure the recipe is not written, so the next run starts over.
    if (failed > 0 || !WriteRecipe(folder, recipe)) {
        error = QStringLiteral("cannot write the photos of %1 in %2").arg(photoClass.label, folder);
        return {};
    }
    return names;
}

namespace
{

// A folder of count photos named IMG_00001.jpg and on, each made by make from one of photos (round
// robin); kept for the next run while the recipe (kind, count, sources) holds.
bool EnsureFolderOf(const QString &folder, const QString &kind, const QStringList &photos,
    int count,
    const std::function<bool(const QString &source, const QString &target, int number)> &make,
    QString &error)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << PhotoName(i, 5);
    // The sources enter the recipe as their number and first path only. Including kRecipeVersion
    // makes these folders expire together with the photo sets.
    const QString recipe = QStringLiteral("%1 %2 %3 %4 %5")
                               .arg(kind)
                               .arg(kRecipeVersion)
                               .arg(count)
                               .arg(photos.size())
                               .arg(photos.isEmpty() ? QString() : photos.first());
    if (RecipeMatches(folder, recipe, names))
        return true;
    QDir(folder).removeRecursively();
    // An empty photos list must stop here, since the loop below takes i modulo its size.
    if (!QDir().mkpath(folder) || photos.isEmpty()) {
        error = QStringLiteral("cannot make %1").arg(folder);
        return false;
    }
    std::fprintf(stderr, "bench: making %d photos in %s\n", count, qPrintable(folder));
    for (int i = 0; i < count; ++i) {
        const QString target = folder + QLatin1Char('/') + names.at(i);
        // With three sources, file 4 is made from the first again. A failure returns before the
        // recipe is written.
        if (!make(photos.at(i % photos.size()), target, i + 1)) {
            error = QStringLiteral("cannot make %1").arg(target);
            return false;
        }
    }
    if (!WriteRecipe(folder, recipe)) {
        error = QStringLiteral("cannot write in %1").arg(folder);
        return false;
    }
    return true;
}

} // namespace

// The entries of photos are opened as given, so they need their folder in front, unlike the bare
// names EnsurePhotoSet returns.
bool EnsureLinkedFolder(const QString &folder, const QStringList &photos, int count, QString &error)
{
    return EnsureFolderOf(
        folder, QStringLiteral("links"), photos, count,
        [](const QString &source, const QString &target, int) {
            // A link shares its data with the source, so writing into one changes both. Linking
            // fails across file systems, for instance, and then the copy decides the result.
            return ::link(
                       QFile::encodeName(source).constData(), QFile::encodeName(target).constData())
                == 0
                || QFile::copy(source, target);
        },
        error);
}

bool EnsureCopiedFolder(const QString &folder, const QStringList &photos, int count, QString &error)
{
    return EnsureFolderOf(
        folder, QStringLiteral("copies"), photos, count,
        [](const QString &source, const QString &target, int number) {
            QFile in(source);
            if (!in.open(QIODevice::ReadOnly))
                return false;
            const QByteArray bytes = in.readAll();
            // A comment just after the start marker makes every copy a file of its own: its first
            // bytes differ, as another shot's would, and it decodes at the same cost.
            const QByteArray text = QStringLiteral("copy %1").arg(number).toLatin1();
            // The segment length is big-endian and counts its own two bytes but not the marker:
            // "copy 12" has 7 characters, so the length is 9 and the file grows by 11 bytes.
            QByteArray comment("\xFF\xFE", 2);
            comment.append(char((text.size() + 2) >> 8)).append(char((text.size() + 2) & 0xFF));
            comment.append(text);
            QFile out(target);
            return bytes.size() >= 2 && out.open(QIODevice::WriteOnly)
                && out.write(bytes.left(2) + comment + bytes.mid(2))
                == bytes.size() + comment.size();
        },
        error);
}
