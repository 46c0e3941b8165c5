// Writes the demo installation's default files into a folder (normally the build's dist folder):
//   photos/            illustrated participant cards, ID-photo size up to phone-camera size
//   Background/bg.bmp  the festive stage
//   Sounds/music.wav   a loop that plays while the draw runs
//   Sounds/result.wav  the fanfare for the winner
// and, when a second argument names it, the program's icon as a Windows icon file for the
// executable's resources (the same painting as the window icon).
// Everything is drawn or synthesised here from a fixed seed, so two builds give the same bytes.

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <vector>

#include "widgets/icons.h"

namespace
{

// Photos, stage and sounds are each built in memory and then handed to WriteFile, which puts one
// byte array on disk. For a photo, WritePhoto has DrawCard paint the upright card from a TLook,
// turns it if its entry asks for that, encodes it as JPEG and splices in an EXIF block. The cards
// share one random generator, so their order and the number of values each one draws affect the
// cards after them; the stage, the music and the fanfare start generators of their own. Sounds are
// summed note by note into a TMix, which scales the finished mix and writes it out as a WAV. The
// painting order inside the card and the stage matters, because later shapes are meant to cover
// earlier ones.
constexpr double kPi = std::numbers::pi;

// splitmix64: the standard library's distributions differ between implementations, this does not.
class TRandom
{
public:
    // The whole state is this one number, so a generator started from the same seed repeats the
    // same sequence.
    explicit TRandom(uint64_t seed)
        : m_state(seed)
    {
    }
    uint64_t Next()
    {
        // The state only steps by a fixed odd constant, wrapping at 64 bits; the shifts and
        // multiplications below scramble a copy. Changing any constant changes every picture and
        // sound that draws from here.
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Dropping 11 bits leaves 53, as many as a double holds exactly, and the factor is 1 / 2^53.
    // The largest result is (2^53 - 1) / 2^53, so 1 itself cannot come out.
    double Unit() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); } // [0, 1)
    double Range(double low, double high) { return low + (high - low) * Unit(); }
    // Gives 0 to n - 1, which callers use directly as an array index. n must be positive, since
    // zero would divide by zero.
    int Below(int n) { return int(Next() % uint64_t(n)); }

private:
    uint64_t m_state;
};

// Creates the parent folders first, so callers can name paths in a tree that does not exist yet. A
// failure is printed here and returned, and main turns it into the exit code.
bool WriteFile(const QString &path, const QByteArray &bytes)
{
    // The result is not checked here: if the folder could not be made, opening the file below
    // fails and reports it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Comparing the count catches a short write as well as an error, which returns -1.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "makeassets: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// The CJK family to letter with, or empty when the machine has none (then names stay Latin and
// the stage banner carries no text rather than empty boxes).
QString CjkFamily()
{
    // Needs the QGuiApplication to exist already, so main calls this after constructing it.
    const QStringList families = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    for (const QString &family : families) {
        // A prefix match, so that a family name with something added after these words is accepted
        // too. Without a match the first family listed is used, and the lettering then depends on
        // the machine.
        if (family.startsWith(QLatin1String("WenQuanYi Micro Hei")))
            return family;
    }
    return families.isEmpty() ? QString() : families.first();
}

// The size is in pixels rather than points, so lettering keeps its proportion to the card whatever
// the screen resolution setting. An empty family selects a Latin fallback.
QFont FontOfPixels(const QString &family, double pixels, bool bold = true)
{
    QFont font(family.isEmpty() ? QStringLiteral("DejaVu Sans") : family);
    // Qt rejects a pixel size of zero or less, so very small requests are raised to 1.
    font.setPixelSize(std::max(1, int(std::lround(pixels))));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting); // the same shapes at every size
    return font;
}

// ---------------------------------------------------------------------------------------------
// Participant cards

struct TPalette {
    // The bottom colour, darkened, also letters the name plate, so it has to stay readable on
    // near-white.
    QColor top, bottom; // background gradient
    // Drawn at low opacity by DrawPattern and, lightened, used as the base colour of the party
    // hat.
    QColor pattern; // the lighter shapes over it
};

// Picked by card index modulo the table's size, so entries can be added or removed without
// touching LookFor, though that reassigns the colours of existing cards.
const std::array<TPalette, 8> kBackgrounds = { {
    { QColor(255, 138, 101), QColor(214, 64, 69), QColor(255, 200, 160) },
    { QColor(100, 181, 246), QColor(48, 99, 189), QColor(187, 222, 251) },
    { QColor(129, 199, 132), QColor(46, 125, 50), QColor(200, 230, 201) },
    { QColor(186, 104, 200), QColor(106, 27, 154), QColor(225, 190, 231) },
    { QColor(255, 202, 40), QColor(230, 126, 34), QColor(255, 236, 179) },
    { QColor(77, 208, 225), QColor(0, 131, 143), QColor(178, 235, 242) },
    { QColor(240, 98, 146), QColor(173, 20, 87), QColor(248, 187, 208) },
    { QColor(144, 164, 174), QColor(55, 71, 79), QColor(207, 216, 220) },
} };
const std::array<QColor, 5> kSkins = { QColor(255, 224, 189), QColor(241, 194, 125),
    QColor(224, 172, 105), QColor(198, 134, 66), QColor(141, 85, 36) };
const std::array<QColor, 6> kHairs = { QColor(35, 28, 25), QColor(80, 50, 30), QColor(120, 72, 40),
    QColor(200, 150, 70), QColor(160, 160, 165), QColor(150, 40, 40) };
// The near-white shirt must stay last: DrawBody compares against the last entry to give that shirt
// a blue collar, as a white one would vanish on it.
const std::array<QColor, 7> kShirts
    = { QColor(229, 57, 53), QColor(30, 136, 229), QColor(67, 160, 71), QColor(255, 179, 0),
          QColor(94, 53, 177), QColor(0, 137, 123), QColor(250, 250, 250) };

// Count is not a style but the number of styles, used as the modulus in LookFor, so new styles go
// before it. A style with no case of its own in DrawHairFront gets the shared fringe.
enum class THair { Short, Long, Bun, Curly, Spiky, SidePart, Count };
enum class TEyes { Round, Happy, Wink, Count };

// One output photo. Its position in kPhotos is the card's index, which decides the printed number,
// most of the look and the department in the names list. Inserting an entry in the middle
// therefore renumbers and restyles the cards after it; appending leaves the earlier ones as they
// were.
struct TPhotoSpec {
    const char *file;
    // The size as seen by a viewer. An entry with orientation 6 is stored with the two swapped:
    // 600 by 800 becomes an 800 by 600 JPEG.
    int width, height; // upright
    const char *name; // UTF-8; a Latin name when it is empty
    // WritePhoto turns the pixels only for 6. Any other value except 1 would be written as a tag
    // with the pixels left upright.
    int orientation; // EXIF orientation written into the file (1: no EXIF block)
    // Byte order of the EXIF block's TIFF part; it has no effect when the orientation is 1.
    bool bigEndianExif;
    bool progressive;
};

