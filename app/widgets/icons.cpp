/*
 * Paints the program's pictures at run time instead of loading them from files. A drawing function
 * describes one picture, PaintImage runs it on a fresh transparent image and PaintIcon gathers the
 * results for several sizes into a QIcon. ToolbarIcon and PanelIcon find their drawing by using
 * the enum value as an index into kToolbar or kPanel, so enum and table must change together.
 * AppIconFile packs what AppIcon built into the bytes of an icon file. AboutPicture goes its own
 * way and paints directly in pixels. The functions returning icons or pixmaps need a running
 * QGuiApplication, as QPixmap does.
 */
#include "widgets/icons.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <array>
#include <cmath>
#include <functional>
#include <numbers>

// Every picture is drawn on a 100 x 100 grid and scaled to the pixel size asked for, so the same
// drawing serves the 16-pixel panel buttons, the 64-pixel toolbar and a HiDPI screen alike.

namespace
{

using TDraw = std::function<void(QPainter &)>;

QImage PaintImage(int size, const TDraw &draw)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage of a given size holds uninitialised memory, so without this fill stray pixels
    // would show around the drawing.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Pen widths shrink with the grid too: at size 16 the factor is 0.16, so a pen of 13 comes out
    // about 2 pixels wide.
    p.scale(size / 100.0, size / 100.0);
    draw(p);
    // Painting has to be finished before the image is handed out, or a painter would still be
    // active on it at the return.
    p.end();
    return image;
}

// Runs draw once per size rather than shrinking one bitmap, which keeps edges sharp. The calls
// happen before the return, so draw may capture its caller's variables by reference.
QIcon PaintIcon(std::initializer_list<int> sizes, const TDraw &draw)
{
    QIcon icon;
    for (int size : sizes)
        icon.addPixmap(QPixmap::fromImage(PaintImage(size, draw)));
    return icon;
}

QPen RoundPen(const QColor &colour, double width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// 0 degrees lies to the right and 90 at the top, because the sine is subtracted. With centre (50,
// 50) and radius 25, 90 degrees gives (50, 25).
QPointF OnCircle(QPointF centre, double radius, double degrees) // counter-clockwise, y down
{
    const double a = degrees * std::numbers::pi / 180.0;
    return centre + QPointF(std::cos(a) * radius, -std::sin(a) * radius);
}

// An arc with an arrowhead at its end: "update" turns clockwise, "reset" turns back.
void CircularArrow(QPainter &p, const QColor &colour, double width, bool clockwise)
{
    const QPointF centre(50, 52);
    // The two directions are mirror images: clockwise runs from 150 to -140 degrees, the other
    // from 30 to 320, and both leave a gap of 70 degrees for the arrowhead.
    const double radius = 28, start = clockwise ? 150 : 30, span = clockwise ? -290 : 290;
    p.setPen(RoundPen(colour, width));
    p.setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree, positive being counter-clockwise, so the clockwise
    // arrow passes 2400 and -4640.
    p.drawArc(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius),
        int(start * 16), int(span * 16));

    const double end = start + span;
    const QPointF tip = OnCircle(centre, radius, end);
    const double a = end * std::numbers::pi / 180.0, turn = clockwise ? -1 : 1;
    // This is the derivative of the OnCircle point by its angle, negated for clockwise travel. At
    // 90 degrees going counter-clockwise it gives (-1, 0), which is leftward from the top.
    const QPointF along(-std::sin(a) * turn, -std::cos(a) * turn); // direction of travel
    const QPointF outward(std::cos(a), -std::sin(a));
    QPolygonF head;
    // The head scales with the stroke: for a width of 9 its point lies 13.5 ahead of the arc's
    // end, and its two rear corners 3.6 behind it and 11.7 to either side.
    head << tip + along * width * 1.5 << tip + outward * width * 1.3 - along * width * 0.4
         << tip - outward * width * 1.3 - along * width * 0.4;
    p.setPen(RoundPen(colour, width * 0.3));
    p.setBrush(colour);
    p.drawPolygon(head);
}

