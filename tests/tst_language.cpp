// The program's language: strLanguage of the options file, --lang, the English translation loaded
// and taken away again, the translation file kept complete, and the command line's help.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "core/inifile.h"
#include "core/language.h"
#include "core/options.h"
#include "core/qttranslation.h"
#include "core/winnersrecord.h"
#include "testsupport.h"

using Language::TLanguage;

namespace
{

// TAVEL_DIST_DIR must be a string literal, since the compiler joins it to the text that follows.
const QString kTranslations = QStringLiteral(TAVEL_DIST_DIR "/translations");
const QString kExecutable = QStringLiteral(TAVEL_DIST_DIR "/tavelmira");

// One character in the ranges is enough. They take in Chinese punctuation and full-width forms as
// well as the characters themselves, so a full-width colon left in an English text is found too.
bool HasCjk(const QString &text)
{
    static const QRegularExpression cjk(QStringLiteral("[\\x{3000}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    return cjk.match(text).hasMatch();
}

// The text is looked up anew on each call, so the result shows which translation is installed at
// that moment. With none installed, translate gives back the Chinese source text.
QString Start()
{
    return QCoreApplication::translate("TfrmMain", "开 始");
}

} // namespace

class TestLanguage : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void optionReadsAsALanguage_data();
    void optionReadsAsALanguage();
    void commandLineValues_data();
    void commandLineValues();
    void translationAppliedAndTakenAway();
    void missingTranslationStaysChinese();
    void everyTextHasItsEnglish();
    void helpInTheLanguageAsked_data();
    void helpInTheLanguageAsked();
};

// Qt Test calls this after each test and each row, failed ones included. The language holds for
// the whole process, so a test that stops halfway would otherwise hand English to the next.
void TestLanguage::cleanup()
{
    Language::Apply(TLanguage::Chinese, kTranslations, {});
}

void TestLanguage::optionReadsAsALanguage_data()
{
    QTest::addColumn<QByteArray>("content"); // the options file
    QTest::addColumn<bool>("english");
    QTest::newRow("absent") << QByteArray("[General]\nbolBkMusic=True\n") << false;
    QTest::newRow("no file section") << QByteArray() << false;
    QTest::newRow("en") << QByteArray("[General]\nstrLanguage=en\n") << true;
    // The option is read without regard to case or surrounding spaces, unlike --lang, which
    // refuses "EN".
    QTest::newRow("EN, spaced") << QByteArray("[General]\nstrLanguage= EN \n") << true;
    QTest::newRow("zh") << QByteArray("[General]\nstrLanguage=zh\n") << false;
    QTest::newRow("empty") << QByteArray("[General]\nstrLanguage=\n") << false;
    QTest::newRow("unknown") << QByteArray("[General]\nstrLanguage=fr\n") << false;
    // The whole value has to match; "en" at its start is not enough.
    QTest::newRow("en with a region") << QByteArray("[General]\nstrLanguage=en_US\n") << false;
    // The length is given because the zero byte would otherwise end the text: 10 bytes of section
    // line, 12 of key and "=", 5 of value and 1 line end make 28.
    QTest::newRow("bytes of no text")
        << QByteArray("[General]\nstrLanguage=\xff\xfe\x00\x01\xc3\n", 28) << false;
    QTest::newRow("very long") << QByteArray("[General]\nstrLanguage=") + QByteArray(100000, 'e')
            + "\n" << false;
    // The key counts only in its own section, here General.
    QTest::newRow("other section") << QByteArray("[Photo]\nstrLanguage=en\n") << false;
}

// Whatever the file holds, the option reads as one of the two languages: only "en" is English.
void TestLanguage::optionReadsAsALanguage()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, english);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("OPTIONS.INI"));
    TestFiles::Write(path, content);
    TIniFile ini(path);
    const Options::TOptions options(ini);
    QCOMPARE(Language::FromOption(options.Text(Options::TOption::Language)),
        english ? TLanguage::English : TLanguage::Chinese);
    // English can come only from a value in the file, so the option must then count as set; for
    // the Chinese rows nothing is asked about it.
    QVERIFY(!english || options.IsSet(Options::TOption::Language));
}

void TestLanguage::commandLineValues_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("language"); // -1: a wrong call
    QTest::newRow("en") << "en" << int(TLanguage::English);
    QTest::newRow("zh") << "zh" << int(TLanguage::Chinese);
    QTest::newRow("EN") << "EN" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("de") << "de" << -1;
}

void TestLanguage::commandLineValues()
{
    QFETCH(QString, value);
    QFETCH(int, language);
    const std::optional<TLanguage> parsed = Language::FromArgument(value);
    // A wrong value gives an empty optional, which must not be dereferenced; hence the condition
    // around the checks that follow.
    QCOMPARE(parsed.has_value(), language >= 0);
    if (parsed) {
        QCOMPARE(int(*parsed), language);
        // what the options page writes for it reads back as the same language
        QCOMPARE(Language::FromOption(Language::OptionValue(*parsed)), *parsed);
    }
}

