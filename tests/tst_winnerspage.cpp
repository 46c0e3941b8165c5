// The winners page on its own: what it is fed and what it shows, the prize editor and its
// refusals, the winners' list and its marks, and every signal the window answers.

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyleHints>
#include <QTableWidget>
#include <QTest>
#include <QTextCursor>

#include "core/language.h"
#include "widgets/winnerspage.h"

char *toString(const TPrize &prize)
{
    return QTest::toString(
        QStringLiteral("%1 %2/%3").arg(prize.name).arg(prize.count).arg(prize.perDraw));
}

namespace
{

const QString kUnsaved = QStringLiteral("尚未写入记录文件");

const QList<TPrize> kPrizes = { { QStringLiteral("三等奖"), 10, 5 },
    { QStringLiteral("二等奖"), 3, 1 }, { QStringLiteral("一等奖"), 1, 1 } };

TListedWinner Winner(
    const QString &name, const QString &time, bool absent = false, bool unsaved = false)
{
    TListedWinner winner;
    winner.row.time = time;
    winner.row.prize = QStringLiteral("三等奖");
    winner.row.name = name;
    winner.row.department = QStringLiteral("财务部");
    winner.row.photo = name + QStringLiteral(".jpg");
    winner.row.folder = QStringLiteral("/photos/");
    winner.row.status = kWon;
    winner.row.poolSize = 120;
    winner.absent = absent;
    winner.unsaved = unsaved;
    return winner;
}

// Newest first, as the window lists them: an unsaved winner, one who was absent, two more.
QList<TListedWinner> SomeWinners()
{
    return { Winner(
                 QStringLiteral("赵六"), QStringLiteral("2026-12-17T20:40:00+08:00"), false, true),
        Winner(QStringLiteral("王五"), QStringLiteral("2026-12-17T20:35:10+08:00"), true),
        Winner(QStringLiteral("李四"), QStringLiteral("2026-12-17T20:31:05+08:00")),
        Winner(QStringLiteral("张三"), QStringLiteral("2026-12-17T20:30:00+08:00")) };
}

// The main window's font, which the options panel's pages inherit.
QFont WindowFont()
{
    QFont font;
    font.setFamilies({ QStringLiteral("MS Sans Serif"), QStringLiteral("WenQuanYi Micro Hei") });
    font.setPixelSize(14);
    return font;
}

QPushButton *Button(const TWinnersPage &page, const QString &caption)
{
    const QList<QPushButton *> buttons = page.findChildren<QPushButton *>();
    for (QPushButton *button : buttons)
        if (button->text() == caption)
            return button;
    qFatal("no button %s on the page", qPrintable(caption));
}

QLabel *LabelShowing(const TWinnersPage &page, const QString &text)
{
    const QList<QLabel *> labels = page.findChildren<QLabel *>();
    for (QLabel *label : labels)
        if (label->text() == text)
            return label;
    return nullptr;
}

// A double-click as the system delivers it: press, release, double-click, release.
void DoubleClick(QTableWidget *table, QPoint at)
{
    QWidget *viewport = table->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
}

// Whether an editor of the table is open: the view hides its editors when it closes them.
bool EditorOpen(const QTableWidget *table)
{
    const QList<QWidget *> children = table->viewport()->findChildren<QWidget *>();
    for (const QWidget *child : children)
        if (child->isVisible()
            && (qobject_cast<const QLineEdit *>(child) || qobject_cast<const QSpinBox *>(child)))
            return true;
    return false;
}

QString Cell(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QStringLiteral("<none>");
}

// A page the size it has in the options panel, shown and active so that editors take the focus.
struct TShownPage {
    TWinnersPage page;
    TShownPage()
    {
        page.resize(220, 700);
        page.show();
        page.activateWindow();
        if (!QTest::qWaitForWindowActive(&page))
            qFatal("the page did not become active");
        page.SetPrizes(kPrizes, {}, 0);
    }
    QTableWidget *Prizes() const { return page.PrizeTable(); }