// --- toolbar glyphs, white on the button's coloured tile -------------------------------------

void GlyphStart(QPainter &p, const QColor &)
{
    QPolygonF play;
    play << QPointF(38, 27) << QPointF(38, 73) << QPointF(75, 50);
    // The pen has the fill's colour, so it merely enlarges the triangle by 4.5 on each side and
    // rounds its corners.
    p.setPen(RoundPen(Qt::white, 9));
    p.setBrush(Qt::white);
    p.drawPolygon(play);
}

void GlyphFullScreen(QPainter &p, const QColor &)
{
    // one corner arrow, mirrored into the four corners
    const std::array<QPointF, 4> mirrors
        = { QPointF(1, 1), QPointF(-1, 1), QPointF(1, -1), QPointF(-1, -1) };
    for (const QPointF &m : mirrors) {
        // Each mirror must start from the unmirrored grid; without save and restore the
        // translations and scales would pile up from corner to corner.
        p.save();
        p.translate(50, 50);
        // A factor of -1 flips an axis about the centre set just before. For (1, -1) the bend at
        // (-27, -27) lands on grid point (23, 77), the lower left.
        p.scale(m.x(), m.y());
        p.setPen(RoundPen(Qt::white, 8));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({ QPointF(-27, -10), QPointF(-27, -27), QPointF(-10, -27) }));
        p.drawLine(QPointF(-25, -25), QPointF(-12, -12));
        p.restore();
    }
}

void GlyphOptions(QPainter &p, const QColor &)
{
    constexpr int teeth = 8;
    QPolygonF gear;
    for (int k = 0; k < teeth; ++k) {
        const double a = 360.0 * k / teeth;
        // One tooth rises from radius 25 to 34 and falls back within 30 degrees. The tooth at 0
        // ends at 15 and the next one, at 45, begins at 30, so a valley of 15 degrees joins them.
        gear << OnCircle({ 50, 50 }, 25, a - 15) << OnCircle({ 50, 50 }, 34, a - 9)
             << OnCircle({ 50, 50 }, 34, a + 9) << OnCircle({ 50, 50 }, 25, a + 15);
    }
    QPainterPath path;
    path.addPolygon(gear);
    // addPolygon leaves the outline open; closing it lets the pen draw the last edge as well.
    path.closeSubpath();
    path.addEllipse(QPointF(50, 50), 11, 11);
    // The inner circle is enclosed twice, once by the gear and once by itself, so under this rule
    // it stays a hole that shows the tile.
    path.setFillRule(Qt::OddEvenFill);
    p.setPen(RoundPen(Qt::white, 3));
    p.setBrush(Qt::white);
    p.drawPath(path);
}

void GlyphEmail(QPainter &p, const QColor &tile)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(20, 29, 60, 43), 6, 6);
    // The flap is drawn in the tile's colour, so it looks cut out of the white envelope.
    // GlyphHomePage makes its door the same way.
    p.setPen(RoundPen(tile, 5));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({ QPointF(24, 34), QPointF(50, 54), QPointF(76, 34) }));
}

void GlyphHomePage(QPainter &p, const QColor &tile)
{
    QPolygonF house;
    house << QPointF(50, 20) << QPointF(82, 49) << QPointF(74, 49) << QPointF(74, 78)
          << QPointF(26, 78) << QPointF(26, 49) << QPointF(18, 49);
    p.setPen(RoundPen(Qt::white, 4));
    p.setBrush(Qt::white);
    p.drawPolygon(house);
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(43, 56, 14, 22), 3, 3);
}

void GlyphUpdate(QPainter &p, const QColor &)
{
    CircularArrow(p, Qt::white, 9, true);
}

void GlyphAbout(QPainter &p, const QColor &)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(50, 28), 8, 8);
    p.drawRoundedRect(QRectF(42, 42, 16, 37), 6, 6);
}

// A tile colour and the glyph that goes on it. The glyph also receives a colour close to the
// tile's, for the parts that should look cut out.
struct TToolbarLook {
    QColor tile;
    void (*glyph)(QPainter &, const QColor &);
};

