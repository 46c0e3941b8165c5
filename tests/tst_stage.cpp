// The stage for a hall through the real window: several winners at once in a grid, the name plate
// under the photo, and the keys of a presenter's clicker.

#include <QCheckBox>
#include <QTest>
#include <QTextLayout>

#include "core/winnersrecord.h"
#include "widgets/nameplate.h"
#include "widgets/winnergrid.h"
#include "widgets/winnerspage.h"
#include "windowsupport.h"

namespace
{

QList<TWinnerRow> Recorded(TestInstall &install)
{
    return WinnersCsv::Parse(TestFiles::Read(install.Path("Records/winners.csv"))).rows;
}

// count photos p01.jpg... and a names list naming each: "姓名N" of "部门N".
void AddNamedPhotos(TestInstall &install, int count)
{
    install.AddDefaults(count);
    QByteArray names = "照片,姓名,部门\r\n";
    for (int i = 1; i <= count; ++i)
        names += QStringLiteral("p%1.jpg,姓名%2,部门%2\r\n")
                     .arg(i, 2, 10, QLatin1Char('0'))
                     .arg(i)
                     .toUtf8();
    TestFiles::Write(install.Path("photos/names.csv"), names);
}

TPlateText PlateOf(const QString &photo)
{
    const QString number = QFileInfo(photo).baseName().mid(1).replace(QRegularExpression("^0"), "");
    return { QStringLiteral("姓名") + number, QStringLiteral("部门") + number };
}

QStringList TilePhotos(TfrmMain &frm)
{
    QStringList photos;
    for (int i = 0; i < frm.Grid()->Count(); ++i)
        photos << frm.Grid()->Tile(i).photo;
    return photos;
}

std::unique_ptr<TfrmMain> ShowWindow(TestInstall &install)
{
    auto frm = StartManual(install);
    frm->show();
    if (!QTest::qWaitForWindowExposed(frm.get()))
        qFatal("the main window was not exposed");
    frm->activateWindow();
    return frm;
}

// The tiles' shapes, and each plate right under its picture as drawn.
void CheckTiles(TfrmMain &frm, const QSize &shape)
{
    int shorter = 0;
    for (int i = 0; i < frm.Grid()->Count(); ++i) {
        const Framing::TGridCell &cell = frm.Grid()->Cells().at(i);
        QVERIFY(std::abs(qint64(cell.photo.width()) * shape.height()
                    - qint64(cell.photo.height()) * shape.width())
            <= std::max(shape.width(), shape.height()));
        const QRect picture = frm.Grid()->PictureRect(i);
        QVERIFY(cell.photo.contains(picture));
        QCOMPARE(frm.Grid()->PlateRect(i).top(), picture.bottom() + 1);
        QCOMPARE(frm.Grid()->PlateRect(i).width(), cell.photo.width());
        if (picture.height() < cell.photo.height())
            ++shorter;
    }
    // Wide photos leave room under them in the cell: their plates are not under the cell.
    QVERIFY(shorter > 0);
}

QByteArray FeatureText(const QRect &frame)
{
    return QStringLiteral("[Photo]\nLeft=%1\nTop=%2\nWidth=%3\nHeight=%4\n")
        .arg(frame.left())
        .arg(frame.top())
        .arg(frame.width())
        .arg(frame.height())
        .toUtf8();
}

// Two portrait photos, taller than the test's stage, the options and the frame's designed place.
void AddPortraitStage(TestInstall &install, const QByteArray &options, const QRect &designed)
{
    install.AddBackground();
    TestFiles::WriteJpeg(install.Path("photos/p01.jpg"), 480, 900);
    TestFiles::WriteJpeg(install.Path("photos/p02.jpg"), 480, 900, Qt::blue);
    install.WriteOptions("[General]\nbolAutoSaveFeature=True\n" + options);
    TestFiles::Write(install.Feature(), FeatureText(designed));
}

// The single frame stands on the stage, below the prize line and the band around it.
bool FrameBelowTheLine(TfrmMain &frm)
{
    const QRect frame = frm.pnlPhoto->geometry();
    return frame.top() > frm.PrizeLine()->geometry().bottom() && frame.top() >= frm.StageTop()
        && frm.bgMain->rect().contains(frame);
}

// The options of the single frame, where it was designed, and where the winner stands on the
// 798 × 640 stage without a prize list, as it always has.
void AddFrameRows()
{
    QTest::addColumn<QByteArray>("options");
    QTest::addColumn<QRect>("designed");
    QTest::addColumn<QRect>("withoutPrizes");
    QTest::newRow("centred, natural size")
        << QByteArray("bolPhotoCenter=True\nbolPhotoDefaultSize=True\n")
        << QRect(200, 200, 800, 600) << QRect(228, 0, 341, 640);
    QTest::newRow("designed place at the stage's top")
        << QByteArray("bolPhotoCenter=False\nbolPhotoDefaultSize=False\n")
        << QRect(100, 0, 300, 400) << QRect(100, 0, 300, 400);
    QTest::newRow("natural size at the stage's top")
        << QByteArray("bolPhotoCenter=False\nbolPhotoDefaultSize=True\n") << QRect(100, 0, 800, 600)
        << QRect(100, 0, 341, 640);
}

} // namespace

