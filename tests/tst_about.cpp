// The About box: its layout, the values it shows at every showing, its link labels.

#include <QFrame>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "about/unitAbout.h"
#include "buildinfo.h"
#include "testsupport.h"
#include "widgets/controls.h"

namespace
{

// Values that fit beside the picture, so the box is as designed.
TAboutValues Values(const QString &version)
{
    return { QStringLiteral("Corvuna照片抽奖软件"), version, QStringLiteral("lottery@example.com"),
        QStringLiteral("www.example.com"), QStringLiteral("(C) 2026 Example") };
}

QStringList ShownValues(const TfrmAbout &about)
{
    return { about.lblSoftName->text(), about.lblEmail->text(), about.lblHomePage->text(),
        about.lblCopyRight->text(), about.lblVersion->text() };
}

// The text colour linkClick expects once the desktop has accepted a link's address.
const QColor kPurple(128, 0, 128);

} // namespace

// Qt Test runs the private slots in the order declared here, and a slot whose name ends in _data
// fills the table for the slot with the same base name.
class TestAbout : public QObject
{
    Q_OBJECT
private slots:
    void layout_data();
    void layout();
    void dialogFrame();
    void showsTheValuesItIsGiven();
    void longCopyrightClearOfThePicture_data();
    void longCopyrightClearOfThePicture();
    void closeButtonEndsTheModalShowing();
    void centredOverTheOwner();
    void linkLook();
    void linkClick_data();
    void linkClick();
    void linkAddress_data();
    void linkAddress();
};

// Each row's name is also the object name that layout() searches for, so renaming a widget means
// renaming its row. An empty parent stands for the form itself, whose own object name is expected
// to be empty.
void TestAbout::layout_data()
{
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry"); // width and height 0: sized by its text

    auto row = [](const char *name, const char *parent, QRect geometry) {
        QTest::newRow(name) << QString::fromLatin1(parent) << geometry;
    };
    row("RzPanel1", "", QRect(8, 8, 367, 169));
    row("RzLabel1", "RzPanel1", QRect(18, 14, 0, 0));
    row("lblSoftName", "RzPanel1", QRect(90, 14, 0, 0));
    row("RzLabel2", "RzPanel1", QRect(18, 40, 0, 0));
    row("lblEmail", "RzPanel1", QRect(90, 40, 0, 0));
    row("RzLabel3", "RzPanel1", QRect(18, 66, 0, 0));
    row("lblHomePage", "RzPanel1", QRect(90, 66, 0, 0));
    row("RzLabel4", "RzPanel1", QRect(18, 92, 0, 0));
    row("lblCopyRight", "RzPanel1", QRect(89, 92, 0, 0));
    row("RzLabel5", "RzPanel1", QRect(18, 119, 0, 0));
    row("lblVersion", "RzPanel1", QRect(90, 119, 0, 0));
    row("Shape1", "RzPanel1", QRect(18, 140, 318, 1));
    row("RzLabel6", "RzPanel1", QRect(18, 145, 0, 0));
    row("RzURLLabel1", "RzPanel1", QRect(90, 145, 0, 0));
    row("Image1", "RzPanel1", QRect(250, 16, 103, 116));
    row("RzPanel2", "", QRect(8, 177, 366, 41));
    row("btnClose", "RzPanel2", QRect(142, 7, 73, 26));
}

// Positions are relative to the parent, so the last check first maps the parent's origin into the
// form. btnClose at (142, 7) in RzPanel2 at (8, 177) lands at (150, 184) and, being 73 x 26, ends
// at (222, 209), inside 383 x 226.
void TestAbout::layout()
{
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    FakeDesktop desktop;
    TfrmAbout about(nullptr, Values(QStringLiteral("2.00 ")), &desktop);
    about.show();

    // findChild searches all levels below the form, so widgets inside the panels are found too;
    // the parent is then checked on its own.
    const auto *element = about.findChild<QWidget *>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(element);
    QCOMPARE(element->parentWidget()->objectName(), parent);
    QCOMPARE(element->pos(), geometry.topLeft());
    // QSize::isNull holds only when both sides are 0, so the 318 x 1 line is still compared
    // exactly. Labels sized by their text depend on the font at hand and need only be non-empty.
    if (!geometry.size().isNull())
        QCOMPARE(element->size(), geometry.size());
    else
        QVERIFY(element->width() > 0 && element->height() > 0);
    // Nothing sticks out of the client area.
    QVERIFY(QRect(QPoint(), about.size())
                .contains(element->geometry().translated(
                    element->parentWidget()->mapTo(&about, QPoint()))));
}

