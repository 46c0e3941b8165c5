// The options panel: the interval box, the six option boxes, opening and closing the panel, the
// reset and the background picture.

#include <QAbstractItemView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include "windowsupport.h"

namespace
{

std::unique_ptr<TfrmMain> ShowWindow(TestInstall &install)
{
    auto frm = install.Start();
    frm->tmr1->SetManual(true);
    frm->resize(1028, 750);
    frm->show();
    if (!QTest::qWaitForWindowExposed(frm.get()))
        qFatal("the main window was not exposed");
    frm->FormActivate();
    return frm;
}

QString OptionValue(TestInstall &install, const QString &key)
{
    return TIniFile(install.Options())
        .ReadString(QStringLiteral("General"), key, QStringLiteral("<missing>"));
}

// Opens the interval list with the mouse on the box's arrow, as the operator does.
QAbstractItemView *OpenIntervalList(TfrmMain &frm)
{
    QComboBox *box = frm.cmbPhotoShowTimer;
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = true;
    const QRect arrow
        = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, arrow.center());
    QAbstractItemView *list = box->view();
    if (!QTest::qWaitFor([list] { return list->isVisible(); }))
        return nullptr;
    return list;
}

void PickInterval(TfrmMain &frm, const QString &text)
{
    QAbstractItemView *list = OpenIntervalList(frm);
    QVERIFY(list);
    const int row = frm.cmbPhotoShowTimer->findText(text);
    QVERIFY(row >= 0);
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    // The list ignores a release that comes too soon after it opened (the release of the opening
    // click), as a person's second click never does.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    // A loaded machine has taken longer than the default five seconds to close the list.
    QTRY_VERIFY_WITH_TIMEOUT(!list->isVisible(), 20000);
}

} // namespace

class TestOptions : public QObject
{
    Q_OBJECT
private slots:
    void pickingAnIntervalWritesIt();
    void keysNeverChangeTheInterval_data();
    void keysNeverChangeTheInterval();
    void spaceAndEscapeKeepTheirMeaningInTheBox();
    void optionBoxesWriteEveryChange_data();
    void optionBoxesWriteEveryChange();
    void panelClosesThreeWaysAndComesBack_data();
    void panelClosesThreeWaysAndComesBack();
    void panelLook();
    void pageScrollsInAShortWindow_data();
    void pageScrollsInAShortWindow();
    void resetHoldsThroughAClose();
    void backgroundDialogStartsInTheStoredFolder_data();
    void backgroundDialogStartsInTheStoredFolder();
    void cancelledBackgroundChangesNothing();
    void chosenBackground_data();
    void chosenBackground();
};

void TestOptions::pickingAnIntervalWritesIt()
{
    TestInstall install;
    install.AddDefaults();
    auto frm = ShowWindow(install);
    QCOMPARE(OptionValue(install, "strPhotoShowTimer"), QStringLiteral("50"));

    PickInterval(*frm, QStringLiteral("200"));
    QCOMPARE(frm->cmbPhotoShowTimer->currentText(), QStringLiteral("200"));
    QCOMPARE(OptionValue(install, "strPhotoShowTimer"), QStringLiteral("200"));

    // Only that key changed, in its place.
    QByteArray expected = DefaultOptionsText(install.Folder());
    expected.replace("strPhotoShowTimer=50", "strPhotoShowTimer=200");
    QCOMPARE(install.OptionsText(), expected);

    // The next draw runs at the picked interval.
    frm->btnBeginClick();
    QCOMPARE(frm->tmr1->Interval(), 200u);
}

void TestOptions::keysNeverChangeTheInterval_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("character");

    QTest::newRow("digit") << int(Qt::Key_7) << 0 << "7";
    QTest::newRow("letter") << int(Qt::Key_A) << 0 << "a";
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << 0 << "";
    QTest::newRow("delete") << int(Qt::Key_Delete) << 0 << "";
    QTest::newRow("down steps no item") << int(Qt::Key_Down) << 0 << "";
    QTest::newRow("up steps no item") << int(Qt::Key_Up) << 0 << "";
    QTest::newRow("page down") << int(Qt::Key_PageDown) << 0 << "";
    QTest::newRow("home") << int(Qt::Key_Home) << 0 << "";
    QTest::newRow("end") << int(Qt::Key_End) << 0 << "";
    QTest::newRow("paste") << int(Qt::Key_V) << int(Qt::ControlModifier) << "";
    QTest::newRow("cut") << int(Qt::Key_X) << int(Qt::ControlModifier) << "";
    QTest::newRow("alt+down opens no list") << int(Qt::Key_Down) << int(Qt::AltModifier) << "";
    QTest::newRow("f4 opens no list") << int(Qt::Key_F4) << 0 << "";
    QTest::newRow("enter") << int(Qt::Key_Return) << 0 << "";
}