    void ClickRow(QTableView *table, int row)
    {
        const QRect cell = table->visualRect(table->model()->index(row, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // Opens the editor of a prize cell with F2, as the operator does.
    QWidget *OpenEditor(int row, int column)
    {
        Prizes()->setFocus();
        Prizes()->setCurrentCell(row, column);
        QTest::keyClick(Prizes(), Qt::Key_F2);
        return QApplication::focusWidget();
    }

    // Enter, then the editor's queued commit and close.
    bool Commit(QWidget *editor)
    {
        QTest::keyClick(editor, Qt::Key_Return);
        return QTest::qWaitFor([this] { return !EditorOpen(Prizes()); });
    }
};

QList<TPrize> Emitted(const QSignalSpy &spy)
{
    return spy.isEmpty() ? QList<TPrize>() : spy.last().at(0).value<QList<TPrize>>();
}

} // namespace

class TestWinnersPage : public QObject
{
    Q_OBJECT

private slots:
    void prizesShown();
    void feedingEmitsNothing();
    void winnersListed();
    void defaultSelection_data();
    void defaultSelection();
    void redrawTheSelected();
    void excludeBox();
    void exportAndNewParty();
    void numberEditor_data();
    void numberEditor();
    void nameEditor_data();
    void nameEditor();
    void renameKeepsTheNameItsWinnersCarry_data();
    void renameKeepsTheNameItsWinnersCarry();
    void addPrize();
    void editorOpenWhenThePageGoes();
    void removeAndMove_data();
    void removeAndMove();
    void choosePrize();
    void doubleClickChoosesWithoutEditing();
    void scrollsInAShortPanel_data();
    void scrollsInAShortPanel();
    void reportGrowsWithItsLines_data();
    void reportGrowsWithItsLines();
};

void TestWinnersPage::prizesShown()
{
    TWinnersPage page;
    page.SetCurrentPrize(QStringLiteral("二等奖  1 / 3"));
    page.SetPrizes(kPrizes, { QStringLiteral("[4]：Count 不是 1 以上的整数") }, 1);

    QVERIFY(LabelShowing(page, QStringLiteral("二等奖  1 / 3")));
    QVERIFY(LabelShowing(page, QStringLiteral("二等奖  1 / 3"))->font().bold());
    QTableWidget *table = page.PrizeTable();
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("奖项"));
    QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("名额"));
    QCOMPARE(table->horizontalHeaderItem(2)->text(), QStringLiteral("每次"));
    for (int row = 0; row < kPrizes.size(); ++row) {
        QCOMPARE(Cell(table, row, 0), kPrizes[row].name);
        QCOMPARE(table->item(row, 1)->data(Qt::EditRole).toInt(), kPrizes[row].count);
        QCOMPARE(table->item(row, 2)->data(Qt::EditRole).toInt(), kPrizes[row].perDraw);
        // the prize the next draw is for stands out
        QCOMPARE(table->item(row, 0)->font().bold(), row == 1);
    }
    QLabel *problems = LabelShowing(page, QStringLiteral("[4]：Count 不是 1 以上的整数"));
    QVERIFY(problems);
    QVERIFY(problems->isVisibleTo(&page));

    // a list without problems and without a current prize
    page.SetPrizes(kPrizes.mid(0, 2), {}, std::nullopt);
    QCOMPARE(table->rowCount(), 2);
    QVERIFY(!problems->isVisibleTo(&page));
    QVERIFY(!table->item(1, 0)->font().bold());
    page.SetCurrentPrize(QStringLiteral("没有奖项"));
    QVERIFY(LabelShowing(page, QStringLiteral("没有奖项")));