// ID photos, screen-sized shots, and phone-camera frames; one stored sideways with the tag that
// turns it upright, as phones do.
const TPhotoSpec kPhotos[] = {
    { "participant_01.jpg", 295, 413, "张伟", 1, false, false },
    { "participant_02.jpg", 413, 579, "李娜", 1, false, false },
    { "participant_03.jpg", 390, 567, "", 1, false, false },
    { "participant_04.jpg", 480, 640, "王芳", 1, false, false },
    { "participant_05.jpg", 600, 800, "刘洋", 1, false, false },
    { "participant_06.jpg", 640, 480, "", 1, false, false },
    { "participant_07.jpg", 600, 800, "陈静", 1, false, true },
    { "participant_08.jpg", 720, 960, "", 1, false, false },
    { "participant_09.jpg", 800, 600, "杨帆", 1, false, false },
    { "participant_10.jpg", 768, 1024, "赵磊", 1, false, false },
    { "participant_11.jpg", 900, 1200, "", 1, false, false },
    { "participant_12.jpg", 1024, 768, "黄丽", 1, false, false },
    { "participant_13.jpg", 1080, 1440, "周敏", 1, false, false },
    { "participant_14.jpg", 1200, 1600, "吴强", 1, false, true },
    { "participant_15.jpg", 1280, 960, "", 1, false, false },
    { "participant_16.jpg", 1440, 1920, "徐婷", 1, false, false },
    { "participant_17.jpg", 1536, 2048, "孙浩", 1, false, false },
    { "participant_18.jpg", 2000, 1500, "", 1, false, false },
    { "participant_19.jpg", 600, 800, "朱小红", 6, true, false },
    { "participant_20.jpg", 1600, 1200, "胡一鸣", 1, false, false },
    { "participant_21.jpg", 1200, 1600, "", 1, false, false },
    { "何佳怡.jpg", 500, 700, "何佳怡", 1, false, false },
    { "IMG_0023.JPG", 3000, 4000, "郭晨", 1, false, false },
    { "IMG_0024.JPG", 4032, 3024, "", 1, false, false },
    { "IMG_0025.JPG", 3024, 4032, "林小雨", 6, false, false },
};

// The centre is that of the balloon's body, not of the whole drawing: the body reaches 1.2 radii
// up and the string ends 3 radii down, so callers must leave that room below.
void DrawBalloon(QPainter &p, QPointF centre, double radius, const QColor &colour)
{
    // The string goes first, so that the knot painted afterwards covers its upper end.
    p.setPen(QPen(QColor(255, 255, 255, 170), radius * 0.05));
    QPainterPath string;
    string.moveTo(centre.x(), centre.y() + radius * 1.2);
    string.cubicTo(centre.x() - radius * 0.4, centre.y() + radius * 1.8, centre.x() + radius * 0.4,
        centre.y() + radius * 2.3, centre.x(), centre.y() + radius * 3.0);
    p.setBrush(Qt::NoBrush);
    p.drawPath(string);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(centre, radius, radius * 1.2);
    QPolygonF knot;
    knot << QPointF(centre.x(), centre.y() + radius * 1.15)
         << QPointF(centre.x() - radius * 0.15, centre.y() + radius * 1.32)
         << QPointF(centre.x() + radius * 0.15, centre.y() + radius * 1.32);
    p.drawPolygon(knot);
    p.setBrush(QColor(255, 255, 255, 110));
    p.drawEllipse(QPointF(centre.x() - radius * 0.35, centre.y() - radius * 0.45), radius * 0.2,
        radius * 0.3);
}

// Covers the card with one of four faint patterns sized in hundredths of the shorter side, so they
// look alike on small and large cards. Only the bubbles draw from the generator, so the pattern
// chosen for one card also shifts the random values of the cards after it.
void DrawPattern(QPainter &p, const QSizeF &size, int kind, const QColor &colour, TRandom &random)
{
    QColor soft = colour;
    soft.setAlpha(70);
    p.setPen(Qt::NoPen);
    p.setBrush(soft);
    const double unit = std::min(size.width(), size.height()) / 100.0;
    switch (kind % 4) {
    case 0: // polka dots
        // Every other row is moved half a spacing sideways. The first row, at 6 units, gives int(6
        // / 14) = 0 and no shift; the second, at 20 units, gives 1 and a shift of 7 units.
        for (double y = unit * 6; y < size.height(); y += unit * 14)
            for (double x = (int(y / (unit * 14)) % 2) * unit * 7 + unit * 4; x < size.width();
                 x += unit * 14)
                p.drawEllipse(QPointF(x, y), unit * 2.2, unit * 2.2);
        break;
    case 1: // diagonal stripes
        // Each stripe leans right by the full height on its way up, so the first must start one
        // height left of the card or the upper left corner would stay bare. Stripes are 8 units
        // wide with 10 units between them.
        for (double x = -size.height(); x < size.width(); x += unit * 18) {
            QPolygonF stripe;
            stripe << QPointF(x, size.height()) << QPointF(x + unit * 8, size.height())
                   << QPointF(x + unit * 8 + size.height(), 0) << QPointF(x + size.height(), 0);
            p.drawPolygon(stripe);
        }
        break;
    case 2: // bubbles
        for (int i = 0; i < 26; ++i)
            p.drawEllipse(QPointF(random.Unit() * size.width(), random.Unit() * size.height()),
                unit * random.Range(2, 11), unit * random.Range(2, 11));
        break;
    default: { // sun rays from the top centre
        // The origin lies a little above the card, so the point where the rays meet is out of
        // sight.
        const QPointF origin(size.width() / 2, -unit * 10);
        // Width plus height is longer than the way from the origin to any corner, so the rays run
        // off the card at every angle.
        const double reach = size.width() + size.height();
        for (int i = 0; i < 18; ++i) {
            // Rays start 10 degrees apart and are 5 degrees wide, leaving equal gaps. As y grows
            // downwards, angles from 0 to pi fan down over the card.
            const double a0 = kPi * i / 18.0, a1 = a0 + kPi / 36.0;
            QPolygonF ray;
            ray << origin << origin + QPointF(std::cos(a0), std::sin(a0)) * reach
                << origin + QPointF(std::cos(a1), std::sin(a1)) * reach;
            p.drawPolygon(ray);
        }
        break;
    }
    }
}

// The look of one participant, chosen from the card's index so every card differs.
struct TLook {
    // A copy of the table entry rather than a reference, so a look stands on its own once made.
    TPalette palette;
    QColor skin, hair, shirt;
    THair hairStyle;
    TEyes eyes;
    bool glasses, laughing, partyHat;
    int pattern;
};

// Everything but the pattern follows from the index alone. Each multiplier shares no factor with
// the length of its table, so neighbouring cards differ and the whole table is gone through before
// a choice repeats. Index 0 takes background 0, skin 1, hair colour 2, shirt 3 and long hair.
TLook LookFor(int index, TRandom &random)
{
    // The enums, flags and pattern have no default values, so a field added to TLook must be set
    // below as well.
    TLook look;
    look.palette = kBackgrounds[index % kBackgrounds.size()];
    look.skin = kSkins[(index * 3 + 1) % kSkins.size()];
    look.hair = kHairs[(index * 5 + 2) % kHairs.size()];
    look.shirt = kShirts[(index * 4 + 3) % kShirts.size()];
    look.hairStyle = THair((index * 7 + 1) % int(THair::Count));
    // Halving first makes pairs share their eyes: cards 0 and 1 are Round, 2 and 3 Happy, 4 and 5
    // Wink.
    look.eyes = TEyes((index / 2) % int(TEyes::Count));
    look.glasses = index % 5 == 2;
    look.laughing = index % 3 == 1;
    look.partyHat = index % 4 == 3;
    // The one random choice here; it takes a value from the shared generator for each card.
    look.pattern = random.Below(4);
    return look;
}

// The hair that belongs behind the head, so it has to be drawn before DrawBody and DrawFace. Only
// Long and Bun have any; the other styles draw nothing here. As in all the figure functions, c is
// the middle of the face, r its half width, and every measure a multiple of r.
void DrawHairBack(QPainter &p, QPointF c, double r, const TLook &look)
{
    p.setPen(Qt::NoPen);
    p.setBrush(look.hair);
    if (look.hairStyle == THair::Long)
        p.drawRoundedRect(
            QRectF(c.x() - r * 1.18, c.y() - r * 0.7, r * 2.36, r * 2.0), r * 0.5, r * 0.5);
    else if (look.hairStyle == THair::Bun)
        p.drawEllipse(QPointF(c.x(), c.y() - r * 1.08), r * 0.42, r * 0.38);
}