void TestOptions::keysNeverChangeTheInterval()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, character);
    TestInstall install;
    install.AddDefaults();
    install.WriteOptions("[General]\nstrPhotoShowTimer=70\n");
    auto frm = ShowWindow(install);
    QGuiApplication::clipboard()->setText(QStringLiteral("999")); // what a paste would bring
    const QByteArray before = install.OptionsText();
    QComboBox *box = frm->cmbPhotoShowTimer;
    box->setFocus(Qt::TabFocusReason);
    QVERIFY(box->hasFocus());
    box->lineEdit()->selectAll(); // a typed key would replace all of it

    // Twice at the box, and once at its edit part in case a key gets there by another route.
    QTest::keyClick(box, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTest::keyClick(box, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTest::keyClick(box->lineEdit(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    if (!character.isEmpty())
        QTest::keyClicks(box, character);

    QCOMPARE(box->currentText(), QStringLiteral("70"));
    QVERIFY(!box->view()->isVisible());
    QCOMPARE(install.OptionsText(), before);
    QVERIFY(install.dialogs.boxes.isEmpty());

    // The wheel over the box steps nothing either.
    QWheelEvent wheel(QPointF(10, 10), box->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box, &wheel);
    QCOMPARE(box->currentText(), QStringLiteral("70"));
    QCOMPARE(install.OptionsText(), before);
}

void TestOptions::spaceAndEscapeKeepTheirMeaningInTheBox()
{
    TestInstall install;
    install.AddDefaults();
    auto frm = ShowWindow(install);
    QComboBox *box = frm->cmbPhotoShowTimer;
    const QByteArray before = install.OptionsText();

    box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box, Qt::Key_Space);
    QCOMPARE(frm->btnBegin->text(), QStringLiteral("End")); // the draw started, once
    QCOMPARE(box->currentText(), QStringLiteral("50"));
    QCOMPARE(QApplication::focusWidget(), frm->btnNoFocus);
    frm->btnBeginClick(); // stop it again
    QCOMPARE(frm->btnBegin->text(), QStringLiteral("Begin"));

    // With its list open, keys step through nothing and pick nothing; Space closes the list and
    // starts the draw.
    QAbstractItemView *list = OpenIntervalList(*frm);
    QVERIFY(list);
    for (Qt::Key key : { Qt::Key_Down, Qt::Key_Down, Qt::Key_End, Qt::Key_Return, Qt::Key_7 })
        QTest::keyClick(list, key);
    QVERIFY(list->isVisible());
    QTest::keyClick(list, Qt::Key_Space);
    QVERIFY(!list->isVisible());
    QCOMPARE(frm->btnBegin->text(), QStringLiteral("End"));
    QCOMPARE(box->currentText(), QStringLiteral("50"));
    QCOMPARE(QApplication::focusWidget(), frm->btnNoFocus);
    frm->btnBeginClick();

    // Esc in the box leaves full-screen mode.
    frm->SetFullScreen(true);
    QVERIFY(!frm->StatusBar->isVisible());
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box, Qt::Key_Escape);
    QVERIFY(frm->StatusBar->isVisible());
    QCOMPARE(box->currentText(), QStringLiteral("50"));
    QCOMPARE(install.OptionsText(), before);
}

void TestOptions::optionBoxesWriteEveryChange_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");
    QTest::newRow("slow down") << "chkSlowResultPhoto"
                               << "bolSlowResultPhoto";
    QTest::newRow("background music") << "chkBkMusic"
                                      << "bolBkMusic";
    QTest::newRow("result music") << "chkEndMusic"
                                  << "bolEndMusic";
    QTest::newRow("centred") << "chkPhotoCenter"
                             << "bolPhotoCenter";
    QTest::newRow("natural size") << "chkPhotoDefaultSize"
                                  << "bolPhotoDefaultSize";
    QTest::newRow("auto-save") << "chkAutoSaveFeature"
                               << "bolAutoSaveFeature";
}