// In the order of TToolbarIcon.
const std::array<TToolbarLook, 7> kToolbar = { {
    { QColor(46, 160, 80), GlyphStart },
    { QColor(41, 121, 214), GlyphFullScreen },
    { QColor(96, 110, 130), GlyphOptions },
    { QColor(236, 137, 40), GlyphEmail },
    { QColor(20, 156, 160), GlyphHomePage },
    { QColor(126, 77, 219), GlyphUpdate },
    { QColor(48, 108, 184), GlyphAbout },
} };

void Tile(QPainter &p, const QColor &colour)
{
    const QRectF tile(6, 6, 88, 88);
    p.setPen(Qt::NoPen);
    // The shadow goes first so that the tile covers all but its lower rim. Shifted by 2.5 it ends
    // at 96.5, still inside the grid.
    p.setBrush(QColor(0, 0, 0, 45));
    p.drawRoundedRect(tile.translated(0, 2.5), 20, 20);
    // The gradient is given in grid coordinates and spans the tile exactly, from 6 to 94, so it
    // scales with the picture.
    QLinearGradient shade(0, tile.top(), 0, tile.bottom());
    shade.setColorAt(0, colour.lighter(118));
    shade.setColorAt(1, colour.darker(112));
    p.setBrush(shade);
    p.drawRoundedRect(tile, 20, 20);
}

// --- option panel pictures: small, so coloured shapes without a tile ---------------------------

void PanelDefault(QPainter &p)
{
    CircularArrow(p, QColor(30, 111, 217), 13, false);
}

void PanelClose(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(217, 58, 58));
    p.drawEllipse(QPointF(50, 50), 45, 45);
    p.setPen(RoundPen(Qt::white, 13));
    p.drawLine(QPointF(33, 33), QPointF(67, 67));
    p.drawLine(QPointF(67, 33), QPointF(33, 67));
}

void PanelChangeFolder(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(201, 141, 20));
    QPolygonF back;
    back << QPointF(6, 16) << QPointF(38, 16) << QPointF(46, 26) << QPointF(94, 26)
         << QPointF(94, 86) << QPointF(6, 86);
    p.drawPolygon(back);
    p.setBrush(QColor(250, 196, 60));
    QPolygonF front;
    // The front flap is painted over the back and shares its lower left corner, while its top edge
    // is shifted 10 to the right, which makes the folder look open.
    front << QPointF(16, 38) << QPointF(100, 38) << QPointF(90, 86) << QPointF(6, 86);
    p.drawPolygon(front);
}

void PanelChangeBackground(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 90, 120));
    p.drawRoundedRect(QRectF(4, 12, 92, 76), 8, 8);
    const QRectF view(12, 20, 76, 60);
    p.setBrush(QColor(120, 190, 240));
    p.drawRect(view);
    p.setBrush(QColor(255, 213, 79));
    p.drawEllipse(QPointF(70, 36), 9, 9);
    p.setBrush(QColor(67, 160, 71));
    QPolygonF hills;
    // The outline runs down to y 80 and from x 12 to 88, the edges of view, so the hills fill the
    // scene's bottom without spilling onto the frame.
    hills << QPointF(12, 80) << QPointF(12, 62) << QPointF(36, 40) << QPointF(56, 62)
          << QPointF(66, 54) << QPointF(88, 72) << QPointF(88, 80);
    p.drawPolygon(hills);
}

void FivePointStar(QPainter &p, QPointF centre, double radius, const QBrush &brush)
{
    QPolygonF star;
    // Ten points, 36 degrees apart, alternate between the full radius and 0.45 of it, starting at
    // the top: k = 0 is a tip at 90 degrees, k = 1 a notch at 126, k = 2 a tip at 162.
    for (int k = 0; k < 10; ++k)
        star << OnCircle(centre, k % 2 ? radius * 0.45 : radius, 90 + 36 * k);
    p.setPen(Qt::NoPen);
    p.setBrush(brush);
    p.drawPolygon(star);
}

