// The prize editor of the winners page through the real window: what it writes to the prize list
// keeps the record's winners with their prize and keeps the lines of the file it does not know;
// the selected prize's rules and its own music and background are set there.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "core/winnersrecord.h"
#include "widgets/winnerspage.h"
#include "windowsupport.h"

namespace
{

QStringList RecordedPrizes(TestInstall &install)
{
    QStringList prizes;
    for (const TWinnerRow &row : RecordRows(install.Path("Records/winners.csv")))
        prizes << row.prize;
    return prizes;
}

QString PrizesText(TestInstall &install)
{
    return QString::fromUtf8(TestFiles::Read(install.Path("Setting/PRIZES.INI")));
}

QPushButton *Button(TWinnersPage &page, const QString &text)
{
    const QList<QPushButton *> buttons = page.findChildren<QPushButton *>();
    for (QPushButton *button : buttons)
        if (button->text() == text)
            return button;
    return nullptr;
}

} // namespace

class TestPrizeEditor : public QObject
{
    Q_OBJECT
private slots:
    void renamedPrizeKeepsItsWinner();
    void addKeepsWhatTheFileHas();
    void rulesOfTheSelectedPrize();
    void filesOfTheSelectedPrize();
};

void TestPrizeEditor::renamedPrizeKeepsItsWinner()
{
    TestInstall install;
    install.AddDefaults(4);
    TestFiles::Write(install.Path("Setting/PRIZES.INI"),
        QStringLiteral("[1]\nName=一等奖\nCount=1\n[2]\nName=二等奖\nCount=2\n").toUtf8());
    install.WriteOptions("[General]\nbolExcludeWinners=True\n");
    auto frm = StartManual(install);
    DrawOnce(*frm);
    QCOMPARE(frm->PrizeLine()->text(), QStringLiteral("一等奖  1 / 1"));

    // The operator renames the prize in its cell, as a committed edit does.
    QTableWidget *table = frm->WinnersPage()->PrizeTable();
    table->item(0, 0)->setText(QStringLiteral("iPhone"));
    QVERIFY(install.dialogs.Texts("error").isEmpty());
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("iPhone"));
    QVERIFY(PrizesText(install).contains(QStringLiteral("Name=iPhone")));
    // The count column shows each prize's progress; the file keeps the count alone.
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("1/1"));
    QCOMPARE(table->item(1, 1)->text(), QStringLiteral("0/2"));
    QVERIFY(PrizesText(install).contains(QStringLiteral("Count=1\n")));
    // The winner on the stage won the prize under its new name.
    QCOMPARE(frm->PrizeLine()->text(), QStringLiteral("iPhone  1 / 1"));

    DrawOnce(*frm);
    QCOMPARE(RecordedPrizes(install), QStringList({ "一等奖", "二等奖" }));
    QCOMPARE(table->item(1, 1)->text(), QStringLiteral("1/2"));
    QCOMPARE(frm->PrizeLine()->text(), QStringLiteral("二等奖  1 / 2"));

    // The next start reads the same from the files.
    frm.reset();
    auto again = StartManual(install);
    QCOMPARE(again->PrizeLine()->text(), QStringLiteral("二等奖  1 / 2"));
    DrawOnce(*again);
    QCOMPARE(again->PrizeLine()->text(), QStringLiteral("二等奖  2 / 2"));
    QCOMPARE(RecordedPrizes(install), QStringList({ "一等奖", "二等奖", "二等奖" }));
}

