/*
 * Checks the JPEG decoder, the picture memory it draws on and the general picture loader against
 * fixture files, blocks built byte by byte and randomly damaged data. Requests go through Decode()
 * to DecodeJpeg(), and results are judged by size, by sampled pixels, or by Compare() against Qt's
 * own scaling. Exif blocks for the orientation tests come from Tiff() wrapped by ExifJpeg(), whose
 * arguments can each be made to lie. Bad input has to end in an error text and a null picture. The
 * memory tests share process-wide counters with the rest, so they compare against a value taken at
 * their start.
 */
#include <QtConcurrent>
#include <QtTest>

#include "core/errors.h"
#include "media/jpegdecoder.h"
#include "media/picture.h"
#include "media/picturememory.h"
#include "testsupport.h"

// Fixtures in data/jpeg: the pattern files show sinusoids (a shift of one pixel shows) with a red
// square in the upright top-left corner; exif-orientation-N stores that picture turned so that
// orientation N puts it upright again.

namespace
{

QString Fixture(const QString &name)
{
    return QStringLiteral(TAVEL_TEST_DATA "/jpeg/") + name;
}

// The expected colour of the corner square. JPEG is lossy, so it is compared through Near() and
// not for equality.
const QColor kMarkerRed(230, 20, 20);

struct TDiff {
    double mean = 0; // per channel
    int max = 0;
};

// Reads the pixels as QRgb, so both pictures must have a 32-bit format. The loop follows the size
// of a, so b must be at least as large, and a must not be empty, as the mean is divided by its
// area. Callers check the size first.
TDiff Compare(const QImage &a, const QImage &b)
{
    TDiff diff;
    // 64 bits, because up to 255 is added for each channel of each pixel: a sum in 32 bits would
    // run out at about 2.8 million fully different pixels.
    qint64 total = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *ra = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int d[] = { qAbs(qRed(ra[x]) - qRed(rb[x])), qAbs(qGreen(ra[x]) - qGreen(rb[x])),
                qAbs(qBlue(ra[x]) - qBlue(rb[x])) };
            for (int c : d) {
                total += c;
                diff.max = qMax(diff.max, c);
            }
        }
    }
    diff.mean = double(total) / (3.0 * a.width() * a.height());
    return diff;
}

// The tolerance holds for each channel by itself, so one channel far off can't be made up for by
// two that match.
bool Near(QRgb pixel, const QColor &expected, int tolerance)
{
    return qAbs(qRed(pixel) - expected.red()) <= tolerance
        && qAbs(qGreen(pixel) - expected.green()) <= tolerance
        && qAbs(qBlue(pixel) - expected.blue()) <= tolerance;
}

QString Describe(QRgb pixel)
{
    return QStringLiteral("(%1,%2,%3)").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel));
}

// The defaults, an invalid size and a null rectangle, ask for the whole picture at its natural
// size.
TDecodedPicture Decode(const QString &name, QSize drawSize = {}, QRect visible = {})
{
    TDecodeRequest request;
    request.fileName = Fixture(name);
    request.drawSize = drawSize;
    request.visible = visible;
    return DecodeJpeg(request);
}