void TestOptions::optionBoxesWriteEveryChange()
{
    QFETCH(QString, name);
    QFETCH(QString, key);
    TestInstall install;
    install.AddDefaults();
    // The word in lower case counts as false: the box starts cleared and the file keeps it.
    install.WriteOptions(QStringLiteral("[General]\n%1=true\n").arg(key).toUtf8());
    auto frm = ShowWindow(install);
    const std::pair<QString, QCheckBox *> boxes[] = {
        { "chkSlowResultPhoto", frm->chkSlowResultPhoto },
        { "chkBkMusic", frm->chkBkMusic },
        { "chkEndMusic", frm->chkEndMusic },
        { "chkPhotoCenter", frm->chkPhotoCenter },
        { "chkPhotoDefaultSize", frm->chkPhotoDefaultSize },
        { "chkAutoSaveFeature", frm->chkAutoSaveFeature },
    };
    QCheckBox *box = nullptr;
    for (const auto &[boxName, candidate] : boxes)
        if (boxName == name)
            box = candidate;
    QVERIFY(box);
    QVERIFY(!box->isChecked());
    QCOMPARE(OptionValue(install, key), QStringLiteral("true"));

    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    QVERIFY(box->isChecked());
    QCOMPARE(OptionValue(install, key), QStringLiteral("True"));
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    QCOMPARE(OptionValue(install, key), QStringLiteral("False"));
    // The program setting the box goes the same way.
    box->setChecked(true);
    QCOMPARE(OptionValue(install, key), QStringLiteral("True"));
    // Only that key was written.
    QCOMPARE(install.OptionsText(), QStringLiteral("[General]\n%1=True\n").arg(key).toUtf8());
}

void TestOptions::panelClosesThreeWaysAndComesBack_data()
{
    QTest::addColumn<QString>("route");
    QTest::newRow("toolbar button") << "toolbar";
    QTest::newRow("close button of the strip") << "strip";
    QTest::newRow("close button of the tab row") << "tab";
}

void TestOptions::panelClosesThreeWaysAndComesBack()
{
    QFETCH(QString, route);
    TestInstall install;
    install.AddDefaults();
    install.WriteOptions("[General]\nbolPhotoCenter=True\n");
    auto frm = ShowWindow(install);
    QVERIFY(frm->tbOptions->isChecked());
    QCOMPARE(frm->pnlOptions->width(), kOptionsPanelWidth);
    const int stageOpen = frm->bgMain->width();
    // A winner on show stays in the middle of the stage as the panel opens and closes.
    frm->pnlPhoto->setGeometry(10, 20, 300, 200);
    frm->pnlPhoto->show();

    if (route == "toolbar")
        QTest::mouseClick(frm->tbOptions, Qt::LeftButton);
    else if (route == "strip")
        QTest::mouseClick(frm->btnClose, Qt::LeftButton);
    else
        QTest::mouseClick(frm->pcOptions->CloseButton(), Qt::LeftButton);

    QCOMPARE(frm->pnlOptions->width(), 0);
    QVERIFY(!frm->tbOptions->isChecked());
    QCOMPARE(frm->bgMain->width(), stageOpen + kOptionsPanelWidth);
    QCOMPARE(frm->pnlPhoto->geometry(),
        QRect(HalfOf(frm->bgMain->width() - 300), HalfOf(frm->bgMain->height() - 200), 300, 200));
    // The pages stay in their control: the options and the winners.
    QCOMPARE(frm->pcOptions->count(), 2);
    QVERIFY(frm->pcOptions->currentWidget()->isAncestorOf(frm->tabDefault));

    QTest::mouseClick(frm->tbOptions, Qt::LeftButton);
    QVERIFY(frm->tbOptions->isChecked());
    QCOMPARE(frm->pnlOptions->width(), kOptionsPanelWidth);
    QCOMPARE(frm->bgMain->width(), stageOpen);
    QCOMPARE(frm->pnlPhoto->x(), HalfOf(frm->bgMain->width() - 300));
    QCOMPARE(frm->pcOptions->count(), 2);
    QCOMPARE(frm->pcOptions->tabText(0), QStringLiteral("选 项"));
    QCOMPARE(frm->pcOptions->tabText(1), QStringLiteral("中奖名单"));
    QVERIFY(frm->tabDefault->isVisible());
    for (QWidget *control : { static_cast<QWidget *>(frm->cmbPhotoShowTimer),
             static_cast<QWidget *>(frm->chkAutoSaveFeature),
             static_cast<QWidget *>(frm->btnChangeBAckground) })
        QVERIFY(control->isVisible());
    QVERIFY(install.dialogs.boxes.isEmpty());
}