void TestAbout::dialogFrame()
{
    FakeDesktop desktop;
    TfrmAbout about(nullptr, Values(QStringLiteral("2.00 ")), &desktop);
    QCOMPARE(about.windowTitle(), QStringLiteral("关 于"));
    QCOMPARE(about.size(), QSize(383, 226));
    // Equal limits are what keep the user from resizing the box.
    QCOMPARE(about.minimumSize(), about.maximumSize());
    const Qt::WindowFlags flags = about.windowFlags();
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QCOMPARE(about.font().pixelSize(), 12);
    QCOMPARE(about.btnClose->text(), QStringLiteral("关 闭"));
    QVERIFY(!about.btnClose->icon().isNull());
    QVERIFY(!about.Image1->pixmap().isNull());
    QCOMPARE(about.Image1->pixmap().size(), QSize(103, 116));
    // The help address is not among the values handed to the constructor, so it is compared with
    // the build's macro.
    QCOMPARE(about.RzURLLabel1->text(), QStringLiteral(TAVEL_MAKER_HELP));
}

void TestAbout::showsTheValuesItIsGiven()
{
    FakeDesktop desktop;
    const TAboutValues values = Values(QStringLiteral("2.00 "));
    TfrmAbout about(nullptr, values, &desktop);
    const QStringList expected
        = { values.softName, values.email, values.homePage, values.copyright, values.version };
    QCOMPARE(ShownValues(about), expected);

    about.show();
    QCOMPARE(ShownValues(about), expected);
    const QSize size = about.size();
    const int versionWidth = about.lblVersion->width();
    // A second showing of the same object catches values that are added to, or a box that grows,
    // each time it is shown; the first showing alone would not reveal that.
    about.hide();
    about.show();
    QCOMPARE(ShownValues(about), expected);
    QCOMPARE(about.lblVersion->width(), versionWidth);
    QCOMPARE(about.size(), size);
    for (const QLabel *label : { static_cast<QLabel *>(about.lblSoftName),
             static_cast<QLabel *>(about.lblCopyRight), static_cast<QLabel *>(about.lblVersion) })
        QVERIFY(label->width() >= label->sizeHint().width());
}

void TestAbout::longCopyrightClearOfThePicture_data()
{
    QTest::addColumn<QString>("copyright");

    // This is 52 characters long with its closing blank, so the repeats below give 104, 156 and
    // 312 characters, enough for the cuts to 60, 120 and 300.
    const QString words = QStringLiteral("Copyright (C) 2026 Example Studio and its partners. ");
    QTest::newRow("empty") << QString();
    QTest::newRow("short") << QStringLiteral("(C) 2026");
    QTest::newRow("as built") << QStringLiteral(TAVEL_MAKER_COPYRIGHT);
    QTest::newRow("60 characters") << words.repeated(2).left(60);
    QTest::newRow("120 characters") << words.repeated(3).left(120);
    // There is no blank to break at, so a label that wraps only between words would have to run on
    // in one line.
    QTest::newRow("120 characters, one word") << QString(120, u'W');
    QTest::newRow("60 Chinese characters")
        << QStringLiteral("版权所有示例工作室").repeated(7).left(60);
    QTest::newRow("300 characters") << words.repeated(6).left(300);
}

