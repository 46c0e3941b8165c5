// The party's record through the real window: winners on disk before the fanfare, names from the
// folder's list, prizes that advance by themselves, nobody winning twice, an absent winner
// redrawn, a record that cannot be written, a new party, the export and the fairness report, a
// draw taken back, a big draw shown page by page.

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringEncoder>
#include <QTableWidget>
#include <QTest>

#include "core/poolsrecord.h"
#include "core/sealeddraw.h"
#include "core/winnersexport.h"
#include "core/winnersrecord.h"
#include "widgets/winnergrid.h"
#include "widgets/winnerspage.h"
#include "windowsupport.h"

namespace
{

QList<TWinnerRow> Recorded(TestInstall &install)
{
    return RecordRows(install.Path("Records/winners.csv"));
}

// Three photos and a names list saved the way a spreadsheet on a Chinese Windows saves it.
void AddNamedPhotos(TestInstall &install)
{
    install.AddDefaults(3);
    QStringEncoder gb18030("GB18030");
    TestFiles::Write(install.Path("photos/names.csv"),
        gb18030(QStringLiteral("照片,姓名,部门\r\np01.jpg,张伟,市场部\r\np02.jpg,李娜,研发部\r\n"
                               "p03.jpg,\"王, 芳\",财务部\r\n")));
}

} // namespace

class TestWinners : public QObject
{
    Q_OBJECT
private slots:
    void winnerIsOnDiskBeforeTheFanfare();
    void nobodyWinsTwice();
    void prizesAdvanceByThemselves();
    void unwritableRecordLosesNothing();
    void absentWinnerIsRedrawn();
    void keysInATextFieldAreText();
    void newPartyArchivesTheRecord();
    void prizeListLeavesWinnersOut_data();
    void prizeListLeavesWinnersOut();
    void absentKeyAsksOnTheStageAndReplacesOneForOne();
    void noBoxOverTheStageInFullScreen();
    void prizesChooseWhoMayWinAndHandEditsCount();
    void exportWritesBothFiles();
    void voidTakesTheLastDrawBack();
    void bigDrawShowsItsWinnersPageByPage();
    void verifiableDrawsFollowTheSeed_data();
    void verifiableDrawsFollowTheSeed();
    void verifiableDrawSwitchedOnAndDamagedSeed();
    void verifiableStageNamesTheDecidedAndTheSeed();
};

void TestWinners::winnerIsOnDiskBeforeTheFanfare()
{
    TestInstall install;
    AddNamedPhotos(install);
    install.WriteOptions("[General]\nbolEndMusic=True\n");
    QList<TWinnerRow> atFanfare;
    install.sound.whilePlayingOnce = [&] { atFanfare = Recorded(install); };
    auto frm = StartManual(install);
    QCOMPARE(frm->Names().encoding, QStringLiteral("GB18030"));

    const QString winner = DrawOnce(*frm);
    QCOMPARE(atFanfare.size(), 1);
    const TWinnerRow &row = atFanfare.first();
    const QString file = QFileInfo(winner).fileName();
    QCOMPARE(row.photo, file);
    QCOMPARE(row.folder, frm->strPicturesPath);
    QCOMPARE(row.status, QStringLiteral("中奖"));
    QCOMPARE(row.poolSize, 3);
    QCOMPARE(row.prize, QString());
    const QHash<QString, std::pair<QString, QString>> people {
        { "p01.jpg", { "张伟", "市场部" } },
        { "p02.jpg", { "李娜", "研发部" } },
        { "p03.jpg", { "王, 芳", "财务部" } },
    };
    QCOMPARE(std::make_pair(row.name, row.department), people.value(file));
    QVERIFY(QDateTime::fromString(row.time, Qt::ISODate).isValid());
    // The file opens in a spreadsheet: a byte-order mark, the header, CRLF.
    const QByteArray bytes = TestFiles::Read(install.Path("Records/winners.csv"));
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.contains("\r\n"));
    QVERIFY(QString::fromUtf8(bytes).contains(
        QStringLiteral("时间,奖项,姓名,部门,照片,照片目录,状态,参与人数")));
}

