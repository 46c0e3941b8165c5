// The stage window on a second screen (the offscreen platform with two screens side by side): it
// opens on the screen that is not the main window's, follows the draw picture for picture with
// pictures of its own size, mirrors the grid, the prize line and the blank cover, passes its keys
// to the window, and keeps its state in the options only as the operator left it; a prize's own
// background stands on both stages alike.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTemporaryFile>
#include <QTest>

#include "core/framing.h"
#include "widgets/controls.h"
#include "widgets/stageview.h"
#include "widgets/winnergrid.h"
#include "widgets/winnerspage.h"
#include "windowsupport.h"

namespace
{

constexpr QRect kProjector(1920, 0, 1280, 1024);

// Device pixels to a pixel of the projector: 2 in the test's second run, a screen set to 200 %.
int ProjectorDpr()
{
    return std::max(1, qEnvironmentVariableIntValue("TAVEL_PROJECTOR_DPR"));
}

std::unique_ptr<TfrmMain> Start(TestInstall &install)
{
    auto frm = ShowManual(install);
    frm->move(40, 40);
    return frm;
}

// The share of the view's picture's pixels near colour.
bool Shows(const TDecodedPicture &picture, Qt::GlobalColor colour)
{
    if (!picture.ok)
        return false;
    const QColor got
        = picture.image.pixelColor(picture.image.width() / 2, picture.image.height() / 2);
    const QColor want(colour);
    return qAbs(got.red() - want.red()) < 40 && qAbs(got.green() - want.green()) < 40
        && qAbs(got.blue() - want.blue()) < 40;
}

// Whether the picture's centre is colour.
bool Centre(const QImage &picture, Qt::GlobalColor colour)
{
    return !picture.isNull()
        && picture.pixelColor(picture.width() / 2, picture.height() / 2) == QColor(colour);
}

} // namespace

class TestProjector : public QObject
{
    Q_OBJECT
private slots:
    void opensOnTheOtherScreenAndKeepsTheOperatorsChoice();
    void followsTheDrawPictureForPicture();
    void mirrorsTheGridThePrizeAndTheBlank();
    void itsKeysAreTheWindows();
    void aPrizesOwnBackgroundAndMusic();
};

void TestProjector::opensOnTheOtherScreenAndKeepsTheOperatorsChoice()
{
    QCOMPARE(QGuiApplication::screens().size(), 2);
    TestInstall install;
    install.AddDefaults(3);
    auto frm = Start(install);
    QVERIFY(!install.OptionsText().contains("bolStageWindow"));
    frm->FormKeyDown(Qt::Key_F6);
    TStageView *view = frm->StageWindow();
    QVERIFY(view);
    QVERIFY(view->isVisible());
    QCOMPARE(view->screen()->geometry(), kProjector);
    QCOMPARE(view->devicePixelRatioF(), qreal(ProjectorDpr()));
    QCOMPARE(view->geometry(), kProjector);
    QVERIFY(frm->chkStageWindow->isChecked());
    QVERIFY(install.OptionsText().contains("bolStageWindow=True"));
    QVERIFY(install.dialogs.boxes.isEmpty());

    // Esc closes it (and full screen), as the box does.
    frm->FormKeyDown(Qt::Key_Escape);
    QVERIFY(!frm->StageWindow());
    QVERIFY(!frm->chkStageWindow->isChecked());
    QVERIFY(install.OptionsText().contains("bolStageWindow=False"));
    frm->chkStageWindow->setChecked(true);
    QVERIFY(frm->StageWindow());

    // The next start finds it as it was left.
    frm.reset();
    auto again = Start(install);
    QVERIFY(again->StageWindow());
    QCOMPARE(again->StageWindow()->geometry(), kProjector);
}