// The steps build on one another: Chinese at the start, English loaded, English again, then
// Chinese. The button's text is checked along with Current(), since the reported language alone
// would not prove that the translator was installed or removed.
void TestLanguage::translationAppliedAndTakenAway()
{
    QCOMPARE(Start(), QStringLiteral("开 始"));
    QVERIFY(Language::Apply(TLanguage::English, kTranslations, {}));
    QCOMPARE(Language::Current(), TLanguage::English);
    QCOMPARE(Start(), QStringLiteral("Start"));
    // a note the record keeps in Chinese is shown in English; a text of no translation as it is
    QVERIFY(WinnersCsv::Shown(WinnersCsv::kReadAsGb18030).startsWith(QStringLiteral("The record")));
    QCOMPARE(WinnersCsv::Shown(QStringLiteral("三等奖")), QStringLiteral("三等奖"));
    // applied twice, it is still installed once: Chinese comes back in one step
    QVERIFY(Language::Apply(TLanguage::English, kTranslations, {}));
    QVERIFY(Language::Apply(TLanguage::Chinese, kTranslations, {}));
    QCOMPARE(Language::Current(), TLanguage::Chinese);
    QCOMPARE(Start(), QStringLiteral("开 始"));
    // Only the display was translated: with Chinese back, the note is shown exactly as the record
    // keeps it.
    QCOMPARE(WinnersCsv::Shown(WinnersCsv::kReadAsGb18030), WinnersCsv::kReadAsGb18030);
}

void TestLanguage::missingTranslationStaysChinese()
{
    QTemporaryDir empty;
    QString error;
    // The folder is valid but holds no translation file. Apply must then return false, leave the
    // language as it was and name the file in error.
    QVERIFY(!Language::Apply(TLanguage::English, empty.path(), {}, &error));
    QCOMPARE(Language::Current(), TLanguage::Chinese);
    QVERIFY2(error.contains(QStringLiteral("tavelmira_en.qm")), qPrintable(error));
    QCOMPARE(Start(), QStringLiteral("开 始"));
}

// lupdate over the sources finds no text that the English file lacks, and every text it has is
// translated: a text added to the code without its English fails here.
void TestLanguage::everyTextHasItsEnglish()
{
    const QString lupdate = QStringLiteral(TAVEL_LUPDATE);
    // NOTFOUND is how CMake ends the result of a search that found nothing; the test is then
    // skipped instead of failing.
    if (lupdate.isEmpty() || lupdate.endsWith(QStringLiteral("NOTFOUND")))
        QSKIP("lupdate is not installed (Debian: qt6-l10n-tools)");
    const QString committed = QStringLiteral(TAVEL_SOURCE_DIR "/translations/tavelmira_en.ts");
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("tavelmira_en.ts"));
    // lupdate rewrites the file it is given, so it works on a copy and the source tree stays
    // unchanged.
    QVERIFY(QFile::copy(committed, copy));
    QProcess run;
    // Without locations and obsolete entries, the updated copy holds just the texts now in the
    // sources. The source language is named because the texts in the code are Chinese.
    run.start(lupdate,
        { QStringLiteral("-locations"), QStringLiteral("none"), QStringLiteral("-no-obsolete"),
            QStringLiteral("-source-language"), QStringLiteral("zh_CN"),
            QStringLiteral(TAVEL_SOURCE_DIR "/app"), QStringLiteral("-ts"), copy });
    QVERIFY(run.waitForFinished(120000));
    QCOMPARE(run.exitCode(), 0);
    QFile updated(copy);
    QVERIFY(updated.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(updated.readAll());
    // lupdate enters a new text with an unfinished translation. The expression ties each such mark
    // to the source text right before it, across line breaks, and captures that text.
    static const QRegularExpression untranslated(
        QStringLiteral("<source>([^<]*)</source>\\s*<translation type=\"(unfinished|vanished)\""));
    QStringList missing;
    // All matches are gathered first, so that one failure lists every text found.
    for (auto it = untranslated.globalMatch(text); it.hasNext();)
        missing << it.next().captured(1);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(" | "))));
    QVERIFY(!text.contains(QStringLiteral("type=\"obsolete\"")));
}

void TestLanguage::helpInTheLanguageAsked_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("begins"); // how the output begins
    QTest::addColumn<bool>("english");
    QTest::newRow("--lang en --help")
        << QStringList { "--lang", "en", "--help" } << 0 << "Usage:" << true;
    // The language counts even when it comes after --help, so the help can be printed only once
    // the whole command line is read.
    QTest::newRow("--help --lang en")
        << QStringList { "--help", "--lang", "en" } << 0 << "Usage:" << true;
    QTest::newRow("--lang zh --help")
        << QStringList { "--lang", "zh", "--help" } << 0 << "用法：" << false;
    // On a wrong call nothing may go to the standard output, and empty output holds no Chinese;
    // that is why english is true here.
    QTest::newRow("wrong language") << QStringList { "--lang", "xx", "--help" } << 2 << "" << true;
    QTest::newRow("no language") << QStringList { "--help", "--lang" } << 2 << "" << true;
}

// The executable of the portable folder prints its help in the language of --lang, without a
// display; a wrong --lang is a wrong call.
void TestLanguage::helpInTheLanguageAsked()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, begins);
    QFETCH(bool, english);
    if (!QFile::exists(kExecutable))
        QSKIP("the program is not built");
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without DISPLAY, a program that needed an X display to print its help would fail here.
    environment.remove(QStringLiteral("DISPLAY"));
    run.setProcessEnvironment(environment);
    run.start(kExecutable, arguments);
    QVERIFY(run.waitForFinished(30000));
    QCOMPARE(run.exitCode(), status);
    const QString out = QString::fromLocal8Bit(run.readAllStandardOutput());
    // An empty begins means that the output must be empty, not that anything will do.
    QVERIFY2(begins.isEmpty() ? out.isEmpty() : out.startsWith(begins), qPrintable(out.left(80)));
    QCOMPARE(HasCjk(out), !english);
    // The help must name both options; a wrong call must name --lang among the errors, so the user
    // sees which argument was refused.
    if (status == 0)
        QVERIFY(out.contains(QStringLiteral("--verify")) && out.contains(QStringLiteral("--lang")));
    else
        QVERIFY(run.readAllStandardError().contains("--lang"));
}

QTEST_GUILESS_MAIN(TestLanguage)
#include "tst_language.moc"