void TestWinners::nobodyWinsTwice()
{
    TestInstall install;
    AddNamedPhotos(install);
    install.WriteOptions("[General]\nbolExcludeWinners=True\n");
    auto frm = StartManual(install);
    QSet<QString> winners;
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(frm->Pool().size(), 3 - i);
        QCOMPARE(frm->StatusBar->PanelText(1), QStringLiteral(" 照片数量:%1张").arg(3 - i));
        winners.insert(DrawOnce(*frm));
        QCOMPARE(Recorded(install).last().poolSize, 3 - i);
    }
    QCOMPARE(winners.size(), 3);
    frm->btnBeginClick();
    QCOMPARE(frm->DrawState(), TDrawState::Idle);
    QCOMPARE(install.dialogs.Texts("message"), QStringList { QStringLiteral("所有照片都已中奖") });

    // After a restart (a crash, say) the record still leaves them out.
    frm.reset();
    auto again = StartManual(install);
    QVERIFY(again->Pool().isEmpty());
    again->btnBeginClick();
    QCOMPARE(again->DrawState(), TDrawState::Idle);

    // Unticked, everyone draws again; the box writes the key.
    again->WinnersPage()->ExcludeBox()->click();
    QVERIFY(install.OptionsText().contains("bolExcludeWinners=False"));
    QCOMPARE(again->Pool().size(), 3);
}

void TestWinners::prizesAdvanceByThemselves()
{
    TestInstall install;
    install.AddDefaults(6);
    TestFiles::Write(install.Path("Setting/PRIZES.INI"),
        QStringLiteral("[1]\nName=三等奖\nCount=2\n[2]\nName=一等奖\nCount=1\n").toUtf8());
    install.WriteOptions("[General]\nbolExcludeWinners=True\n");
    auto frm = StartManual(install);
    QCOMPARE(frm->PrizeLine()->text(), QStringLiteral("三等奖  0 / 2"));
    QVERIFY(!frm->PrizeLine()->isHidden());
    QCOMPARE(frm->StatusBar->PanelText(1), QStringLiteral(" 照片数量:6张  三等奖  0 / 2"));
    DrawOnce(*frm);
    QCOMPARE(frm->PrizeLine()->text(), QStringLiteral("三等奖  1 / 2"));
    // At rest the stage names what its winner won; the status bar, what the next draw is for.
    DrawOnce(*frm);
    QCOMPARE(frm->PrizeLine()->text(), QStringLiteral("三等奖  2 / 2"));
    QCOMPARE(frm->StatusBar->PanelText(1), QStringLiteral(" 照片数量:4张  一等奖  0 / 1"));
    frm->btnBeginClick();
    QCOMPARE(frm->PrizeLine()->text(), QStringLiteral("一等奖  0 / 1"));
    Tick(*frm);
    frm->btnBeginClick();
    Tick(*frm);
    QStringList prizes;
    for (const TWinnerRow &row : Recorded(install))
        prizes << row.prize;
    QCOMPARE(prizes, QStringList({ "三等奖", "三等奖", "一等奖" }));
    // The grand prize's winner stands under the grand prize, not under "all drawn".
    QCOMPARE(frm->PrizeLine()->text(), QStringLiteral("一等奖  1 / 1"));
    QCOMPARE(frm->StatusBar->PanelText(1), QStringLiteral(" 照片数量:3张  所有奖项已抽完"));
    frm->btnBeginClick();
    QCOMPARE(frm->DrawState(), TDrawState::Idle);
    QCOMPARE(install.dialogs.Texts("message"), QStringList { QStringLiteral("所有奖项已抽完") });
    QCOMPARE(frm->PrizeLine()->text(), QStringLiteral("一等奖  1 / 1"));
}

void TestWinners::unwritableRecordLosesNothing()
{
    TestInstall install;
    install.AddDefaults(3);
    // A file where the record's folder should be: nothing can be written under it.
    TestFiles::Write(install.Path("Records"), "in the way");
    auto frm = StartManual(install);
    const QString first = DrawOnce(*frm);
    const QString second = DrawOnce(*frm);
    // Told once, with the path; both winners kept, marked unsaved.
    QCOMPARE(install.dialogs.Texts("error").size(), 1);
    QVERIFY(
        install.dialogs.Texts("error").first().startsWith(QStringLiteral("Unable to write to")));
    QCOMPARE(frm->UnsavedWinners().size(), 2);
    QCOMPARE(frm->WinnersPage()->WinnersTable()->model()->rowCount(), 2);

    // Mended: the next winner goes to disk with the two that waited, in order.
    QVERIFY(QFile::remove(install.Path("Records")));
    const QString third = DrawOnce(*frm);
    QVERIFY(frm->UnsavedWinners().isEmpty());
    QStringList photos;
    for (const TWinnerRow &row : Recorded(install))
        photos << row.folder + '/' + row.photo;
    QCOMPARE(photos, QStringList({ first, second, third }));
    QCOMPARE(install.dialogs.Texts("error").size(), 1);
}

