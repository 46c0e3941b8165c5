/*
 * Builds a fixed-size About dialog out of labels that paint their own relief and labels that act
 * as links. The constructor creates the children at their designed pixel positions, then
 * Retranslate fills in the captions and calls LayOut, which measures the values and moves the
 * picture, the lower rows, the frames and the button to suit. A language change and a new software
 * name reach LayOut the same way, so geometry set elsewhere is overwritten there. A clicked link
 * turns its text into an address and hands it to the IDesktop, and the box centres itself just
 * before it is shown.
 */
#include "about/unitAbout.h"

#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "buildinfo.h"
#include "platform/desktop.h"
#include "widgets/controls.h"
#include "widgets/icons.h"

namespace
{

const QColor kVisitedColor(128, 0, 128);

// The box is laid out in pixels for SimSun 12 px; where SimSun is missing (most Linux systems)
// the CJK font the setup installs keeps the texts in the same room.
QFont DialogFont()
{
    QFont font;
    font.setFamilies({ QStringLiteral("SimSun"), QStringLiteral("宋体"),
        QStringLiteral("WenQuanYi Micro Hei") });
    // A pixel size does not follow the screen's logical DPI as a point size would, which matters
    // because the rows stand at fixed pixel positions.
    font.setPixelSize(12);
    return font;
}

QFont LinkFont()
{
    QFont font;
    font.setFamilies({ QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans") });
    font.setPixelSize(11);
    font.setUnderline(true);
    return font;
}

// Breaks text into lines no wider than width, as a label that wraps shows it; returns the size
// the lines take.
QSize LayOutLines(QTextLayout &layout, int width)
{
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal height = 0;
    qreal widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Setting the width is what fills the line with text, so it has to come before the height
        // is read and before the next createLine, which goes on where this line ended.
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    // Rounded up so that a fraction of a pixel is not cut off: a natural width of 120.3 gives 121.
    return QSize(int(std::ceil(widest)), int(std::ceil(height)));
}

QFrame *Panel(QWidget *parent, const QRect &geometry, QFrame::Shadow shadow)
{
    auto *panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::Box | shadow); // a sunken box is drawn as a groove
    panel->setLineWidth(1);
    panel->setGeometry(geometry);
    return panel;
}

} // namespace

// ---------------------------------------------------------------------------------------------

TRzLabel::TRzLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
}

// One pixel all round for the light copy and the shadow.
QSize TRzLabel::sizeHint() const
{
    // Both branches add two pixels to the bare text size. paintEvent takes them off again as a one
    // pixel inset, so the two must change together.
    if (Wrapped()) {
        QTextLayout layout(text(), font());
        return LayOutLines(layout, m_maxTextWidth) + QSize(2, 2);
    }
    return fontMetrics().size(Qt::TextSingleLine, text()) + QSize(2, 2);
}

void TRzLabel::SetMaxTextWidth(int width)
{
    // A negative width becomes 0, which means no wrapping. The label does not resize itself here;
    // a caller that places it by hand, as LayOut does, calls adjustSize afterwards.
    m_maxTextWidth = std::max(0, width);
    updateGeometry();
    update();
}

bool TRzLabel::Wrapped() const
{
    // Compares the bare text width, without the two pixels sizeHint adds, so a text exactly
    // m_maxTextWidth wide stays on one line.
    return m_maxTextWidth > 0
        && fontMetrics().size(Qt::TextSingleLine, text()).width() > m_maxTextWidth;
}

void TRzLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    // The inset leaves room for the shifted copies: the light one, moved by -1, starts at the
    // label's own corner instead of being clipped.
    const QRect area = rect().adjusted(1, 1, -1, -1);
    // Painted in this order, so the real text comes last and covers the light copy and the shadow
    // where they overlap.
    const std::pair<QPoint, QPalette::ColorRole> layers[] = {
        { QPoint(-1, -1), QPalette::Light },
        { QPoint(1, 1), QPalette::Mid },
        { QPoint(0, 0), QPalette::WindowText },
    };
    if (!Wrapped()) {
        const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
        for (const auto &[offset, role] : layers) {
            painter.setPen(palette().color(role));
            painter.drawText(area.translated(offset), flags, text());
        }
        return;
    }
    // The lines are broken at the same width sizeHint measured them with.
    QTextLayout layout(text(), font());
    LayOutLines(layout, m_maxTextWidth);
    for (const auto &[offset, role] : layers) {
        painter.setPen(palette().color(role));
        // The layout is drawn in the painter's current pen, so the lines are broken once and serve
        // all three passes.
        layout.draw(&painter, area.topLeft() + offset);
    }
}

// ---------------------------------------------------------------------------------------------

TRzURLLabel::TRzURLLabel(const QString &text, IDesktop &desktop, QWidget *parent)
    : QLabel(text, parent)
    , m_desktop(desktop)
{
    setFont(LinkFont());
    setCursor(Qt::PointingHandCursor);
    // Plain text keeps QLabel from reading markup into the text, so what is shown is also what
    // AddressOf gets.
    setTextFormat(Qt::PlainText);
    SetTextColor(palette().color(QPalette::Highlight));
}

QString TRzURLLabel::AddressOf(const QString &text)
{
    // The scheme tests come before the '@' test: a text that already starts with "mailto:" also
    // holds an '@' and would otherwise get the prefix twice. A "://" counts anywhere in the text,
    // not just near its start.
    const QString address = text.trimmed();
    if (address.isEmpty() || address.contains(QLatin1String("://"))
        || address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        return address;
    if (address.contains(QLatin1Char('@')))
        return QStringLiteral("mailto:") + address;
    return QStringLiteral("http://") + address;
}

void TRzURLLabel::mousePressEvent(QMouseEvent *event)
{
    // Any press sets the flag anew, so pressing another button while the left one is held cancels
    // the click.
    m_pressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

// A click is a press and a release of the left button over the label, as with a button.
void TRzURLLabel::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint());
    // The flag is cleared on any release, after click has been worked out from it, so each opening
    // needs a fresh press.
    m_pressed = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        Open();
}

void TRzURLLabel::Open()
{
    const QString address = AddressOf(text());
    if (address.isEmpty())
        return;
    if (!m_desktop.OpenAddress(address))
        return; // the desktop tells the operator itself, if at all
    // Reached only when the desktop accepted the address; after a refusal the label keeps its
    // colour and can be clicked again.
    m_visited = true;
    SetTextColor(kVisitedColor);
}

void TRzURLLabel::SetTextColor(const QColor &color)
{
    // Works on a copy of the current palette, so the label's other colour roles stay as they are.
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, color);
    setPalette(colors);
}

// ---------------------------------------------------------------------------------------------

