// The demo installation that the build writes into the dist folder, and the pictures painted in
// code.

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSet>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

#include "testsupport.h"
#include "widgets/icons.h"

namespace
{

// The tests of photos, background and sounds read the built folder at this path, so it has to be
// written before they run.
const QString kDist = QStringLiteral(TAVEL_DIST_DIR);

// QDir matches name filters without regard to case unless told otherwise, so "A.JPG" is listed
// too. A missing folder gives an empty list, which photoFolderHasVariety reports as 0 photos.
QFileInfoList Photos()
{
    // the program's own rule: *.jpg with the case ignored
    return QDir(kDist + QStringLiteral("/photos"))
        .entryInfoList({ QStringLiteral("*.jpg") }, QDir::Files, QDir::Name);
}

// A decoded sound file. Samples of the channels alternate, so 88200 samples in stereo at 44100 Hz
// are 44100 frames, or one second.
struct TWav {
    QString error; // empty when the file is a PCM WAVE the sound player takes
    int channels = 0;
    int rate = 0;
    QList<qint16> samples; // interleaved
    // The zero tests here and in Seconds() keep a file that failed to parse from causing a
    // division by zero.
    int Frames() const { return channels ? int(samples.size()) / channels : 0; }
    double Seconds() const { return rate ? double(Frames()) / rate : 0; }
    // In stereo, frame 3 of channel 1 is sample 3 * 2 + 1 = 7. The caller keeps frame below
    // Frames() and channel below channels.
    qint16 At(int frame, int channel) const { return samples[frame * channels + channel]; }
};

// Walks the chunks until the first data chunk and stops at the first fault. After a fault some
// fields may already be filled, so callers must look at error before using the rest.
TWav ReadWav(const QByteArray &bytes)
{
    TWav wav;
    // Neither reader checks its range, so each call relies on a size test made before it.
    auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(bytes.constData() + at); };
    auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") {
        wav.error = QStringLiteral("not a RIFF WAVE file");
        return wav;
    }
    int bits = 0, blockAlign = 0;
    bool haveFormat = false;
    // chunks are word-aligned; unknown ones (LIST, fact) are skipped
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype size = u32(at + 4), body = at + 8;
        // Checked before the body is touched, so the reads below stay inside the array even when a
        // chunk states a false size.
        if (body + size > bytes.size()) {
            wav.error = QStringLiteral("chunk %1 runs past the end").arg(QString::fromLatin1(id));
            return wav;
        }
        // Sixteen bytes cover the fields read here, the last of which ends at body + 16. A shorter
        // fmt chunk is skipped, and a data chunk after it is then reported as coming before fmt.
        if (id == "fmt " && size >= 16) {
            if (u16(body) != 1) {
                wav.error = QStringLiteral("format %1 is not integer PCM").arg(u16(body));
                return wav;
            }
            wav.channels = u16(body + 2);
            wav.rate = int(u32(body + 4));
            blockAlign = u16(body + 12);
            bits = u16(body + 14);
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) {
                wav.error = QStringLiteral("data before fmt");
                return wav;
            }
            // For 16-bit samples a frame takes 2 bytes a channel, so 2 or 4. Passing this test
            // also means blockAlign is not 0 when the next one divides by it.
            if (bits != 16 || wav.channels < 1 || wav.channels > 2 || blockAlign != 2 * wav.channels
                || wav.rate < 8000) {
                wav.error = QStringLiteral("unexpected layout: %1 bits, %2 channels, %3 Hz")
                                .arg(bits)
                                .arg(wav.channels)
                                .arg(wav.rate);
                return wav;
            }
            if (size % blockAlign != 0) {
                wav.error = QStringLiteral("data is not whole frames");
                return wav;
            }
            // Whole frames make size even, so no odd byte is lost in the halving. The cast below
            // turns the unsigned pair back into a signed sample: 0xFFFF becomes -1.
            wav.samples.resize(size / 2);
            for (qsizetype i = 0; i < wav.samples.size(); ++i)
                wav.samples[i] = qint16(u16(body + 2 * i));
            return wav;
        }
        // An odd-sized chunk is followed by one pad byte: a body at 20 with 5 bytes ends at 25,
        // and the next chunk starts at 26.
        at = body + size + (size & 1);
    }
    wav.error = QStringLiteral("no data chunk");
    return wav;
}