void TestWinners::absentWinnerIsRedrawn()
{
    TestInstall install;
    install.AddDefaults(4);
    TestFiles::Write(install.Path("Setting/PRIZES.INI"),
        QStringLiteral("[1]\nName=二等奖\nCount=1\n[2]\nName=一等奖\nCount=1\n").toUtf8());
    install.WriteOptions("[General]\nbolExcludeWinners=True\n");
    auto frm = StartManual(install);
    const QString absent = DrawOnce(*frm);
    QCOMPARE(frm->PrizeLine()->text(), QStringLiteral("二等奖  1 / 1"));

    // Asked first: a slip of the mouse marks nobody.
    install.dialogs.confirmAnswer = false;
    frm->WinnersPage()->RedrawButton()->click(); // the newest winner by default
    QCOMPARE(frm->DrawState(), TDrawState::Idle);
    QCOMPARE(Recorded(install).size(), 1);
    install.dialogs.confirmAnswer = true;
    frm->WinnersPage()->RedrawButton()->click();
    QCOMPARE(frm->DrawState(), TDrawState::Drawing);
    QCOMPARE(frm->Grid()->Count(), 0); // one replacement: the single frame
    QCOMPARE(frm->PrizeLine()->text(), QStringLiteral("二等奖  0 / 1"));
    Tick(*frm);
    frm->btnBeginClick();
    Tick(*frm);
    const QList<TWinnerRow> rows = Recorded(install);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(1).status, QStringLiteral("缺席"));
    QCOMPARE(rows.at(1).folder + '/' + rows.at(1).photo, absent);
    QCOMPARE(rows.at(2).prize, QStringLiteral("二等奖"));
    QVERIFY(rows.at(2).folder + '/' + rows.at(2).photo != absent); // still left out
    QCOMPARE(frm->PrizeLine()->text(), QStringLiteral("二等奖  1 / 1"));
}

void TestWinners::keysInATextFieldAreText()
{
    TestInstall install;
    install.AddDefaults(3);
    auto frm = ShowManual(install);
    frm->pcOptions->setCurrentWidget(frm->WinnersPage());
    // A text field on the page (as a prize name's editor is): Space goes to it as text.
    QLineEdit field(frm->WinnersPage());
    field.show();
    field.setFocus();
    QTRY_VERIFY(field.hasFocus());
    QTest::keyClicks(&field, "a b.");
    // So do the clicker's keys: none of them starts, blanks or goes full screen.
    for (Qt::Key key : { Qt::Key_PageDown, Qt::Key_Left, Qt::Key_F5 })
        QTest::keyClick(&field, key);
    QCOMPARE(field.text(), QStringLiteral("a b."));
    QCOMPARE(frm->DrawState(), TDrawState::Idle);
    QVERIFY(!frm->Blank()->isVisibleTo(frm.get()));
    QVERIFY(frm->StatusBar->isVisibleTo(frm.get()));
    // Elsewhere Space still starts the draw.
    frm->chkBkMusic->setFocus();
    QTest::keyClick(frm->chkBkMusic, Qt::Key_Space);
    QCOMPARE(frm->DrawState(), TDrawState::Drawing);
}

void TestWinners::newPartyArchivesTheRecord()
{
    TestInstall install;
    install.AddDefaults(4);
    TestFiles::Write(install.Path("Setting/PRIZES.INI"),
        QStringLiteral("[1]\nName=三等奖\nCount=4\nPerDraw=2\n").toUtf8());
    install.WriteOptions("[General]\nbolExcludeWinners=True\n");
    auto frm = StartManual(install);
    DrawOnce(*frm);
    QCOMPARE(frm->Pool().size(), 2);
    QVERIFY(!frm->Grid()->isHidden());

    install.dialogs.confirmAnswer = false;
    frm->WinnersPage()->NewPartyButton()->click();
    QCOMPARE(Recorded(install).size(), 2);
    QVERIFY(!frm->Grid()->isHidden());

    install.dialogs.confirmAnswer = true;
    frm->WinnersPage()->NewPartyButton()->click();
    QVERIFY(!QFile::exists(install.Path("Records/winners.csv")));
    const QStringList archives
        = QDir(install.Path("Records")).entryList({ "winners-*.csv" }, QDir::Files);
    QCOMPARE(archives.size(), 1);
    QCOMPARE(frm->Pool().size(), 4);
    QCOMPARE(frm->WinnersPage()->WinnersTable()->model()->rowCount(), 0);
    // The last party's winners leave the stage: the background alone, under the first prize.
    QVERIFY(frm->Grid()->isHidden());
    QVERIFY(frm->pnlPhoto->isHidden());
    QCOMPARE(frm->PrizeLine()->text(), QStringLiteral("三等奖  0 / 4"));
    DrawOnce(*frm);
    QCOMPARE(Recorded(install).size(), 2);
}