// The hair that lies over the forehead, so it has to follow DrawFace. Each style builds one closed
// shape in path, filled once at the end.
void DrawHairFront(QPainter &p, QPointF c, double r, const TLook &look)
{
    p.setPen(Qt::NoPen);
    p.setBrush(look.hair);
    // The ellipse whose upper half is the crown, slightly wider than the head so that no skin
    // shows beside it.
    const QRectF cap(c.x() - r * 1.06, c.y() - r * 1.1, r * 2.12, r * 2.0);
    QPainterPath path;
    switch (look.hairStyle) {
    case THair::Curly:
        for (int i = 0; i <= 8; ++i) {
            // Nine curls from just above the left ear, over the top, to just above the right;
            // angles between pi and 2 pi point upwards here.
            const double a = kPi * (1.05 + 0.9 * i / 8.0);
            path.addEllipse(QPointF(c.x() + std::cos(a) * r * 0.92, c.y() + std::sin(a) * r * 0.92),
                r * 0.3, r * 0.3);
        }
        // Neighbouring curls overlap, and the default odd-even rule would leave holes where they
        // do.
        path.setFillRule(Qt::WindingFill);
        break;
    case THair::Spiky: // a crew cut's cap with tufts standing up from it
        path.moveTo(c.x() - r * 1.04, c.y() - r * 0.1);
        for (int i = 0; i <= 8; ++i) {
            const double a = kPi * (1.0 + i / 8.0);
            // Odd points stand out to 1.3 radii and even ones stay near the skull, which makes
            // four tufts out of nine points.
            const double reach = i % 2 ? 1.3 : 1.02;
            path.lineTo(c.x() + std::cos(a) * r * reach, c.y() - r * 0.1 + std::sin(a) * r * reach);
        }
        // The two curves lead back from right to left across the forehead and form the hairline.
        path.quadTo(c.x() + r * 0.5, c.y() - r * 0.6, c.x(), c.y() - r * 0.55);
        path.quadTo(c.x() - r * 0.5, c.y() - r * 0.6, c.x() - r * 1.04, c.y() - r * 0.1);
        break;
    case THair::SidePart:
        path.moveTo(c.x() - r * 1.04, c.y() - r * 0.05);
        // Qt measures arc angles counter-clockwise from three o'clock, so a sweep of -180 from 180
        // runs from the left side over the top to the right.
        path.arcTo(cap, 180, -180);
        path.quadTo(c.x() + r * 0.4, c.y() - r * 0.75, c.x() - r * 0.3, c.y() - r * 0.45);
        path.quadTo(c.x() - r * 0.8, c.y() - r * 0.35, c.x() - r * 1.04, c.y() - r * 0.05);
        break;
    default: // short, long and bun share the fringe
        path.moveTo(c.x() - r * 1.04, c.y() - r * 0.1);
        path.arcTo(cap, 180, -180);
        for (int i = 0; i < 4; ++i) {
            // Four locks from right to left, each 0.52 r wide: they start at 1.04 r, 0.52 r, 0 and
            // -0.52 r, so the last ends at -1.04 r, where the shape began. Changing the width or
            // the count alone would break that join.
            const double x0 = c.x() + r * (1.04 - 0.52 * i);
            path.quadTo(
                x0 - r * 0.26, c.y() - r * (0.2 + 0.15 * (i % 2)), x0 - r * 0.52, c.y() - r * 0.45);
        }
        path.lineTo(c.x() - r * 1.04, c.y() - r * 0.1);
        break;
    }
    p.drawPath(path);
}

// Drawn last of the figure so that it sits on the hair. The work is done in the hat's own
// coordinates, with the origin in the middle of the brim and the tip at -1.1 r.
void DrawPartyHat(QPainter &p, QPointF c, double r, const TLook &look)
{
    p.save();
    p.translate(c.x() + r * 0.25, c.y() - r * 0.85);
    // Positive angles turn clockwise in Qt, which tips the hat away from the middle of the head.
    p.rotate(18);
    QPolygonF cone;
    cone << QPointF(-r * 0.45, 0) << QPointF(r * 0.45, 0) << QPointF(0, -r * 1.1);
    QPainterPath clip;
    clip.addPolygon(cone);
    p.setPen(Qt::NoPen);
    p.setBrush(look.palette.pattern.lighter(110));
    p.drawPolygon(cone);
    // The stripes are plain bars wider than the cone, and the clip trims them to its slanted
    // sides.
    p.setClipPath(clip);
    p.setBrush(look.shirt);
    for (int i = 0; i < 4; ++i)
        p.drawRect(QRectF(-r, -r * (0.12 + 0.28 * i), r * 2, r * 0.12));
    // The bobble at the tip reaches outside the cone, so the clip has to go before it is drawn.
    p.setClipping(false);
    p.setBrush(QColor(255, 213, 79));
    p.drawEllipse(QPointF(0, -r * 1.1), r * 0.16, r * 0.16);
    p.restore();
}