    page.SetReport({ QStringLiteral("没有照片的名字：孙七"), QStringLiteral("无法读取：x.jpg") });
    auto *report = page.findChild<QPlainTextEdit *>();
    QVERIFY(report);
    QVERIFY(report->isReadOnly());
    QCOMPARE(report->toPlainText(), QStringLiteral("没有照片的名字：孙七\n无法读取：x.jpg"));
}

// The window feeds the page after every signal: feeding must not look like the operator's work.
void TestWinnersPage::feedingEmitsNothing()
{
    TShownPage shown;
    QSignalSpy edited(&shown.page, &TWinnersPage::PrizesEdited);
    QSignalSpy chosen(&shown.page, &TWinnersPage::PrizeChosen);
    QSignalSpy excluded(&shown.page, &TWinnersPage::ExcludeWinnersToggled);
    QSignalSpy redraw(&shown.page, &TWinnersPage::RedrawAbsent);
    shown.ClickRow(shown.Prizes(), 2);

    QList<TPrize> changed = kPrizes;
    changed[2].count = 2;
    shown.page.SetPrizes(changed, { QStringLiteral("problem") }, 2);
    shown.page.SetPrizes(changed, {}, 1);
    shown.page.SetExcludeWinners(true);
    shown.page.SetWinners(SomeWinners());
    shown.page.SetCurrentPrize(QStringLiteral("一等奖  0 / 2"));

    QVERIFY(edited.isEmpty());
    QVERIFY(chosen.isEmpty());
    QVERIFY(excluded.isEmpty());
    QVERIFY(redraw.isEmpty());
    // rewritten in place: the operator's selection stays
    QCOMPARE(shown.Prizes()->currentRow(), 2);
    QCOMPARE(shown.Prizes()->item(2, 1)->data(Qt::EditRole).toInt(), 2);
}

void TestWinnersPage::winnersListed()
{
    TWinnersPage page;
    page.SetWinners(SomeWinners());
    QTableView *table = page.WinnersTable();
    const QAbstractItemModel *model = table->model();
    QCOMPARE(model->rowCount(), 4);
    const QStringList headers = { QStringLiteral("奖项"), QStringLiteral("姓名"),
        QStringLiteral("部门"), QStringLiteral("时间") };
    for (int column = 0; column < headers.size(); ++column)
        QCOMPARE(model->headerData(column, Qt::Horizontal).toString(), headers[column]);
    auto cell = [&](int row, int column, int role = Qt::DisplayRole) {
        return model->index(row, column).data(role);
    };

    // newest first, in the order given
    QCOMPARE(cell(0, 1).toString(), QStringLiteral("赵六"));
    QCOMPARE(cell(1, 1).toString(), QStringLiteral("王五(缺席)"));
    QCOMPARE(cell(2, 1).toString(), QStringLiteral("李四"));
    QCOMPARE(cell(3, 1).toString(), QStringLiteral("张三"));
    QCOMPARE(cell(2, 0).toString(), QStringLiteral("三等奖"));
    QCOMPARE(cell(2, 2).toString(), QStringLiteral("财务部"));
    // the time of day as written, whatever this computer's zone
    QCOMPARE(cell(2, 3).toString(), QStringLiteral("20:31:05"));
    // the unsaved mark on the time, whose column is never cut short
    QCOMPARE(cell(0, 3).toString(), QStringLiteral("20:40:00*"));

    // the unsaved one says so on every cell; the others do not
    for (int column = 0; column < 4; ++column) {
        QVERIFY(cell(0, column, Qt::ToolTipRole).toString().contains(kUnsaved));
        QVERIFY(!cell(2, column, Qt::ToolTipRole).toString().contains(kUnsaved));
    }
    // the narrow columns cut names short: the tip has the whole row
    QVERIFY(
        cell(2, 3, Qt::ToolTipRole).toString().contains(QStringLiteral("李四 · 财务部 · 三等奖")));
    QVERIFY(cell(2, 3, Qt::ToolTipRole).toString().contains(QStringLiteral("李四.jpg")));
    // the absent one is greyed across the row, the others keep the table's colour
    for (int column = 0; column < 4; ++column) {
        const QBrush absent = cell(1, column, Qt::ForegroundRole).value<QBrush>();
        QVERIFY(absent.style() != Qt::NoBrush);
        QVERIFY(absent.color().lightness() > table->palette().color(QPalette::Text).lightness());
        QVERIFY(!cell(2, column, Qt::ForegroundRole).isValid());
    }

    // both marks at once, and a time that is not one
    TListedWinner odd = Winner(QStringLiteral("孙七"), QStringLiteral("昨晚"), true, true);
    page.SetWinners({ odd });
    QCOMPARE(cell(0, 1).toString(), QStringLiteral("孙七(缺席)"));
    QCOMPARE(cell(0, 3).toString(), QStringLiteral("昨晚*"));
}

void TestWinnersPage::defaultSelection_data()
{
    QTest::addColumn<QList<bool>>("absent"); // newest first
    QTest::addColumn<int>("selected");

    QTest::newRow("newest") << QList<bool> { false, false, false } << 0;
    QTest::newRow("newest absent") << QList<bool> { true, false, false } << 1;
    QTest::newRow("two absent") << QList<bool> { true, true, false } << 2;
    QTest::newRow("all absent") << QList<bool> { true, true } << -1;
    QTest::newRow("none") << QList<bool> {} << -1;
}

void TestWinnersPage::defaultSelection()
{
    QFETCH(QList<bool>, absent);
    QFETCH(int, selected);

    TWinnersPage page;
    QList<TListedWinner> winners;
    for (int i = 0; i < absent.size(); ++i)
        winners << Winner(QStringLiteral("W%1").arg(i), QString(), absent[i]);
    page.SetWinners(winners);
    QCOMPARE(page.SelectedWinner(), selected);
    QCOMPARE(page.WinnersTable()->currentIndex().row(), selected);
    QCOMPARE(page.RedrawButton()->isEnabled(), selected >= 0);
    QCOMPARE(page.ExportButton()->isEnabled(), true);
}

void TestWinnersPage::redrawTheSelected()
{
    TShownPage shown;
    shown.page.SetWinners(SomeWinners());
    QSignalSpy redraw(&shown.page, &TWinnersPage::RedrawAbsent);
    QTableView *table = shown.page.WinnersTable();

    QTest::mouseClick(shown.page.RedrawButton(), Qt::LeftButton);
    QCOMPARE(redraw.size(), 1);
    QCOMPARE(redraw.last().at(0).toInt(), 0);

    shown.ClickRow(table, 3);
    QCOMPARE(shown.page.SelectedWinner(), 3);
    QTest::mouseClick(shown.page.RedrawButton(), Qt::LeftButton);
    QCOMPARE(redraw.size(), 2);
    QCOMPARE(redraw.last().at(0).toInt(), 3);

    // one already marked absent is not redrawn twice
    shown.ClickRow(table, 1);
    QCOMPARE(shown.page.SelectedWinner(), 1);
    QVERIFY(!shown.page.RedrawButton()->isEnabled());
    QTest::mouseClick(shown.page.RedrawButton(), Qt::LeftButton);
    QCOMPARE(redraw.size(), 2);

    // a new list selects its newest winner again
    shown.page.SetWinners(SomeWinners().mid(2));
    QCOMPARE(shown.page.SelectedWinner(), 0);
    QVERIFY(shown.page.RedrawButton()->isEnabled());
}

void TestWinnersPage::excludeBox()
{
    TShownPage shown;
    QCheckBox *box = shown.page.ExcludeBox();
    QCOMPARE(box->text(), QStringLiteral("中奖者不再参加抽奖"));
    QLabel *note = LabelShowing(shown.page, QStringLiteral("缺席者仍不再参加抽奖"));
    QVERIFY(note);
    QSignalSpy toggled(&shown.page, &TWinnersPage::ExcludeWinnersToggled);
    QVERIFY(!note->isVisible());

    shown.page.SetExcludeWinners(true);
    QVERIFY(box->isChecked());
    QVERIFY(note->isVisible());
    QVERIFY(toggled.isEmpty());

    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(toggled.size(), 1);
    QCOMPARE(toggled.last().at(0).toBool(), false);
    QVERIFY(!note->isVisible());

    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(toggled.size(), 2);
    QCOMPARE(toggled.last().at(0).toBool(), true);
    QVERIFY(note->isVisible());

    shown.page.SetExcludeWinners(false);
    QVERIFY(!note->isVisible());
    QCOMPARE(toggled.size(), 2);
}

void TestWinnersPage::exportAndNewParty()
{
    TShownPage shown;
    QSignalSpy exported(&shown.page, &TWinnersPage::ExportRequested);
    QSignalSpy newParty(&shown.page, &TWinnersPage::NewPartyRequested);
    QCOMPARE(shown.page.ExportButton(), Button(shown.page, QStringLiteral("导出…")));
    QCOMPARE(shown.page.NewPartyButton(), Button(shown.page, QStringLiteral("新的一场")));
    QCOMPARE(shown.page.RedrawButton(), Button(shown.page, QStringLiteral("缺席重抽")));

    QTest::mouseClick(shown.page.ExportButton(), Qt::LeftButton);
    QCOMPARE(exported.size(), 1);
    QVERIFY(newParty.isEmpty());
    QTest::mouseClick(shown.page.NewPartyButton(), Qt::LeftButton);
    QCOMPARE(newParty.size(), 1);
    QCOMPARE(exported.size(), 1);
}

void TestWinnersPage::numberEditor_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("value"); // what the cell holds afterwards (row 1 starts at 3 / 1)