class TestStage : public QObject
{
    Q_OBJECT
private slots:
    void gridDrawsSeveralWinnersAtOnce();
    void namePlateFollowsThePhotoOnShow();
    void gridKeepsItsShapeAfterAPortraitWinner();
    void plateKeepsEachFieldsDirection();
    void singleWinnerBelowThePrizeLine_data();
    void singleWinnerBelowThePrizeLine();
    void withoutPrizesTheFrameStandsAsDesigned_data();
    void withoutPrizesTheFrameStandsAsDesigned();
    void clickerKeys_data();
    void clickerKeys();
    void stageWindowNeedsASecondScreen();
};

void TestStage::gridDrawsSeveralWinnersAtOnce()
{
    TestInstall install;
    AddNamedPhotos(install, 9);
    TestFiles::Write(install.Path("Setting/PRIZES.INI"),
        QStringLiteral("[1]\nName=三等奖\nCount=6\nPerDraw=4\n[2]\nName=一等奖\nCount=1\n")
            .toUtf8());
    install.WriteOptions("[General]\nbolExcludeWinners=True\nbolEndMusic=True\n");
    QList<TWinnerRow> atFanfare;
    install.sound.whilePlayingOnce = [&] { atFanfare = Recorded(install); };
    auto frm = StartManual(install);

    frm->btnBeginClick();
    QCOMPARE(frm->Grid()->Count(), 4);
    QVERIFY(frm->Grid()->isVisibleTo(frm.get()));
    QVERIFY(!frm->pnlPhoto->isVisibleTo(frm.get()));
    // Every tick shows four different photos, each named on its plate.
    for (int tick = 0; tick < 4; ++tick) {
        Tick(*frm);
        const QStringList photos = TilePhotos(*frm);
        QCOMPARE(QSet<QString>(photos.begin(), photos.end()).size(), 4);
        for (int i = 0; i < 4; ++i) {
            QVERIFY(frm->Grid()->Tile(i).picture.ok);
            QCOMPARE(frm->Grid()->Tile(i).plate, PlateOf(photos.at(i)));
        }
    }
    QVERIFY(frm->Grid()->PlatesVisible());
    for (const Framing::TGridCell &cell : frm->Grid()->Cells())
        QVERIFY(frm->bgMain->rect().contains(cell.photo.united(cell.plate)));
    QVERIFY(frm->Grid()->Cells().first().photo.top() > frm->PrizeLine()->geometry().bottom());

    frm->btnBeginClick();
    Tick(*frm);
    QCOMPARE(frm->DrawState(), TDrawState::Idle);
    // All four on disk before the fanfare, as the tiles rest on them.
    QCOMPARE(atFanfare.size(), 4);
    const QStringList winners = TilePhotos(*frm);
    for (int i = 0; i < 4; ++i) {
        const TWinnerRow &row = atFanfare.at(i);
        QCOMPARE(row.photo, QFileInfo(winners.at(i)).fileName());
        QCOMPARE(row.prize, QStringLiteral("三等奖"));
        QVERIFY(TPlateText({ row.name, row.department }) == PlateOf(winners.at(i)));
        QCOMPARE(row.time, atFanfare.first().time);
    }
    QCOMPARE(frm->Pool().size(), 5);

    // The last draw of the prize takes only the two slots left, from those who have not won.
    frm->btnBeginClick();
    QCOMPARE(frm->Grid()->Count(), 2);
    Tick(*frm);
    frm->btnBeginClick();
    Tick(*frm);
    QList<TWinnerRow> rows = Recorded(install);
    QCOMPARE(rows.size(), 6);
    QSet<QString> photos;
    for (const TWinnerRow &row : rows)
        photos.insert(row.photo);
    QCOMPARE(photos.size(), 6);

    // One winner: the single frame again, named on its own plate.
    frm->btnBeginClick();
    QVERIFY(!frm->Grid()->isVisibleTo(frm.get()));
    Tick(*frm);
    frm->btnBeginClick();
    Tick(*frm);
    QVERIFY(frm->pnlPhoto->isVisibleTo(frm.get()));
    rows = Recorded(install);
    QCOMPARE(rows.size(), 7);
    QCOMPARE(rows.last().prize, QStringLiteral("一等奖"));
    QCOMPARE(rows.last().photo, QFileInfo(frm->PhotoOnShow()).fileName());
}

