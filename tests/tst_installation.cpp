// Where the program finds its files: everything beside the executable in a portable folder; the
// bundled files under <prefix>/share/tavelmira and the user's own files in the user's data folder
// when the program is installed in <prefix>/bin; the bundled files beside the executable and the
// user's own files in the user's data folder (%APPDATA%) when the Windows installer put it there,
// which its marker file says. The layouts are told apart by their files alone: the Windows one is
// checked here too.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "core/inifile.h"
#include "core/installation.h"
#include "core/options.h"
#include "testsupport.h"

namespace
{

// The root, in the platform's spelling with its trailing separator, followed by relative.
QString Under(const QTemporaryDir &root, const QString &relative)
{
    // The path is joined with "/" and converted once at the end. A "/" that ends relative
    // survives, so "dist/" gives the root's "dist" folder with its separator, and the comparisons
    // with whole folders rely on that.
    return QDir::toNativeSeparators(root.path() + u'/' + relative);
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills a table first,
// and the test of the same name then runs once per row, so the two names must stay paired. Each
// run lays out its own temporary root, which is deleted when the test returns.
class TestInstallation : public QObject
{
    Q_OBJECT

private slots:
    void layoutFollowsTheExecutablesFolder_data();
    void layoutFollowsTheExecutablesFolder();
    void dataFolderComesFromXdgDataHome();
    void installedDefaultsPointAtTheBundledFiles_data();
    void installedDefaultsPointAtTheBundledFiles();
    void filesNamedBySettings_data();
    void filesNamedBySettings();
};

// The paths are relative to the temporary root. The expected assets and data end in "/" because
// the test joins further names straight onto them. The values of a row must follow the order and
// types of the columns.
void TestInstallation::layoutFollowsTheExecutablesFolder_data()
{
    QTest::addColumn<QStringList>("folders"); // made under the temporary root
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("dataHome"); // empty: none known
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("assets");
    QTest::addColumn<QString>("data");

    // These two folders are enough for the installed layout; several later rows take one away or
    // move it.
    const QStringList prefix { "prefix/bin", "prefix/share/tavelmira" };
    // The data home exists and is known, yet goes unused: "dist" is not named bin and holds no
    // marker.
    QTest::newRow("portable folder")
        << QStringList { "dist", "home/.local/share" } << QStringList() << "dist/tavelmira"
        << "home/.local/share" << false << "dist/"
        << "dist/";
    QTest::newRow("installed prefix") << prefix << QStringList() << "prefix/bin/tavelmira"
                                      << "home/.local/share" << true << "prefix/share/tavelmira/"
                                      << "home/.local/share/tavelmira/";
    QTest::newRow("data home not made yet")
        << prefix << QStringList() << "prefix/bin/tavelmira"
        << "fresh/home/data" << true << "prefix/share/tavelmira/"
        << "fresh/home/data/tavelmira/";
    // The separator already there must not be doubled: "home/data/" gives "home/data/tavelmira/",
    // with one separator between the parts.
    QTest::newRow("data home with a trailing separator")
        << prefix << QStringList() << "prefix/bin/tavelmira"
        << "home/data/" << true << "prefix/share/tavelmira/"
        << "home/data/tavelmira/";
    // Being installed requires a place for the user's files. Without a data home even a complete
    // prefix counts as not installed, and both folders fall back to the executable's own.
    QTest::newRow("no data home known") << prefix << QStringList() << "prefix/bin/tavelmira"
                                        << "" << false << "prefix/bin/"
                                        << "prefix/bin/";
    QTest::newRow("bin without share")
        << QStringList { "prefix/bin" } << QStringList() << "prefix/bin/tavelmira"
        << "home" << false << "prefix/bin/"
        << "prefix/bin/";
    // A share folder that other programs made is not enough; it must hold tavelmira.
    QTest::newRow("share without the program's folder")
        << QStringList { "prefix/bin", "prefix/share/other" } << QStringList()
        << "prefix/bin/tavelmira"
        << "home" << false << "prefix/bin/"
        << "prefix/bin/";
    // The name exists but as a file, so a check for mere existence would wrongly take this for an
    // installed prefix.
    QTest::newRow("share/tavelmira is a file")
        << QStringList { "prefix/bin", "prefix/share" } << QStringList { "prefix/share/tavelmira" }
        << "prefix/bin/tavelmira"
        << "home" << false << "prefix/bin/"
        << "prefix/bin/";
    // The bundled files lie at the right level, but the executable's folder must itself be named
    // bin.
    QTest::newRow("share beside a folder not named bin")
        << QStringList { "prefix/app", "prefix/share/tavelmira" } << QStringList()
        << "prefix/app/tavelmira"
        << "home" << false << "prefix/app/"
        << "prefix/app/";
    // From prefix/bin/bin the matching folder would be prefix/bin/share/tavelmira, which does not
    // exist; the search must not climb on to prefix/share.
    QTest::newRow("bin below the share folder's level")
        << QStringList { "prefix/bin/bin", "prefix/share/tavelmira" } << QStringList()
        << "prefix/bin/bin/tavelmira"
        << "home" << false << "prefix/bin/bin/"
        << "prefix/bin/bin/";

    // The Windows installer's folder, %LOCALAPPDATA%\Programs\tavelmira, with its marker; the data
    // home is %APPDATA%.
    const QString programs = "Local/Programs/tavelmira";
    // The name comes from TInstallation here, while the row "installed elsewhere" spells it out,
    // so changing the name in TInstallation alone makes that row fail.
    const QString marker = programs + '/' + TInstallation::MarkerName();
    // Unlike in the prefix, the bundled files stay beside the executable and only the data folder
    // moves away.
    QTest::newRow("Windows: installed")
        << QStringList { programs, "Roaming" }
        << QStringList { marker, programs + "/uninstall.exe" } << programs + "/tavelmira.exe"
        << "Roaming" << true << programs + '/' << "Roaming/tavelmira/";
    QTest::newRow("Windows: installed, data home not made yet")
        << QStringList { programs } << QStringList { marker } << programs + "/tavelmira.exe"
        << "fresh/Roaming/" << true << programs + '/' << "fresh/Roaming/tavelmira/";
    // The marker decides, not the place: a folder elsewhere, with Chinese letters in its path, is
    // installed just the same.
    QTest::newRow("Windows: installed elsewhere")
        << QStringList { "D/Party/抽奖" } << QStringList { "D/Party/抽奖/tavelmira.installed" }
        << "D/Party/抽奖/tavelmira.exe"
        << "Roaming" << true << "D/Party/抽奖/"
        << "Roaming/tavelmira/";
    // The folder is the same as in the installed rows; only the marker is absent, so the data
    // stays beside the executable.
    QTest::newRow("Windows: the zip unpacked where the installer installs")
        << QStringList { programs, "Roaming" } << QStringList() << programs + "/tavelmira.exe"
        << "Roaming" << false << programs + '/' << programs + '/';
    QTest::newRow("Windows: an uninstaller is no marker")
        << QStringList { programs } << QStringList { programs + "/uninstall.exe" }
        << programs + "/tavelmira.exe"
        << "Roaming" << false << programs + '/' << programs + '/';
    // The marker alone does not make the program installed: the fallback is the same as for a
    // prefix without a data home.
    QTest::newRow("Windows: installed, no data home known")
        << QStringList { programs } << QStringList { marker } << programs + "/tavelmira.exe"
        << "" << false << programs + '/' << programs + '/';
    // The marker's name is listed among the folders, so it exists without being a file, and that
    // must not count.
    QTest::newRow("Windows: the marker is a folder")
        << QStringList { programs, marker } << QStringList() << programs + "/tavelmira.exe"
        << "Roaming" << false << programs + '/' << programs + '/';
    // Only the executable's own folder is searched for the marker, not its parent.
    QTest::newRow("Windows: the marker one folder up")
        << QStringList { programs + "/bin" } << QStringList { marker }
        << programs + "/bin/tavelmira.exe"
        << "Roaming" << false << programs + "/bin/" << programs + "/bin/";
    // Both layouts fit here and the marker wins: the assets are in "prefix/bin/", not in
    // "prefix/share/tavelmira/".
    QTest::newRow("a marker in bin with share beside: the marker's layout")
        << prefix << QStringList { "prefix/bin/" + TInstallation::MarkerName() }
        << "prefix/bin/tavelmira"
        << "home" << true << "prefix/bin/"
        << "home/tavelmira/";
}

void TestInstallation::layoutFollowsTheExecutablesFolder()
{
    QFETCH(QStringList, folders);
    QFETCH(QStringList, files);
    QFETCH(QString, executable);
    QFETCH(QString, dataHome);
    QFETCH(bool, installed);
    QFETCH(QString, assets);
    QFETCH(QString, data);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    // The folders come before the files, which are written into them.
    for (const QString &folder : folders)
        QVERIFY(QDir(root.path()).mkpath(folder));
    // The content plays no part in telling the layouts apart: a marker holds "not a folder" here
    // and "installed" in the test of the defaults.
    for (const QString &file : files)
        TestFiles::Write(root.filePath(file), "not a folder");

    // An empty data home is passed on as a null string, because filePath of an empty name would
    // give the root itself, a data home that is known.
    const TInstallation installation(
        root.filePath(executable), dataHome.isEmpty() ? QString() : root.filePath(dataHome));
    QCOMPARE(installation.Installed(), installed);
    QCOMPARE(installation.AssetFolder(), Under(root, assets));
    QCOMPARE(installation.DataFolder(), Under(root, data));

    // What the program only reads comes from the asset folder; what it writes goes to the data
    // folder.
    const QString sep = QString(QDir::separator());
    // In the row "installed prefix" this expects "prefix/share/tavelmira/photos/" under the root.
    // Like the asset and data folders, the photos folder ends in a separator.
    QCOMPARE(installation.DefaultPhotosFolder(), Under(root, assets + "photos/"));
    QCOMPARE(installation.DefaultBackground(), Under(root, assets + "Background/bg.bmp"));
    QCOMPARE(installation.SoundFile("music.wav"), Under(root, assets + "Sounds/music.wav"));
    // The setting and records folders have no separator at the end, so whoever adds a file name to
    // them must add one too.
    QCOMPARE(installation.SettingFolder(), Under(root, data + "Setting"));
    QCOMPARE(installation.OptionsFile(), Under(root, data + "Setting/OPTIONS.INI"));
    QCOMPARE(installation.FeatureFile(), Under(root, data + "Setting/FEATURE.INI"));
    QCOMPARE(installation.PrizesFile(), Under(root, data + "Setting/PRIZES.INI"));
    QCOMPARE(installation.RecordsFolder(), Under(root, data + "Records"));
    QCOMPARE(installation.WinnersFile(), Under(root, data + "Records/winners.csv"));
    QVERIFY(!installation.RecordsFolder().endsWith(sep));
}

// The other tests pass the data home in; this one leaves the argument out, so that the constructor
// takes it from the environment.
void TestInstallation::dataFolderComesFromXdgDataHome()
{
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath("prefix/bin"));
    QVERIFY(QDir(root.path()).mkpath("prefix/share/tavelmira"));
    // qgetenv gives a null array for a variable that is not set and an empty one for a variable
    // set to nothing; the restoring step needs that difference.
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath("xdg")));
    // The object is built while the variable points into the root but is asked only after the old
    // value is back, so it must read the environment in its constructor.
    const TInstallation installation(root.filePath("prefix/bin/tavelmira"));
    // The environment belongs to the whole process, so it is restored before the first check: a
    // failing QVERIFY returns at once and would leave the changed value to later tests.
    if (before.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", before);
    QVERIFY(installation.Installed());
    QCOMPARE(installation.DataFolder(), Under(root, "xdg/tavelmira/"));
}