// Builds the face from back to front: the head covers the inner part of the ears, and the glasses
// go over finished eyes. It expects a painter without a clip, because the laughing mouth switches
// clipping off when it is done.
void DrawFace(QPainter &p, QPointF c, double r, const TLook &look)
{
    const QColor ink(45, 35, 35);
    // ears, head
    p.setPen(Qt::NoPen);
    p.setBrush(look.skin.darker(106));
    p.drawEllipse(QPointF(c.x() - r * 0.98, c.y() + r * 0.05), r * 0.18, r * 0.24);
    p.drawEllipse(QPointF(c.x() + r * 0.98, c.y() + r * 0.05), r * 0.18, r * 0.24);
    p.setBrush(look.skin);
    p.drawEllipse(c, r, r * 1.05);

    // cheeks
    p.setBrush(QColor(255, 120, 120, 80));
    p.drawEllipse(QPointF(c.x() - r * 0.58, c.y() + r * 0.3), r * 0.17, r * 0.12);
    p.drawEllipse(QPointF(c.x() + r * 0.58, c.y() + r * 0.3), r * 0.17, r * 0.12);

    // eyes and brows
    const double eyeY = c.y() + r * 0.02;
    // Side -1 is the eye on the left of the picture and 1 the one on the right; a wink closes only
    // the latter.
    for (int side = -1; side <= 1; side += 2) {
        const QPointF eye(c.x() + side * r * 0.38, eyeY);
        const bool closed = look.eyes == TEyes::Happy || (look.eyes == TEyes::Wink && side == 1);
        if (closed) {
            p.setPen(QPen(ink, r * 0.07, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            // Angles for drawArc are in sixteenths of a degree. Starting at 20 and spanning 140
            // gives the upper part of the ellipse, so a closed eye arches upwards.
            p.drawArc(QRectF(eye.x() - r * 0.13, eye.y() - r * 0.08, r * 0.26, r * 0.22), 20 * 16,
                140 * 16);
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            p.drawEllipse(eye, r * 0.09, r * 0.12);
            p.setBrush(Qt::white);
            p.drawEllipse(eye + QPointF(r * 0.03, -r * 0.04), r * 0.03, r * 0.03);
        }
        p.setPen(QPen(look.hair.darker(120), r * 0.06, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(
            QRectF(eye.x() - r * 0.16, eye.y() - r * 0.36, r * 0.32, r * 0.2), 30 * 16, 120 * 16);
    }
    if (look.glasses) {
        p.setPen(QPen(QColor(40, 40, 60), r * 0.05));
        p.setBrush(QColor(255, 255, 255, 40));
        p.drawEllipse(QPointF(c.x() - r * 0.38, eyeY), r * 0.24, r * 0.22);
        p.drawEllipse(QPointF(c.x() + r * 0.38, eyeY), r * 0.24, r * 0.22);
        // The bridge ends at 0.14 r on both sides because the lenses are centred at 0.38 r and are
        // 0.24 r wide to each side.
        p.drawLine(QPointF(c.x() - r * 0.14, eyeY), QPointF(c.x() + r * 0.14, eyeY));
    }

    // nose and mouth
    p.setPen(QPen(look.skin.darker(130), r * 0.05, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(c.x() - r * 0.07, c.y() + r * 0.1, r * 0.14, r * 0.14), 200 * 16, 140 * 16);
    const QRectF mouth(c.x() - r * 0.32, c.y() + r * 0.2, r * 0.64, r * 0.48);
    if (look.laughing) {
        QPainterPath open;
        open.moveTo(mouth.left(), mouth.center().y());
        // From the left corner through the bottom to the right corner, which is the lower half of
        // the ellipse; closing the path draws the straight upper lip.
        open.arcTo(mouth, 180, 180);
        open.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(150, 30, 40));
        p.drawPath(open);
        p.setBrush(QColor(240, 110, 120));
        // The tongue is an ellipse centred on the lower edge of the mouth, so half of it would
        // hang over the chin without this clip.
        p.setClipPath(open);
        p.drawEllipse(QPointF(mouth.center().x(), mouth.bottom()), r * 0.18, r * 0.14);
        p.setClipping(false);
    } else {
        p.setPen(QPen(ink, r * 0.07, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // From 200 over 140 degrees is the lower part of the same ellipse, so this reads as a
        // smile.
        p.drawArc(mouth, 200 * 16, 140 * 16);
    }
}

// Neck, shirt and collar; called before DrawFace so that the chin covers the top of the neck. The
// shirt runs on downwards behind the name plate, which DrawCard paints later.
void DrawBody(QPainter &p, QPointF c, double r, const TLook &look)
{
    p.setPen(Qt::NoPen);
    p.setBrush(look.skin.darker(108));
    p.drawRect(QRectF(c.x() - r * 0.28, c.y() + r * 0.7, r * 0.56, r * 0.6));
    p.setBrush(look.shirt);
    p.drawRoundedRect(
        QRectF(c.x() - r * 1.7, c.y() + r * 1.15, r * 3.4, r * 3.0), r * 0.9, r * 0.9);
    // collar
    const QColor collar
        = look.shirt == kShirts.back() ? QColor(60, 90, 160) : QColor(250, 250, 250);
    p.setBrush(collar);
    QPolygonF left, right;
    left << QPointF(c.x() - r * 0.45, c.y() + r * 1.12) << QPointF(c.x(), c.y() + r * 1.55)
         << QPointF(c.x() - r * 0.2, c.y() + r * 1.75);
    right << QPointF(c.x() + r * 0.45, c.y() + r * 1.12) << QPointF(c.x(), c.y() + r * 1.55)
          << QPointF(c.x() + r * 0.2, c.y() + r * 1.75);
    p.drawPolygon(left);
    p.drawPolygon(right);
    p.setBrush(look.skin.darker(108));
    // The shirt has just covered the lower neck, so this triangle of skin reopens a V between the
    // collar wings.
    QPolygonF neck;
    neck << QPointF(c.x() - r * 0.28, c.y() + r * 1.12)
         << QPointF(c.x() + r * 0.28, c.y() + r * 1.12) << QPointF(c.x(), c.y() + r * 1.5);
    p.drawPolygon(neck);
}

// Film grain and a soft vignette, so the large frames decode like camera pictures.
void AddPhotoNoise(QImage &image, TRandom &random)
{
    const int w = image.width(), h = image.height();
    // Reach is the squared distance from the centre to a corner, so the ratio below runs from 0 to
    // about 1 without a square root.
    const double cx = w / 2.0, cy = h / 2.0, reach = cx * cx + cy * cy;
    for (int y = 0; y < h; ++y) {
        // Reads each pixel as one 32-bit value, so the image must be in a 32-bit format such as
        // the RGB32 that DrawCard creates.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const double dy = (y - cy) * (y - cy);
        uint64_t bits = 0;
        for (int x = 0; x < w; ++x) {
            // One 64-bit draw serves four pixels, 16 bits each, shifted down after each pixel.
            // Fresh bits are fetched at every fourth x, beginning with 0 in each row.
            if ((x & 3) == 0)
                bits = random.Next();
            const int grain = int(bits & 0x1F) - 16; // luminance grain, -16..15
            const int tint = int((bits >> 5) & 0x7) - 4;
            bits >>= 16;
            // Brightness is full in the centre and falls to 1 - 0.22 = 0.78 in the corners.
            const double dark = 1.0 - 0.22 * ((x - cx) * (x - cx) + dy) / reach;
            const QRgb px = line[x];
            // Grain is the same for the three channels and so changes only brightness, while the
            // tint pushes red and blue in opposite directions. Clamping is needed because
            // near-white or near-black pixels would otherwise leave 0 to 255.
            auto channel = [&](int value, int extra) {
                return std::clamp(int(value * dark) + grain + extra, 0, 255);
            };
            line[x]
                = qRgb(channel(qRed(px), tint), channel(qGreen(px), 0), channel(qBlue(px), -tint));
        }
    }
}

// The name a card shows: its own, or a Latin one when it has none or no CJK font is at hand.
QString NameOf(const TPhotoSpec &photo, int index, const QString &cjkFamily)
{
    const QString name = QString::fromUtf8(photo.name);
    // Index 2 gives "Participant 03". DrawCard and NamesList both ask this function, which keeps
    // the list in step with what is painted on the cards.
    if (name.isEmpty() || cjkFamily.isEmpty())
        return QStringLiteral("Participant %1").arg(index + 1, 2, 10, QLatin1Char('0'));
    return name;
}

// Lays the card out from the name plate upwards, then paints background, balloons, figure, plate
// and badge in that order. For a card of 600 by 800 the plate is 136 high with its top at 632, the
// head radius is min(144, 151.68) = 144, and the head's centre is at (300, 284.4).
QImage DrawCard(const TPhotoSpec &photo, int index, const QString &cjkFamily, TRandom &random)
{
    const int number = index + 1;
    const QString name = NameOf(photo, index, cjkFamily);

    const double w = photo.width, h = photo.height;
    // One hundredth of the shorter side, so badge and shadow keep their proportion in upright and
    // wide cards.
    const double unit = std::min(w, h) / 100.0;
    const TLook look = LookFor(index, random);

    QImage image(photo.width, photo.height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient sky(0, 0, w * 0.3, h);
    sky.setColorAt(0, look.palette.top);
    sky.setColorAt(1, look.palette.bottom);
    p.fillRect(image.rect(), sky);
    DrawPattern(p, QSizeF(w, h), look.pattern, look.palette.pattern, random);

    const double plateHeight = h * (h >= w ? 0.17 : 0.2);
    const QRectF plate(w * 0.06, h * 0.96 - plateHeight, w * 0.88, plateHeight);
    // The height left above the plate; figure and balloons are placed within it rather than within
    // the whole card.
    const double area = plate.top();
    // The width limits narrow cards and the height wide ones, so the head fits in both.
    const double r = std::min(w * 0.24, area * 0.24);
    const QPointF head(w / 2, area * 0.45);

    const std::array<QColor, 4> balloons = { QColor(255, 82, 82), QColor(255, 215, 64),
        QColor(64, 196, 255), QColor(105, 240, 174) };
    const double beside = w / 2 - r * 1.05; // room between the head and the card's edge
    for (int side = -1; side <= 1; side += 2) {
        // Takes the smaller of a share of the free room and a share of the card, so that wide
        // cards do not get oversized balloons. With the 600 by 800 card, beside is 148.8 and the
        // radius min(44.64, 60) = 44.64.
        const double br = std::min(beside * 0.3, unit * 10);
        const double x = w / 2 + side * (r * 1.05 + beside * 0.5);
        // The left balloon takes colour index and the right one index + 2, modulo four, so the two
        // differ on every card. The height costs one random value for each balloon.
        DrawBalloon(p, QPointF(x, area * 0.3 + random.Range(0, area * 0.08)), br,
            balloons[(index + side + 1) % balloons.size()]);
    }

    // Back hair, body, face, front hair and hat must stay in this order, since each one covers
    // part of those before it.
    DrawHairBack(p, head, r, look);
    DrawBody(p, head, r, look);
    DrawFace(p, head, r, look);
    DrawHairFront(p, head, r, look);
    if (look.partyHat)
        DrawPartyHat(p, head, r, look);

    // name plate
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 50));
    p.drawRoundedRect(
        plate.translated(unit * 0.8, unit * 0.8), plateHeight * 0.3, plateHeight * 0.3);
    p.setBrush(QColor(255, 255, 255, 240));
    p.drawRoundedRect(plate, plateHeight * 0.3, plateHeight * 0.3);
    p.setPen(look.palette.bottom.darker(140));
    QFont nameFont = FontOfPixels(cjkFamily, plateHeight * 0.42);
    // The ratio of the allowed width, 80 percent of the plate, to the name's width at the first
    // size. Below 1 the font shrinks by that factor, so a long name stays inside the plate; a
    // short one is not enlarged. The lower bound of 1 keeps an empty width from dividing by zero.
    const double fit
        = plate.width() * 0.8 / std::max(1, QFontMetrics(nameFont).horizontalAdvance(name));
    if (fit < 1)
        nameFont.setPixelSize(std::max(1, int(nameFont.pixelSize() * fit)));
    p.setFont(nameFont);
    // The name is centred in the upper 70 percent of the plate, leaving the strip below for the
    // number.
    p.drawText(plate.adjusted(0, 0, 0, -plateHeight * 0.3), Qt::AlignCenter, name);
    p.setFont(FontOfPixels(cjkFamily, plateHeight * 0.2, false));
    p.setPen(QColor(110, 110, 110));
    p.drawText(plate.adjusted(0, plateHeight * 0.62, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
        QStringLiteral("No. %1").arg(number, 2, 10, QLatin1Char('0')));

    // number badge
    const QPointF badge(unit * 13, unit * 13);
    p.setPen(QPen(Qt::white, unit * 1.2));
    p.setBrush(QColor(255, 193, 7));
    p.drawEllipse(badge, unit * 9, unit * 9);
    p.setPen(QColor(120, 60, 0));
    p.setFont(FontOfPixels(cjkFamily, unit * 8.5));
    p.drawText(QRectF(badge.x() - unit * 9, badge.y() - unit * 9, unit * 18, unit * 18),
        Qt::AlignCenter, QString::number(number));
    // Painting has to be finished before the pixels are edited directly below and the image is
    // returned.
    p.end();

    // Decided by pixel count: 1200 by 1600 is 1,920,000 and stays clean, 1440 by 1920 is 2,764,800
    // and gets the grain. The noise draws from the shared generator too, so moving this limit
    // changes later cards.
    if (w * h >= 2'000'000)
        AddPhotoNoise(image, random);
    return image;
}

// An APP1 block holding a TIFF directory with the orientation (and the maker's software name, so
// the directory also has a value stored by offset).
QByteArray ExifBlock(int orientation, bool bigEndian)
{
    // Built separately from the block around it because offsets inside the directory count from
    // the first byte of this part, not from the start of the JPEG or the segment.
    QByteArray tiff;
    auto u16 = [&](uint16_t v) {
        if (bigEndian) {
            tiff.append(char(v >> 8));
            tiff.append(char(v & 0xFF));
        } else {
            tiff.append(char(v & 0xFF));
            tiff.append(char(v >> 8));
        }
    };
    // Writes two halves through u16, so the byte order is decided in the same way for both sizes.
    auto u32 = [&](uint32_t v) {
        if (bigEndian) {
            u16(uint16_t(v >> 16));
            u16(uint16_t(v & 0xFFFF));
        } else {
            u16(uint16_t(v & 0xFFFF));
            u16(uint16_t(v >> 16));
        }
    };
    const QByteArray software("tavelmira makeassets");
    // The mark tells a reader the byte order of everything after it and so must agree with what
    // u16 and u32 write.
    tiff.append(bigEndian ? "MM" : "II");
    u16(42);
    u32(8); // IFD0 right after the header
    u16(2); // two entries, in tag order
    u16(0x0112); // Orientation
    u16(3); // SHORT
    u32(1);
    // A value of four bytes or less stands in the entry itself, aligned to the front of the field
    // in either byte order, hence the number first and the padding after it.
    u16(uint16_t(orientation));
    u16(0); // a short sits in the first half of the value field
    u16(0x0131); // Software
    u16(2); // ASCII
    // The count includes the closing zero byte appended below.
    u32(uint32_t(software.size() + 1));
    // Header 8, entry count 2, two entries of 12 and the next-directory offset of 4 make 38, which
    // is where the text is appended. Adding an entry means changing both this sum and the count of
    // two above.
    u32(8 + 2 + 2 * 12 + 4); // its text follows the directory
    u32(0); // no next directory
    tiff.append(software);
    tiff.append('\0');

    QByteArray payload("Exif", 4);
    payload.append(2, '\0');
    payload.append(tiff);
    QByteArray block;
    block.append(char(0xFF)).append(char(0xE1));
    // The segment length counts its own two bytes but not the marker. It is written high byte
    // first whatever the EXIF byte order, as JPEG requires. Here the payload is 6 + 38 + 21 = 65
    // bytes, so the length is 67.
    const int length = int(payload.size()) + 2;
    block.append(char(length >> 8)).append(char(length & 0xFF));
    block.append(payload);
    return block;
}

// Paints, turns, encodes and saves one card. Returns false after printing a message if encoding or
// writing fails, and main then goes on with the next photo.
bool WritePhoto(const QString &folder, const TPhotoSpec &photo, int index, const QString &cjkFamily,
    TRandom &random)
{
    QImage image = DrawCard(photo, index, cjkFamily, random);
    // A viewer that honours tag 6 turns the picture a quarter clockwise, which undoes this turn.
    // Pixels and tag have to change together or the card shows up sideways.
    if (photo.orientation == 6) // stored as the sensor saw it: turned a quarter to the left
        image = image.transformed(QTransform().rotate(-90));

    // The buffer writes into this array, so the inner scope ends writer and buffer before the EXIF
    // block is inserted.
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        // The same pixel count that switches on the grain lowers the quality a little, which holds
        // down the size of the large, noisy files.
        writer.setQuality(image.width() * image.height() >= 2'000'000 ? 85 : 90);
        writer.setProgressiveScanWrite(photo.progressive);
        writer.setOptimizedWrite(photo.progressive);
        if (!writer.write(image)) {
            std::fprintf(stderr, "makeassets: cannot encode %s: %s\n", photo.file,
                qPrintable(writer.errorString()));
            return false;
        }
    }
    // Offset 2 is just past the two-byte start marker, so the block comes before every segment the
    // encoder wrote.
    if (photo.orientation != 1)
        jpeg.insert(2, ExifBlock(photo.orientation, photo.bigEndianExif)); // right after SOI
    return WriteFile(folder + QLatin1Char('/') + QString::fromUtf8(photo.file), jpeg);
}

// ---------------------------------------------------------------------------------------------
// Stage background

QImage DrawStage(const QString &cjkFamily)
{
    // Positions below mix fractions of this size with plain pixel measures, so changing it alone
    // would not scale the scene.
    constexpr int W = 1920, H = 1080;
    // The top of the stage is a plain valance: the program's prize line stands there, and a
    // banner or confetti under it would fight its letters.
    constexpr double kValance = 150;
    // A generator of its own keeps the stage the same when photos are added or changed.
    TRandom random(20260101);
    QImage image(W, H, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, H);
    sky.setColorAt(0.0, QColor(110, 6, 20));
    sky.setColorAt(0.55, QColor(178, 18, 34));
    sky.setColorAt(1.0, QColor(70, 4, 30));
    p.fillRect(image.rect(), sky);

    // spotlights from the ceiling
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i) {
        // The beams start 40 pixels above the valance's lower edge; the valance is painted later
        // and hides their blunt upper ends.
        const QPointF top(W * (0.1 + 0.2 * i), kValance - 40);
        // Halves the distance from the middle, so the beams converge towards the floor: the first
        // starts at x = 192 and lands at 576.
        const QPointF foot(W * (0.5 + (0.1 + 0.2 * i - 0.5) * 0.5), H);
        QLinearGradient beam(top, foot);
        beam.setColorAt(0, QColor(255, 240, 200, 70));
        beam.setColorAt(1, QColor(255, 240, 200, 0));
        p.setBrush(beam);
        QPolygonF cone;
        cone << top + QPointF(-30, 0) << top + QPointF(30, 0) << foot + QPointF(260, 0)
             << foot + QPointF(-260, 0);
        p.drawPolygon(cone);
    }

    // the glow the winner's photo stands in
    QRadialGradient glow(QPointF(W / 2.0, H * 0.55), H * 0.55);
    glow.setColorAt(0, QColor(255, 214, 120, 120));
    glow.setColorAt(1, QColor(255, 214, 120, 0));
    p.setBrush(glow);
    p.drawRect(image.rect());

    // stage floor
    QLinearGradient floor(0, H * 0.86, 0, H);
    floor.setColorAt(0, QColor(60, 10, 10));
    floor.setColorAt(1, QColor(20, 0, 5));
    p.setBrush(floor);
    // Painted after beams and glow, so the floor cuts them off along a clean line.
    p.drawRect(QRectF(0, H * 0.86, W, H * 0.14));
    p.setBrush(QColor(255, 200, 80));
    p.drawRect(QRectF(0, H * 0.86, W, 4));

    // confetti
    const std::array<QColor, 6> confetti = { QColor(255, 215, 0), QColor(255, 255, 255),
        QColor(255, 105, 180), QColor(64, 224, 208), QColor(255, 140, 0), QColor(173, 255, 47) };
    for (int i = 0; i < 420; ++i) {
        QColor colour = confetti[random.Below(int(confetti.size()))];
        // Opacity from 150 to 249, so some of what lies behind shows through each piece.
        colour.setAlpha(150 + random.Below(100));
        // Pieces may fall anywhere in the upper nine tenths. Those at the top are covered by the
        // valance, which is why that is painted after this loop.
        const QPointF at(random.Unit() * W, random.Unit() * H * 0.9);
        p.save();
        p.translate(at);
        p.rotate(random.Range(0, 360));
        p.setBrush(colour);
        const double size = random.Range(6, 16);
        if (random.Below(3) == 0)
            p.drawEllipse(QPointF(0, 0), size * 0.45, size * 0.45);
        else
            p.drawRect(QRectF(-size / 2, -size / 5, size, size * 0.4));
        p.restore();
    }

    // the valance across the top, dark velvet with a gold trim and fringe
    {
        QLinearGradient velvet(0, 0, 0, kValance);
        velvet.setColorAt(0, QColor(52, 2, 10));
        velvet.setColorAt(1, QColor(92, 6, 18));
        p.setPen(Qt::NoPen);
        p.setBrush(velvet);
        p.drawRect(QRectF(0, 0, W, kValance));
        // soft folds, darker than the velvet, so that the band stays quiet behind the letters
        for (int i = 0; i < 24; ++i) {
            // With 24 folds over 1920 pixels the centres are 80 apart, exactly the width of one
            // fold, so they meet without gap or overlap.
            const double x = (i + 0.5) * W / 24.0;
            QLinearGradient fold(x - 40, 0, x + 40, 0);
            fold.setColorAt(0, QColor(0, 0, 0, 0));
            fold.setColorAt(0.5, QColor(0, 0, 0, 60));
            fold.setColorAt(1, QColor(0, 0, 0, 0));
            p.setBrush(fold);
            p.drawRect(QRectF(x - 40, 0, 80, kValance));
        }
        p.setBrush(QColor(230, 170, 50));
        p.drawRect(QRectF(0, kValance - 8, W, 8));
        p.setPen(QPen(QColor(230, 170, 50), 2));
        for (double x = 4; x < W; x += 9)
            p.drawLine(QPointF(x, kValance), QPointF(x, kValance + 12));
        p.setPen(Qt::NoPen);
    }

    // lanterns hanging from the valance in the corners
    for (int side = 0; side < 2; ++side) {
        for (int k = 0; k < 2; ++k) {
            // The second lantern of each pair hangs 150 pixels further in and 70 lower. The left
            // pair is at x = 130 and 280, the right pair mirrors it at 1790 and 1640.
            const double x = side ? W - 130 - k * 150 : 130 + k * 150;
            const double y = kValance + 110 + k * 70;
            p.setPen(QPen(QColor(255, 200, 80), 3));
            p.drawLine(QPointF(x, kValance), QPointF(x, y - 70));
            p.setPen(Qt::NoPen);
            // The centre of the gradient is up and to the left of the lantern's, which makes the
            // flat ellipse look round and lit.
            QRadialGradient body(QPointF(x - 15, y - 15), 90);
            body.setColorAt(0, QColor(255, 80, 60));
            body.setColorAt(1, QColor(190, 0, 10));
            p.setBrush(body);
            p.drawEllipse(QPointF(x, y), 78, 62);
            p.setBrush(QColor(255, 200, 80));
            p.drawRoundedRect(QRectF(x - 30, y - 72, 60, 14), 4, 4);
            p.drawRoundedRect(QRectF(x - 30, y + 58, 60, 14), 4, 4);
            p.setPen(QPen(QColor(255, 200, 80), 2));
            for (int t = -12; t <= 12; t += 6)
                p.drawLine(QPointF(x + t, y + 72), QPointF(x + t, y + 120));
            p.setPen(QPen(QColor(150, 0, 10, 160), 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(x, y), 40, 62);
            p.drawLine(QPointF(x, y - 62), QPointF(x, y + 62));
        }
    }

    // the banner below the valance, where a winner's photo covers it whole rather than the prize
    // line half of it; the floor stays plain for the name plates
    const QRectF banner(W * 0.32, kValance + 36, W * 0.36, 112);
    QPainterPath ribbon;
    ribbon.moveTo(banner.left() - 90, banner.top() + 30);
    ribbon.lineTo(banner.left(), banner.top() + 30);
    ribbon.lineTo(banner.left(), banner.bottom() + 10);
    ribbon.lineTo(banner.left() - 90, banner.bottom() + 10);
    ribbon.lineTo(banner.left() - 50, banner.center().y() + 20);
    ribbon.closeSubpath();
    // Maps x to W - x, turning the left tail into the right one. This fits only because the banner
    // is centred, from 0.32 to 0.68 of the width. The argument is evaluated first, so the path
    // still holds just the left tail when it is mirrored.
    ribbon.addPolygon(QTransform(-1, 0, 0, 1, W, 0).map(ribbon.toFillPolygon()));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 90, 10));
    p.drawPath(ribbon);
    QLinearGradient gold(0, banner.top(), 0, banner.bottom());
    gold.setColorAt(0, QColor(255, 236, 150));
    gold.setColorAt(0.5, QColor(240, 180, 40));
    gold.setColorAt(1, QColor(190, 120, 10));
    p.setBrush(gold);
    p.drawRoundedRect(banner, 24, 24);
    p.setBrush(QColor(170, 10, 25));
    // The inset of 12 pixels leaves the gold showing as a frame.
    p.drawRoundedRect(banner.adjusted(12, 12, -12, -12), 16, 16);

    if (!cjkFamily.isEmpty()) {
        QFont font = FontOfPixels(cjkFamily, 78);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 24);
        QPainterPath text;
        const QString words = QStringLiteral("年会抽奖");
        const int advance = QFontMetrics(font).horizontalAdvance(words);
        // The letter spacing is also added after the last character, so the measured advance is 24
        // too wide on the right; moving the text by half of that centres the visible letters. The
        // y value is a baseline, hence the shift below the banner's middle.
        text.addText(banner.center().x() - advance / 2.0 + 12,
            banner.center().y() + QFontMetrics(font).ascent() * 0.38, font, words);
        // The outline is drawn first and the fill over it, so only the outer half of the 8-pixel
        // pen remains visible and the strokes keep their weight.
        p.setPen(QPen(QColor(90, 0, 0), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(text);
        p.setPen(Qt::NoPen);
        QLinearGradient shine(0, banner.top() + 20, 0, banner.bottom() - 20);
        shine.setColorAt(0, QColor(255, 250, 210));
        shine.setColorAt(1, QColor(255, 190, 40));
        p.setBrush(shine);
        p.drawPath(text);
    }

    // sparkles around the banner
    p.setBrush(QColor(255, 250, 220));
    for (int i = 0; i < 24; ++i) {
        const QPointF at(banner.left() - 160 + random.Unit() * (banner.width() + 320),
            banner.top() - 40 + random.Unit() * (banner.height() + 80));
        // Sparkles on or close to the banner are dropped, so fewer than 24 may appear. The
        // position has been drawn by then but the size has not, so a skipped one uses fewer random
        // values.
        if (banner.adjusted(-10, -10, 10, 10).contains(at))
            continue;
        const double s = random.Range(6, 14);
        QPolygonF star;
        for (int k = 0; k < 8; ++k) {
            // Eight points alternating between full and 0.3 reach give a star with four tips.
            const double a = kPi * k / 4.0, reach = k % 2 ? s * 0.3 : s;
            star << at + QPointF(std::cos(a) * reach, std::sin(a) * reach);
        }
        p.drawPolygon(star);
    }
    p.end();
    return image;
}

// ---------------------------------------------------------------------------------------------
// Sounds

constexpr int kRate = 44100;

// A stereo mix in floating point; notes that run past the end wrap round to the start, so a
// looped buffer plays as if it had been rendered endlessly.
class TMix
{
public:
    // The length is fixed here. Frames must be above zero when wrapping, because Add divides by
    // it.
    TMix(int frames, bool wrap)
        : m_left(frames)
        , m_right(frames)
        , m_wrap(wrap)
    {
    }
    int Frames() const { return int(m_left.size()); }
    // Adds to what is already there, so notes may overlap and come in any order. Levels matter
    // only relative to one another, because Wav scales the finished mix.
    void Add(int64_t frame, double value, double pan) // pan -1 (left) .. 1 (right)
    {
        const int64_t n = Frames();
        // The second modulo handles negative frames, for which % gives a negative remainder: frame
        // -1 becomes n - 1. Without wrapping, anything outside the buffer is dropped, so callers
        // need not trim their notes.
        if (m_wrap)
            frame = ((frame % n) + n) % n;
        else if (frame < 0 || frame >= n)
            return;
        // The squares of the two factors add up to 1, so a sound keeps its power wherever it is
        // placed; in the middle both are about 0.707. A pan outside -1 to 1 would take the root of
        // a negative number.
        m_left[size_t(frame)] += value * std::sqrt((1 - pan) / 2);
        m_right[size_t(frame)] += value * std::sqrt((1 + pan) / 2);
    }
    QByteArray Wav(double gain) const;

private:
    std::vector<double> m_left, m_right;
    bool m_wrap;
};

// Finds the loudest sample of either channel and scales both by the same factor, so the balance is
// kept and that sample lands at gain times full scale. With a gain of 0.8 it becomes about 26214.
QByteArray TMix::Wav(double gain) const
{
    // Starting just above zero keeps a silent mix from dividing by zero.
    double peak = 1e-9;
    for (size_t i = 0; i < m_left.size(); ++i)
        peak = std::max({ peak, std::abs(m_left[i]), std::abs(m_right[i]) });
    const double scale = gain * 32767.0 / peak;

    // Four bytes a frame: two channels of 16 bits.
    const uint32_t dataBytes = uint32_t(m_left.size()) * 4;
    QByteArray wav;
    auto u16 = [&](uint16_t v) { wav.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto u32 = [&](uint32_t v) {
        u16(uint16_t(v & 0xFFFF));
        u16(uint16_t(v >> 16));
    };
    wav.append("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 bytes of header less 8, plus the samples.
    u32(36 + dataBytes);
    wav.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    // Two channels. The byte rate and the frame size of 4 below follow from this and the 16 bits,
    // so they have to change together.
    u16(2);
    u32(kRate);
    u32(kRate * 4);
    u16(4);
    u16(16);
    wav.append("data");
    u32(dataBytes);
    for (size_t i = 0; i < m_left.size(); ++i) {
        // Left before right in every frame. The clamp guards the conversion to 16 bits, for
        // example against a gain above 1.
        u16(uint16_t(int16_t(std::lround(std::clamp(m_left[i] * scale, -32767.0, 32767.0)))));
        u16(uint16_t(int16_t(std::lround(std::clamp(m_right[i] * scale, -32767.0, 32767.0)))));
    }
    return wav;
}

double NoteHz(int midi)
{
    // Note 69 is 440 Hz and twelve steps double the frequency, so 81 gives 880 Hz and 60 about
    // 261.6.
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Attack and decay shaped so nothing starts or stops with a click.
double Envelope(double t, double attack, double length, double decay)
{
    if (t < 0 || t >= length)
        return 0;
    const double rise = t < attack ? std::sin(0.5 * kPi * t / attack) : 1.0;
    const double release = std::min(1.0, (length - t) / 0.01);
    return rise * std::exp(-t / decay) * release;
}

// Adds one plucked note: the fundamental and two weaker overtones under a short attack. The decay
// is 35 percent of the length, so longer notes also ring longer.
void Pluck(TMix &mix, double at, int midi, double length, double level, double pan)
{
    const double hz = NoteHz(midi);
    const int64_t start = std::llround(at * kRate), frames = std::llround(length * kRate);
    for (int64_t i = 0; i < frames; ++i) {
        const double t = double(i) / kRate;
        const double tone = std::sin(2 * kPi * hz * t) + 0.35 * std::sin(4 * kPi * hz * t)
            + 0.12 * std::sin(6 * kPi * hz * t);
        mix.Add(start + i, level * Envelope(t, 0.004, length, length * 0.35) * tone, pan);
    }
}

void Kick(TMix &mix, double at, double level)
{
    const int64_t start = std::llround(at * kRate);
    const double length = 0.3;
    // The pitch slides from 140 Hz down towards 50, so the phase is summed frame by frame; a sine
    // of frequency times t would bend the pitch wrongly while the frequency changes.
    double phase = 0;
    for (int64_t i = 0; i < int64_t(length * kRate); ++i) {
        const double t = double(i) / kRate;
        phase += 2 * kPi * (50 + 90 * std::exp(-t / 0.04)) / kRate;
        mix.Add(start + i, level * Envelope(t, 0.002, length, 0.08) * std::sin(phase), 0);
    }
}

// Band-limited noise with a drum's body: the roll that keeps the room waiting.
void Snare(TMix &mix, double at, double level, double pan, TRandom &random)
{
    const int64_t start = std::llround(at * kRate);
    const double length = 0.16;
    // Two running averages, one fast and one slow. Their difference keeps the band between them.
    double low = 0, lower = 0;
    for (int64_t i = 0; i < int64_t(length * kRate); ++i) {
        const double t = double(i) / kRate;
        // Takes one random value per frame, so a change to the length or the number of hits alters
        // the noise of every later hit.
        const double white = random.Range(-1, 1);
        low += 0.45 * (white - low); // soften the top
        lower += 0.05 * (low - lower); // and take away the rumble
        const double body = 0.5 * std::sin(2 * kPi * 190 * t);
        mix.Add(start + i, level * Envelope(t, 0.002, length, 0.045) * (low - lower + body), pan);
    }
}

QByteArray Music()
{
    // 120 beats a minute, four bars of four: exactly 8 s, so the loop point falls on a beat.
    constexpr double beat = 0.5;
    constexpr int beats = 16;
    // 16 beats of half a second are 352,800 frames. With wrapping on, the last plucked note, which
    // starts at 7.875 s and lasts 0.35 s, rings on into the first 0.225 s of the buffer.
    TMix mix(int(beats * beat * kRate), true);
    TRandom random(7);

    // I - V - vi - IV in C major, one chord a bar
    const std::array<std::array<int, 3>, 4> chords
        = { { { 60, 64, 67 }, { 55, 59, 62 }, { 57, 60, 64 }, { 53, 57, 60 } } };
    const std::array<int, 8> arpeggio = { 0, 1, 2, 3, 4, 5, 4, 3 }; // chord tones up two octaves
    for (int bar = 0; bar < 4; ++bar) {
        const auto &chord = chords[size_t(bar)];
        for (int step = 0; step < 16; ++step) { // sixteenths
            const double at = (bar * 4 + step / 4.0) * beat;
            const int tone = arpeggio[size_t(step % 8)];
            // Tones 0 to 2 are the chord and 3 to 5 the same an octave up, all raised one more
            // octave. In the first bar tone 4 is 64 + 12 + 12 = 88.
            const int midi = chord[size_t(tone % 3)] + 12 * (tone / 3) + 12;
            Pluck(mix, at, midi, 0.35, 0.22, step % 2 ? 0.35 : -0.35);
        }
        for (int b = 0; b < 4; ++b) {
            // The bass plays the chord's first note two octaves down on every beat; the kick joins
            // it on the first and third.
            Pluck(mix, (bar * 4 + b) * beat, chord[0] - 24, 0.45, 0.45, 0);
            if (b % 2 == 0)
                Kick(mix, (bar * 4 + b) * beat, 0.9);
        }
        // the roll: sixteenths that swell through each bar, thirty-seconds in its last beat
        for (int hit = 0; hit < 20; ++hit) {
            // Hits 0 to 11 fall a quarter beat apart, up to 2.75; hits 12 to 19 an eighth apart,
            // from 3.0 to 3.875. Together they fill the bar without reaching the next one.
            const double pos = hit < 12 ? hit / 4.0 : 3.0 + (hit - 12) / 8.0;
            // Rises from 0.15 to about 0.49 across the bar, with a small accent on every fourth
            // hit.
            const double swell = 0.15 + 0.35 * pos / 4.0 + (hit % 4 == 0 ? 0.08 : 0);
            Snare(mix, (bar * 4 + pos) * beat, swell, hit % 2 ? 0.2 : -0.2, random);
        }
    }
    return mix.Wav(0.8);
}

// A sustained tone of seven harmonics, used for melody and chord. A fade above zero lets the note
// die away over its last fade seconds; zero holds it at full level to its end.
void Brass(TMix &mix, double at, int midi, double length, double level, double pan, double fade)
{
    const double hz = NoteHz(midi);
    const int64_t start = std::llround(at * kRate);
    double phase = 0;
    for (int64_t i = 0; i < int64_t(length * kRate); ++i) {
        const double t = double(i) / kRate;
        // The vibrato varies the pitch by up to 0.4 percent and grows over the first 0.3 s, so
        // short notes stay nearly straight. Because the pitch moves, the phase is summed as in
        // Kick.
        const double vibrato = 1 + 0.004 * std::sin(2 * kPi * 5.5 * t) * std::min(1.0, t / 0.3);
        phase += 2 * kPi * hz * vibrato / kRate;
        double tone = 0;
        for (int h = 1; h <= 7; ++h)
            tone += std::sin(h * phase) / (h * (h > 2 ? 1.5 : 1.0));
        const double attack = std::min(1.0, t / 0.025);
        // Squared when it is applied, so the fade drops quickly at first and ends gently.
        const double tail = fade > 0 ? std::clamp((length - t) / fade, 0.0, 1.0) : 1.0;
        // A straight 15 ms run to zero that also applies when there is no fade, so held notes end
        // without a click.
        const double end = std::min(1.0, (length - t) / 0.015);
        mix.Add(start + i, level * attack * tail * tail * end * tone, pan);
    }
}

QByteArray Fanfare()
{
    // 2.6 s without wrapping: the chord ends at 1.05 + 1.25 = 2.3 s, which leaves 0.3 s of
    // silence. Sounds moved past the end would be cut off rather than heard at the start.
    TMix mix(int(2.6 * kRate), false);
    TRandom random(11);
    // ta-ta-ta-taaa, a rising answer, and the winner's chord; the file ends in silence so the
    // chord's fade is heard whole even by players that cut a sound's last moment.
    struct TNote {
        double at, length;
        int midi;
    };
    const TNote melody[] = { { 0.00, 0.11, 67 }, { 0.13, 0.11, 67 }, { 0.26, 0.11, 67 },
        { 0.40, 0.30, 72 }, { 0.74, 0.12, 67 }, { 0.88, 0.14, 72 } };
    for (const TNote &n : melody) {
        Brass(mix, n.at, n.midi, n.length, 0.30, -0.1, 0);
        // Doubles each melody note an octave lower, quieter and slightly to the other side, for a
        // fuller sound.
        Brass(mix, n.at, n.midi - 12, n.length, 0.18, 0.1, 0);
    }
    constexpr double chordAt = 1.05, chordLength = 1.25;
    const std::array<int, 5> chord = { 48, 60, 64, 67, 72 };
    // The five chord notes are spread evenly from pan -0.4 to 0.4.
    for (size_t k = 0; k < chord.size(); ++k)
        Brass(mix, chordAt, chord[k], chordLength, 0.22, -0.4 + 0.2 * double(k), 0.9);
    Kick(mix, chordAt, 0.9);
    for (int i = 0; i < 10; ++i) // a short timpani roll into the chord
        Snare(mix, chordAt - 0.25 + i * 0.025, 0.1 + i * 0.02, 0, random);
    return mix.Wav(0.85);
}

// The names list of the demo photos, as an organiser saves it from a spreadsheet: the name each
// card shows, and a department.
QByteArray NamesList(const QString &cjkFamily)
{
    const char *const departments[]
        = { "市场部", "研发部", "财务部", "人事部", "销售部", "行政部" };
    // The leading three bytes are the UTF-8 byte order mark, by which spreadsheet programs
    // recognise the encoding of the Chinese text.
    QByteArray csv("\xEF\xBB\xBF"
                   "照片,姓名,部门\r\n");
    // Has to count in the same way as the loop in main, from 0 in table order, or the generated
    // names would not match the cards.
    int index = 0;
    for (const TPhotoSpec &photo : kPhotos) {
        const QString name = NameOf(photo, index, cjkFamily);
        // Fields are joined without quoting, so file names and names in kPhotos must contain no
        // comma, quote or line break. The divisor 6 is the number of departments listed above.
        csv += QByteArray(photo.file) + ',' + name.toUtf8() + ',' + departments[index % 6] + "\r\n";
        ++index;
    }
    return csv;
}

} // namespace

// Writes every file even after one has failed and returns 1 if anything went wrong, 2 for wrong
// usage and 0 otherwise.
int main(int argc, char *argv[])
{
    // Must be set before the application object is made, since the platform plugin is chosen in
    // its constructor.
    qputenv("QT_QPA_PLATFORM", "offscreen"); // fonts without a display
    QGuiApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: makeassets <installation folder> [<icon file .ico>]\n");
        return 2;
    }
    const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString cjk = CjkFamily();

    bool ok = true;
    // One generator for all the photos, passed by reference from card to card.
    TRandom random(0x7A7E1);
    int index = 0;
    for (const TPhotoSpec &photo : kPhotos)
        ok = WritePhoto(root + QStringLiteral("/photos"), photo, index++, cjk, random) && ok;
    ok = WriteFile(root + QStringLiteral("/photos/names.csv"), NamesList(cjk)) && ok;

    // The bitmap is encoded in memory first so that it can go through WriteFile, which creates the
    // folder and reports errors.
    QByteArray bmp;
    {
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        ok = DrawStage(cjk).save(&buffer, "BMP") && ok;
    }
    ok = WriteFile(root + QStringLiteral("/Background/bg.bmp"), bmp) && ok;
    ok = WriteFile(root + QStringLiteral("/Sounds/music.wav"), Music()) && ok;
    ok = WriteFile(root + QStringLiteral("/Sounds/result.wav"), Fanfare()) && ok;
    if (argc == 3) {
        // An empty result counts as a failure and nothing is written. The icon's path is used as
        // given, not placed under the installation folder.
        const QByteArray icon = AppIconFile();
        ok = !icon.isEmpty() && WriteFile(QString::fromLocal8Bit(argv[2]), icon) && ok;
    }
    return ok ? 0 : 1;
}