// Averages the colour over a part of the image given in fractions of its size, so one rectangle
// serves photos of any resolution. On 810 x 610, the fractions (0.08, 0.855, 0.03, 0.025) become x
// 64, y 521 and 24 x 15 pixels. Each side is at least 1, which keeps the pixel count from being 0.
QColor MeanColour(const QImage &image, const QRectF &fraction)
{
    const QRect area(int(fraction.left() * image.width()), int(fraction.top() * image.height()),
        std::max(1, int(fraction.width() * image.width())),
        std::max(1, int(fraction.height() * image.height())));
    qint64 r = 0, g = 0, b = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb px = image.pixel(x, y);
            r += qRed(px), g += qGreen(px), b += qBlue(px);
        }
    const qint64 n = qint64(area.width()) * area.height();
    return QColor(int(r / n), int(g / n), int(b / n));
}

bool NearWhite(const QColor &c)
{
    // The weakest channel decides, so a bright yellow such as (255, 255, 100) is not near white.
    return std::min({ c.red(), c.green(), c.blue() }) >= 190;
}

// Something was painted: not every pixel is the same.
bool Painted(const QImage &image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

// An icon made of pixmaps may return a smaller picture than asked for but does not scale one up,
// which is why the toolbar and panel tests compare the size of the result.
QImage Largest(const QIcon &icon, int size)
{
    return icon.pixmap(QSize(size, size)).toImage();
}

} // namespace

class TestAssets : public QObject
{
    Q_OBJECT
private slots:
    void photoFolderHasVariety();
    void photoShowsUpright_data();
    void photoShowsUpright();
    void backgroundIsAFullHdBitmap();
    void sound_data();
    void sound();
    void musicLoopsWithoutAClick();
    void toolbarIcons();
    void panelIcons();
    void appIconAndAboutPicture();
    void appIconFile();
};

void TestAssets::photoFolderHasVariety()
{
    const QFileInfoList photos = Photos();
    QVERIFY2(photos.size() >= 20, qPrintable(QStringLiteral("%1 photos").arg(photos.size())));

    int narrowest = INT_MAX, widest = 0, upperCase = 0, turned = 0;
    for (const QFileInfo &photo : photos) {
        // size() gives the dimensions as stored, before any EXIF turn, so a sideways picture
        // counts with its stored width.
        QImageReader reader(photo.absoluteFilePath());
        const QSize size = reader.size();
        QVERIFY2(size.isValid(), qPrintable(photo.fileName()));
        narrowest = std::min(narrowest, size.width());
        widest = std::max(widest, size.width());
        // The comparison respects case and adds 1 only for "JPG"; such a file shows that the
        // folder exercises the case-blind filter.
        upperCase += photo.suffix() == QLatin1String("JPG");
        turned += reader.transformation() != QImageIOHandler::TransformationNone;
    }
    QVERIFY2(narrowest <= 800, qPrintable(QString::number(narrowest)));
    QVERIFY2(widest >= 3000, qPrintable(QString::number(widest)));
    QVERIFY(upperCase >= 1);
    QVERIFY(turned >= 1); // a phone picture stored sideways with its EXIF orientation
}

void TestAssets::photoShowsUpright_data()
{
    QTest::addColumn<QString>("path");
    // One row a photo, so a failure names the file and the others are still tested.
    for (const QFileInfo &photo : Photos())
        QTest::newRow(qPrintable(photo.fileName())) << photo.absoluteFilePath();
}

