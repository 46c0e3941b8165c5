// The main window's version text, About button and web links, on an installation whose
// executable carries a chosen file version.

#include <QFile>
#include <QTest>
#include <QToolButton>

#include "about/unitAbout.h"
#include "buildinfo.h"
#include "windowsupport.h"

namespace
{

QString ProbePath(const QString &version)
{
    QString file = version;
    file.replace('.', '_');
    return QString::fromUtf8(TAVEL_VERSION_PROBES "/versionprobe_") + file
        + QString::fromUtf8(TAVEL_EXE_SUFFIX);
}

// An installation whose executable is a copy of the probe with the given version.
std::unique_ptr<TfrmMain> StartWithVersion(TestInstall &install, const QString &version)
{
    install.AddDefaults(2);
    // The probe is written before Start, so a version read while the window is being made already
    // comes from the copy.
    TestFiles::Write(install.Path("tavelmira"), TestFiles::Read(ProbePath(version)));
    return install.Start();
}

// No slash is added where a query is joined on, so each query brings its own leading one.
const QString kSite = QStringLiteral(TAVEL_MAKER_SITE);

} // namespace

// Each test declares its TestInstall before the window, so the window is destroyed first and can
// use the install's desktop and dialogs to the end.
class TestLinks : public QObject
{
    Q_OBJECT
private slots:
    void versionReachesStatusAndUpdate_data();
    void versionReachesStatusAndUpdate();
    void toolbarHandsOverTheAddresses();
    void nothingIsReportedWithoutHandler();
    void updateDuringDraw();
    void aboutButtonShowsTheBoxModally();
};

void TestLinks::versionReachesStatusAndUpdate_data()
{
    QTest::addColumn<QString>("probe");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("query");
    QTest::newRow("2.0.0.0") << "2.0.0.0"
                             << " 版本：v2.00 [免费版]"
                             << "/update.php?name=tavelmira&version=2.00&edition=Free";
    QTest::newRow("3.2.15.9") << "3.2.15.9"
                              << " 版本：v3.215 [免费版]"
                              << "/update.php?name=tavelmira&version=3.215&edition=Free";
    // No record: no number is made up.
    QTest::newRow("no record") << "none"
                               << " 版本：v [免费版]"
                               << "/update.php?name=tavelmira&version=&edition=Free";
}

void TestLinks::versionReachesStatusAndUpdate()
{
    QFETCH(QString, probe);
    QFETCH(QString, status);
    QFETCH(QString, query);
    TestInstall install;
    auto frm = StartWithVersion(install, probe);
    frm->show();
    QCOMPARE(frm->StatusBar->PanelText(0), status);
    // G_strVersion ends in a space even when there is no version. The expected query has "&"
    // straight after the number, so that space must not reach the address.
    QCOMPARE(G_strVersion.right(1), QStringLiteral(" "));

    QTest::mouseClick(frm->tbUpdate, Qt::LeftButton);
    QCOMPARE(install.desktop.opened, QStringList { kSite + query });
}

void TestLinks::toolbarHandsOverTheAddresses()
{
    TestInstall install;
    auto frm = StartWithVersion(install, "2.0.0.0");
    frm->show();
    QTest::mouseClick(frm->tbEmail, Qt::LeftButton);
    QTest::mouseClick(frm->tbHomePage, Qt::LeftButton);
    QTest::mouseClick(frm->tbUpdate, Qt::LeftButton);
    QTest::mouseClick(frm->tbUpdate, Qt::LeftButton); // each click hands it over again
    const QString update = kSite + "/update.php?name=tavelmira&version=2.00&edition=Free";
    QCOMPARE(install.desktop.opened,
        QStringList({ QStringLiteral("mailto:" TAVEL_MAKER_EMAIL), kSite, update, update }));
    // The comparison above has tied this string to what was opened, so checking it checks the
    // address handed over.
    QVERIFY(!update.contains(QLatin1Char(' ')));
    QVERIFY(install.dialogs.boxes.isEmpty());
}

void TestLinks::nothingIsReportedWithoutHandler()
{
    TestInstall install;
    auto frm = StartWithVersion(install, "2.0.0.0");
    frm->show();
    // The desktop now answers false to each address. It still records them, so three entries and
    // no message box show that a refusal passes silently.
    install.desktop.answer = false;
    for (QToolButton *button : { frm->tbEmail, frm->tbHomePage, frm->tbUpdate })
        QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(install.desktop.opened.size(), 3);
    QVERIFY(install.dialogs.boxes.isEmpty());
}

void TestLinks::updateDuringDraw()
{
    TestInstall install;
    auto frm = StartWithVersion(install, "2.0.0.0");
    frm->show();
    QTest::mouseClick(frm->tbStart, Qt::LeftButton);
    // A running tmr1 is the sign that the draw is on; checking it again after the click shows that
    // the click did not stop it.
    QVERIFY(frm->tmr1->Enabled());
    QVERIFY(frm->tbUpdate->isEnabled());
    QTest::mouseClick(frm->tbUpdate, Qt::LeftButton);
    QCOMPARE(install.desktop.opened.size(), 1);
    QVERIFY(frm->tmr1->Enabled());
}

void TestLinks::aboutButtonShowsTheBoxModally()
{
    TestInstall install;
    auto frm = StartWithVersion(install, "2.0.0.0");
    frm->show();
    QVERIFY(!frmAbout);
    QTest::mouseClick(frm->tbHelp, Qt::LeftButton);
    // The dialogs object counts modal shows and the click returns, so the test can go on to show
    // the box itself below.
    QCOMPARE(install.dialogs.modalShown, 1);
    QVERIFY(frmAbout);
    QCOMPARE(frmAbout->parentWidget(), frm.get());

    // The box made for this window opens its links through the window's desktop.
    frmAbout->show();
    // The label keeps the trailing space that the update address leaves out.
    QCOMPARE(frmAbout->lblVersion->text(), QStringLiteral("2.00 "));
    QTest::mouseClick(frmAbout->lblEmail, Qt::LeftButton);
    QCOMPARE(install.desktop.opened, QStringList { QStringLiteral("mailto:" TAVEL_MAKER_EMAIL) });
    frmAbout->hide();

    QTest::mouseClick(frm->tbHelp, Qt::LeftButton);
    QCOMPARE(install.dialogs.modalShown, 2);

    // The box goes with its window, and the unit variable with it.
    frm.reset();
    // Qt deletes a child widget with its parent; frmAbout must then test as null, not keep the
    // address of a deleted box.
    QVERIFY(!frmAbout);
}

QTEST_MAIN(TestLinks)
#include "tst_links.moc"