void Sparkle(QPainter &p, QPointF centre, double radius, const QColor &colour)
{
    QPolygonF star;
    // Works like FivePointStar with eight points: even k gives the four long tips at right, top,
    // left and bottom, odd k the notches on the diagonals.
    for (int k = 0; k < 8; ++k)
        star << OnCircle(centre, k % 2 ? radius * 0.28 : radius, 45 * k);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(star);
}

// A disc of colour with a white sign on it, like the close button's.
void Disc(QPainter &p, const QColor &colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QPointF(50, 50), 45, 45);
    // This pen is left set on purpose for the caller: PanelAdd, PanelRemove and PanelChoose draw
    // their signs with it, so they must call Disc first.
    p.setPen(RoundPen(Qt::white, 13));
    p.setBrush(Qt::NoBrush);
}

void PanelAdd(QPainter &p)
{
    Disc(p, QColor(46, 150, 70));
    p.drawLine(QPointF(50, 28), QPointF(50, 72));
    p.drawLine(QPointF(28, 50), QPointF(72, 50));
}

void PanelRemove(QPainter &p)
{
    Disc(p, QColor(217, 58, 58));
    p.drawLine(QPointF(28, 50), QPointF(72, 50));
}

// A broad arrow pointing up, or down when turned.
void PanelArrow(QPainter &p, bool up)
{
    p.save();
    if (!up) {
        // The three calls together turn the arrow about the grid's centre, so its tip goes from
        // (50, 6) to (50, 94). A bare rotate would turn about the origin and throw the arrow off
        // the picture.
        p.translate(50, 50);
        p.rotate(180);
        p.translate(-50, -50);
    }
    QPolygonF arrow;
    arrow << QPointF(50, 6) << QPointF(92, 50) << QPointF(66, 50) << QPointF(66, 94)
          << QPointF(34, 94) << QPointF(34, 50) << QPointF(8, 50);
    p.setPen(RoundPen(QColor(20, 80, 160), 4));
    p.setBrush(QColor(30, 111, 217));
    p.drawPolygon(arrow);
    p.restore();
}

void PanelMoveUp(QPainter &p)
{
    PanelArrow(p, true);
}

void PanelMoveDown(QPainter &p)
{
    PanelArrow(p, false);
}

// A tick: this prize next.
void PanelChoose(QPainter &p)
{
    Disc(p, QColor(30, 111, 217));
    QPolygonF tick;
    tick << QPointF(27, 52) << QPointF(43, 68) << QPointF(73, 34);
    p.drawPolyline(tick);
}

void PanelRedraw(QPainter &p)
{
    CircularArrow(p, QColor(230, 120, 20), 13, true);
}

// A sheet with a table on it and a green arrow leaving it.
void PanelExport(QPainter &p)
{
    p.setPen(RoundPen(QColor(70, 90, 120), 5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6, 6, 62, 84));
    p.setPen(RoundPen(QColor(120, 140, 170), 5));
    for (int y : { 28, 46, 64 })
        p.drawLine(QPointF(16, y), QPointF(58, y));
    p.drawLine(QPointF(34, 18), QPointF(34, 80));
    // The arrow comes last because it overlaps the sheet: its tail starts at x 44, inside the
    // right edge at 68.
    QPolygonF arrow;
    arrow << QPointF(96, 64) << QPointF(70, 40) << QPointF(70, 54) << QPointF(44, 54)
          << QPointF(44, 74) << QPointF(70, 74) << QPointF(70, 88);
    p.setPen(RoundPen(QColor(30, 110, 50), 4));
    p.setBrush(QColor(46, 150, 70));
    p.drawPolygon(arrow);
}

// A golden star with a sparkle: the start of another party.
void PanelNewParty(QPainter &p)
{
    // The star's top tip is at y 14 and the sparkle reaches x 98 and y 2, so both stay within the
    // grid.
    FivePointStar(p, QPointF(44, 56), 42, QColor(255, 179, 0));
    Sparkle(p, QPointF(82, 18), 16, QColor(229, 57, 53));
}