void TestInstallation::installedDefaultsPointAtTheBundledFiles_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("assets"); // the folder of the bundled files
    QTest::addColumn<QStringList>("installed"); // what the assets folder holds

    // Nothing is put into the bundled folder, so it must still be empty after the defaults are
    // written.
    QTest::newRow("Linux prefix") << "usr/bin/tavelmira"
                                  << "usr/share/tavelmira" << QStringList();
    // Here the executable's folder is also the bundled one. The marker is both what the test puts
    // there and all that may be there at the end.
    QTest::newRow("Windows installer")
        << "Programs/tavelmira/tavelmira.exe"
        << "Programs/tavelmira" << QStringList { TInstallation::MarkerName() };
}

// The options file that the first start writes for an installed program: the same nine lines,
// in the user's folder, naming the bundled photos and background; nothing is written beside the
// bundled files.
void TestInstallation::installedDefaultsPointAtTheBundledFiles()
{
    QFETCH(QString, executable);
    QFETCH(QString, assets);
    QFETCH(QStringList, installed);

    QTemporaryDir root;
    // The path of "usr/bin/tavelmira" is "usr/bin"; the executable itself is not made, as only its
    // folder matters.
    QVERIFY(QDir(root.path()).mkpath(QFileInfo(executable).path()));
    QVERIFY(QDir(root.path()).mkpath(assets));
    for (const QString &file : installed)
        TestFiles::Write(root.filePath(assets + '/' + file), "installed");
    const TInstallation installation(root.filePath(executable), root.filePath("home"));
    QVERIFY(installation.Installed());
    // The data home does not exist yet, so this makes "home", "tavelmira" and "Setting" in one
    // call, before the options file is written there.
    QVERIFY(QDir().mkpath(installation.SettingFolder()));
    TIniFile file(installation.OptionsFile());
    Options::TOptions(file).WriteDefaults(installation);

    const QString share = Under(root, assets + '/');
    // %1 is the bundled folder with its trailing separator and %2 a separator, so on Linux the
    // photos path ends in "/usr/share/tavelmira/photos/". Both are filled in by one arg call,
    // which leaves a "%2" inside the root's path alone.
    const QByteArray expected = QStringLiteral("[General]\n"
                                               "bolSlowResultPhoto=False\n"
                                               "strPhotosPath=%1photos%2\n"
                                               "strBackgroundPath=%1Background%2bg.bmp\n"
                                               "strPhotoShowTimer=50\n"
                                               "bolPhotoCenter=True\n"
                                               "bolEndMusic=True\n"
                                               "bolBkMusic=True\n"
                                               "bolPhotoDefaultSize=True\n"
                                               "bolAutoSaveFeature=True\n")
                                    .arg(share, QDir::separator())
                                    .toUtf8();
    // The path is spelled out instead of taken from OptionsFile(), so a file written to the wrong
    // folder is noticed.
    QByteArray written = TestFiles::Read(root.filePath("home/tavelmira/Setting/OPTIONS.INI"));
    // Line ends may differ by platform; the comparison is about the lines.
    written.replace("\r\n", "\n");
    QCOMPARE(written, expected);
    // Hidden entries are listed too, so a stray lock or temporary file would show. The photos and
    // background are only named by the defaults, not created.
    QCOMPARE(QDir(root.filePath(assets))
                 .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
        installed);
}