// Whatever the copyright's length, no text runs into the picture or out of the box, no row lies
// on another, and every text is shown whole.
void TestAbout::longCopyrightClearOfThePicture()
{
    QFETCH(QString, copyright);
    FakeDesktop desktop;
    TAboutValues values = Values(QStringLiteral("2.00 "));
    values.copyright = copyright;
    TfrmAbout about(nullptr, values, &desktop);
    about.show();
    // Geometry is read only once the window is on screen, when the layout work done on showing has
    // taken place.
    QVERIFY(QTest::qWaitForWindowExposed(&about));

    QCOMPARE(about.lblCopyRight->text(), copyright);
    const QRect picture = about.Image1->geometry();
    const QRect panel = about.RzPanel1->rect().adjusted(1, 1, -1, -1); // inside its border
    // Direct children share the panel's coordinates, so their rectangles can be compared with each
    // other and with the picture without mapping.
    QList<QLabel *> labels = about.RzPanel1->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
    // The picture is a label as well and would count as running into itself; its place within the
    // panel is checked after the loop.
    labels.removeOne(about.Image1);
    for (const QLabel *label : labels) {
        const QString name = label->objectName();
        QVERIFY2(!label->geometry().intersects(picture), qPrintable(name));
        QVERIFY2(panel.contains(label->geometry()), qPrintable(name));
        QVERIFY2(label->isVisible(), qPrintable(name));
        // The cast gives null for a label that is not a TRzLabel, which is then not held to its
        // size hint.
        if (qobject_cast<const TRzLabel *>(label)) {
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(name));
            QVERIFY2(label->height() >= label->sizeHint().height(), qPrintable(name));
        }
        // The label itself is skipped because a non-empty rectangle intersects itself. An empty
        // rectangle intersects nothing, so a label of no size can't fail here.
        for (const QLabel *other : labels) {
            if (other != label)
                QVERIFY2(!label->geometry().intersects(other->geometry()),
                    qPrintable(name + " on " + other->objectName()));
        }
    }
    QVERIFY(panel.contains(picture));
    // The line parts the values from the help link, below all of them.
    for (const QLabel *value :
        { static_cast<QLabel *>(about.lblCopyRight), static_cast<QLabel *>(about.lblVersion) })
        QVERIFY(value->geometry().bottom() < about.Shape1->y());
    QVERIFY(about.Shape1->y() < about.RzURLLabel1->y());
    QVERIFY(panel.contains(about.Shape1->geometry()));

    const QRect box = about.rect();
    QVERIFY(box.contains(about.RzPanel1->geometry()));
    QVERIFY(box.contains(about.RzPanel2->geometry()));
    QVERIFY(!about.RzPanel1->geometry().intersects(about.RzPanel2->geometry()));
    // The button is a child of RzPanel2, so it is measured against that panel's own rectangle and
    // not against the form's.
    QVERIFY(about.RzPanel2->rect().contains(about.btnClose->geometry()));
    // It still fits the smallest screen a party's laptop has.
    QVERIFY2(about.frameGeometry().width() <= 1024 && about.frameGeometry().height() <= 768,
        qPrintable(QStringLiteral("%1 x %2").arg(about.width()).arg(about.height())));
}

void TestAbout::closeButtonEndsTheModalShowing()
{
    FakeDesktop desktop;
    TfrmAbout about(nullptr, Values(QStringLiteral("2.13 ")), &desktop);
    // The second round shows that a box once closed can be run modally again. The list is declared
    // inside the loop, so values from the first round can't satisfy the second.
    for (int showing = 0; showing < 2; ++showing) {
        QStringList seen;
        // exec() blocks until the box closes, so the click has to be queued beforehand. A zero
        // timer fires only when exec's event loop runs, and by then the box is showing.
        QTimer::singleShot(0, &about, [&] {
            seen = ShownValues(about);
            QTest::mouseClick(about.btnClose, Qt::LeftButton);
        });
        about.exec();
        QVERIFY(!about.isVisible());
        // value() yields an empty string when the list is too short, so a timer that never ran
        // makes the comparison fail instead of reading out of range.
        QCOMPARE(seen.value(4), QStringLiteral("2.13 "));
    }
}