// The upright picture of `file` at its natural size, scaled by Qt: what any correct decoder
// should show at drawSize.
QImage Reference(const QString &file, QSize drawSize)
{
    // Builds on the decoder's own natural-size picture, so it tests scaling and cropping, not
    // decoding as such. Callers pass a file stored upright, which keeps the turning of the other
    // fixtures out of the reference.
    const TDecodedPicture natural = Decode(file);
    return natural.image.scaled(drawSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// A JPEG start with one APP1 Exif block around the given TIFF bytes.
QByteArray ExifJpeg(const QByteArray &tiff, int lengthDelta = 0)
{
    // The length is given because the block's signature ends in two zero bytes, at which a plain C
    // string would stop.
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    // A segment's length counts its own two bytes but not the marker. The 26 bytes from Tiff()
    // make a body of 32 and a length of 34. With lengthDelta the stated length lies while the
    // bytes stay the same.
    const int length = int(body.size()) + 2 + lengthDelta;
    QByteArray out("\xFF\xD8\xFF\xE1", 4);
    out += char((length >> 8) & 0xFF);
    out += char(length & 0xFF);
    // A start-of-scan marker follows the segment, so a reader that skips the block correctly finds
    // the end of the headers there.
    return out + body + QByteArray("\xFF\xDA\x00\x02", 4);
}

// A TIFF block whose IFD0 holds one entry.
QByteArray Tiff(bool little, quint16 tag, quint16 type, quint32 count, quint32 value,
    quint32 ifdOffset = 8, quint16 entries = 1, quint16 magic = 42)
{
    QByteArray t;
    // Both writers follow the byte order asked for, so the same arguments give the same TIFF block
    // in either order.
    auto put16 = [&](quint16 v) {
        char b[2];
        little ? qToLittleEndian(v, b) : qToBigEndian(v, b);
        t.append(b, 2);
    };
    auto put32 = [&](quint32 v) {
        char b[4];
        little ? qToLittleEndian(v, b) : qToBigEndian(v, b);
        t.append(b, 4);
    };
    t += little ? "II" : "MM";
    put16(magic);
    // Counted from the start of the TIFF block. The default of 8 is just past the header: two
    // bytes of byte order, two of magic and four of this offset.
    put32(ifdOffset);
    put16(entries);
    put16(tag);
    put16(type);
    put32(count);
    // A SHORT takes the first two bytes of the four-byte value field, whatever the byte order.
    // Written as 32 bits in Motorola order, 6 would land in the last two bytes and a correct
    // reader would find 0.
    if (type == 3) {
        put16(quint16(value));
        put16(0);
    } else {
        put32(value);
    }
    // The offset of the next IFD; 0 ends the chain.
    put32(0);
    return t;
}

// What this process has read from files so far, by the system's count; -1 where there is none.
qint64 BytesRead()
{
    // Present on Linux only; elsewhere opening it fails and callers get -1.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    // The line reads like "rchar: 12345", so six characters are cut off and the blank trimmed. It
    // counts what read calls returned, including data from the system's cache, so a file just
    // written counts as well.
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// A fixture up to where its second scan begins.
QByteArray FirstScanOf(const QString &name)
{
    // Looks for start-of-scan markers, FF DA. Inside a scan's data an FF is followed by 00 or a
    // restart marker, so the second hit is not picture data. The fixture needs at least two scans.
    const QByteArray bytes = TestFiles::Read(Fixture(name));
    const qsizetype first = bytes.indexOf("\xFF\xDA");
    return bytes.left(bytes.indexOf("\xFF\xDA", first + 2));
}

} // namespace

// The slots don't build on each other: each makes its own requests and temporary files, so one can
// be run alone.
class TestJpeg : public QObject
{
    Q_OBJECT

private slots:
    void fixtures_data();
    void fixtures();
    void exifOrientation_data();
    void exifOrientation();
    void exifOrientationNeverReadsPastTheEnd();
    void scaledDecoding_data();
    void scaledDecoding();
    void hugeDrawSizeAllocatesOnlyTheVisiblePart();
    void refusedRequests_data();
    void refusedRequests();
    void picturesGiveTheirMemoryBackWithTheLastCopy();
    void pagesOfGonePicturesServeTheNext();
    void pageClasses_data();
    void pageClasses();
    void damagedFilesNeverCrash();
    void garbageIsNotReadToItsEnd_data();
    void garbageIsNotReadToItsEnd();
    void concurrentDecodingMatchesSerial();
    void loadPicture_data();
    void loadPicture();
};

// One row for each fixture. The refused ones carry filler for size, orientation and colour, which
// the test doesn't look at when decodes is false.
void TestJpeg::fixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("decodes");
    QTest::addColumn<QSize>("uprightSize");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QColor>("topLeft");
    QTest::addColumn<bool>("warns");
    QTest::addColumn<QString>("errorPart");
    QTest::addColumn<bool>("headerReads"); // ReadJpegHeader succeeds

    // Width and height differ, so a turned picture with its sides not swapped is noticed. The
    // files with orientations 5 to 8 hold it as 119x161 and must still report this size.
    const QSize pattern(161, 119);
    for (int o = 1; o <= 8; ++o) {
        const QString file = QStringLiteral("exif-orientation-%1.jpg").arg(o);
        QTest::newRow(qPrintable(file))
            << file << true << pattern << o << kMarkerRed << false << QString() << true;
    }
    QTest::newRow("progressive") << "progressive.jpg" << true << pattern << 1 << kMarkerRed << false
                                 << QString() << true;
    QTest::newRow("arithmetic coding")
        << "arithmetic.jpg" << true << pattern << 1 << kMarkerRed << false << QString() << true;
    // Four-channel files; the sampled corner shows whether the inks were converted to the right
    // colour, since inverted values would not come out red.
    QTest::newRow("Adobe CMYK") << "cmyk.jpg" << true << QSize(64, 48) << 1 << QColor(Qt::red)
                                << false << QString() << true;
    QTest::newRow("Adobe YCCK") << "ycck.jpg" << true << QSize(64, 48) << 1 << QColor(Qt::red)
                                << false << QString() << true;
    QTest::newRow("greyscale") << "greyscale.jpg" << true << QSize(64, 48) << 1
                               << QColor(200, 200, 200) << false << QString() << true;
    // A cut-off file shows what it has; the rest is grey and the caller gets a warning.
    QTest::newRow("truncated in scan") << "truncated-in-scan.jpg" << true << QSize(333, 251) << 1
                                       << kMarkerRed << true << QString() << true;
    QTest::newRow("truncated, no end marker")
        << "truncated-without-end-marker.jpg" << true << QSize(333, 251) << 1 << kMarkerRed << true
        << QString() << true;
    QTest::newRow("truncated progressive") << "truncated-progressive.jpg" << true << QSize(333, 251)
                                           << 1 << kMarkerRed << true << QString() << true;
    // EXIF that lies is ignored; the picture is shown as stored.
    QTest::newRow("exif ifd offset lies") << "exif-lying-ifd-offset.jpg" << true << pattern << 1
                                          << kMarkerRed << false << QString() << true;
    QTest::newRow("exif entry count lies") << "exif-lying-entry-count.jpg" << true << pattern << 1
                                           << kMarkerRed << false << QString() << true;
    QTest::newRow("exif orientation 9") << "exif-orientation-9.jpg" << true << pattern << 1
                                        << kMarkerRed << false << QString() << true;
    QTest::newRow("CJK, blanks and quotes in the name")
        << QString::fromUtf8("照片 抽奖 'quoted' name.jpg") << true << QSize(16, 16) << 1
        << QColor(40, 40, 40) << false << QString() << true;

    const QSize none;
    const QColor any;
    QTest::newRow("zero bytes") << "zero-bytes.jpg" << false << none << 1 << any << false << "empty"
                                << false;
    QTest::newRow("text named .jpg")
        << "text-named.jpg" << false << none << 1 << any << false << "Not a JPEG" << false;
    QTest::newRow("png named .jpg")
        << "png-named.jpg" << false << none << 1 << any << false << "Not a JPEG" << false;
    QTest::newRow("garbage") << "garbage.jpg" << false << none << 1 << any << false << "Not a JPEG"
                             << false;
    QTest::newRow("garbage after start marker") << "garbage-after-start-marker.jpg" << false << none
                                                << 1 << any << false << QString() << false;
    QTest::newRow("truncated in header")
        << "truncated-in-header.jpg" << false << none << 1 << any << false << QString() << false;
    QTest::newRow("exif segment length lies") << "exif-lying-segment-length.jpg" << false << none
                                              << 1 << any << false << QString() << false;
    QTest::newRow("header claims 65500x65500")
        << "header-65500x65500.jpg" << false << none << 1 << any << false << "too large" << false;
    // 10001 x 10000 is 100,010,000 pixels, just past the limit. The progressive row further down
    // has 10000 x 9999, or 99,990,000: its header is accepted and the refusal comes only when it
    // is to be decoded, hence its true in the last column.
    QTest::newRow("header just over 100 MP")
        << "header-10001x10000.jpg" << false << none << 1 << any << false << "too large" << false;
    // libjpeg-turbo 2.1 decodes 8-bit samples only; this header announces 12-bit ones.
    QTest::newRow("12-bit precision")
        << "header-precision-12.jpg" << false << none << 1 << any << false << "precision" << false;
    // A kilobyte whose progressive header claims 100 MP would have the library allocate 300 MB
    // for the picture's coefficients; it is refused before that.
    QTest::newRow("progressive, needs 300 MB")
        << "progressive-header-10000x9999.jpg" << false << none << 1 << any << false
        << "MB to decode" << true;
    // A crafted file can repeat scans until decoding takes minutes; libjpeg only warns.
    QTest::newRow("600 scans") << "progressive-600-scans.jpg" << false << none << 1 << any << false
                               << "scans" << true;
    QTest::newRow("missing file") << "no-such-file.jpg" << false << none << 1 << any << false
                                  << "Cannot open" << false;
}

void TestJpeg::fixtures()
{
    QFETCH(QString, file);
    QFETCH(bool, decodes);
    QFETCH(QSize, uprightSize);
    QFETCH(int, orientation);
    QFETCH(QColor, topLeft);
    QFETCH(bool, warns);
    QFETCH(QString, errorPart);
    QFETCH(bool, headerReads);
    const QString path = Fixture(file);

    // Header and picture are asked for separately, because some files have a readable header and
    // yet are refused by the decoder.
    const TJpegHeader header = ReadJpegHeader(path);
    QCOMPARE(header.ok, headerReads);
    // Error text and ok must go together: a failure without a reason or a success with one would
    // both fail here.
    QCOMPARE(header.error.isEmpty(), headerReads);

    const TDecodedPicture picture = Decode(file);
    QCOMPARE(picture.ok, decodes);
    if (!decodes) {
        QVERIFY(!picture.error.isEmpty());
        QVERIFY2(picture.error.contains(errorPart, Qt::CaseInsensitive), qPrintable(picture.error));
        // When the header itself is at fault, reading it alone has to give the same reason as
        // decoding does.
        if (!headerReads)
            QVERIFY(header.error.contains(errorPart, Qt::CaseInsensitive));
        QVERIFY(picture.image.isNull());
    } else {
        QVERIFY2(picture.error.isEmpty(), qPrintable(picture.error));
        QCOMPARE(header.orientation, orientation);
        QCOMPARE(header.uprightSize, uprightSize);
        QCOMPARE(picture.uprightSize, uprightSize);
        // The request named neither a size nor a visible part, so the decoder must fill in the
        // upright size and the whole area itself.
        QCOMPARE(picture.drawSize, uprightSize);
        QCOMPARE(picture.area, QRect(QPoint(0, 0), uprightSize));
        QCOMPARE(picture.image.size(), uprightSize);
        QCOMPARE(picture.image.format(), QImage::Format_RGB32);
        // The point lies inside the red square of the pattern files. If the picture were turned or
        // mirrored wrongly, the square would be in another corner and this pixel would show the
        // pattern.
        const QRgb corner = picture.image.pixel(3, 3);
        QVERIFY2(Near(corner, topLeft, 16), qPrintable(Describe(corner)));
        QCOMPARE(!picture.warning.isEmpty(), warns);
    }

    // The file and memory variants agree, and the EXIF scan on raw bytes finds the same tag.
    const QByteArray bytes = TestFiles::Read(path);
    // The same bytes without a file. For refused files both pictures are null, and null pictures
    // compare equal.
    const TDecodedPicture fromData = DecodeJpegData(bytes, TDecodeRequest {});
    QCOMPARE(fromData.ok, picture.ok);
    QCOMPARE(fromData.image, picture.image);
    QCOMPARE(ReadJpegHeaderFromData(bytes).ok, header.ok);
    if (decodes)
        QCOMPARE(ExifOrientation(bytes), orientation);
}

// Rows with a well-formed tag expect its value; the others are broken in one respect and expect 1,
// upright, as if there were no tag. In the calls, 0x0112 is the orientation tag and the types are
// 2 for ASCII, 3 for SHORT and 4 for LONG.
void TestJpeg::exifOrientation_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("expected");

    QTest::newRow("Intel order") << ExifJpeg(Tiff(true, 0x0112, 3, 1, 6)) << 6;
    QTest::newRow("Motorola order") << ExifJpeg(Tiff(false, 0x0112, 3, 1, 3)) << 3;
    QTest::newRow("LONG value") << ExifJpeg(Tiff(false, 0x0112, 4, 1, 8)) << 8;
    // mid(2) drops the second start marker, so the Exif segment follows the APP0 one directly and
    // the reader has to step over the first by its length.
    QTest::newRow("after an APP0 block") << QByteArray("\xFF\xD8\xFF\xE0\x00\x04\x00\x00", 8)
            + ExifJpeg(Tiff(true, 0x0112, 3, 1, 5)).mid(2)
                                         << 5;
    QTest::newRow("other tag only") << ExifJpeg(Tiff(true, 0x010F, 3, 1, 6)) << 1;
    QTest::newRow("value 0") << ExifJpeg(Tiff(true, 0x0112, 3, 1, 0)) << 1;
    QTest::newRow("value 9") << ExifJpeg(Tiff(true, 0x0112, 3, 1, 9)) << 1;
    QTest::newRow("value count 2") << ExifJpeg(Tiff(true, 0x0112, 3, 2, 6)) << 1;
    QTest::newRow("ASCII type") << ExifJpeg(Tiff(true, 0x0112, 2, 1, 6)) << 1;
    QTest::newRow("bad TIFF magic") << ExifJpeg(Tiff(true, 0x0112, 3, 1, 6, 8, 1, 43)) << 1;
    // Adding 16 to this offset in 32 bits gives 0, so a bounds check made on such a sum would let
    // it pass.
    QTest::newRow("IFD offset past the end")
        << ExifJpeg(Tiff(true, 0x0112, 3, 1, 6, 0xFFFFFFF0)) << 1;
    // The IFD can't begin before byte 8; at offset 2 the magic would be read as the entry count.
    QTest::newRow("IFD offset inside the header") << ExifJpeg(Tiff(true, 0x0112, 3, 1, 6, 2)) << 1;
    // The first entry is good, but 65,535 entries of 12 bytes can't fit in the segment, so the
    // whole IFD is distrusted.
    QTest::newRow("entry count past the end")
        << ExifJpeg(Tiff(false, 0x0112, 3, 1, 6, 8, 0xFFFF)) << 1;
    QTest::newRow("segment longer than the data")
        << ExifJpeg(Tiff(true, 0x0112, 3, 1, 6), 1000) << 1;
    QTest::newRow("segment length below 2") << QByteArray("\xFF\xD8\xFF\xE1\x00\x01Exif", 10) << 1;
    // A length of 20 instead of 34 leaves 12 bytes of TIFF: the header, the entry count and the
    // tag. The rest of the entry is still in the data, but it lies outside the segment and must
    // not be used.
    QTest::newRow("segment shorter than its TIFF block")
        << ExifJpeg(Tiff(true, 0x0112, 3, 1, 6), -14) << 1;
    QTest::newRow("no start marker") << ExifJpeg(Tiff(true, 0x0112, 3, 1, 6)).mid(2) << 1;
    QTest::newRow("XMP, not Exif")
        << QByteArray("\xFF\xD8\xFF\xE1\x00\x10http://ns.adobe", 20) << 1;
    // The search stops at the start of the scan; a block after it is not a header any more.
    QTest::newRow("image data before any EXIF")
        << QByteArray("\xFF\xD8\xFF\xDA\x00\x02", 6) + ExifJpeg(Tiff(true, 0x0112, 3, 1, 6)).mid(2)
        << 1;
    QTest::newRow("empty") << QByteArray() << 1;
}