void TestInstallation::filesNamedBySettings_data()
{
    // Paths under the temporary root, "/" between their parts; "<root>" stands for the root.
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("name"); // as a setting holds it
    QTest::addColumn<QString>("path"); // the file it names; empty: none
    QTest::addColumn<QString>("chosen"); // a file chosen in a dialog
    QTest::addColumn<QString>("chosenName"); // the name the setting keeps for it

    QTest::newRow("portable: beside the executable") << "dist/tavelmira"
                                                     << "Sounds/一等奖.wav"
                                                     << "dist/Sounds/一等奖.wav"
                                                     << "dist/Background/金.png"
                                                     << "Background/金.png";
    // The asset folder is the base even though a data home is known. A chosen file may lie in a
    // subfolder of another name: "x/b.bmp" is still kept relative.
    QTest::newRow("installed: with the bundled files, not the user's")
        << "usr/bin/tavelmira"
        << "Sounds/a.wav"
        << "usr/share/tavelmira/Sounds/a.wav"
        << "usr/share/tavelmira/x/b.bmp"
        << "x/b.bmp";
    QTest::newRow("absolute, and chosen outside") << "dist/tavelmira"
                                                  << "<root>/party/a.wav"
                                                  << "party/a.wav"
                                                  << "party/b.wav"
                                                  << "<root>/party/b.wav";
    // Both directions are cleaned: "Sounds//./../Sounds/a.wav" becomes "Sounds/a.wav", and the
    // chosen "dist/./Sounds/../a.wav" is "dist/a.wav", kept as "a.wav".
    QTest::newRow("cleaned") << "dist/tavelmira"
                             << "Sounds//./../Sounds/a.wav"
                             << "dist/Sounds/a.wav"
                             << "dist/./Sounds/../a.wav"
                             << "a.wav";
    // A relative name may climb out: "../a.wav" from "dist" is "a.wav" in the root. "distant"
    // begins with the letters of "dist" but is another folder, so comparing paths without the
    // separator would go wrong.
    QTest::newRow("leading out of the folder") << "dist/tavelmira"
                                               << "../a.wav"
                                               << "a.wav"
                                               << "distant/a.wav"
                                               << "<root>/distant/a.wav";
    QTest::newRow("empty names nothing; the folder itself keeps its path") << "dist/tavelmira"
                                                                           << ""
                                                                           << ""
                                                                           << "dist/"
                                                                           << "<root>/dist/";
}