void TestPrizeEditor::addKeepsWhatTheFileHas()
{
    TestInstall install;
    install.AddDefaults(3);
    const QString before = QStringLiteral("; 年会奖项，行政部维护\n"
                                          "[1]\nName=一等奖\nCount=1\nSponsor=某公司\n\n"
                                          "[2]\nName=二等奖\nCount=2\nGroups=研发部;销售部\n"
                                          "Repeat=True\n\n"
                                          "[3]\nName=三等奖\nCount=待定\n");
    TestFiles::Write(install.Path("Setting/PRIZES.INI"), before.toUtf8());
    auto frm = StartManual(install);
    TWinnersPage &page = *frm->WinnersPage();
    QPushButton *add = Button(page, QStringLiteral("添加"));
    QVERIFY(add);
    add->click();

    QVERIFY(install.dialogs.Texts("error").isEmpty());
    const QString after = PrizesText(install);
    QVERIFY2(after.contains(QStringLiteral("; 年会奖项，行政部维护\n")), qPrintable(after));
    QVERIFY2(after.contains(QStringLiteral("Sponsor=某公司\n")), qPrintable(after));
    // Who may win a prize is no column of the table, and an edit keeps it.
    QVERIFY2(
        after.contains(QStringLiteral("Groups=研发部;销售部\nRepeat=True\n")), qPrintable(after));
    QVERIFY2(after.contains(QStringLiteral("[3]\nName=三等奖\nCount=待定\n")), qPrintable(after));
    QVERIFY2(after.contains(QStringLiteral("[4]\nName=新奖项\nCount=1\nPerDraw=1\n")),
        qPrintable(after));
    // The page shows the new prize, and the bad section is still reported.
    QCOMPARE(page.PrizeTable()->rowCount(), 3);
    QCOMPARE(page.PrizeTable()->item(2, 0)->text(), QStringLiteral("新奖项"));
    bool reported = false;
    const QList<QLabel *> labels = page.findChildren<QLabel *>();
    for (const QLabel *label : labels)
        reported
            = reported || label->text().contains(QStringLiteral("[3]：Count 不是 1 以上的整数"));
    QVERIFY(reported);
}

// The selected prize's groups and repeat rule are set on the page, written to the file, and the
// next draw follows them.
void TestPrizeEditor::rulesOfTheSelectedPrize()
{
    TestInstall install;
    install.AddDefaults(3);
    TestFiles::Write(install.Path("photos/names.csv"),
        QStringLiteral("照片,姓名,部门\np01.jpg,张伟,市场部\np02.jpg,李娜,研发部\n").toUtf8());
    TestFiles::Write(install.Path("Setting/PRIZES.INI"),
        QStringLiteral("[1]\nName=一等奖\nCount=1\n[2]\nName=二等奖\nCount=2\n").toUtf8());
    auto frm = StartManual(install);
    TWinnersPage &page = *frm->WinnersPage();
    QCOMPARE(frm->Pool().size(), 3);
    page.PrizeTable()->selectRow(0);
    QVERIFY(page.PrizeGroupsField()->isEnabled());
    QVERIFY(page.PrizeGroupsField()->text().isEmpty());

    page.PrizeGroupsField()->setText(QStringLiteral(" 研发部 ；市场部"));
    emit page.PrizeGroupsField()->editingFinished();
    QVERIFY2(PrizesText(install).contains(QStringLiteral("Groups=研发部;市场部\n")),
        qPrintable(PrizesText(install)));
    QCOMPARE(frm->Pool().size(), 2); // p03 has no row in the names list
    page.PrizeRepeatBox()->click();
    QVERIFY(PrizesText(install).contains(QStringLiteral("Repeat=True\n")));

    // The other prize shows its own rules, and editing it leaves the first one's alone.
    page.PrizeTable()->selectRow(1);
    QVERIFY(page.PrizeGroupsField()->text().isEmpty());
    QVERIFY(!page.PrizeRepeatBox()->isChecked());
    page.PrizeTable()->selectRow(0);
    QCOMPARE(page.PrizeGroupsField()->text(), QStringLiteral("研发部;市场部"));
    QVERIFY(page.PrizeRepeatBox()->isChecked());

    // Emptied: everyone again, and the file says so.
    page.PrizeGroupsField()->clear();
    emit page.PrizeGroupsField()->editingFinished();
    QCOMPARE(frm->Pool().size(), 3);
    QVERIFY(!PrizesText(install).contains(QStringLiteral("Groups=研发部")));
}