void TestJpeg::exifOrientation()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, expected);
    QCOMPARE(ExifOrientation(bytes), expected);
}

void TestJpeg::exifOrientationNeverReadsPastTheEnd()
{
    // Every cut of a good block, copied so that nothing valid follows in memory: a cut before
    // the segment's end is a lie about its length.
    const QByteArray whole = ExifJpeg(Tiff(false, 0x0112, 3, 1, 7));
    // The last four bytes are the scan marker behind the segment. The whole is 42 bytes, so cuts
    // of 0 to 37 bytes expect 1 and those of 38 to 42 find the 7. That value is used because it
    // can't be mistaken for the fallback.
    const int segmentEnd = int(whole.size()) - 4;
    for (int length = 0; length <= whole.size(); ++length) {
        const QByteArray cut(whole.constData(), length);
        QCOMPARE(ExifOrientation(cut), length >= segmentEnd ? 7 : 1);
    }
}

// The same requests are made for a file stored upright and for one stored turned, with the same
// expected areas: visible and area are in the coordinates of the upright picture at its draw size.
void TestJpeg::scaledDecoding_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("upright"); // the same picture stored upright
    QTest::addColumn<QSize>("drawSize");
    QTest::addColumn<QRect>("visible");
    QTest::addColumn<QRect>("area");

    for (const QString file : { "pattern-333x251.jpg", "pattern-333x251-orientation-6.jpg" }) {
        auto row = [&](const char *name, QSize draw, QRect visible, QRect area) {
            QTest::addRow("%s, %s", name, qPrintable(file))
                << file << "pattern-333x251.jpg" << draw << visible << area;
        };
        row("natural", QSize(333, 251), QRect(), QRect(0, 0, 333, 251));
        // Sizes are rounded to whole pixels, so the two sides aren't scaled by quite the same
        // factor: 333 x 3/4 is 249.75 and becomes 250, 251 x 3/4 is 188.25 and becomes 188.
        row("3/4", QSize(250, 188), QRect(), QRect(0, 0, 250, 188));
        row("half", QSize(166, 125), QRect(), QRect(0, 0, 166, 125));
        row("0.3", QSize(100, 75), QRect(), QRect(0, 0, 100, 75));
        row("twice", QSize(666, 502), QRect(), QRect(0, 0, 666, 502));
        row("stretched", QSize(420, 150), QRect(), QRect(0, 0, 420, 150));
        row("crop at natural", QSize(333, 251), QRect(101, 47, 120, 90), QRect(101, 47, 120, 90));
        row("crop at half", QSize(166, 125), QRect(41, 30, 61, 50), QRect(41, 30, 61, 50));
        row("crop at 0.3", QSize(100, 75), QRect(13, 51, 40, 20), QRect(13, 51, 40, 20));
        row("crop at twice", QSize(666, 502), QRect(301, 203, 200, 150), QRect(301, 203, 200, 150));
        row("crop at the corner", QSize(333, 251), QRect(0, 0, 50, 40), QRect(0, 0, 50, 40));
        // The visible part is cut to the picture: from 300 to 333 leaves 33 columns, from 200 to
        // 251 leaves 51 rows.
        row("crop past the edge", QSize(333, 251), QRect(300, 200, 100, 100),
            QRect(300, 200, 33, 51));
    }
    // Crops off the centre, so that a crop mapped to the wrong side of a turned picture shows.
    for (int o = 1; o <= 8; ++o) {
        const QString file = QStringLiteral("exif-orientation-%1.jpg").arg(o);
        // The crop leaves 9 columns on the left and 161 - 9 - 70 = 82 on the right. Taken from the
        // mirrored side it would begin at column 82 and show another part of the pattern.
        QTest::addRow("crop at natural, %s", qPrintable(file))
            << file << "exif-orientation-1.jpg" << QSize(161, 119) << QRect(9, 61, 70, 50)
            << QRect(9, 61, 70, 50);
        QTest::addRow("crop at 0.7, %s", qPrintable(file))
            << file << "exif-orientation-1.jpg" << QSize(113, 83) << QRect(60, 5, 40, 30)
            << QRect(60, 5, 40, 30);
    }
}