void TestStage::namePlateFollowsThePhotoOnShow()
{
    TestInstall install;
    AddNamedPhotos(install, 3);
    auto frm = StartManual(install);
    QVERIFY(frm->WinnersPage()->ShowNamesBox()->isVisibleTo(frm->WinnersPage()));
    QVERIFY(frm->WinnersPage()->ShowNamesBox()->isChecked());
    frm->btnBeginClick();
    for (int tick = 0; tick < 3; ++tick) {
        Tick(*frm);
        QVERIFY(frm->NamePlateWidget()->isVisibleTo(frm.get()));
        QCOMPARE(frm->NamePlateWidget()->Text(), PlateOf(frm->PhotoOnShow()));
        // Under the frame, or over its lower edge when the frame reaches the stage's bottom.
        const QRect plate = frm->NamePlateWidget()->geometry();
        QVERIFY(frm->bgMain->rect().contains(plate));
        QVERIFY(plate.top() > frm->pnlPhoto->geometry().top());
        const int middle = std::clamp(frm->pnlPhoto->geometry().center().x(), plate.width() / 2,
            frm->bgMain->width() - plate.width() / 2 - 1);
        QVERIFY(std::abs(plate.center().x() - middle) <= 1);
        QVERIFY(plate.height() >= 16);
    }
    frm->btnBeginClick();
    Tick(*frm);
    QCOMPARE(frm->NamePlateWidget()->Text(), PlateOf(frm->PhotoOnShow()));
    // The new key is written only when the operator changes the box.
    QVERIFY(!install.OptionsText().contains("bolShowNames"));
    frm->WinnersPage()->ShowNamesBox()->click();
    QVERIFY(!frm->NamePlateWidget()->isVisibleTo(frm.get()));
    QVERIFY(install.OptionsText().contains("bolShowNames=False"));
    frm->WinnersPage()->ShowNamesBox()->click();
    QVERIFY(frm->NamePlateWidget()->isVisibleTo(frm.get()));

    // Without a names list there is no plate and no box (one window at a time, as in the program).
    frm.reset();
    TestInstall plain;
    plain.AddDefaults(2);
    auto other = StartManual(plain);
    other->btnBeginClick();
    Tick(*other);
    QVERIFY(!other->NamePlateWidget()->isVisibleTo(other.get()));
    QVERIFY(!other->WinnersPage()->ShowNamesBox()->isVisibleTo(other->WinnersPage()));
}