void TestWinners::prizeListLeavesWinnersOut_data()
{
    QTest::addColumn<bool>("prizes");
    QTest::addColumn<QByteArray>("options");
    QTest::addColumn<bool>("excluded");

    QTest::newRow("no prize list, no key: everyone again") << false << QByteArray() << false;
    QTest::newRow("a prize list, no key: left out") << true << QByteArray() << true;
    QTest::newRow("a prize list, the box unticked")
        << true << QByteArray("bolExcludeWinners=False\n") << false;
    QTest::newRow("a prize list, a blank key")
        << true << QByteArray("bolExcludeWinners=\n") << false;
    QTest::newRow("no prize list, the box ticked")
        << false << QByteArray("bolExcludeWinners=True\n") << true;
}

// An organiser who writes a prize list gets winners left out without looking for the box, unless
// the box was set; the file keeps no key it was not given.
void TestWinners::prizeListLeavesWinnersOut()
{
    QFETCH(bool, prizes);
    QFETCH(QByteArray, options);
    QFETCH(bool, excluded);
    TestInstall install;
    install.AddDefaults(3);
    if (prizes)
        TestFiles::Write(install.Path("Setting/PRIZES.INI"),
            QStringLiteral("[1]\nName=三等奖\nCount=3\n").toUtf8());
    install.WriteOptions("[General]\n" + options);
    auto frm = StartManual(install);
    QCOMPARE(frm->WinnersPage()->ExcludeBox()->isChecked(), excluded);
    DrawOnce(*frm);
    QCOMPARE(frm->Pool().size(), excluded ? 2 : 3);
    QCOMPARE(install.OptionsText().contains("bolExcludeWinners"), !options.isEmpty());
}

// In full screen the operator marks the newest winners of a grid absent with A, each after a line
// on the stage asks; the next start draws exactly that many, for the same prize.
void TestWinners::absentKeyAsksOnTheStageAndReplacesOneForOne()
{
    TestInstall install;
    install.AddDefaults(12);
    TestFiles::Write(install.Path("Setting/PRIZES.INI"),
        QStringLiteral("[1]\nName=三等奖\nCount=10\nPerDraw=5\n").toUtf8());
    auto frm = ShowManual(install);
    frm->SetFullScreen(true);
    DrawOnce(*frm);
    QCOMPARE(Recorded(install).size(), 5);
    const QString newest = Recorded(install).last().photo;
    const QString newestName = Recorded(install).last().name;

    frm->FormKeyDown(Qt::Key_A, Qt::ControlModifier); // someone else's shortcut
    QVERIFY(frm->Notice()->isHidden());
    frm->FormKeyDown(Qt::Key_A);
    QVERIFY(!frm->Notice()->isHidden());
    QCOMPARE(frm->Notice()->text(), QStringLiteral("缺席：%1？再按 A 确认").arg(newestName));
    QCOMPARE(Recorded(install).size(), 5); // asked, not yet marked
    frm->FormKeyDown(Qt::Key_A);
    QVERIFY(frm->Notice()->isHidden());
    QCOMPARE(Recorded(install).size(), 6);
    QCOMPARE(Recorded(install).last().status, kAbsent);
    QCOMPARE(Recorded(install).last().photo, newest);
    QCOMPARE(frm->NextDrawSize(), 1);
    // The next newest of that draw, asked about in its turn.
    frm->FormKeyDown(Qt::Key_A);
    QVERIFY(!frm->Notice()->isHidden());
    QVERIFY(!frm->Notice()->text().contains(newestName));
    frm->FormKeyDown(Qt::Key_A);
    QCOMPARE(frm->NextDrawSize(), 2);

    frm->btnBeginClick();
    QCOMPARE(frm->Grid()->Count(), 2);
    Tick(*frm);
    frm->btnBeginClick();
    Tick(*frm);
    const QList<TWinnerRow> rows = Recorded(install);
    QCOMPARE(rows.size(), 9);
    QCOMPARE(rows.at(7).status, kWon);
    QCOMPARE(rows.at(8).prize, QStringLiteral("三等奖"));
    QCOMPARE(frm->PrizeLine()->text(), QStringLiteral("三等奖  5 / 10"));
    // The prize's next batch is a whole one again.
    QCOMPARE(frm->NextDrawSize(), 5);
    QVERIFY(install.dialogs.boxes.isEmpty());
}