void TestAbout::centredOverTheOwner()
{
    QWidget owner;
    owner.setGeometry(100, 60, 1000, 700);
    owner.show();
    FakeDesktop desktop;
    TfrmAbout about(&owner, Values(QStringLiteral("2.00 ")), &desktop);
    about.show();
    // The box has the owner as its parent yet must stay a window of its own; otherwise its frame
    // would be given in the owner's coordinates and the centres could not be compared.
    QVERIFY(about.isWindow());
    const QPoint offset = about.frameGeometry().center() - owner.frameGeometry().center();
    // center() works in whole pixels, so the two centres may differ by one through rounding alone.
    QVERIFY2(offset.manhattanLength() <= 1, qPrintable(QString::number(offset.manhattanLength())));

    // Every showing centres it again.
    about.hide();
    // The owner moves about 200 pixels right and 140 down while the box is hidden, so a position
    // worked out only at the first showing would now be far off.
    owner.move(300, 200);
    about.show();
    const QPoint moved = about.frameGeometry().center() - owner.frameGeometry().center();
    QVERIFY(moved.manhattanLength() <= 1);
}

void TestAbout::linkLook()
{
    FakeDesktop desktop;
    TfrmAbout about(nullptr, Values(QStringLiteral("2.00 ")), &desktop);
    for (const TRzURLLabel *link : { about.lblEmail, about.lblHomePage, about.RzURLLabel1 }) {
        QVERIFY(link->font().underline());
        QCOMPARE(link->font().pixelSize(), 11);
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        // Compared with the form's own palette and not a fixed colour, so the check holds under
        // whatever colours the platform sets.
        QCOMPARE(link->palette().color(QPalette::WindowText),
            about.palette().color(QPalette::Highlight));
    }
}

void TestAbout::linkClick_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("address");
    QTest::newRow("e-mail") << "lblEmail" << true << "mailto:lottery@example.com";
    QTest::newRow("home page") << "lblHomePage" << true << "http://www.example.com";
    QTest::newRow("online help") << "RzURLLabel1" << true << QStringLiteral(TAVEL_MAKER_HELP);
    // Here the desktop refuses the address: the request must still be made, but the link must stay
    // unvisited and keep its colour.
    QTest::newRow("no handler") << "lblHomePage" << false << "http://www.example.com";
}

void TestAbout::linkClick()
{
    QFETCH(QString, label);
    QFETCH(bool, taken);
    QFETCH(QString, address);
    FakeDesktop desktop;
    desktop.answer = taken;
    TfrmAbout about(nullptr, Values(QStringLiteral("2.00 ")), &desktop);
    about.show();
    auto *link = about.findChild<TRzURLLabel *>(label);
    QVERIFY(link);
    // Kept from before any click, as a refused address must leave exactly this colour.
    const QColor before = link->palette().color(QPalette::WindowText);

    // A press elsewhere that ends on the label, or a right click, is no click.
    QTest::mouseClick(link, Qt::RightButton);
    QTest::mouseRelease(link, Qt::LeftButton);
    QVERIFY(desktop.opened.isEmpty());

    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(desktop.opened, QStringList { address });
    QCOMPARE(link->Visited(), taken);
    QCOMPARE(link->palette().color(QPalette::WindowText), taken ? kPurple : before);

    // A visited link still opens, and a refused one may be tried again, so in both cases a second
    // request joins the first.
    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(desktop.opened, QStringList({ address, address }));
}

void TestAbout::linkAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address");
    QTest::newRow("bare e-mail address") << "lottery@example.com"
                                         << "mailto:lottery@example.com";
    // The prefix is recognised in capitals and left as typed, neither doubled nor put in lower
    // case.
    QTest::newRow("mailto kept") << "MAILTO:a@example.com"
                                 << "MAILTO:a@example.com";
    QTest::newRow("host alone") << "www.example.com"
                                << "http://www.example.com";
    QTest::newRow("full address kept") << "https://www.example.com/help.htm"
                                       << "https://www.example.com/help.htm";
    // The blanks must go before the prefix is added, or they would end up inside the address.
    QTest::newRow("blanks around") << " www.example.com "
                                   << "http://www.example.com";
    QTest::newRow("empty") << ""
                           << "";
}

void TestAbout::linkAddress()
{
    QFETCH(QString, text);
    QFETCH(QString, address);
    QCOMPARE(TRzURLLabel::AddressOf(text), address);
}

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
