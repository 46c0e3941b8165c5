#include "about/unitAbout.h"

#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "buildinfo.h"
#include "widgets/icons.h"
#include "widgets/controls.h"
#include "platform/desktop.h"
#include "unitMain.h"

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

QSize TRzLabel::sizeHint() const
{
    return fontMetrics().size(Qt::TextSingleLine, text()) + QSize(2, 2);
}

void TRzLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    const QRect area = rect().adjusted(1, 1, -1, -1);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    painter.setPen(palette().color(QPalette::Light));
    painter.drawText(area.translated(-1, -1), flags, text());
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawText(area.translated(1, 1), flags, text());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(area, flags, text());
}

// ---------------------------------------------------------------------------------------------

TRzURLLabel::TRzURLLabel(const QString &text, IDesktop &desktop, QWidget *parent)
    : QLabel(text, parent)
    , m_desktop(desktop)
{
    setFont(LinkFont());
    setCursor(Qt::PointingHandCursor);
    setTextFormat(Qt::PlainText);
    SetTextColor(palette().color(QPalette::Highlight));
}

QString TRzURLLabel::AddressOf(const QString &text)
{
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
    m_pressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

// A click is a press and a release of the left button over the label, as with a button.
void TRzURLLabel::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint());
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
    m_visited = true;
    SetTextColor(kVisitedColor);
}

void TRzURLLabel::SetTextColor(const QColor &color)
{
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, color);
    setPalette(colors);
}

// ---------------------------------------------------------------------------------------------

TfrmAbout::TfrmAbout(QWidget *parent, IDesktop *desktop)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    IDesktop &links = desktop ? *desktop : SystemDesktop();
    setWindowTitle(QStringLiteral("关 于"));
    setFont(DialogFont());
    setFixedSize(383, 226);

    RzPanel1 = Panel(this, QRect(8, 8, 367, 169), QFrame::Sunken);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    RzPanel1->setAutoFillBackground(true);
    QPalette white = RzPanel1->palette();
    white.setColor(QPalette::Window, Qt::white);
    RzPanel1->setPalette(white);

    // The value labels carry placeholder texts until FormShow fills them.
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
    RzLabel1 = label("RzLabel1", QStringLiteral("软件名称："), 18, 14);
    lblSoftName = label("lblSoftName", QStringLiteral("lblSoftName"), 90, 14);
    RzLabel2 = label("RzLabel2", QStringLiteral("电子邮箱："), 18, 40);
    lblEmail = link("lblEmail", QStringLiteral("lblEmail"), 90, 40);
    RzLabel3 = label("RzLabel3", QStringLiteral("网上主页："), 18, 66);
    lblHomePage = link("lblHomePage", QStringLiteral("lblHomePage"), 90, 66);
    RzLabel4 = label("RzLabel4", QStringLiteral("版权所有："), 18, 92);
    lblCopyRight = label("lblCopyRight", QStringLiteral("lblCopyRight"), 89, 92);
    RzLabel5 = label("RzLabel5", QStringLiteral("软件版本："), 18, 119);
    lblVersion = label("lblVersion", QStringLiteral("lblVersion"), 90, 119);

    Shape1 = new QFrame(RzPanel1);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameStyle(QFrame::HLine | QFrame::Plain);
    Shape1->setGeometry(18, 140, 318, 1);
    QPalette line = Shape1->palette();
    line.setColor(QPalette::WindowText, QColor(160, 160, 160));
    Shape1->setPalette(line);

    RzLabel6 = label("RzLabel6", QStringLiteral("在线帮助："), 18, 145);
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

    btnClose = new TRzBitBtn(QStringLiteral("关 闭"), PanelIcon(TPanelIcon::Close), RzPanel2);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setGeometry(142, 7, 73, 26);
    connect(btnClose, &QPushButton::clicked, this, &TfrmAbout::btnCloseClick);
}

TfrmAbout::~TfrmAbout()
{
    // The box dies with its owner window; the unit variable must not outlive it.
    if (frmAbout == this)
        frmAbout = nullptr;
}

void TfrmAbout::FormShow()
{
    const std::pair<QLabel *, const QString *> values[] = {
        { lblSoftName, &G_strSoftName },
        { lblEmail, &G_strEmail },
        { lblHomePage, &G_strHomePage },
        { lblCopyRight, &G_strCopyRight },
        { lblVersion, &G_strVersion },
    };
    for (const auto &[label, value] : values) {
        label->setText(*value);
        label->adjustSize();
    }
}

void TfrmAbout::btnCloseClick()
{
    close();
}

void TfrmAbout::setVisible(bool visible)
{
    if (visible && !isVisible())
        CentreOverOwner();
    QDialog::setVisible(visible);
}

void TfrmAbout::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TfrmAbout::CentreOverOwner()
{
    QRect area;
    QSize outer = frameGeometry().size();
    if (QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr) {
        area = owner->frameGeometry();
        // Before its first showing the box knows nothing of its title bar and border; it will
        // get the ones its owner has.
        if (outer == size())
            outer += area.size() - owner->size();
    } else if (QScreen *current = screen()) {
        area = current->availableGeometry();
    } else {
        return;
    }
    move(area.x() + (area.width() - outer.width()) / 2,
        area.y() + (area.height() - outer.height()) / 2);
}