// A start refused in full screen says why on the stage, not in a box over the winners.
void TestWinners::noBoxOverTheStageInFullScreen()
{
    TestInstall install;
    install.AddDefaults(3);
    TestFiles::Write(
        install.Path("Setting/PRIZES.INI"), QStringLiteral("[1]\nName=一等奖\nCount=1\n").toUtf8());
    auto frm = ShowManual(install);
    DrawOnce(*frm);
    frm->btnBeginClick();
    QCOMPARE(install.dialogs.Texts("message"), QStringList { QStringLiteral("所有奖项已抽完") });
    QVERIFY(frm->Notice()->isHidden());

    frm->SetFullScreen(true);
    frm->btnBeginClick();
    QCOMPARE(frm->DrawState(), TDrawState::Idle);
    QCOMPARE(install.dialogs.Texts("message").size(), 1);
    QVERIFY(!frm->Notice()->isHidden());
    QCOMPARE(frm->Notice()->text(), QStringLiteral("所有奖项已抽完"));
    // It goes by itself.
    QTRY_VERIFY_WITH_TIMEOUT(frm->Notice()->isHidden(), 8000);
}

// A prize for one department draws only its people; when nobody of it is left a start says so; an
// edit of the prize file in a text editor counts at the next start; a grand prize open to all
// draws from everyone again.
void TestWinners::prizesChooseWhoMayWinAndHandEditsCount()
{
    TestInstall install;
    AddNamedPhotos(install);
    const QString prizes = install.Path("Setting/PRIZES.INI");
    TestFiles::Write(prizes, QStringLiteral("[1]\nName=研发奖\nCount=2\nGroups=研发部\n").toUtf8());
    auto frm = StartManual(install);
    QCOMPARE(frm->Pool().size(), 1);
    QCOMPARE(frm->StatusBar->PanelText(1), QStringLiteral(" 照片数量:1张  研发奖  0 / 2"));
    QCOMPARE(QFileInfo(DrawOnce(*frm)).fileName(), QStringLiteral("p02.jpg"));

    frm->btnBeginClick();
    QCOMPARE(frm->DrawState(), TDrawState::Idle);
    QCOMPARE(install.dialogs.Texts("message").last(), QStringLiteral("研发奖：没有可抽的人"));

    // The organiser widens the prize and adds a grand prize open to everyone, in a text editor.
    TestFiles::Write(prizes,
        QStringLiteral("[1]\nName=研发奖\nCount=2\nGroups=研发部；财务部\n"
                       "[2]\nName=特等奖\nCount=1\nRepeat=True\n")
            .toUtf8());
    QCOMPARE(QFileInfo(DrawOnce(*frm)).fileName(), QStringLiteral("p03.jpg"));
    // Every winner may win the grand prize; nobody twice in one draw.
    QCOMPARE(frm->Pool().size(), 3);
    DrawOnce(*frm);
    QStringList won;
    for (const TWinnerRow &row : Recorded(install))
        won << row.prize + ':' + row.photo;
    QCOMPARE(won.mid(0, 2), QStringList({ "研发奖:p02.jpg", "研发奖:p03.jpg" }));
    QCOMPARE(won.size(), 3);
    QVERIFY(won.last().startsWith(QStringLiteral("特等奖:")));
}