// Two comparisons: with Qt's scaling, which allows for a different filter, and with the same
// decoder's whole picture, which hardly allows any difference.
void TestJpeg::scaledDecoding()
{
    QFETCH(QString, file);
    QFETCH(QString, upright);
    QFETCH(QSize, drawSize);
    QFETCH(QRect, visible);
    QFETCH(QRect, area);

    const TDecodedPicture picture = Decode(file, drawSize, visible);
    QVERIFY2(picture.ok, qPrintable(picture.error));
    // A file stored turned must report the same upright size as its twin stored upright.
    QCOMPARE(picture.uprightSize, Decode(upright).uprightSize);
    QCOMPARE(picture.drawSize, drawSize);
    QCOMPARE(picture.area, area);
    QCOMPARE(picture.image.size(), area.size());

    // Against Qt's smooth scaling of the natural picture. A shift of half a pixel gives a mean
    // difference above 6 on these patterns.
    const QImage expected = Reference(upright, drawSize).copy(area);
    // Compare() needs pictures of one size; the size check above has made sure of it.
    const TDiff diff = Compare(picture.image, expected);
    QVERIFY2(diff.mean < 4.5, qPrintable(QStringLiteral("mean difference %1").arg(diff.mean)));

    // A crop shows exactly what the whole picture at that size shows there.
    if (!visible.isEmpty()) {
        // Only the decoder is involved on both sides here, so the largest difference of a single
        // channel counts. A seam or shift at the crop's edge would hardly change the mean but
        // shows in the maximum.
        const TDecodedPicture whole = Decode(file, drawSize);
        QVERIFY(whole.ok);
        const TDiff cropDiff = Compare(picture.image, whole.image.copy(area));
        QVERIFY2(cropDiff.max <= 6,
            qPrintable(QStringLiteral("crop differs by %1, mean %2")
                           .arg(cropDiff.max)
                           .arg(cropDiff.mean)));
    }
}