// Natural size on: the frame saved at close is the last winner's, a portrait, and the next
// evening's grid still has tiles of 4:3, its plates right under the photos; with natural size off
// the tiles take the designed frame's shape.
void TestStage::gridKeepsItsShapeAfterAPortraitWinner()
{
    TestInstall install;
    install.AddBackground();
    TestFiles::WriteJpeg(install.Path("photos/p01.jpg"), 48, 64);
    {
        auto frm = ShowManual(install);
        QVERIFY(frm->chkPhotoDefaultSize->isChecked());
        DrawOnce(*frm);
        QVERIFY(frm->close());
    }
    const QByteArray feature = TestFiles::Read(install.Feature());
    QVERIFY(feature.contains("Width=48") && feature.contains("Height=64"));

    QByteArray names = "照片,姓名,部门\r\np01.jpg,姓名1,部门1\r\n";
    for (int i = 2; i <= 7; ++i) {
        const QString photo = QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        TestFiles::WriteJpeg(install.Path("photos/" + photo), 96, 48, Qt::blue);
        names += QStringLiteral("%1,姓名%2,部门%2\r\n").arg(photo).arg(i).toUtf8();
    }
    TestFiles::Write(install.Path("photos/names.csv"), names);
    TestFiles::Write(install.Path("Setting/PRIZES.INI"),
        QStringLiteral("[1]\nName=三等奖\nCount=8\nPerDraw=4\n").toUtf8());
    auto frm = ShowManual(install); // shown: the option boxes hold the options
    frm->btnBeginClick();
    QCOMPARE(frm->Grid()->Count(), 4);
    Tick(*frm);
    QVERIFY(frm->Grid()->PlatesVisible());
    CheckTiles(*frm, QSize(4, 3));
    frm->btnBeginClick();
    Tick(*frm);
    QCOMPARE(frm->DrawState(), TDrawState::Idle);
    CheckTiles(*frm, QSize(4, 3));

    // Natural size off at rest: the grid on show takes the designed frame's shape at once.
    frm->chkPhotoDefaultSize->click();
    QVERIFY(!frm->chkPhotoDefaultSize->isChecked());
    QCOMPARE(frm->Grid()->Count(), 4);
    CheckTiles(*frm, QSize(48, 64));
}

void TestStage::singleWinnerBelowThePrizeLine_data()
{
    AddFrameRows();
}

// The prize line has a band of its own: the winner's head is never under it, wherever the frame
// was designed, at the draw's rest and after the stage changed size.
void TestStage::singleWinnerBelowThePrizeLine()
{
    QFETCH(QByteArray, options);
    QFETCH(QRect, designed);
    TestInstall install;
    AddPortraitStage(install, options, designed);
    TestFiles::Write(
        install.Path("Setting/PRIZES.INI"), QStringLiteral("[1]\nName=一等奖\nCount=3\n").toUtf8());
    auto frm = ShowManual(install); // shown: a stage at rest follows its window's size
    QVERIFY(frm->PrizeLine()->isVisible());
    frm->btnBeginClick();
    Tick(*frm);
    QVERIFY2(FrameBelowTheLine(*frm), "during the draw");
    frm->btnBeginClick();
    Tick(*frm);
    QCOMPARE(frm->DrawState(), TDrawState::Idle);
    QVERIFY2(FrameBelowTheLine(*frm), "at rest");
    QVERIFY(frm->imgBMP->Picture().ok);

    // A larger stage has larger letters, a deeper band: the winner moves below it.
    const int band = frm->StageTop();
    frm->resize(1400, 1000);
    QTRY_VERIFY(frm->StageTop() > band);
    QVERIFY2(FrameBelowTheLine(*frm), "after a resize");
}

void TestStage::withoutPrizesTheFrameStandsAsDesigned_data()
{
    AddFrameRows();
}

// No prize list, no band: the winner stands where it always has, and the frame saved at close is
// that place.
void TestStage::withoutPrizesTheFrameStandsAsDesigned()
{
    QFETCH(QByteArray, options);
    QFETCH(QRect, designed);
    QFETCH(QRect, withoutPrizes);
    TestInstall install;
    AddPortraitStage(install, options, designed);
    auto frm = StartManual(install);
    QVERIFY(!frm->PrizeLine()->isVisibleTo(frm.get()));
    QCOMPARE(frm->StageTop(), 0);
    QCOMPARE(frm->pnlPhoto->geometry(), designed);
    DrawOnce(*frm);
    QCOMPARE(frm->pnlPhoto->geometry(), withoutPrizes);
    QVERIFY(frm->FormClose());
    QCOMPARE(TestFiles::Read(install.Feature()), FeatureText(withoutPrizes));
}

void TestStage::clickerKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("PageDown") << int(Qt::Key_PageDown);
    QTest::newRow("PageUp") << int(Qt::Key_PageUp);
    QTest::newRow("Right") << int(Qt::Key_Right);
    QTest::newRow("Left") << int(Qt::Key_Left);
}