void TestWinners::exportWritesBothFiles()
{
    TestInstall install;
    AddNamedPhotos(install);
    auto frm = StartManual(install);
    DrawOnce(*frm);
    DrawOnce(*frm);
    install.dialogs.saveAnswer = install.Path("out/party.xlsx");
    QDir().mkpath(install.Path("out"));
    frm->WinnersPage()->ExportButton()->click();
    QCOMPARE(TestFiles::Read(install.Path("out/party.csv")),
        TestFiles::Read(install.Path("Records/winners.csv")));
    QVERIFY(TestFiles::Read(install.Path("out/party.xlsx")).startsWith("PK"));

    // The fairness report beside it, given its extension; a folder it cannot write to says so.
    install.dialogs.saveAnswer = install.Path("out/fair");
    frm->WinnersPage()->FairnessButton()->click();
    QVERIFY(TestFiles::Read(install.Path("out/fair.pdf")).startsWith("%PDF"));
    QVERIFY(install.dialogs.Texts("message").last().endsWith(install.Path("out/fair.pdf")));
    install.dialogs.saveAnswer = install.Path("gone/fair.pdf");
    frm->WinnersPage()->FairnessButton()->click();
    QVERIFY(install.dialogs.Texts("error").last().startsWith(QStringLiteral("Unable to write to")));
}

void TestWinners::voidTakesTheLastDrawBack()
{
    TestInstall install;
    AddNamedPhotos(install);
    TestFiles::Write(install.Path("Setting/PRIZES.INI"),
        QStringLiteral("[1]\nName=二等奖\nCount=2\nPerDraw=2\n[2]\nName=一等奖\nCount=1\n")
            .toUtf8());
    auto frm = StartManual(install);
    QPushButton *voidButton = frm->WinnersPage()->VoidButton();
    QVERIFY(!voidButton->isEnabled()); // nothing drawn yet
    DrawOnce(*frm);
    QCOMPARE(frm->Grid()->Count(), 2);
    QCOMPARE(frm->Pool().size(), 1); // the next prize leaves both winners out
    QVERIFY(voidButton->isEnabled());

    // Asked first, naming the prize and the people: a slip of the mouse takes nothing back.
    install.dialogs.confirmAnswer = false;
    voidButton->click();
    QCOMPARE(Recorded(install).size(), 2);
    const QString asked = install.dialogs.Texts("confirm").last();
    QVERIFY2(asked.startsWith(QStringLiteral("作废最近一轮（二等奖）？")), qPrintable(asked));
    for (const TWinnerRow &row : Recorded(install))
        QVERIFY2(asked.contains(row.name), qPrintable(asked));

    install.dialogs.confirmAnswer = true;
    voidButton->click();
    QList<TWinnerRow> rows = Recorded(install);
    QCOMPARE(rows.size(), 4);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(rows.at(2 + i).status, QStringLiteral("作废"));
        QCOMPARE(rows.at(2 + i).photo, rows.at(i).photo);
        QCOMPARE(rows.at(2 + i).prize, QStringLiteral("二等奖"));
    }
    // The slots and the people are back, the stage lets go of them, nothing is left to take back.
    QCOMPARE(frm->PrizeLine()->text(), QStringLiteral("二等奖  0 / 2"));
    QCOMPARE(frm->Pool().size(), 3);
    QVERIFY(frm->Grid()->isHidden());
    QVERIFY(!voidButton->isEnabled());
    QVERIFY(frm->WinnersPage()->WinnersTable()->model()->index(0, 1).data().toString().endsWith(
        QStringLiteral("(作废)")));

    // After a restart the record says the same, and the next draw may draw them again.
    frm.reset();
    auto again = StartManual(install);
    QCOMPARE(again->PrizeLine()->text(), QStringLiteral("二等奖  0 / 2"));
    QCOMPARE(again->Pool().size(), 3);
    DrawOnce(*again);
    rows = Recorded(install);
    QCOMPARE(rows.size(), 6);
    QCOMPARE(rows.at(4).status, QStringLiteral("中奖"));
    QCOMPARE(again->PrizeLine()->text(), QStringLiteral("二等奖  2 / 2"));
    // The final list holds the draw that stands, not the one taken back.
    const QList<TWinnerRow> standing = WinnersExport::FinalWinners(rows, again->PrizeList().prizes);
    QCOMPARE(standing, rows.mid(4, 2));
}