    QTest::newRow("count") << 1 << "250" << 250;
    QTest::newRow("count at most") << 1 << "100000" << 100000;
    // the digit that would pass the limit is not taken
    QTest::newRow("count past most") << 1 << "123456" << 12345;
    QTest::newRow("count zero") << 1 << "0" << 3;
    // the minus sign is not taken, the digit after it is
    QTest::newRow("count negative") << 1 << "-5" << 5;
    QTest::newRow("count letters") << 1 << "abc" << 3;
    QTest::newRow("per draw") << 2 << "7" << 7;
    QTest::newRow("per draw at most") << 2 << "500" << 500;
    QTest::newRow("per draw past most") << 2 << "501" << 50;
    QTest::newRow("per draw zero") << 2 << "0" << 1;
}

// Through the table's real editor: F2, the keys, Enter.
void TestWinnersPage::numberEditor()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(int, value);

    TShownPage shown;
    QSignalSpy edited(&shown.page, &TWinnersPage::PrizesEdited);
    const int before = shown.Prizes()->item(1, column)->data(Qt::EditRole).toInt();
    auto *spin = qobject_cast<QSpinBox *>(shown.OpenEditor(1, column));
    QVERIFY(spin);
    QCOMPARE(spin->value(), before);
    QTest::keyClicks(spin, typed);
    QVERIFY(shown.Commit(spin));

    QCOMPARE(shown.Prizes()->item(1, column)->data(Qt::EditRole).toInt(), value);
    if (value == before) {
        QVERIFY(edited.isEmpty());
    } else {
        QCOMPARE(edited.size(), 1);
        QList<TPrize> expected = kPrizes;
        (column == 1 ? expected[1].count : expected[1].perDraw) = value;
        QCOMPARE(Emitted(edited), expected);
    }
}