// A red ring struck through: a draw taken back.
void PanelVoid(QPainter &p)
{
    p.setPen(RoundPen(QColor(211, 47, 47), 13));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(50, 50), 36, 36);
    p.drawLine(QPointF(25, 25), QPointF(75, 75));
}

// In the order of TPanelIcon.
const std::array<void (*)(QPainter &), 13> kPanel = { PanelDefault, PanelClose, PanelChangeFolder,
    PanelChangeBackground, PanelAdd, PanelRemove, PanelMoveUp, PanelMoveDown, PanelChoose,
    PanelRedraw, PanelExport, PanelNewParty, PanelVoid };

// The window icon: a snapshot on a festive red tile with the winner's star.
void DrawApp(QPainter &p)
{
    Tile(p, QColor(211, 47, 47));
    // The snapshot is drawn around its own origin, then moved and tilted counter-clockwise as one
    // piece. The matching restore is needed before the star, whose coordinates are plain grid
    // ones.
    p.save();
    p.translate(46, 54);
    p.rotate(-8);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(-28, -30, 56, 62), 4, 4);
    p.setBrush(QColor(100, 181, 246));
    p.drawRect(QRectF(-22, -24, 44, 40));
    p.setBrush(QColor(255, 224, 189));
    p.drawEllipse(QPointF(0, -8), 10, 10);
    p.setBrush(QColor(229, 57, 53));
    // Half a turn from 0 degrees keeps the upper half of the ellipse, y 4 to 17, as shoulders
    // under the head.
    p.drawChord(QRectF(-17, 4, 34, 26), 0, 180 * 16);
    p.restore();
    QRadialGradient gold(QPointF(72, 26), 20);
    gold.setColorAt(0, QColor(255, 241, 118));
    gold.setColorAt(1, QColor(255, 179, 0));
    FivePointStar(p, QPointF(72, 28), 20, gold);
}

} // namespace

QIcon ToolbarIcon(TToolbarIcon kind)
{
    const TToolbarLook &look = kToolbar[size_t(kind)];
    return PaintIcon({ 64, 128 }, [&look](QPainter &p) {
        Tile(p, look.tile);
        // The glyph's colour is slightly darker than the tile's, since the tile itself is shaded
        // from a lighter top to a darker bottom.
        look.glyph(p, look.tile.darker(105));
    });
}

QIcon PanelIcon(TPanelIcon kind)
{
    return PaintIcon({ 16, 32 }, kPanel[size_t(kind)]);
}

QList<int> AppIconSizes()
{
    // 256 is the largest side AppIconFile can record, because an entry there has one byte for each
    // side.
    return { 16, 24, 32, 48, 64, 128, 256 };
}

QImage AppIconPicture(int size)
{
    return PaintImage(size, DrawApp);
}

QIcon AppIcon()
{
    QIcon icon;
    for (int size : AppIconSizes())
        icon.addPixmap(QPixmap::fromImage(AppIconPicture(size)));
    return icon;
}

// One PNG image per size, which Windows takes in an icon file since Vista: an icon directory of
// 16-byte entries, then the images.
QByteArray AppIconFile()
{
    const QIcon icon = AppIcon();
    QList<QByteArray> images;
    for (const QSize &size : icon.availableSizes()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // The format is named because a buffer has no file suffix to tell it from. If one image
        // can't be encoded the whole result is empty, so a caller gets no partial file.
        if (!icon.pixmap(size).toImage().save(&buffer, "PNG"))
            return {};
        images.append(png);
    }
    QByteArray file;
    // Icon files store numbers low byte first: 0x1234 is written as 34 12. put32 keeps that order
    // by writing the low half before the high one.
    auto put16 = [&file](quint32 value) {
        file.append(char(value & 0xFF)).append(char(value >> 8 & 0xFF));
    };
    auto put32 = [&put16](quint32 value) {
        put16(value & 0xFFFF);
        put16(value >> 16);
    };
    put16(0); // reserved
    put16(1); // an icon, not a cursor
    put16(quint32(images.size()));
    // Image data starts after the 6-byte header and the 16-byte entries; seven images put the
    // first at 6 + 112 = 118.
    quint32 offset = 6 + 16 * quint32(images.size());
    // Comes from the same unchanged icon as the loop above, so sizes[i] belongs to images[i].
    const QList<QSize> sizes = icon.availableSizes();
    for (qsizetype i = 0; i < images.size(); ++i) {
        // a side of 256 is written as 0
        file.append(char(sizes[i].width() & 0xFF)).append(char(sizes[i].height() & 0xFF));
        file.append(char(0)).append(char(0)); // no palette, reserved
        put16(1); // planes
        put16(32); // bits per pixel
        put32(quint32(images[i].size()));
        put32(offset);
        // The next image follows without a gap: if the first takes 500 bytes, the second starts at
        // 618. The images must therefore be appended in the order of their entries.
        offset += quint32(images[i].size());
    }
    for (const QByteArray &image : images)
        file.append(image);
    return file;
}

