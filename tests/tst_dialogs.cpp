// The program's message boxes: each titled with the caption of the window it is shown from.

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "platform/dialogs.h"

namespace
{

const QString kCaption = QStringLiteral("年会抽奖 · 主会场");

enum class TBox { Error, Message, WarningCancel, Confirm, Choose };

// Makes the call on the system dialogs that belongs to the box kind. The answers of Confirm and
// Choose are dropped, because the test reads nothing but the title.
void Show(TBox box, QWidget *parent)
{
    IDialogs &dialogs = SystemDialogs();
    const QString text = QStringLiteral("中奖名单已导出");
    switch (box) {
    case TBox::Error:
        dialogs.ShowError(parent, text);
        break;
    case TBox::Message:
        dialogs.ShowMessage(parent, text);
        break;
    case TBox::WarningCancel:
        dialogs.ShowWarningCancel(parent, text);
        break;
    case TBox::Confirm:
        dialogs.Confirm(parent, text);
        break;
    case TBox::Choose:
        dialogs.Choose(parent, text, { QStringLiteral("重抽"), QStringLiteral("取消") });
        break;
    }
}

// The title of the box show opens, which is closed as soon as it is up; empty when none opened.
QString TitleOfBox(const std::function<void()> &show)
{
    QString title;
    QTimer closer;
    // A zero interval fires on each pass of an event loop, and that includes the nested loop a
    // modal box runs while the caller is blocked in show().
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // The timer can fire before the box is up or while something else is modal. It stays
        // running and looks again on the next pass.
        if (!box)
            return;
        title = box->windowTitle();
        // Stopped before the box is closed, so that no later tick looks at another modal widget.
        closer.stop();
        box->reject();
    });
    closer.start();
    // Blocks until the timer has rejected the box. If it opens none and returns at once, the title
    // is still empty.
    show();
    return title;
}

} // namespace

Q_DECLARE_METATYPE(TBox)

class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void titledByTheParentsWindow_data();
    void titledByTheParentsWindow();
};

void TestDialogs::initTestCase()
{
    // The application name is the title the rows without a usable caption expect.
    QCoreApplication::setApplicationName(QStringLiteral("tavelmira"));
}

void TestDialogs::titledByTheParentsWindow_data()
{
    QTest::addColumn<TBox>("box");
    QTest::addColumn<QString>("parent"); // "window", "control" (a button in the window), "none"
    QTest::addColumn<QString>("caption"); // the window's
    QTest::addColumn<QString>("title");

    // Five kinds of box with four parents each make 20 rows.
    const std::pair<TBox, const char *> boxes[] = { { TBox::Error, "error" },
        { TBox::Message, "message" }, { TBox::WarningCancel, "warning" },
        { TBox::Confirm, "confirm" }, { TBox::Choose, "choose" } };
    for (const auto &[box, name] : boxes) {
        QTest::addRow("%s from a window", name) << box << "window" << kCaption << kCaption;
        QTest::addRow("%s from a control of a window", name)
            << box << "control" << kCaption << kCaption;
        QTest::addRow("%s from a window without a caption", name)
            << box << "window" << QString() << "tavelmira";
        // The window still has its caption here, but the box gets no parent, so the caption must
        // not turn up in the title.
        QTest::addRow("%s without a window", name) << box << "none" << kCaption << "tavelmira";
    }
}

void TestDialogs::titledByTheParentsWindow()
{
    QFETCH(TBox, box);
    QFETCH(QString, parent);
    QFETCH(QString, caption);
    QFETCH(QString, title);

    QWidget window;
    window.setWindowTitle(caption);
    auto *button = new QPushButton(QStringLiteral("导出…"), &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // "none" becomes a null parent; the window is open all the same.
    QWidget *from = parent == u"window" ? &window : parent == u"control" ? button : nullptr;

    QCOMPARE(TitleOfBox([&] { Show(box, from); }), title);
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