void TestProjector::followsTheDrawPictureForPicture()
{
    TestInstall install;
    install.AddBackground();
    const QList<Qt::GlobalColor> colours = { Qt::red, Qt::green, Qt::blue, Qt::yellow };
    for (int i = 0; i < colours.size(); ++i)
        TestFiles::WriteJpeg(
            install.Path(QStringLiteral("photos/c%1.jpg").arg(i)), 1600, 1200, colours.at(i));
    install.WriteOptions("[General]\nbolPhotoDefaultSize=False\nbolPhotoCenter=True\n");
    auto frm = Start(install);
    frm->SetStageWindow(true);
    TStageView *view = frm->StageWindow();
    QVERIFY(view);
    frm->btnBeginClick();
    for (int tick = 0; tick < 6; ++tick) {
        Tick(*frm);
        const QString photo = frm->PhotoOnShow();
        const int index = photo.section(u'/', -1).mid(1, 1).toInt();
        // The same photo on both, the view's prepared at the place it maps the frame to.
        QVERIFY(Shows(frm->imgBMP->Picture(), colours.at(index)));
        const TDecodedPicture &shown = view->Image()->Picture();
        QVERIFY2(Shows(shown, colours.at(index)), qPrintable(photo));
        QCOMPARE(view->Widgets().frame->geometry(), view->Map(frm->pnlPhoto->geometry()));
        QCOMPARE(view->Image()->geometry(), view->Widgets().frame->rect());
        // In the projector's device pixels: a screen at 200 % gets twice the pixels.
        const QSize place
            = Framing::Scaled(frm->pnlPhoto->geometry(), view->Scale() * view->devicePixelRatioF())
                  .size();
        QVERIFY2(qAbs(shown.drawSize.width() - place.width()) <= 1
                || qAbs(shown.drawSize.height() - place.height()) <= 1,
            qPrintable(QStringLiteral("%1x%2 for %3x%4")
                           .arg(shown.drawSize.width())
                           .arg(shown.drawSize.height())
                           .arg(place.width())
                           .arg(place.height())));
        QVERIFY(shown.drawSize.width() > frm->imgBMP->Picture().drawSize.width());
    }
    frm->btnBeginClick();
    Tick(*frm);
    QCOMPARE(frm->DrawState(), TDrawState::Idle);
    const QString winner = frm->PhotoOnShow();
    QVERIFY(
        Shows(view->Image()->Picture(), colours.at(winner.section(u'/', -1).mid(1, 1).toInt())));

    // Opened again at rest, the window first shows the stage's picture scaled, then its own.
    frm->SetStageWindow(false);
    frm->SetStageWindow(true);
    view = frm->StageWindow();
    QVERIFY(view);
    const QSize place
        = Framing::Scaled(frm->pnlPhoto->geometry(), view->Scale() * view->devicePixelRatioF())
              .size();
    QTRY_VERIFY(qAbs(view->Image()->Picture().drawSize.width() - place.width()) <= 1
        || qAbs(view->Image()->Picture().drawSize.height() - place.height()) <= 1);
    QVERIFY(view->Image()->Picture().drawSize.width() > frm->imgBMP->Picture().drawSize.width());
    QVERIFY(
        Shows(view->Image()->Picture(), colours.at(winner.section(u'/', -1).mid(1, 1).toInt())));
}

void TestProjector::mirrorsTheGridThePrizeAndTheBlank()
{
    TestInstall install;
    install.AddDefaults(6);
    TestFiles::Write(install.Path("Setting/PRIZES.INI"),
        QStringLiteral("[1]\nName=三等奖\nCount=6\nPerDraw=3\n").toUtf8());
    auto frm = Start(install);
    frm->SetStageWindow(true);
    TStageView *view = frm->StageWindow();
    QVERIFY(view);
    QVERIFY(view->PrizeLine()->isVisible());
    QCOMPARE(view->PrizeLine()->text(), frm->PrizeLine()->text());
    frm->btnBeginClick();
    Tick(*frm);
    frm->btnBeginClick();
    Tick(*frm);
    QCOMPARE(view->Grid()->Count(), 3);
    QVERIFY(view->Widgets().frame->isHidden());
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(view->Grid()->Tile(i).photo, frm->Grid()->Tile(i).photo);
        QCOMPARE(view->Grid()->Cells().at(i).photo, view->Map(frm->Grid()->Cells().at(i).photo));
    }
    // The winners counted on the prize line, there as here, and no letter of it cut there,
    // however the stage's scale shrinks the letters against the line's border.
    QCOMPARE(view->PrizeLine()->text(), frm->PrizeLine()->text());
    // A place too small for the letters at the view's size (the line's border and the font's
    // hinting do not scale with the stage) grows about its centre.
    view->ShowPrizeLine(frm->PrizeLine()->text(), QRect(600, 20, 80, 20), 56);
    QVERIFY(view->PrizeLine()->width() >= view->PrizeLine()->sizeHint().width());
    QCOMPARE(
        view->PrizeLine()->geometry().center().x(), view->Map(QRect(600, 20, 80, 20)).center().x());
    frm->FormKeyDown(Qt::Key_B);
    QVERIFY(view->Blank()->isVisible());
    frm->FormKeyDown(Qt::Key_B);
    QVERIFY(!view->Blank()->isVisible());
}