void TestJpeg::hugeDrawSizeAllocatesOnlyTheVisiblePart()
{
    // A frame resized far beyond the photo: 100 times the natural size, of which a screen's worth
    // is visible. The whole would be 84 gigapixels.
    const QSize drawSize(33300, 25100);
    const QRect visible(10050, 4025, 300, 200);
    // Works only if memory and scaling follow the visible part; the result has 300 x 200 pixels
    // however large the draw size is.
    const TDecodedPicture picture = Decode("pattern-333x251.jpg", drawSize, visible);
    QVERIFY2(picture.ok, qPrintable(picture.error));
    QCOMPARE(picture.area, visible);
    QCOMPARE(picture.image.size(), visible.size());
    // The crop's centre lies at (102.0, 41.25) of the natural picture.
    const QImage natural = Decode("pattern-333x251.jpg").image;
    // 102.0 is the border between columns 101 and 102, so the pixel there is a blend of its
    // neighbours; the tolerance is wide for that reason.
    const QRgb centre = picture.image.pixel(150, 100);
    QVERIFY2(Near(centre, natural.pixelColor(101, 41), 30), qPrintable(Describe(centre)));
}

void TestJpeg::refusedRequests_data()
{
    QTest::addColumn<QSize>("drawSize");
    QTest::addColumn<QRect>("visible");
    QTest::addColumn<QString>("errorPart");

    // 20000 x 20000 pixels of four bytes are 1.6 GB. The size alone isn't the reason for the
    // refusal, since a larger one is accepted when only a small part of it is visible.
    QTest::newRow("whole of a huge draw size") << QSize(20000, 20000) << QRect() << "too large";
    QTest::newRow("visible part outside")
        << QSize(333, 251) << QRect(400, 300, 50, 50) << "visible";
    // From -60 a width of 50 ends before column 0, so nothing is left after cutting to the
    // picture. A part that overlaps is cut instead of refused.
    QTest::newRow("visible part left of the picture")
        << QSize(333, 251) << QRect(-60, 10, 50, 50) << "visible";
}