TfrmAbout::TfrmAbout(QWidget *parent, const TAboutValues &values, IDesktop *desktop)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    // The link labels keep this reference, so a desktop passed in must outlive the box.
    IDesktop &links = desktop ? *desktop : SystemDesktop();
    setFont(DialogFont());
    setFixedSize(383, 226);

    RzPanel1 = Panel(this, QRect(8, 8, 367, 169), QFrame::Sunken);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    // A child widget does not paint its Window colour by default; without this the white set below
    // would not show.
    RzPanel1->setAutoFillBackground(true);
    QPalette white = RzPanel1->palette();
    white.setColor(QPalette::Window, Qt::white);
    RzPanel1->setPalette(white);

    auto label = [this](const char *name, const QString &text, int left, int top) {
        auto *created = new TRzLabel(text, RzPanel1);
        created->setObjectName(QLatin1String(name));
        created->move(left, top);
        created->adjustSize();
        return created;
    };
    auto link = [this, &links](const char *name, const QString &text, int left, int top) {
        auto *created = new TRzURLLabel(text, links, RzPanel1);
        created->setObjectName(QLatin1String(name));
        created->move(left, top);
        created->adjustSize();
        return created;
    };
    // Captions start empty and get their text from Retranslate, so construction and a language
    // change share one list of texts.
    RzLabel1 = label("RzLabel1", QString(), 18, 14);
    lblSoftName = label("lblSoftName", values.softName, 90, 14);
    RzLabel2 = label("RzLabel2", QString(), 18, 40);
    lblEmail = link("lblEmail", values.email, 90, 40);
    RzLabel3 = label("RzLabel3", QString(), 18, 66);
    lblHomePage = link("lblHomePage", values.homePage, 90, 66);
    RzLabel4 = label("RzLabel4", QString(), 18, 92);
    // This value starts at x 89 where the others start at 90. LayOut reads each value's own x, so
    // the difference carries through.
    lblCopyRight = label("lblCopyRight", values.copyright, 89, 92);
    RzLabel5 = label("RzLabel5", QString(), 18, 119);
    lblVersion = label("lblVersion", values.version, 90, 119);

    Shape1 = new QFrame(RzPanel1);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameStyle(QFrame::HLine | QFrame::Plain);
    Shape1->setGeometry(18, 140, 318, 1);
    QPalette line = Shape1->palette();
    // A Plain frame is drawn in the WindowText colour, so that role sets the grey of the line, and
    // of the lower panel's border further down.
    line.setColor(QPalette::WindowText, QColor(160, 160, 160));
    Shape1->setPalette(line);

    RzLabel6 = label("RzLabel6", QString(), 18, 145);
    RzURLLabel1 = link("RzURLLabel1", QStringLiteral(TAVEL_MAKER_HELP), 90, 145);

    Image1 = new QLabel(RzPanel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(250, 16, 103, 116);
    Image1->setPixmap(AboutPicture());

    RzPanel2 = Panel(this, QRect(8, 177, 366, 41), QFrame::Plain);
    RzPanel2->setObjectName(QStringLiteral("RzPanel2"));
    QPalette border = RzPanel2->palette();
    border.setColor(QPalette::WindowText, QColor(160, 160, 160));
    RzPanel2->setPalette(border);

    btnClose = new TRzBitBtn(QString(), PanelIcon(TPanelIcon::Close), RzPanel2);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setGeometry(142, 7, 73, 26);
    connect(btnClose, &QPushButton::clicked, this, &TfrmAbout::btnCloseClick);
    // Has to stay last: it writes to the captions and the button, and the LayOut it calls moves
    // the picture, the line and both panels, so all of them must exist by now.
    Retranslate();
}

void TfrmAbout::SetSoftName(const QString &softName)
{
    lblSoftName->setText(softName);
    LayOut();
}

// The captions in the language in use; the values are the program's own.
void TfrmAbout::Retranslate()
{
    setWindowTitle(tr("关 于"));
    const std::pair<QLabel *, QString> captions[] = {
        { RzLabel1, tr("软件名称：") },
        { RzLabel2, tr("电子邮箱：") },
        { RzLabel3, tr("网上主页：") },
        { RzLabel4, tr("版权所有：") },
        { RzLabel5, tr("软件版本：") },
        { RzLabel6, tr("在线帮助：") },
    };
    for (const auto &[label, caption] : captions) {
        label->setText(caption);
        // No Qt layout manages these labels, so each must be resized by hand after its text
        // changes.
        label->adjustSize();
    }
    btnClose->setText(tr("关 闭"));
    LayOut();
}

void TfrmAbout::changeEvent(QEvent *event)
{
    // Qt sends this event when a translator is installed or removed, so an open box changes
    // language in place.
    if (event->type() == QEvent::LanguageChange)
        Retranslate();
    QDialog::changeEvent(event);
}

