// The toolkit's own texts in Chinese: where the translation is looked for, and what it changes in
// the boxes and dialogs the program shows.

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include "core/qttranslation.h"

namespace
{

// The one translation file these tests deal with, looked up and copied under this name in every
// folder.
const QString kFile = QStringLiteral("qtbase_zh_CN.qm");

QString InstalledFile()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath) + u'/' + kFile;
}

// Without a translator this returns the source text, so "Cancel" means that no translation is
// active and "取消" that one is.
QString CancelText()
{
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

} // namespace

// The first tests check the folder list and the choice among folders on their own; the last one
// joins both and looks at real widgets.
class TestTranslation : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void foldersBesideTheExecutableFirst();
    void firstFolderHoldingItIsTaken_data();
    void firstFolderHoldingItIsTaken();
    void standardButtonsAndDialogsInChinese();
};

// Qt Test runs this before every test and every data row. A skip here skips that test, as all of
// them rely on the installed file.
void TestTranslation::init()
{
    if (!QFile::exists(InstalledFile()))
        QSKIP("the toolkit's translations are not installed (Debian: qt6-translations-l10n)");
}

void TestTranslation::foldersBesideTheExecutableFirst()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QStringList folders = QtTranslation::Folders(dir.path());
    QCOMPARE(folders.size(), 2);
    QCOMPARE(QFileInfo(folders[0]).absoluteFilePath(), QDir(dir.path()).filePath("translations"));
    // Both sides are made absolute, so different spellings of one folder do not fail the
    // comparison. The folders need not exist for this.
    QCOMPARE(QFileInfo(folders[1]).absoluteFilePath(),
        QFileInfo(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).absoluteFilePath());
}

void TestTranslation::firstFolderHoldingItIsTaken_data()
{
    QTest::addColumn<bool>("beside"); // a copy in translations/ beside the executable
    QTest::addColumn<bool>("installed"); // a copy in the toolkit's folder
    QTest::addColumn<QString>("taken"); // "beside", "installed" or "" for none
    QTest::newRow("beside only") << true << false << "beside";
    QTest::newRow("installed only") << false << true << "installed";
    QTest::newRow("both: beside wins") << true << true << "beside";
    QTest::newRow("neither") << false << false << "";
}

void TestTranslation::firstFolderHoldingItIsTaken()
{
    QFETCH(bool, beside);
    QFETCH(bool, installed);
    QFETCH(QString, taken);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Both folders exist in every row, so the outcome depends on the file alone.
    const QString besideFolder = dir.filePath("exe/translations");
    const QString installedFolder = dir.filePath("qt/translations");
    QVERIFY(QDir().mkpath(besideFolder) && QDir().mkpath(installedFolder));
    if (beside)
        QVERIFY(QFile::copy(InstalledFile(), besideFolder + u'/' + kFile));
    if (installed)
        QVERIFY(QFile::copy(InstalledFile(), installedFolder + u'/' + kFile));

    QTranslator translator;
    // The folders are tried in the order given, and the path of the loaded file comes back, or an
    // empty string when none was loaded.
    const QString loaded = QtTranslation::Install(translator, { besideFolder, installedFolder });
    // The guard takes the translator out on every way out of the function, failed checks included,
    // so the next row starts in English. Being declared after the translator, it runs while that
    // object still exists.
    const auto remove = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });
    if (taken.isEmpty()) {
        // With no file found the translator stays empty and the texts stay in the source language;
        // this is a normal result, not an error.
        QCOMPARE(loaded, QString());
        QVERIFY(translator.isEmpty());
        QCOMPARE(CancelText(), QStringLiteral("Cancel"));
        return;
    }
    const QString folder = taken == "beside" ? besideFolder : installedFolder;
    QCOMPARE(
        QFileInfo(loaded).absoluteFilePath(), QFileInfo(folder + u'/' + kFile).absoluteFilePath());
    QCOMPARE(CancelText(), QStringLiteral("取消"));
}

// The boxes' buttons and the dialogs' buttons and titles, as the operator sees them.
void TestTranslation::standardButtonsAndDialogsInChinese()
{
    QTranslator translator;
    // Here the real folders are searched, so either a copy beside the test or the installed one
    // will do.
    QVERIFY(!QtTranslation::Install(
        translator, QtTranslation::Folders(QCoreApplication::applicationDirPath()))
                 .isEmpty());
    const auto remove = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });

    // The box is made after the translator is installed, so its standard buttons take their texts
    // from it.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("抽奖"), QStringLiteral("x"),
        QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));

    // The folder browser as the program opens it: the toolkit's own dialog.
    QFileDialog folders(nullptr, QStringLiteral("请选择要显示的照片："));
    folders.setFileMode(QFileDialog::Directory);
    // A native dialog would have no Qt button box inside, and the search for one below would find
    // nothing.
    folders.setOptions(
        QFileDialog::ShowDirsOnly | QFileDialog::ReadOnly | QFileDialog::DontUseNativeDialog);
    const auto *buttons = folders.findChild<QDialogButtonBox *>();
    QVERIFY(buttons);
    QStringList texts;
    for (const QAbstractButton *button : buttons->buttons())
        texts << button->text();
    // The order of the buttons depends on the platform's style, so the texts are sorted before
    // they are compared.
    texts.sort();
    // The "(&C)" belongs to the translated text and marks the keyboard shortcut.
    QCOMPARE(texts, QStringList({ QStringLiteral("取消"), QStringLiteral("选择(&C)") }));
}

QTEST_MAIN(TestTranslation)
#include "tst_translation.moc"