void TestWinnersPage::nameEditor_data()
{
    QTest::addColumn<QString>("typed"); // "\b" alone: the name erased
    QTest::addColumn<QString>("name"); // the name afterwards
    QTest::addColumn<QString>("note"); // the refusal shown, empty when taken

    // Space is text here, not the draw's key
    QTest::newRow("space") << "Grand Prize 2"
                           << "Grand Prize 2"
                           << "";
    QTest::newRow("blanks around") << "  Lucky  "
                                   << "Lucky"
                                   << "";
    QTest::newRow("empty") << "\b"
                           << "二等奖"
                           << "奖项名称不能为空";
    QTest::newRow("blank") << "   "
                           << "二等奖"
                           << "奖项名称不能为空";
}

void TestWinnersPage::nameEditor()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QFETCH(QString, note);

    TShownPage shown;
    QSignalSpy edited(&shown.page, &TWinnersPage::PrizesEdited);
    auto *line = qobject_cast<QLineEdit *>(shown.OpenEditor(1, 0));
    QVERIFY(line);
    QCOMPARE(line->text(), QStringLiteral("二等奖"));
    if (typed == QStringLiteral("\b"))
        QTest::keyClick(line, Qt::Key_Backspace);
    else
        QTest::keyClicks(line, typed);
    QVERIFY(shown.Commit(line));

    QCOMPARE(Cell(shown.Prizes(), 1, 0), name);
    QLabel *refusal = note.isEmpty() ? nullptr : LabelShowing(shown.page, note);
    if (note.isEmpty()) {
        QCOMPARE(edited.size(), 1);
        QList<TPrize> expected = kPrizes;
        expected[1].name = name;
        QCOMPARE(Emitted(edited), expected);
    } else {
        QVERIFY(edited.isEmpty());
        QVERIFY(refusal);
        QVERIFY(refusal->isVisible());
    }
}

void TestWinnersPage::renameKeepsTheNameItsWinnersCarry_data()
{
    QTest::addColumn<QString>("winnersPrize"); // the prize the listed winner carries
    QTest::addColumn<QStringList>("formerNames"); // of the renamed 二等奖

    QTest::newRow("a winner of it") << "二等奖" << QStringList { "二等奖" };
    QTest::newRow("winners of another prize only") << "三等奖" << QStringList();
}

void TestWinnersPage::renameKeepsTheNameItsWinnersCarry()
{
    QFETCH(QString, winnersPrize);
    QFETCH(QStringList, formerNames);

    TShownPage shown;
    TListedWinner winner = Winner(QStringLiteral("张三"), QStringLiteral("2026-12-17T20:31:05"));
    winner.row.prize = winnersPrize;
    shown.page.SetWinners({ winner });
    QSignalSpy edited(&shown.page, &TWinnersPage::PrizesEdited);
    auto *line = qobject_cast<QLineEdit *>(shown.OpenEditor(1, 0));
    QVERIFY(line);
    line->setText(QStringLiteral("特别奖"));
    QVERIFY(shown.Commit(line));

    QList<TPrize> expected = kPrizes;
    expected[1].name = QStringLiteral("特别奖");
    expected[1].formerNames = formerNames;
    QCOMPARE(Emitted(edited), expected);

    // Another prize may not take the old name while winners carry it as this one's.
    line = qobject_cast<QLineEdit *>(shown.OpenEditor(2, 0));
    QVERIFY(line);
    line->setText(QStringLiteral("二等奖"));
    QVERIFY(shown.Commit(line));
    QCOMPARE(Cell(shown.Prizes(), 2, 0), formerNames.isEmpty() ? "二等奖" : "一等奖");
    QCOMPARE(LabelShowing(shown.page,
                 QStringLiteral("“二等奖”是奖项“特别奖”改名前的名称，已有中奖者，不能再用"))
            != nullptr,
        !formerNames.isEmpty());
}