// Each card carries its white name plate across the bottom; after the EXIF orientation is applied
// it must be there, not at a side or the top.
void TestAssets::photoShowsUpright()
{
    QFETCH(QString, path);
    QImageReader reader(path);
    // QImageReader ignores the orientation unless asked; without this a picture stored sideways
    // would be judged unturned.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));

    // Two small patches near the ends of the plate, at 8 to 11 and 89 to 92 percent of the width.
    // Testing both ends shows that the plate spans the picture.
    const QRectF plateLeft(0.08, 0.855, 0.03, 0.025), plateRight(0.89, 0.855, 0.03, 0.025);
    // Flips a patch top to bottom: 0.855 to 0.88 of the height becomes 0.12 to 0.145. Those spots
    // must not be near white, or a picture that is white all over would pass.
    const auto mirrored
        = [](QRectF r) { return QRectF(r.left(), 1 - r.bottom(), r.width(), r.height()); };
    QVERIFY(NearWhite(MeanColour(image, plateLeft)));
    QVERIFY(NearWhite(MeanColour(image, plateRight)));
    QVERIFY(!NearWhite(MeanColour(image, mirrored(plateLeft))));
    QVERIFY(!NearWhite(MeanColour(image, mirrored(plateRight))));
}

void TestAssets::backgroundIsAFullHdBitmap()
{
    const QString path = kDist + QStringLiteral("/Background/bg.bmp");
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    // Enough for the 14-byte file header and the 40-byte info header, which holds the colour
    // depth.
    const QByteArray header = file.read(54);
    QVERIFY(header.startsWith("BM"));
    QCOMPARE(qFromLittleEndian<quint16>(header.constData() + 28), quint16(24)); // bits a pixel

    const QImage image(path);
    QVERIFY(!image.isNull());
    QVERIFY2(image.width() >= 1920 && image.height() >= 1080,
        qPrintable(QStringLiteral("%1 x %2").arg(image.width()).arg(image.height())));
    QVERIFY(Painted(image));
}

void TestAssets::sound_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("shortest");
    QTest::addColumn<double>("longest");
    QTest::addColumn<bool>("fadesOut");
    // Music is not expected to fade, since it has to run on into its own start;
    // musicLoopsWithoutAClick checks that join.
    QTest::newRow("background music") << "Sounds/music.wav" << 4.0 << 60.0 << false;
    QTest::newRow("result fanfare") << "Sounds/result.wav" << 1.0 << 5.0 << true;
}

void TestAssets::sound()
{
    QFETCH(QString, file);
    QFETCH(double, shortest);
    QFETCH(double, longest);
    QFETCH(bool, fadesOut);

    // Read() returns no bytes for a missing file, so that case shows up as "not a RIFF WAVE file".
    const TWav wav = ReadWav(TestFiles::Read(kDist + QLatin1Char('/') + file));
    QVERIFY2(wav.error.isEmpty(), qPrintable(wav.error));
    QVERIFY2(wav.Seconds() >= shortest && wav.Seconds() < longest,
        qPrintable(QString::number(wav.Seconds())));

    // Samples are widened to int before abs, so -32768 counts as 32768 and fails the clipping
    // test.
    int peak = 0;
    for (qint16 s : wav.samples)
        peak = std::max(peak, std::abs(int(s)));
    QVERIFY2(peak > 8000, qPrintable(QString::number(peak))); // clearly audible
    QVERIFY(peak < 32767); // and not clipped

    if (fadesOut) { // the last 50 ms are near silence: the end is a fade, not a cut
        // A twentieth of a second in frames: 2205 at 44100 Hz, or 4410 samples in stereo. The
        // length test above has already ensured at least a second, so the start index can't be
        // negative. With a peak of 20000 the tail must stay below 400.
        const int tail = wav.rate / 20;
        int last = 0;
        for (qsizetype i = wav.samples.size() - tail * wav.channels; i < wav.samples.size(); ++i)
            last = std::max(last, std::abs(int(wav.samples[i])));
        QVERIFY2(last < peak / 50, qPrintable(QString::number(last)));
    }
}