void TestOptions::panelLook()
{
    TestInstall install;
    install.AddDefaults();
    auto frm = ShowWindow(install);
    // The page with its tab, and the close button in the tab row beside it.
    QCOMPARE(frm->pcOptions->tabBar()->height(), 22);
    QWidget *close = frm->pcOptions->CloseButton();
    QVERIFY(close->isVisible());
    const QRect tab = frm->pcOptions->tabBar()->geometry();
    QVERIFY(qAbs(close->geometry().center().y() - tab.center().y()) <= 3);
    QVERIFY(close->geometry().left() >= tab.right());
    QVERIFY(close->geometry().right() < frm->pnlOptions->width());

    // The strip at the bottom with its two buttons.
    QCOMPARE(frm->RzPanel1->height(), 47);
    QCOMPARE(frm->RzPanel1->geometry().bottom(), frm->pnlOptions->height() - 1);
    QCOMPARE(frm->btnDefault->text(), QStringLiteral("默 认"));
    QCOMPARE(frm->btnClose->text(), QStringLiteral("关 闭"));
    QCOMPARE(frm->btnDefault->pos(), QPoint(17, 6));
    QCOMPARE(frm->btnClose->pos(), QPoint(130, 10));
    for (QWidget *button : { frm->btnDefault, frm->btnClose })
        QVERIFY(frm->RzPanel1->rect().contains(button->geometry()));

    // The four buttons share one look with a small picture beside the caption.
    for (TRzBitBtn *button :
        { frm->btnDefault, frm->btnClose, frm->btnChangePath, frm->btnChangeBAckground }) {
        QVERIFY(!button->icon().isNull());
        QVERIFY(button->iconSize().width() <= 24);
        QCOMPARE(button->styleSheet(), frm->btnDefault->styleSheet());
    }
    // Rendered, the button shows its frame colour at its edge and its face colour inside.
    const QImage face = frm->btnClose->grab().toImage();
    QCOMPARE(face.pixelColor(face.width() / 2, 0), QColor(0, 60, 116));
    QCOMPARE(face.pixelColor(face.width() - 4, face.height() / 2), QColor(244, 244, 240));
}

void TestOptions::pageScrollsInAShortWindow_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("1028 x 750") << QSize(1028, 750) << false;
    QTest::newRow("900 x 600") << QSize(900, 600) << true;
}

// The page's controls keep their places on it; a window too short for all of them scrolls the
// page, so that the last box can be reached and ticked.
void TestOptions::pageScrollsInAShortWindow()
{
    QFETCH(QSize, window);
    QFETCH(bool, scrolls);
    TestInstall install;
    install.AddDefaults();
    install.WriteOptions("[General]\nbolAutoSaveFeature=False\n");
    auto frm = ShowWindow(install);
    frm->resize(window);
    QTRY_COMPARE(frm->size(), window);

    auto *area = qobject_cast<QScrollArea *>(frm->pcOptions->currentWidget());
    QVERIFY(area);
    QCOMPARE(area->widget(), frm->tabDefault);
    QCOMPARE(frm->chkAutoSaveFeature->parentWidget(), frm->tabDefault);
    QCOMPARE(frm->chkAutoSaveFeature->geometry(), QRect(18, 427, 200, 20));
    QCOMPARE(frm->cmbPhotoShowTimer->geometry(), QRect(16, 42, 84, 24));
    QScrollBar *bar = area->verticalScrollBar();
    QTRY_COMPARE(bar->isVisible(), scrolls);
    QVERIFY(!area->horizontalScrollBar()->isVisible());
    QWidget *viewport = area->viewport();

    if (!scrolls) {
        // Nothing to see of the area: the page fills the tab's page from its corner, on the
        // page's own background.
        QCOMPARE(viewport->geometry(), area->rect());
        QCOMPARE(frm->tabDefault->geometry(), viewport->rect());
        const QImage shown = frm->pcOptions->grab().toImage();
        const QPoint belowTheBoxes
            = frm->tabDefault->mapTo(frm->pcOptions, QPoint(4, frm->tabDefault->height() - 4));
        QCOMPARE(shown.pixelColor(belowTheBoxes), QColor(240, 240, 240));
        return;
    }

    // Out of sight at first, the last box (its mark and its caption) comes into it with the
    // scroll bar.
    const QRect box(frm->chkAutoSaveFeature->pos(),
        QSize(frm->chkAutoSaveFeature->sizeHint().width(), frm->chkAutoSaveFeature->height()));
    QVERIFY(!viewport->rect().contains(box.translated(frm->tabDefault->pos())));
    QVERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    QVERIFY(viewport->rect().contains(box.translated(frm->tabDefault->pos())));
    // Over the strip at the bottom, not under it.
    const QRect onPanel(frm->chkAutoSaveFeature->mapTo(frm->pnlOptions, QPoint()), box.size());
    QVERIFY(onPanel.bottom() < frm->RzPanel1->y());
    QTest::mouseClick(frm->chkAutoSaveFeature, Qt::LeftButton, {}, QPoint(8, box.height() / 2));
    QVERIFY(frm->chkAutoSaveFeature->isChecked());
    QCOMPARE(OptionValue(install, "bolAutoSaveFeature"), QStringLiteral("True"));
}