void TestJpeg::refusedRequests()
{
    QFETCH(QSize, drawSize);
    QFETCH(QRect, visible);
    QFETCH(QString, errorPart);
    const TDecodedPicture picture = Decode("pattern-333x251.jpg", drawSize, visible);
    QVERIFY(!picture.ok);
    QVERIFY2(picture.error.contains(errorPart, Qt::CaseInsensitive), qPrintable(picture.error));
    QVERIFY(picture.image.isNull());
}

void TestJpeg::picturesGiveTheirMemoryBackWithTheLastCopy()
{
    // The counter covers the whole process, so what this test adds is measured against the value
    // at its start.
    const qint64 before = PictureMemory::BytesInUse();
    {
        // Upright as stored, and turned by its EXIF orientation (a picture Qt makes anew).
        const TDecodedPicture plain = Decode("pattern-333x251.jpg", QSize(333, 251));
        const TDecodedPicture turned = Decode("pattern-333x251-orientation-6.jpg", QSize(251, 333));
        QVERIFY2(plain.ok && turned.ok, qPrintable(plain.error + turned.error));
        // Both pictures count with their exact byte size, the turned one as well. The stored
        // picture it was made from must already be gone, or the sum would be larger.
        QCOMPARE(PictureMemory::BytesInUse() - before,
            plain.image.sizeInBytes() + turned.image.sizeInBytes());
        // Copies share the pages; a copy that is changed gets its own from the heap.
        QImage shared = turned.image;
        QImage changed = plain.image;
        // Writing makes the QImage detach, so it copies the pixels first. The copy is Qt's own,
        // which is why the counter below stays the same and plain keeps its pixel.
        changed.setPixel(0, 0, qRgb(1, 2, 3));
        QCOMPARE(plain.image.pixel(0, 0) == qRgb(1, 2, 3), false);
        QCOMPARE(PictureMemory::BytesInUse() - before,
            plain.image.sizeInBytes() + turned.image.sizeInBytes());
        QCOMPARE(shared.constBits(), turned.image.constBits());
    }
    QCOMPARE(PictureMemory::BytesInUse(), before);

    // Sizes that cannot be had give a null picture, not a crash or a wrapped-around size.
    QVERIFY(PictureMemory::NewPicture(QSize(0, 10), QImage::Format_RGB32).isNull());
    // A row would take 2.4 billion bytes, past a signed 32-bit number, and two rows 4.8 billion,
    // which in 32 bits wraps round to about 505 million and would look like a size that can be
    // had.
    QVERIFY(PictureMemory::NewPicture(QSize(600'000'000, 2), QImage::Format_RGB32).isNull());
    QCOMPARE(PictureMemory::BytesInUse(), before);
}

void TestJpeg::pagesOfGonePicturesServeTheNext()
{
    // A picture of another shape but the same class takes the pages the last one left; a picture
    // of another class does not, and nothing kept counts as in use.
    const qint64 before = PictureMemory::BytesInUse();
    // Kept beyond the life of its picture for comparing addresses only; it must not be read
    // through.
    const uchar *pages = nullptr;
    {
        const QImage first = PictureMemory::NewPicture(QSize(800, 600), QImage::Format_RGB32);
        QVERIFY(!first.isNull());
        pages = first.constBits();
    }
    QCOMPARE(PictureMemory::BytesInUse(), before);
    // "At least", because pages left idle by earlier pictures in this process count too.
    QVERIFY(PictureMemory::IdleBytes() >= 800 * 600 * 4);
    {
        // 80 x 60 x 4 is 19,200 bytes, a class of five pages, so it must leave the large idle
        // block for the next picture.
        const QImage small = PictureMemory::NewPicture(QSize(80, 60), QImage::Format_RGB32);
        QVERIFY(small.constBits() != pages);
        // 1,910,400 bytes against the first picture's 1,920,000: both round up to the class of
        // 1,966,080, so the block fits.
        QImage next = PictureMemory::NewPicture(QSize(796, 600), QImage::Format_RGB32);
        QCOMPARE(next.constBits(), pages);
        // The picture is whole and its own: writing every pixel touches nothing else.
        next.fill(qRgb(10, 20, 30));
        QCOMPARE(next.pixel(795, 599), qRgb(10, 20, 30));
    }

    // Past what is kept idle, the pages go back to the system.
    {
        QList<QImage> many;
        // Starting from 0 and running up to and including the limit gives one picture more than
        // fits in it. All live in the list together and are released together, so the pages
        // returned exceed what may be kept.
        for (size_t bytes = 0; bytes <= PictureMemory::kKeptIdleBytes; bytes += 800 * 600 * 4)
            many.append(PictureMemory::NewPicture(QSize(800, 600), QImage::Format_RGB32));
    }
    QVERIFY(PictureMemory::IdleBytes() <= qint64(PictureMemory::kKeptIdleBytes));
    QCOMPARE(PictureMemory::BytesInUse(), before);
}