// Played in a loop, the step from the last sample back to the first is one more neighbouring step;
// a clip cut mid-wave shows a jump far beyond what the music does from sample to sample.
void TestAssets::musicLoopsWithoutAClick()
{
    const TWav wav = ReadWav(TestFiles::Read(kDist + QStringLiteral("/Sounds/music.wav")));
    QVERIFY2(wav.error.isEmpty(), qPrintable(wav.error));
    const int frames = wav.Frames();
    QVERIFY(frames > 1);
    // Channels are measured apart, because neighbours in the interleaved list belong to different
    // channels.
    for (int c = 0; c < wav.channels; ++c) {
        QList<int> steps;
        steps.reserve(frames - 1);
        for (int i = 1; i < frames; ++i)
            steps << std::abs(wav.At(i, c) - wav.At(i - 1, c));
        // Puts the value that sorting would place at this index there, without sorting the rest:
        // of 1000 steps, index 900. The frames test above leaves at least one step, so the index
        // is valid.
        std::nth_element(steps.begin(), steps.begin() + steps.size() * 9 / 10, steps.end());
        const int usual = steps[steps.size() * 9 / 10]; // nine steps in ten are no bigger
        // The subtraction is done in int, so even a jump from -32768 to 32767 does not overflow.
        const int seam = std::abs(wav.At(0, c) - wav.At(frames - 1, c));
        QVERIFY2(seam <= usual,
            qPrintable(
                QStringLiteral("channel %1: seam %2, usual step %3").arg(c).arg(seam).arg(usual)));
    }
}

void TestAssets::toolbarIcons()
{
    // The kinds are written out by hand, so a new one is tested only once it is added here.
    const TToolbarIcon kinds[] = { TToolbarIcon::Start, TToolbarIcon::FullScreen,
        TToolbarIcon::Options, TToolbarIcon::Email, TToolbarIcon::HomePage, TToolbarIcon::Update,
        TToolbarIcon::About };
    QSet<QByteArray> seen;
    for (TToolbarIcon kind : kinds) {
        const QIcon icon = ToolbarIcon(kind);
        const QString what = QStringLiteral("toolbar icon %1").arg(int(kind));
        QVERIFY2(!icon.isNull(), qPrintable(what));
        QVERIFY2(icon.availableSizes().contains(QSize(128, 128)), qPrintable(what)); // HiDPI
        const QImage image = Largest(icon, 64);
        QCOMPARE(image.size(), QSize(64, 64));
        QVERIFY2(Painted(image), qPrintable(what));
        // every button its own picture
        const QByteArray bits(
            reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes());
        // Compares raw pixel bytes, so only exact repeats are caught; two icons that merely look
        // alike pass.
        QVERIFY2(!seen.contains(bits), qPrintable(what + QStringLiteral(" repeats another")));
        seen.insert(bits);
    }
}

void TestAssets::panelIcons()
{
    const TPanelIcon kinds[] = { TPanelIcon::Default, TPanelIcon::Close, TPanelIcon::ChangeFolder,
        TPanelIcon::ChangeBackground, TPanelIcon::Add, TPanelIcon::Remove, TPanelIcon::MoveUp,
        TPanelIcon::MoveDown, TPanelIcon::Choose, TPanelIcon::Redraw, TPanelIcon::Export,
        TPanelIcon::NewParty };
    QSet<QByteArray> seen;
    for (TPanelIcon kind : kinds) {
        const QIcon icon = PanelIcon(kind);
        const QString what = QStringLiteral("panel icon %1").arg(int(kind));
        QVERIFY2(!icon.isNull(), qPrintable(what));
        // Tested at a smaller size than the toolbar's, where a drawing has the fewest pixels to
        // set it apart from the others.
        const QImage image = Largest(icon, 16);
        QCOMPARE(image.size(), QSize(16, 16));
        QVERIFY2(Painted(image), qPrintable(what));
        const QByteArray bits(
            reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes());
        QVERIFY2(!seen.contains(bits), qPrintable(what + QStringLiteral(" repeats another")));
        seen.insert(bits);
    }
}