void TestOptions::resetHoldsThroughAClose()
{
    TestInstall install;
    install.AddDefaults(3);
    // The operator's own choices, the interval among them as start-up shows it.
    QByteArray own = DefaultOptionsText(install.Folder());
    own.replace("strPhotoShowTimer=50", "strPhotoShowTimer=200");
    own.replace("bolBkMusic=True", "bolBkMusic=False");
    own.replace("bolSlowResultPhoto=False", "bolSlowResultPhoto=True");
    install.WriteOptions(own);
    TestFiles::Write(install.Feature(), "[Photo]\nTop=5\nLeft=6\nWidth=300\nHeight=200\n");
    auto frm = ShowWindow(install);
    QCOMPARE(frm->cmbPhotoShowTimer->currentText(), QStringLiteral("200"));
    TestFiles::WriteJpeg(install.Path("other/new.jpg"), 20, 20);
    install.dialogs.folderAnswer = install.Path("other");
    frm->btnChangePathClick();
    QCOMPARE(frm->tlstPictures, QStringList { "new.jpg" });
    const QRect frame = frm->pnlPhoto->geometry();
    const qint64 background = frm->bgMain->Picture().cacheKey();
    const QByteArray defaults = DefaultOptionsText(install.Folder());

    QTest::mouseClick(frm->btnDefault, Qt::LeftButton);
    const QStringList messages = install.dialogs.Texts("message");
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages.first().startsWith(
        QStringLiteral("软件选项已恢复为默认值，请关闭软件后重新打开！")));
    QCOMPARE(install.OptionsText(), defaults);
    QCOMPARE(TestFiles::Read(install.Feature()),
        QByteArray("[Photo]\nTop=200\nLeft=200\nWidth=800\nHeight=600\n"));

    // The panel shows what the file holds now; the folder, the background and the frame stay as
    // they were until the restart.
    QCOMPARE(frm->cmbPhotoShowTimer->currentText(), QStringLiteral("50"));
    QVERIFY(frm->chkBkMusic->isChecked());
    QVERIFY(!frm->chkSlowResultPhoto->isChecked());
    QCOMPARE(frm->tlstPictures, QStringList { "new.jpg" });
    QCOMPARE(frm->pnlPhoto->geometry(), frame);
    QCOMPARE(frm->bgMain->Picture().cacheKey(), background);
    // The focus passing through the box does not write its text back.
    frm->cmbPhotoShowTimer->setFocus(Qt::TabFocusReason);
    frm->chkBkMusic->setFocus(Qt::TabFocusReason);
    QCOMPARE(install.OptionsText(), defaults);
    // The boxes follow the file at the next activation.
    frm->FormActivate();
    QVERIFY(frm->chkBkMusic->isChecked());
    QVERIFY(!frm->chkSlowResultPhoto->isChecked());
    QCOMPARE(install.OptionsText(), defaults);

    // A draw reads the file, not the box.
    frm->btnBeginClick();
    QCOMPARE(frm->tmr1->Interval(), 50u);
    frm->btnBeginClick();

    // A close with auto-save on keeps the restored placement for the next start.
    QVERIFY(frm->close());
    QCOMPARE(TestFiles::Read(install.Feature()),
        QByteArray("[Photo]\nTop=200\nLeft=200\nWidth=800\nHeight=600\n"));
    QCOMPARE(install.OptionsText(), defaults);
}