void TestWinners::bigDrawShowsItsWinnersPageByPage()
{
    TestInstall install;
    install.AddDefaults(160);
    TestFiles::Write(install.Path("Setting/PRIZES.INI"),
        QStringLiteral("[1]\nName=纪念奖\nCount=150\nPerDraw=150\n[2]\nName=一等奖\nCount=1\n")
            .toUtf8());
    auto frm = StartManual(install);
    DrawOnce(*frm);

    // 150 different people in one write, whatever the tiles.
    const QList<TWinnerRow> rows = Recorded(install);
    QCOMPARE(rows.size(), 150);
    QSet<QString> photos;
    for (const TWinnerRow &row : rows) {
        QCOMPARE(row.time, rows.first().time);
        photos.insert(row.photo);
    }
    QCOMPARE(photos.size(), 150);

    // A page of legible tiles at a time; the first is what the draw came to rest on.
    const int perPage = frm->Grid()->Count();
    QVERIFY2(perPage > 1 && perPage < 50, qPrintable(QString::number(perPage)));
    const int pages = (150 + perPage - 1) / perPage;
    for (int page = 1; page <= pages; ++page) {
        QVERIFY2(
            frm->PrizeLine()->text().endsWith(QStringLiteral("第 %1/%2 页").arg(page).arg(pages)),
            qPrintable(frm->PrizeLine()->text()));
        const int first = (page - 1) * perPage;
        const int onPage = std::min(perPage, 150 - first);
        QCOMPARE(frm->Grid()->Count(), onPage);
        for (int i = 0; i < onPage; ++i)
            QCOMPARE(QFileInfo(frm->Grid()->Tile(i).photo).fileName(), rows.at(first + i).photo);
        QCOMPARE(frm->DrawState(), TDrawState::Idle);
        frm->btnBeginClick(); // the next page; after the last, the next draw
    }
    QCOMPARE(frm->DrawState(), TDrawState::Drawing);
    QVERIFY(!frm->PrizeLine()->text().contains(QStringLiteral("页")));
    QCOMPARE(frm->Pool().size(), 10); // the next prize leaves the 150 out
}

void TestWinners::verifiableDrawsFollowTheSeed_data()
{
    QTest::addColumn<bool>("verifiable");
    QTest::newRow("off: the record as ever") << false;
    QTest::newRow("on") << true;
}

// With the option the winners are the seed's picks over the pools written before each draw, and
// the rows carry the draw's number and the pool's digest; without it nothing of that exists.
void TestWinners::verifiableDrawsFollowTheSeed()
{
    QFETCH(bool, verifiable);
    TestInstall install;
    install.AddDefaults(5);
    install.WriteOptions(QByteArray("[General]\nbolExcludeWinners=True\n")
        + (verifiable ? "bolVerifiableDraw=True\n" : ""));
    auto frm = StartManual(install);
    QCOMPARE(frm->chkVerifiableDraw->isChecked(), verifiable);
    QStringList shown;
    for (int i = 0; i < 3; ++i)
        shown << DrawOnce(*frm);
    const QList<TWinnerRow> rows = Recorded(install);
    QCOMPARE(rows.size(), 3);
    const QString seedFile = install.Path("Records/seed.txt");
    const QString poolsFile = install.Path("Records/pools.csv");
    if (!verifiable) {
        QVERIFY(!QFile::exists(seedFile));
        QVERIFY(!QFile::exists(poolsFile));
        QVERIFY(
            TestFiles::Read(install.Path("Records/winners.csv")).startsWith(WinnersCsv::Header()));
        for (const TWinnerRow &row : rows)
            QCOMPARE(row.draw, 0);
        return;
    }
    const std::optional<QByteArray> seed = SealedDraw::SeedFromText(TestFiles::Read(seedFile));
    QVERIFY(seed);
    QVERIFY(frm->chkVerifiableDraw->toolTip().contains(SealedDraw::Commitment(*seed)));
    QVERIFY(
        TestFiles::Read(install.Path("Records/winners.csv")).startsWith(WinnersCsv::Header(true)));
    const PoolsCsv::TParsed pools = PoolsCsv::Parse(TestFiles::Read(poolsFile));
    for (int i = 0; i < 3; ++i) {
        const TWinnerRow &row = rows.at(i);
        const QStringList pool = pools.pools.value(i + 1);
        QCOMPARE(row.draw, i + 1);
        QCOMPARE(pool.size(), 5 - i); // the winners before left out
        QCOMPARE(row.poolSize, 5 - i);
        QCOMPARE(row.poolDigest, SealedDraw::PoolDigest(pool));
        const QString picked
            = pool.at(SealedDraw::Winners(*seed, i + 1, int(pool.size()), 1).first());
        QCOMPARE(row.photo, picked);
        QCOMPARE(QFileInfo(shown.at(i)).fileName(), picked); // the stage rested on it
    }
}