void TfrmAbout::LayOut()
{
    // The designed box: values start at x 90 and the picture at x 250, 8 pixels clear of them.
    constexpr int kPictureLeft = 250;
    constexpr int kPictureGap = 8;
    // Past this the box grows no wider (640 pixels) and long texts wrap instead.
    constexpr int kMostWidening = 257;

    struct TRow {
        QLabel *title;
        QLabel *value;
        int top;
    };
    const TRow rows[] = {
        { RzLabel1, lblSoftName, 14 },
        { RzLabel2, lblEmail, 40 },
        { RzLabel3, lblHomePage, 66 },
        { RzLabel4, lblCopyRight, 92 },
        { RzLabel5, lblVersion, 119 },
    };
    int widest = 0;
    for (const TRow &row : rows) {
        // Gives a link that an earlier pass cut at the picture its full width back before it is
        // measured.
        row.value->adjustSize();
        // QRect::right() is x + width - 1, so the 1 makes this the first free pixel after the
        // value.
        widest = std::max(widest, row.value->geometry().right() + 1);
    }
    // With widest at 262 the box widens by 262 + 8 - 250 = 20, the picture moves to 270 and the
    // box becomes 403 wide. Up to 242 nothing widens. At the limit of 257 the picture stands at
    // 507 and the box is 640 wide.
    const int widening = std::clamp(widest + kPictureGap - kPictureLeft, 0, kMostWidening);
    const int pictureLeft = kPictureLeft + widening;

    // Each value takes what is left of the picture; the rows below a taller one move down.
    int moved = 0;
    for (const TRow &row : rows) {
        // At the full widening a value at x 90 has 507 - 8 - 90 = 409 pixels.
        const int room = pictureLeft - kPictureGap - row.value->x();
        const int oneLine = row.value->height();
        if (auto *text = qobject_cast<TRzLabel *>(row.value)) {
            // The 2 are the pixels sizeHint adds around the text; without taking them off, a full
            // line would reach into the gap before the picture.
            text->SetMaxTextWidth(room - 2);
            text->adjustSize();
        } else if (row.value->width() > room) {
            // A link opens the address its text names, so it is never broken: it is cut at the
            // picture instead.
            row.value->resize(room, row.value->height());
        }
        // At this point moved holds what the rows above have added, so a row's own growth shifts
        // the rows after it and not itself. Title and value share one top and stay level.
        row.title->move(row.title->x(), row.top + moved);
        row.value->move(row.value->x(), row.top + moved);
        moved += row.value->height() - oneLine;
    }
    Image1->move(pictureLeft, Image1->y());
    Shape1->setGeometry(18, 140 + moved, 318 + widening, 1);
    RzLabel6->move(RzLabel6->x(), 145 + moved);
    RzURLLabel1->move(RzURLLabel1->x(), 145 + moved);
    RzPanel1->setGeometry(8, 8, 367 + widening, 169 + moved);
    RzPanel2->setGeometry(8, 177 + moved, 366 + widening, 41);
    // Half the widening keeps the button where it was relative to the panel's middle, as the panel
    // itself grows by the whole.
    btnClose->move(142 + widening / 2, btnClose->y());
    // The box grows by the same two amounts as the panels inside it, which keeps the 8 pixel
    // margin at the right: 383 - 8 - 367.
    setFixedSize(383 + widening, 226 + moved);
}

void TfrmAbout::btnCloseClick()
{
    close();
}

void TfrmAbout::setVisible(bool visible)
{
    // Qt's ways of showing a dialog pass through setVisible, so the position is set before the
    // window appears. The isVisible test keeps a repeated show from pulling back a box the
    // operator has moved; showing it again after it was hidden does centre it anew.
    if (visible && !isVisible())
        CentreOverOwner();
    QDialog::setVisible(visible);
}

void TfrmAbout::CentreOverOwner()
{
    QRect area;
    QSize outer = frameGeometry().size();
    // The parent may be a child widget, so the box is centred over the top-level window that holds
    // it.
    if (QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr) {
        area = owner->frameGeometry();
        // Before its first showing the box knows nothing of its title bar and border; it will
        // get the ones its owner has.
        if (outer == size())
            outer += area.size() - owner->size();
    } else if (QScreen *current = screen()) {
        // Without an owner the screen's available area is used, which leaves out taskbars and
        // docks.
        area = current->availableGeometry();
    } else {
        return;
    }
    move(area.x() + (area.width() - outer.width()) / 2,
        area.y() + (area.height() - outer.height()) / 2);
}