// Small sizes go up to whole pages, larger ones to steps of an eighth of the power of two below
// them. Past 1 MB the step is 128 KB, so 800 x 450 x 4 = 1,440,000 bytes take 11 steps, or 1408
// KB.
void TestJpeg::pageClasses_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("taken");
    QTest::newRow("one byte") << qint64(1) << qint64(4096);
    QTest::newRow("whole pages while small") << qint64(5 * 4096 + 1) << qint64(6 * 4096);
    QTest::newRow("a power of two") << qint64(1 << 20) << qint64(1 << 20);
    QTest::newRow("just past it") << qint64((1 << 20) + 1) << qint64((1 << 20) + (1 << 17));
    QTest::newRow("800x600 RGB32") << qint64(800 * 600 * 4) << qint64(1920 << 10);
    QTest::newRow("800x450 RGB32") << qint64(800 * 450 * 4) << qint64(1408 << 10);
    QTest::newRow("1920x1080 RGB32") << qint64(1920 * 1080 * 4) << qint64(8 << 20);
}

void TestJpeg::pageClasses()
{
    QFETCH(qint64, bytes);
    QFETCH(qint64, taken);
    const size_t page = PictureMemory::PageClass(size_t(bytes));
    QCOMPARE(qint64(page), taken);
    // Never less than asked, never an eighth more past the small sizes, always whole pages.
    QVERIFY(qint64(page) >= bytes);
    // Up to eight pages the rounding may cost more than an eighth: one byte takes 4096. The 1
    // allows for the integer division.
    QVERIFY(bytes <= 8 * 4096 || qint64(page) - bytes < bytes / 8 + 1);
    QCOMPARE(page % 4096, size_t(0));
}

void TestJpeg::damagedFilesNeverCrash()
{
    // Random damage to good files, decoded whole and cropped: either a picture of the asked size
    // or an error text. Deterministic, so a failure can be repeated.
    QRandomGenerator random(7);
    int decoded = 0, refused = 0;
    for (const char *name : { "exif-orientation-6.jpg", "progressive.jpg", "arithmetic.jpg",
             "ycck.jpg", "exif-orientation-3.jpg" }) {
        const QByteArray good = TestFiles::Read(Fixture(name));
        QVERIFY(!good.isEmpty());
        for (int round = 0; round < 120; ++round) {
            // Shares its bytes with good until the first write, which detaches it; the next round
            // starts from an undamaged file again.
            QByteArray bad = good;
            const int flips = 1 + int(random.bounded(4));
            // The new byte may happen to equal the old one, so a round can leave the file as it
            // was. The two counters at the end make up for such rounds.
            for (int i = 0; i < flips; ++i)
                bad[int(random.bounded(bad.size()))] = char(random.bounded(256));
            // Cutting follows a rhythm of three and cropping one of two, so cut and uncut files
            // both meet whole and cropped requests. The cut may leave nothing at all.
            if (round % 3 == 0)
                bad.truncate(int(random.bounded(bad.size())));

            TDecodeRequest request;
            if (round % 2) {
                request.drawSize = QSize(90, 70);
                request.visible = QRect(10, 20, 40, 30);
            }
            const TDecodedPicture picture = DecodeJpegData(bad, request);
            if (picture.ok) {
                ++decoded;
                QCOMPARE(picture.image.size(), picture.area.size());
                // Damage to the header can change the picture's size, so the area is checked
                // against the draw size reported and not against fixed numbers.
                QVERIFY(QRect(QPoint(0, 0), picture.drawSize).contains(picture.area));
            } else {
                ++refused;
                QVERIFY(!picture.error.isEmpty());
            }
            // The reader is run on the damaged bytes too, refused or not, and has to stay in the
            // valid range.
            const int orientation = ExifOrientation(bad);
            QVERIFY(orientation >= 1 && orientation <= 8);
        }
    }
    // Both outcomes were exercised, or the damage was too mild or too harsh to mean anything.
    QVERIFY(decoded > 0);
    QVERIFY(refused > 0);
}

void TestJpeg::garbageIsNotReadToItsEnd_data()
{
    QTest::addColumn<QByteArray>("start"); // what the file holds before gigabytes of zeros
    QTest::addColumn<bool>("headerReads");
    QTest::addColumn<QString>("errorPart");
    // The library looks for a marker byte by byte: from here on, to the end of the file.
    QTest::newRow("zeros after the start marker and an APP0 block")
        << QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20)
        << false << "Not a JPEG photo";
    // A progressive picture is read whole before its first row comes out, scan after scan.
    QTest::newRow("zeros after a progressive photo's first scan")
        << FirstScanOf(QStringLiteral("progressive.jpg")) << true << "goes on past";
}

void TestJpeg::garbageIsNotReadToItsEnd()
{
    QFETCH(QByteArray, start);
    QFETCH(bool, headerReads);
    QFETCH(QString, errorPart);
    // Four gigabytes, all but the start a hole in the file: no room taken on the disk.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.jpg"));
    // The real start goes in first; opening for reading and writing afterwards keeps it, and
    // resize() only adds zeros behind it.
    TestFiles::Write(path, start);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(qint64(4) << 30));
    }
    // The count is taken around both calls, so it includes the small reads of the counter's own
    // file.
    const qint64 before = BytesRead();
    const TJpegHeader header = ReadJpegHeader(path);
    const TDecodedPicture picture = DecodeJpeg(TDecodeRequest { path, QSize(160, 120), {} });
    const qint64 read = BytesRead() - before;

    QCOMPARE(header.ok, headerReads);
    // When the header is readable, as in the progressive row, only the decoder runs into the zeros
    // and only its error is checked.
    if (!headerReads)
        QVERIFY2(header.error.contains(errorPart), qPrintable(header.error));
    QVERIFY(!picture.ok);
    QVERIFY2(picture.error.contains(errorPart), qPrintable(picture.error));
    // Comes after the other checks, so that the errors are tested on systems without the count as
    // well.
    if (before < 0)
        QSKIP("the system does not count what a process reads");
    // The header's bound and the picture's, a few MB each.
    QVERIFY2(read < qint64(32) << 20, qPrintable(QString::number(read)));
}