// The selected prize's music and background, chosen with "…" or typed: written to the file (a
// chosen file of the installation relative to it), named on the page while they do not serve,
// and played at the prize's draw.
void TestPrizeEditor::filesOfTheSelectedPrize()
{
    TestInstall install;
    install.AddDefaults(3);
    TestFiles::Write(install.Path("Sounds/一等奖.wav"),
        TestFiles::Read(QStringLiteral(TAVEL_TEST_DATA "/wav/two_tones_s16_mono.wav")));
    TestFiles::Write(install.Path("Setting/PRIZES.INI"),
        QStringLiteral("[1]\nName=一等奖\nCount=1\n[2]\nName=二等奖\nCount=2\n").toUtf8());
    auto frm = StartManual(install);
    TWinnersPage &page = *frm->WinnersPage();
    QLineEdit *music = page.PrizeFileField(TPrizeFile::Music);
    QLineEdit *background = page.PrizeFileField(TPrizeFile::Background);
    const auto report = [&] { return page.findChild<QPlainTextEdit *>()->toPlainText(); };
    page.PrizeTable()->clearSelection();
    QVERIFY(!music->isEnabled() && !page.PrizeFileButton(TPrizeFile::Music)->isEnabled());
    page.PrizeTable()->selectRow(0);
    QVERIFY(music->isEnabled() && music->text().isEmpty());

    // Nothing chosen: nothing changes.
    page.PrizeFileButton(TPrizeFile::Music)->click();
    QCOMPARE(install.dialogs.lastInitialDir, install.Path("Sounds"));
    QVERIFY(install.dialogs.lastFilter.contains(QStringLiteral("*.wav")));
    QVERIFY(!PrizesText(install).contains(QStringLiteral("Music")));

    install.dialogs.fileAnswer = install.Path("Sounds/一等奖.wav");
    page.PrizeFileButton(TPrizeFile::Music)->click();
    QCOMPARE(music->text(), QStringLiteral("Sounds/一等奖.wav"));
    QVERIFY2(PrizesText(install).contains(QStringLiteral("Music=Sounds/一等奖.wav\n")),
        qPrintable(PrizesText(install)));
    QVERIFY(!report().contains(QStringLiteral("一等奖：")));

    background->setText(QStringLiteral("  /nowhere/金色.png "));
    emit background->editingFinished();
    QVERIFY2(PrizesText(install).contains(QStringLiteral("Background=/nowhere/金色.png\n")),
        qPrintable(PrizesText(install)));
    QCOMPARE(report().count(QStringLiteral("一等奖：背景图片不存在：/nowhere/金色.png")), 1);
    // A file outside the installation is named by its whole path, and the dialog opens where the
    // file named now lies.
    install.dialogs.fileAnswer = QStringLiteral("/elsewhere/b.jpg");
    page.PrizeFileButton(TPrizeFile::Background)->click();
    QCOMPARE(install.dialogs.lastInitialDir, QStringLiteral("/nowhere"));
    QVERIFY(PrizesText(install).contains(QStringLiteral("Background=/elsewhere/b.jpg\n")));
    QCOMPARE(report().count(QStringLiteral("背景图片不存在")), 1);

    // The other prize has none; editing it leaves the first one's alone.
    page.PrizeTable()->selectRow(1);
    QVERIFY(music->text().isEmpty() && background->text().isEmpty());
    page.PrizeTable()->selectRow(0);
    QCOMPARE(background->text(), QStringLiteral("/elsewhere/b.jpg"));

    frm->btnBeginClick();
    QCOMPARE(install.sound.calls.last(), "loop " + install.Path("Sounds/一等奖.wav"));
    Tick(*frm);
    frm->btnBeginClick();
    Tick(*frm);
    // Taken away: the operator's background again, and no line.
    background->clear();
    emit background->editingFinished();
    QVERIFY(!report().contains(QStringLiteral("一等奖：")));
    QVERIFY(!PrizesText(install).contains(QStringLiteral("Background=/")));
}

QTEST_MAIN(TestPrizeEditor)
#include "tst_prizeeditor.moc"