// A prize name the list already has is refused: the record counts winners by the prize's name.
// The refusal goes away with the next edit that is taken.
void TestWinnersPage::addPrize()
{
    TShownPage shown;
    QSignalSpy edited(&shown.page, &TWinnersPage::PrizesEdited);
    QTest::mouseClick(Button(shown.page, QStringLiteral("添加")), Qt::LeftButton);
    QCOMPARE(edited.size(), 1);
    QList<TPrize> expected = kPrizes;
    expected.append({ QStringLiteral("新奖项"), 1, 1 });
    QCOMPARE(Emitted(edited), expected);
    QCOMPARE(shown.Prizes()->rowCount(), 4);

    // the new prize's name is open for typing
    auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(line);
    QCOMPARE(line->text(), QStringLiteral("新奖项"));
    QTest::keyClicks(line, "Grand");
    QVERIFY(shown.Commit(line));
    QCOMPARE(edited.size(), 2);
    expected[3].name = QStringLiteral("Grand");
    QCOMPARE(Emitted(edited), expected);

    // a second one gets a name of its own
    QTest::mouseClick(Button(shown.page, QStringLiteral("添加")), Qt::LeftButton);
    line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(line);
    QCOMPARE(line->text(), QStringLiteral("新奖项"));
    QTest::keyClick(line, Qt::Key_Escape);
    QTest::mouseClick(Button(shown.page, QStringLiteral("添加")), Qt::LeftButton);
    QCOMPARE(edited.size(), 4);
    QCOMPARE(Emitted(edited).last().name, QStringLiteral("新奖项2"));
    line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(line);

    // and cannot take a name already in the list
    QTest::keyClicks(line, "Grand");
    QVERIFY(shown.Commit(line));
    QCOMPARE(edited.size(), 4);
    QCOMPARE(Cell(shown.Prizes(), 5, 0), QStringLiteral("新奖项2"));
    QLabel *refusal = LabelShowing(shown.page, QStringLiteral("已有奖项“Grand”，奖项名称不能重复"));
    QVERIFY(refusal);
    QVERIFY(refusal->isVisible());

    line = qobject_cast<QLineEdit *>(shown.OpenEditor(5, 0));
    QVERIFY(line);
    QTest::keyClicks(line, "Bonus");
    QVERIFY(shown.Commit(line));
    QCOMPARE(Emitted(edited).last().name, QStringLiteral("Bonus"));
    QVERIFY(!refusal->isVisible());
}

// The window may close with an editor open: the page's end drops the edit rather than sending it
// from a page that is no longer whole.
void TestWinnersPage::editorOpenWhenThePageGoes()
{
    auto *shown = new TShownPage;
    QSignalSpy edited(&shown->page, &TWinnersPage::PrizesEdited);
    auto *line = qobject_cast<QLineEdit *>(shown->OpenEditor(0, 0));
    QVERIFY(line);
    QTest::keyClicks(line, "Late");
    delete shown;
    QVERIFY(edited.isEmpty());
}

void TestWinnersPage::removeAndMove_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QList<int>>("order"); // kPrizes' indexes afterwards, empty: no change
    QTest::addColumn<int>("selected"); // the row selected afterwards

    QTest::newRow("remove first") << 0 << "删除" << QList<int> { 1, 2 } << 0;
    QTest::newRow("remove last") << 2 << "删除" << QList<int> { 0, 1 } << 1;
    QTest::newRow("up") << 1 << "上移" << QList<int> { 1, 0, 2 } << 0;
    QTest::newRow("down") << 1 << "下移" << QList<int> { 0, 2, 1 } << 2;
    QTest::newRow("down from last") << 2 << "下移" << QList<int> {} << 2;
    QTest::newRow("up from first") << 0 << "上移" << QList<int> {} << 0;
}