// Decoding shares no state that could mix up pictures: 24 requests run in a thread pool and then
// one by one, and the results must match bit for bit.
void TestJpeg::concurrentDecodingMatchesSerial()
{
    QList<TDecodeRequest> requests;
    for (int i = 0; i < 6; ++i) {
        for (const char *name :
            { "pattern-333x251.jpg", "exif-orientation-7.jpg", "cmyk.jpg", "progressive.jpg" }) {
            TDecodeRequest request;
            request.fileName = Fixture(name);
            // Six sizes from 120x90 to 305x205, and a crop in every second round, so that jobs
            // running side by side need different amounts of memory.
            request.drawSize = QSize(120 + i * 37, 90 + i * 23);
            if (i % 2)
                request.visible = QRect(5, 7, 60, 40);
            requests << request;
        }
    }
    // Returns when all are done, with the results in the order of the requests, so the same index
    // can be used for both below.
    const QList<QImage> together = QtConcurrent::blockingMapped(
        requests, [](const TDecodeRequest &request) { return DecodeJpeg(request).image; });
    QCOMPARE(together.size(), requests.size());
    for (int i = 0; i < requests.size(); ++i) {
        const QImage alone = DecodeJpeg(requests[i]).image;
        QVERIFY(!alone.isNull());
        QCOMPARE(together[i], alone);
    }
}

void TestJpeg::loadPicture_data()
{
    QTest::addColumn<QString>("file"); // in a temporary folder
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size"); // invalid: must throw

    QImage plain(40, 30, QImage::Format_RGB32);
    plain.fill(Qt::blue);
    // Writes the plain picture in the given format to memory, so that bytes and file name can be
    // paired at will in the rows.
    auto encoded = [&](const char *format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        plain.save(&buffer, format);
        return bytes;
    };
    // Stored as 119x161; the rows using it expect 161x119, which shows that the orientation is
    // applied, also when the file is called .bmp.
    const QByteArray turnedJpeg = TestFiles::Read(Fixture("exif-orientation-6.jpg"));

    QTest::newRow("bmp") << "bg.bmp" << encoded("BMP") << QSize(40, 30);
    QTest::newRow("png") << "bg.png" << encoded("PNG") << QSize(40, 30);
    QTest::newRow("upper-case extension") << "BG.BMP" << encoded("BMP") << QSize(40, 30);
    // The content decides, not the extension: these rows pair PNG and JPEG bytes with names of
    // other formats.
    QTest::newRow("png named .bmp") << "wrong.bmp" << encoded("PNG") << QSize(40, 30);
    QTest::newRow("png named .jpg") << "wrong.jpg" << encoded("PNG") << QSize(40, 30);
    QTest::newRow("jpeg, upright") << "photo.jpg" << turnedJpeg << QSize(161, 119);
    QTest::newRow("jpeg named .bmp") << "photo.bmp" << turnedJpeg << QSize(161, 119);
    QTest::newRow("CJK name") << QString::fromUtf8("背景 'quoted'.bmp") << encoded("BMP")
                              << QSize(40, 30);
    // 246 characters and the four of ".jpg", close to the 255 bytes that common file systems allow
    // for a name.
    QTest::newRow("250-character name")
        << QStringLiteral("long-name-").leftJustified(246, QLatin1Char('x')) + ".jpg" << turnedJpeg
        << QSize(161, 119);
    QTest::newRow("missing") << "missing.bmp" << QByteArray() << QSize();
    QTest::newRow("garbage bmp") << "garbage.bmp" << QByteArray(300, 'x') << QSize();
    QTest::newRow("empty bmp") << "empty.bmp" << QByteArray("") << QSize();
    // The letters after the marker are read as a segment length, 0x6A75 or 27,253 bytes, far more
    // than the file holds.
    QTest::newRow("broken jpeg") << "broken.jpg" << QByteArray("\xFF\xD8\xFF\xE0junk", 8)
                                 << QSize();
    QTest::newRow("too large jpeg")
        << "huge.jpg" << TestFiles::Read(Fixture("header-65500x65500.jpg")) << QSize();
}

void TestJpeg::loadPicture()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);

    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    // The missing file must really be missing; writing its empty bytes would make it an empty
    // file, which is another row.
    if (file != "missing.bmp")
        TestFiles::Write(path, bytes);

    // An invalid size marks the rows that must fail, so a row that loads ends here and what
    // follows deals with errors only.
    if (size.isValid()) {
        const QImage image = LoadPictureFile(path);
        QCOMPARE(image.size(), size);
        return;
    }
    try {
        LoadPictureFile(path);
        QFAIL("no error for a file that cannot be loaded");
    } catch (const EInvalidGraphic &error) {
        // The message has to begin with fixed words, hold the path as the platform spells it and
        // go on after it. The user then learns which file failed and why.
        QVERIFY2(error.Message().startsWith("Cannot load picture "), qPrintable(error.Message()));
        QVERIFY2(
            error.Message().contains(QDir::toNativeSeparators(path)), qPrintable(error.Message()));
        // A reason follows the name.
        QVERIFY(error.Message().size() > QStringLiteral("Cannot load picture : ").size()
                + QDir::toNativeSeparators(path).size());
    }
}

// No window system is needed: the pictures are QImages, which work without a GUI application
// object.
QTEST_GUILESS_MAIN(TestJpeg)
#include "tst_jpeg.moc"