// A trophy with sparkles, for the About box.
QPixmap AboutPicture()
{
    QImage image(103, 116, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // The gradient is fixed to the canvas, not to a shape, so bowl, foot and name plate share one
    // band of light.
    QLinearGradient gold(20, 0, 84, 0);
    gold.setColorAt(0, QColor(199, 124, 0));
    gold.setColorAt(0.35, QColor(255, 224, 130));
    gold.setColorAt(0.6, QColor(255, 193, 7));
    gold.setColorAt(1, QColor(180, 110, 0));

    // handles behind the cup
    p.setPen(RoundPen(QColor(214, 150, 10), 6));
    p.setBrush(Qt::NoBrush);
    // The left handle sweeps from the top over the left side, the right one from the bottom over
    // the right side. They mirror each other about x 51.5, the middle of the 103-pixel width.
    p.drawArc(QRectF(10, 20, 26, 30), 90 * 16, 180 * 16);
    p.drawArc(QRectF(67, 20, 26, 30), -90 * 16, 180 * 16);

    // bowl, stem and foot
    QPainterPath cup;
    cup.moveTo(22, 16);
    cup.lineTo(81, 16);
    cup.cubicTo(81, 44, 70, 60, 56, 64);
    cup.lineTo(56, 78);
    cup.lineTo(47, 78);
    cup.lineTo(47, 64);
    // This curve returns to the starting point, so the outline closes without closeSubpath.
    cup.cubicTo(33, 60, 22, 44, 22, 16);
    p.setPen(QPen(QColor(150, 90, 0), 1.5));
    p.setBrush(gold);
    p.drawPath(cup);
    // The foot starts at y 76 and is painted over the stem, hiding the stem's lower edge at 78.
    p.drawRoundedRect(QRectF(35, 76, 33, 9), 3, 3);
    p.setBrush(QColor(255, 236, 179));
    // Centred on y 16, the bowl's straight top edge, the pale ellipse covers that line and reads
    // as the cup's opening.
    p.drawEllipse(QRectF(22, 11, 59, 10));
    FivePointStar(p, QPointF(51.5, 38), 11, QColor(211, 47, 47));

    // plinth with its name plate
    QLinearGradient wood(0, 86, 0, 112);
    wood.setColorAt(0, QColor(121, 85, 72));
    wood.setColorAt(1, QColor(62, 39, 35));
    p.setPen(Qt::NoPen);
    p.setBrush(wood);
    p.drawRoundedRect(QRectF(24, 86, 55, 26), 3, 3);
    p.setBrush(gold);
    p.drawRoundedRect(QRectF(36, 93, 31, 11), 2, 2);

    // Each entry is a centre and a radius. The first names its array type so that the element type
    // of the bare braces after it can be deduced.
    for (const auto &[x, y, r] : { std::array<double, 3> { 10, 8, 6 }, { 94, 10, 5 }, { 92, 62, 4 },
             { 8, 64, 4 }, { 88, 34, 3 } })
        Sparkle(p, QPointF(x, y), r, QColor(255, 213, 79));
    p.end();
    return QPixmap::fromImage(image);
}