// Ticking the box writes the option and makes the seed at once; a damaged seed starts no draw and
// is never replaced.
void TestWinners::verifiableDrawSwitchedOnAndDamagedSeed()
{
    TestInstall install;
    install.AddDefaults(3);
    auto frm = StartManual(install);
    const QByteArray options = install.OptionsText();
    QVERIFY(!options.contains("bolVerifiableDraw"));
    frm->chkVerifiableDraw->click();
    QVERIFY(install.OptionsText().contains("bolVerifiableDraw=True"));
    const QString seedFile = install.Path("Records/seed.txt");
    const std::optional<QByteArray> seed = SealedDraw::SeedFromText(TestFiles::Read(seedFile));
    QVERIFY(seed);
    QVERIFY(frm->chkVerifiableDraw->toolTip().contains(SealedDraw::Commitment(*seed)));

    TestFiles::Write(seedFile, "not a seed\n");
    frm->btnBeginClick();
    QCOMPARE(frm->DrawState(), TDrawState::Idle);
    QCOMPARE(install.dialogs.Texts("error").size(), 1);
    QVERIFY(install.dialogs.Texts("error").first().contains(seedFile));
    QCOMPARE(TestFiles::Read(seedFile), QByteArray("not a seed\n"));
    QVERIFY(!QFile::exists(install.Path("Records/pools.csv")));
    QVERIFY(Recorded(install).isEmpty());

    // Switched off, the party draws as ever.
    frm->chkVerifiableDraw->click();
    QVERIFY(install.OptionsText().contains("bolVerifiableDraw=False"));
    DrawOnce(*frm);
    QCOMPARE(Recorded(install).size(), 1);
    QCOMPARE(Recorded(install).first().draw, 0);
}

// The commitment large on the stage before the draws; a decided photo that cannot be read still
// is what the stage names (an empty frame, not the photo shown before); the seed revealed at the
// end, after which the party takes no verifiable draw.
void TestWinners::verifiableStageNamesTheDecidedAndTheSeed()
{
    TestInstall install;
    install.AddBackground();
    TestFiles::Write(install.Path("photos/bad.jpg"), "no JPEG at all");
    install.WriteOptions("[General]\nbolVerifiableDraw=True\n");
    auto frm = StartManual(install);
    QVERIFY(!frm->btnShowCommitment->isHidden());
    frm->btnShowCommitment->click(); // the party's seed made now, if it has none yet
    const std::optional<QByteArray> made
        = SealedDraw::SeedFromText(TestFiles::Read(install.Path("Records/seed.txt")));
    QVERIFY(made);
    const QByteArray seed = *made;
    const QStringList groups = SealedDraw::Commitment(seed).split(u' ');
    QVERIFY2(frm->Notice()->isVisibleTo(frm.get())
            && frm->Notice()->text().contains(groups.first(8).join(u' '))
            && frm->Notice()->text().contains(groups.mid(8).join(u' ')),
        qPrintable(frm->Notice()->text()));
    frm->btnShowCommitment->click(); // pressed again, it goes
    QVERIFY(!frm->Notice()->isVisibleTo(frm.get()));

    frm->btnBeginClick();
    Tick(*frm);
    frm->btnBeginClick();
    Tick(*frm);
    QCOMPARE(frm->DrawState(), TDrawState::Idle);
    QCOMPARE(Recorded(install).size(), 1);
    QCOMPARE(Recorded(install).first().photo, QStringLiteral("bad.jpg"));
    QCOMPARE(QFileInfo(frm->PhotoOnShow()).fileName(), QStringLiteral("bad.jpg"));
    QVERIFY(!frm->imgBMP->HasPicture());
    QVERIFY(frm->StatusBar->PanelText(2).endsWith(QStringLiteral("bad.jpg")));

    install.dialogs.confirmAnswer = true;
    frm->btnRevealSeed->click();
    QCOMPARE(
        SealedDraw::SeedFromText(TestFiles::Read(install.Path("Records/seed-revealed.txt"))), seed);
    QVERIFY(install.dialogs.Texts("message").last().contains(SealedDraw::SeedText(seed)));
    QVERIFY(!frm->btnRevealSeed->isEnabled());
    const qsizetype errors = install.dialogs.Texts("error").size();
    frm->btnBeginClick();
    QCOMPARE(frm->DrawState(), TDrawState::Idle);
    QCOMPARE(install.dialogs.Texts("error").size(), errors + 1);
    QVERIFY(install.dialogs.Texts("error").last().contains(QStringLiteral("种子已经公布")));
}

QTEST_MAIN(TestWinners)
#include "tst_winners.moc"