// Each of the clicker's keys starts and stops the draw wherever the focus is; F5 enters full
// screen; B and "." blank the stage and bring it back.
void TestStage::clickerKeys()
{
    QFETCH(int, key);
    TestInstall install;
    install.AddDefaults(3);
    auto frm = ShowWindow(install);
    frm->chkBkMusic->setFocus();
    QTRY_VERIFY(frm->chkBkMusic->hasFocus());
    QTest::keyClick(frm->chkBkMusic, Qt::Key(key));
    QCOMPARE(frm->DrawState(), TDrawState::Drawing);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(frm->DrawState(), TDrawState::Stopping);
    Tick(*frm);
    QCOMPARE(frm->DrawState(), TDrawState::Idle);
    // A key with Ctrl held is someone else's shortcut.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(frm->DrawState(), TDrawState::Idle);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_B);
    QVERIFY(frm->Blank()->isVisibleTo(frm.get()));
    QCOMPARE(frm->Blank()->geometry(), frm->pnlRight->rect());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Period);
    QVERIFY(!frm->Blank()->isVisibleTo(frm.get()));

    // Nothing is decided behind the blank: the first press brings the stage back and starts
    // nothing, and a draw blanked while it runs is not stopped by the first press either.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_B);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QVERIFY(!frm->Blank()->isVisibleTo(frm.get()));
    QCOMPARE(frm->DrawState(), TDrawState::Idle);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(frm->DrawState(), TDrawState::Drawing);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_B);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(frm->DrawState(), TDrawState::Drawing);
    QVERIFY(!frm->Blank()->isVisibleTo(frm.get()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(frm->DrawState(), TDrawState::Stopping);
    Tick(*frm);
    QCOMPARE(frm->DrawState(), TDrawState::Idle);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    QVERIFY(!frm->StatusBar->isVisibleTo(frm.get()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(frm->StatusBar->isVisibleTo(frm.get()));
}

// A right-to-left override in a name (anyone can edit the names list) stays in the name: the
// department beside it reads left to right, after it, as typed.
void TestStage::plateKeepsEachFieldsDirection()
{
    const QString department = QStringLiteral("研发部");
    for (const QString &name : { QStringLiteral("张伟"), QStringLiteral("A\u202EBC"),
             QStringLiteral("\u202Bمحمد"), QStringLiteral("Z\u2067X") }) {
        const QString text = PlateText::Lines({ name, department }, false).first();
        QTextLayout layout(text);
        // As the plate paints it: a left-to-right line, whatever the first letter.
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(100000);
        layout.endLayout();
        const qsizetype start = text.indexOf(department);
        QVERIFY(start > 0);
        qreal previous = line.cursorToX(int(start));
        for (qsizetype i = start + 1; i <= start + department.size(); ++i) {
            const qreal x = line.cursorToX(int(i));
            QVERIFY2(x > previous, qPrintable(name));
            previous = x;
        }
        // Every character of the name stands left of the department.
        const qreal departmentLeft = line.cursorToX(int(start));
        for (qsizetype i = 0; i < start; ++i)
            QVERIFY2(line.cursorToX(int(i)) <= departmentLeft, qPrintable(name));
    }
}

void TestStage::stageWindowNeedsASecondScreen()
{
    // One screen: F6 and the box say so and change nothing, the options file included.
    TestInstall install;
    install.AddDefaults(2);
    auto frm = StartManual(install);
    const QByteArray options = install.OptionsText();
    frm->FormKeyDown(Qt::Key_F6);
    QVERIFY(!frm->StageWindow());
    QCOMPARE(install.dialogs.boxes.size(), 1);
    QVERIFY(install.dialogs.boxes.first().text.contains(QStringLiteral("第二个屏幕")));
    frm->chkStageWindow->setChecked(true);
    QVERIFY(!frm->StageWindow());
    QVERIFY(!frm->chkStageWindow->isChecked());
    QCOMPARE(install.dialogs.boxes.size(), 2);
    QCOMPARE(install.OptionsText(), options);
}

QTEST_MAIN(TestStage)
#include "tst_stage.moc"