void TestProjector::itsKeysAreTheWindows()
{
    // The operator clicked the projector's window by mistake: the clicker still starts and stops.
    TestInstall install;
    install.AddDefaults(3);
    auto frm = Start(install);
    frm->SetStageWindow(true);
    TStageView *view = frm->StageWindow();
    QVERIFY(view);
    QApplication::setActiveWindow(view);
    QTest::keyClick(view, Qt::Key_PageDown);
    QCOMPARE(frm->DrawState(), TDrawState::Drawing);
    QTest::keyClick(view, Qt::Key_PageDown);
    QCOMPARE(frm->DrawState(), TDrawState::Stopping);
}

// A prize with a background and music of its own has them while its draw runs and its winner
// rests on the stage, on the operator's screen and the projector's alike; the next prize without
// them has the operator's again, and one whose file is missing has the operator's too, with one
// line on the page saying so.
void TestProjector::aPrizesOwnBackgroundAndMusic()
{
    TestInstall install;
    install.AddDefaults(4); // the operator's background is dark green
    QImage gold(80, 60, QImage::Format_RGB32);
    gold.fill(Qt::yellow);
    QVERIFY(gold.save(install.Path("Background/gold.bmp"), "BMP"));
    TestFiles::Write(install.Path("Sounds/fanfare.wav"),
        TestFiles::Read(QStringLiteral(TAVEL_TEST_DATA "/wav/two_tones_s16_mono.wav")));
    TestFiles::Write(install.Path("Setting/PRIZES.INI"),
        QStringLiteral("[1]\nName=一等奖\nCount=1\nBackground=Background/gold.bmp\n"
                       "Music=Sounds/fanfare.wav\n"
                       "[2]\nName=二等奖\nCount=1\n"
                       "[3]\nName=三等奖\nCount=1\nBackground=Background/gone.bmp\n")
            .toUtf8());
    auto frm = Start(install);
    frm->SetStageWindow(true);
    TStageView *view = frm->StageWindow();
    QVERIFY(view);
    const auto both = [&](Qt::GlobalColor colour) {
        return Centre(frm->bgMain->Picture(), colour)
            && Centre(frm->StageWindow()->Background(), colour);
    };
    QVERIFY(both(Qt::darkGreen)); // before the first draw

    frm->btnBeginClick();
    Tick(*frm);
    QVERIFY(both(Qt::yellow));
    QCOMPARE(install.sound.calls.last(), "loop " + install.Path("Sounds/fanfare.wav"));
    frm->btnBeginClick();
    Tick(*frm);
    QCOMPARE(frm->DrawState(), TDrawState::Idle);
    QVERIFY(both(Qt::yellow)); // its winner rests on the stage
    // A stage window opened now shows what the stage shows.
    frm->SetStageWindow(false);
    frm->SetStageWindow(true);
    QVERIFY(both(Qt::yellow));

    frm->btnBeginClick();
    Tick(*frm);
    QVERIFY(both(Qt::darkGreen));
    QCOMPARE(install.sound.calls.last(), "loop " + install.Path("Sounds/music.wav"));
    frm->btnBeginClick();
    Tick(*frm);
    QVERIFY(both(Qt::darkGreen));

    frm->btnBeginClick();
    Tick(*frm);
    QCOMPARE(frm->PrizeLine()->text(), QStringLiteral("三等奖  0 / 1"));
    QVERIFY(both(Qt::darkGreen));
    frm->btnBeginClick();
    Tick(*frm);
    const QString report = frm->WinnersPage()->findChild<QPlainTextEdit *>()->toPlainText();
    QCOMPARE(report.count(QStringLiteral("三等奖：背景图片不存在：")), 1);
    QVERIFY(report.contains(
        QStringLiteral("三等奖：背景图片不存在：") + install.Path("Background/gone.bmp")));
    QVERIFY(install.dialogs.boxes.isEmpty());
}

int main(int argc, char **argv)
{
    // Two screens: the laptop's and, right of it, the projector's; with TAVEL_PROJECTOR_DPR (the
    // test's second run) a projector of as many device pixels to a pixel, the same size.
    const int dpr = ProjectorDpr();
    QTemporaryFile screens(QDir::tempPath() + QStringLiteral("/screens-XXXXXX.json"));
    if (!screens.open())
        return 2;
    screens.write(QStringLiteral(
        R"({ "screens": [ { "name": "laptop", "x": 0, "y": 0, "width": 1920, "height": 1080 },
             { "name": "projector", "x": %1, "y": %2, "width": %3, "height": %4,
               "logicalDpi": %5 } ] })")
                      .arg(kProjector.x())
                      .arg(kProjector.y())
                      .arg(kProjector.width() * dpr)
                      .arg(kProjector.height() * dpr)
                      .arg(96 * dpr) // as Windows and X11 scale a screen set to 200 %
                      .toUtf8());
    screens.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toLocal8Bit());
    QApplication app(argc, argv);
    TestProjector test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_projector.moc"