// A prize's music or background: named relative to the folder of the bundled files, or by its
// whole path; a file chosen in that folder is named relative to it.
void TestInstallation::filesNamedBySettings()
{
    QFETCH(QString, executable);
    QFETCH(QString, name);
    QFETCH(QString, path);
    QFETCH(QString, chosen);
    QFETCH(QString, chosenName);

    QTemporaryDir root;
    // Only the installed layout is made. The named files and the "dist" folder do not exist, so
    // names and paths must be worked out without looking for the files.
    QVERIFY(QDir(root.path()).mkpath("usr/bin"));
    QVERIFY(QDir(root.path()).mkpath("usr/share/tavelmira"));
    const TInstallation installation(root.filePath(executable), root.filePath("home"));
    const QString rooted = root.path() + u'/';
    name.replace(QStringLiteral("<root>"), root.path());
    chosenName.replace(QStringLiteral("<root>"), root.path());
    QCOMPARE(installation.AssetPath(name),
        path.isEmpty() ? QString() : QDir::toNativeSeparators(rooted + path));
    // A name relative to the bundled folder is expected with "/" on every platform, while a whole
    // path is expected in the platform's spelling; beginning with the root tells the two apart.
    QCOMPARE(installation.AssetName(QDir::toNativeSeparators(rooted + chosen)),
        chosenName.startsWith(rooted) ? QDir::toNativeSeparators(chosenName) : chosenName);
    // What the setting keeps names the file chosen.
    QCOMPARE(installation.AssetPath(installation.AssetName(rooted + chosen)),
        QDir::toNativeSeparators(QDir::cleanPath(rooted + chosen)));
}

// This main makes a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestInstallation)
#include "tst_installation.moc"