void TestOptions::backgroundDialogStartsInTheStoredFolder_data()
{
    QTest::addColumn<QByteArray>("options");
    QTest::addColumn<QString>("initialFolder");
    QTest::newRow("file in a folder")
        << QByteArray("[General]\nstrBackgroundPath=/pics/bg.bmp\n") << "/pics";
    QTest::newRow("file deeper down")
        << QByteArray("[General]\nstrBackgroundPath=/a/b c/bg.bmp\n") << "/a/b c";
    QTest::newRow("file at the root") << QByteArray("[General]\nstrBackgroundPath=/bg.bmp\n") << "";
    QTest::newRow("bare file name") << QByteArray("[General]\nstrBackgroundPath=bg.bmp\n") << "";
    QTest::newRow("empty value") << QByteArray("[General]\nstrBackgroundPath=\n") << "";
    QTest::newRow("no key") << QByteArray("[General]\n") << "";
}

void TestOptions::backgroundDialogStartsInTheStoredFolder()
{
    QFETCH(QByteArray, options);
    QFETCH(QString, initialFolder);
    TestInstall install;
    install.AddDefaults();
    install.WriteOptions(options);
    auto frm = ShowWindow(install);
    install.dialogs.lastInitialDir = QStringLiteral("<not asked>");
    QTest::mouseClick(frm->btnChangeBAckground, Qt::LeftButton);
    QCOMPARE(install.dialogs.lastInitialDir, initialFolder);
    QCOMPARE(install.dialogs.lastFilter, QStringLiteral("Bitmaps (*.bmp)"));
}

void TestOptions::cancelledBackgroundChangesNothing()
{
    TestInstall install;
    install.AddDefaults();
    auto frm = ShowWindow(install);
    const QByteArray before = install.OptionsText();
    const qint64 background = frm->bgMain->Picture().cacheKey();
    install.dialogs.fileAnswer = std::nullopt;
    QTest::mouseClick(frm->btnChangeBAckground, Qt::LeftButton);
    QCOMPARE(install.dialogs.lastInitialDir, install.Path("Background"));
    QCOMPARE(install.OptionsText(), before);
    QVERIFY(G_strBackgroundFile.isEmpty());
    QCOMPARE(frm->bgMain->Picture().cacheKey(), background);
    QVERIFY(install.dialogs.boxes.isEmpty());
}

void TestOptions::chosenBackground_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // empty: a real picture is written
    QTest::addColumn<bool>("loads");
    QTest::newRow("bitmap") << "new.bmp" << QByteArray() << true;
    QTest::newRow("png typed by name") << "new.png" << QByteArray() << true;
    QTest::newRow("damaged bitmap") << "broken.bmp" << QByteArray("BM not really") << false;
    QTest::newRow("typed name that does not exist") << "missing.bmp" << QByteArray("-") << false;
}

void TestOptions::chosenBackground()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, loads);
    TestInstall install;
    install.AddDefaults();
    auto frm = ShowWindow(install);
    const QString path = install.Path("pictures/" + name);
    if (content.isEmpty()) {
        QDir().mkpath(install.Path("pictures"));
        QImage picture(90, 70, QImage::Format_RGB32);
        picture.fill(Qt::yellow);
        QVERIFY(picture.save(path));
    } else if (content != "-") {
        TestFiles::Write(path, content);
    }
    const qint64 before = frm->bgMain->Picture().cacheKey();
    install.dialogs.fileAnswer = path;

    QTest::mouseClick(frm->btnChangeBAckground, Qt::LeftButton);

    // The path is stored first, whether or not the picture then loads.
    QCOMPARE(G_strBackgroundFile, path);
    QCOMPARE(OptionValue(install, "strBackgroundPath"), path);
    if (loads) {
        QVERIFY(install.dialogs.boxes.isEmpty());
        QCOMPARE(frm->bgMain->Picture().size(), QSize(90, 70));
        QCOMPARE(frm->bgMain->Picture().pixelColor(5, 5), QColor(Qt::yellow));
    } else {
        QCOMPARE(install.dialogs.Texts("error").size(), 1);
        QVERIFY2(install.dialogs.Texts("error").first().contains(name),
            qPrintable(install.dialogs.Texts("error").first()));
        QCOMPARE(frm->bgMain->Picture().cacheKey(), before);
    }
    // The next dialog opens where this picture lies.
    QTest::mouseClick(frm->btnChangeBAckground, Qt::LeftButton);
    QCOMPARE(install.dialogs.lastInitialDir, install.Path("pictures"));
}

QTEST_MAIN(TestOptions)
#include "tst_options.moc"