void TestAssets::appIconAndAboutPicture()
{
    const QIcon app = AppIcon();
    QVERIFY(!app.isNull());
    for (int size : { 16, 32, 256 })
        QVERIFY2(Painted(Largest(app, size)), qPrintable(QString::number(size)));

    const QImage about = AboutPicture().toImage();
    QCOMPARE(about.size(), QSize(103, 116));
    QVERIFY(about.hasAlphaChannel());
    QCOMPARE(qAlpha(about.pixel(0, 0)), 0); // the About box shows through its corners
    // The opposite corner: a picture of 103 x 116 ends at (102, 115).
    QCOMPARE(qAlpha(about.pixel(102, 115)), 0);
    QVERIFY(Painted(about));
}

// The icon file the executable's resources take: its directory read the way Windows reads it,
// every image the window icon's painting at that size, pixel for pixel.
void TestAssets::appIconFile()
{
    const QByteArray file = AppIconFile();
    auto u8 = [&](qsizetype at) { return quint8(file.at(at)); };
    auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(file.constData() + at); };
    auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(file.constData() + at); };
    QVERIFY(file.size() > 6);
    QCOMPARE(u16(0), quint16(0));
    QCOMPARE(u16(2), quint16(1)); // an icon
    const int count = u16(4);
    const QIcon icon = AppIcon();
    QCOMPARE(count, int(icon.availableSizes().size()));
    // Ensures the whole directory is there before its entries are read: a 6-byte header and 16
    // bytes an entry, so 70 bytes for four.
    QVERIFY(file.size() >= 6 + 16 * count);

    QSet<int> sides;
    qsizetype end = 6 + 16 * count; // the images follow the directory without gaps
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = 6 + 16 * i;
        // The side is held in one byte, which can't express 256, so 0 stands for it.
        const int side = u8(entry) == 0 ? 256 : u8(entry);
        const QString what = QStringLiteral("entry %1 (%2 px)").arg(i).arg(side);
        QCOMPARE(u8(entry + 1), u8(entry));
        QCOMPARE(u16(entry + 4), quint16(1));
        QCOMPARE(u16(entry + 6), quint16(32));
        const quint32 size = u32(entry + 8), offset = u32(entry + 12);
        // Each image must start where the one before it ended, the first right after the
        // directory, so the images also lie in the order of their entries.
        QCOMPARE(qsizetype(offset), end);
        QVERIFY2(offset + size <= quint32(file.size()), qPrintable(what));
        end = offset + size;

        QImage image;
        QVERIFY2(image.loadFromData(file.mid(offset, size), "PNG"), qPrintable(what));
        QCOMPARE(image.size(), QSize(side, side));
        const QImage painted = icon.pixmap(QSize(side, side)).toImage();
        // Pixmaps often keep colours premultiplied by alpha while PNG does not; bringing both to
        // one format leaves only the pixels to differ.
        QCOMPARE(image.convertToFormat(QImage::Format_ARGB32),
            painted.convertToFormat(QImage::Format_ARGB32));
        sides.insert(side);
    }
    // The last image ends exactly at the end of the file, so no stray bytes follow it.
    QCOMPARE(end, file.size());
    // the sizes the shell asks for: lists, desktop, and the large views
    for (int side : { 16, 32, 48, 256 })
        QVERIFY2(sides.contains(side), qPrintable(QString::number(side)));
}

QTEST_MAIN(TestAssets)
#include "tst_assets.moc"