void TestWinnersPage::removeAndMove()
{
    QFETCH(int, row);
    QFETCH(QString, button);
    QFETCH(QList<int>, order);
    QFETCH(int, selected);

    TShownPage shown;
    // the current prize's mark goes with it
    shown.page.SetPrizes(kPrizes, {}, 1);
    QSignalSpy edited(&shown.page, &TWinnersPage::PrizesEdited);
    shown.ClickRow(shown.Prizes(), row);
    QPushButton *pressed = Button(shown.page, button);
    QCOMPARE(pressed->isEnabled(), !order.isEmpty());
    QTest::mouseClick(pressed, Qt::LeftButton);

    if (order.isEmpty()) {
        QVERIFY(edited.isEmpty());
    } else {
        QList<TPrize> expected;
        for (int index : order)
            expected << kPrizes[index];
        QCOMPARE(edited.size(), 1);
        QCOMPARE(Emitted(edited), expected);
        for (int r = 0; r < order.size(); ++r) {
            QCOMPARE(Cell(shown.Prizes(), r, 0), kPrizes[order[r]].name);
            QCOMPARE(shown.Prizes()->item(r, 0)->font().bold(), order[r] == 1);
        }
    }
    QCOMPARE(shown.Prizes()->currentRow(), selected);
    QCOMPARE(Button(shown.page, QStringLiteral("上移"))->isEnabled(), selected > 0);
    QCOMPARE(Button(shown.page, QStringLiteral("下移"))->isEnabled(),
        selected < shown.Prizes()->rowCount() - 1);

    // removing every prize leaves nothing to remove, move or choose
    while (shown.Prizes()->rowCount() > 0) {
        shown.ClickRow(shown.Prizes(), 0);
        QTest::mouseClick(Button(shown.page, QStringLiteral("删除")), Qt::LeftButton);
    }
    QVERIFY(Emitted(edited).isEmpty());
    for (const char *caption : { "删除", "上移", "下移", "设为当前" })
        QVERIFY2(!Button(shown.page, QString::fromUtf8(caption))->isEnabled(), caption);
    QVERIFY(Button(shown.page, QStringLiteral("添加"))->isEnabled());
}

void TestWinnersPage::choosePrize()
{
    TShownPage shown;
    QSignalSpy chosen(&shown.page, &TWinnersPage::PrizeChosen);
    shown.ClickRow(shown.Prizes(), 2);
    QTest::mouseClick(Button(shown.page, QStringLiteral("设为当前")), Qt::LeftButton);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.last().at(0).toInt(), 2);

    const QRect cell = shown.Prizes()->visualRect(shown.Prizes()->model()->index(1, 1));
    DoubleClick(shown.Prizes(), cell.center());
    QCOMPARE(chosen.size(), 2);
    QCOMPARE(chosen.last().at(0).toInt(), 1);
}

// A click into a selected cell starts editing; the double-click that chooses the prize must not.
void TestWinnersPage::doubleClickChoosesWithoutEditing()
{
    TShownPage shown;
    QSignalSpy chosen(&shown.page, &TWinnersPage::PrizeChosen);
    shown.ClickRow(shown.Prizes(), 1);
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    const QRect cell = shown.Prizes()->visualRect(shown.Prizes()->model()->index(1, 0));
    DoubleClick(shown.Prizes(), cell.center());
    QCOMPARE(chosen.size(), 1);
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
    QVERIFY(!EditorOpen(shown.Prizes()));
    QVERIFY(!qobject_cast<QLineEdit *>(QApplication::focusWidget()));

    // while a single click into it does
    QTest::mouseClick(shown.Prizes()->viewport(), Qt::LeftButton, {}, cell.center());
    QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
}

void TestWinnersPage::scrollsInAShortPanel_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("scrolls");
    QTest::addColumn<bool>("english"); // the page made in English, whose captions are longer

    for (const bool english : { false, true }) {
        const char *language = english ? ", English" : "";
        // the page in the options panel of a window of the default size (1028 x 750)
        QTest::addRow("default window%s", language)
            << QSize(226, 567) << "二等奖  1 / 3" << false << english;
        // a long prize name takes a second line
        QTest::addRow("tall%s", language)
            << QSize(226, 900) << "特别奖（董事长加码）  0 / 1" << false << english;
        QTest::addRow("short%s", language)
            << QSize(220, 300) << "特别奖（董事长加码）  0 / 1" << true << english;
    }
}

// The page in the options panel's width: nothing clipped or cut short, a scroll bar only when the
// window is short.
void TestWinnersPage::scrollsInAShortPanel()
{
    QFETCH(QSize, size);
    QFETCH(QString, current);
    QFETCH(bool, scrolls);
    QFETCH(bool, english);
    QVERIFY(Language::Apply(english ? Language::TLanguage::English : Language::TLanguage::Chinese,
        QStringLiteral(TAVEL_DIST_DIR "/translations"), {}));
    const auto chinese
        = qScopeGuard([] { Language::Apply(Language::TLanguage::Chinese, QString(), {}); });

    TWinnersPage page;
    page.setFont(WindowFont());
    page.SetCurrentPrize(current);
    page.SetPrizes(kPrizes, { QStringLiteral("[4]：Count 不是 1 以上的整数") }, 0);
    page.SetWinners(SomeWinners());
    page.SetExcludeWinners(true);
    page.resize(size);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    auto *area = page.findChild<QScrollArea *>();
    QVERIFY(area);
    QTRY_COMPARE(area->verticalScrollBar()->isVisible(), scrolls);
    QVERIFY(!area->horizontalScrollBar()->isVisible());
    QWidget *content = area->widget();
    QVERIFY(content->width() <= area->viewport()->width());

    const QList<QWidget *> widgets = content->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (!widget->isVisibleTo(content) || widget->parentWidget() != content)
            continue;
        const QRect place = widget->geometry();
        QVERIFY2(place.left() >= 0 && place.right() < content->width()
                && place.bottom() < content->height(),
            qPrintable(widget->metaObject()->className()));
    }
    const QList<QPushButton *> buttons = content->findChildren<QPushButton *>();
    for (QPushButton *button : buttons)
        QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
    const QList<QLabel *> labels = content->findChildren<QLabel *>();
    for (QLabel *label : labels)
        if (label->isVisibleTo(content))
            QVERIFY2(label->height() >= label->heightForWidth(label->width())
                    && label->width() >= label->minimumSizeHint().width(),
                qPrintable(label->text()));
    // the times are never cut short, and the report shows whole lines
    QTableView *winners = page.WinnersTable();
    QVERIFY(winners->columnWidth(3)
        >= winners->fontMetrics().horizontalAdvance(QStringLiteral("20:40:00*")));
    auto *report = content->findChild<QPlainTextEdit *>();
    QVERIFY(report->viewport()->height() >= 3 * report->fontMetrics().lineSpacing());
}

void TestWinnersPage::reportGrowsWithItsLines_data()
{
    QTest::addColumn<QStringList>("before"); // the report shown first
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("mostLines"); // the box is shorter than one line more than this
    QTest::addColumn<bool>("scrolls");

    auto lines = [](int count) {
        QStringList report;
        for (int i = 1; i <= count; ++i)
            report << QStringLiteral("没有名字的照片：%1.jpg").arg(i);
        return report;
    };
    // Wider than the panel: each takes several lines there.
    const QString wide = QStringLiteral("无法读取：") + QStringLiteral("年会照片").repeated(10)
        + QStringLiteral(".jpg");

    QTest::newRow("one line, room for three") << QStringList() << lines(1) << 3 << false;
    QTest::newRow("eight lines, all in sight") << QStringList() << lines(8) << 8 << false;
    QTest::newRow("wrapped lines count as the lines they take")
        << QStringList() << QStringList { wide, lines(1)[0], wide } << 10 << false;
    QTest::newRow("thirty lines: ten, then scrolling") << QStringList() << lines(30) << 10 << true;
    QTest::newRow("a shorter report shrinks it again") << lines(30) << lines(2) << 3 << false;
}

// The report grows with its lines so that a few more than three are read without scrolling; a
// long one stops at ten lines and scrolls.
void TestWinnersPage::reportGrowsWithItsLines()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, lines);
    QFETCH(int, mostLines);
    QFETCH(bool, scrolls);

    TShownPage shown;
    auto *report = shown.page.findChild<QPlainTextEdit *>();
    QVERIFY(report);
    if (!before.isEmpty()) {
        shown.page.SetReport(before);
        QTRY_COMPARE(report->height(), report->maximumHeight());
    }
    shown.page.SetReport(lines);
    // the page's layout has given the box the height it asked for
    QTRY_COMPARE(report->height(), report->maximumHeight());

    // a line as the box lays it out (its Chinese fallback font is taller than its own)
    QTextCursor end(report->document());
    const int lineHeight = report->cursorRect(end).height();
    const int height = report->viewport()->height();
    QVERIFY2(height >= 3 * lineHeight, qPrintable(QString::number(height)));
    QVERIFY2(height < (mostLines + 1) * lineHeight, qPrintable(QString::number(height)));
    QCOMPARE(report->verticalScrollBar()->maximum() > 0, scrolls);
    if (!scrolls) {
        // the end of the last line is in sight
        end.movePosition(QTextCursor::End);
        QVERIFY(report->cursorRect(end).bottom() < height);
    }
    QVERIFY(report->isReadOnly());
}

QTEST_MAIN(TestWinnersPage)
#include "tst_winnerspage.moc"
