// The program block: the application, its language, the main window, the message loop.

#include <QApplication>
#include <QDateTime>

#include <cstdio>
#include <optional>

#include "buildinfo.h"
#include "core/drawverifier.h"
#include "core/inifile.h"
#include "core/installation.h"
#include "core/language.h"
#include "core/options.h"
#include "core/qttranslation.h"
#include "core/versiontext.h"
#include "draw/fairnessreport.h"
#include "platform/headless.h"
#include "platform/processexit.h"
#include "unitMain.h"

namespace
{

// The command line's help, in the language of the run (--lang, else the options file).
QString HelpText()
{
    return QCoreApplication::translate("Help",
        "用法：tavelmira [--help] [--version] [--lang en|zh]\n"
        "      tavelmira --verify RECORD --seed-file SEED\n"
        "      tavelmira --report RECORD -o REPORT.pdf\n"
        "\n"
        "大屏幕照片抽奖。选项面板中所选文件夹的照片以随机顺序闪现；空格键、鼠标右键或工具栏按钮\n"
        "停止抽奖。选项保存在程序旁边的 Setting/OPTIONS.INI 和 Setting/FEATURE.INI 中；\n"
        "安装的程序把它们保存在用户的数据文件夹：Linux 上为 $XDG_DATA_HOME/tavelmira\n"
        "（默认为 ~/.local/share/tavelmira），Windows 上为 %APPDATA%\\tavelmira。\n"
        "\n"
        "  --help      显示本说明\n"
        "  --version   显示本程序的版本\n"
        "  --lang      本次运行使用的语言：en 英文，zh 中文（不写入选项；\n"
        "              选项 strLanguage 或选项页上的“语言 / Language”长期有效）\n"
        "  --verify    用种子（--seed-file Records/seed.txt）和旁边的候选文件核对中奖记录\n"
        "              （Records/winners.csv）中的可验证抽奖；每轮一行，全部核对无误时\n"
        "              退出状态为 0。不需要显示器。\n"
        "  --report RECORD -o REPORT.pdf\n"
        "              把一场的中奖记录（Records/winners.csv）的公平性报告写成 PDF：\n"
        "              各奖项的中奖者、各部门的中奖与人数之比、卡方检验；不需要显示器\n");
}

// The language of a run: --lang when given, else strLanguage of the installation's options file.
// A wrong --lang value is told on stderr and the run ends with status 2.
std::optional<Language::TLanguage> LanguageOf(int argc, char *argv[], bool *wrongCall)
{
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) != "--lang")
            continue;
        const QString value = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString();
        const std::optional<Language::TLanguage> language = Language::FromArgument(value);
        if (!language) {
            std::fprintf(stderr, "tavelmira: --lang en|zh (not \"%s\")\n", qPrintable(value));
            *wrongCall = true;
        }
        return language;
    }
    return std::nullopt;
}

// Puts the application, which must exist, into the run's language; a missing English translation
// leaves it in Chinese and says so on stderr.
void UseLanguage(std::optional<Language::TLanguage> chosen)
{
    const TInstallation installation(QCoreApplication::applicationFilePath());
    Language::TLanguage language = Language::TLanguage::Chinese;
    if (chosen) {
        language = *chosen;
    } else {
        TIniFile file(installation.OptionsFile());
        language = Language::FromOption(Options::TOptions(file).Text(Options::TOption::Language));
    }
    QString missing;
    if (!Language::Apply(language, installation.TranslationsFolder(),
            QtTranslation::Folders(QCoreApplication::applicationDirPath()), &missing))
        std::fprintf(stderr, "tavelmira: no English translation (%s): the texts stay in Chinese\n",
            qPrintable(missing));
}

// --report RECORD -o REPORT.pdf: 0 when written from a clean record; 1 with the reason on stderr
// when it could not be written, or was written from a record with lines that are no rows or with
// no row at all; 2 for a wrong call.
int Report(int argc, char *argv[], int at, std::optional<Language::TLanguage> language)
{
    QString record, output;
    for (int i = at; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--report" && i + 1 < argc)
            record = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "-o" && i + 1 < argc)
            output = QString::fromLocal8Bit(argv[++i]);
    }
    Headless::UseOffscreenWithoutDisplay();
    QGuiApplication application(argc, argv);
    UseLanguage(language);
    if (record.isEmpty() || output.isEmpty()) {
        std::fprintf(stderr, "tavelmira: %s\n",
            qPrintable(
                QCoreApplication::translate("Report", "--report 需要中奖记录和 -o REPORT.pdf")));
        return 2;
    }
    FairnessReport::TInput input;
    QString error;
    if (!FairnessReport::FromRecord(record, &input, &error)) {
        std::fprintf(stderr, "tavelmira: %s\n", qPrintable(error));
        return 1;
    }
    input.made = QDateTime::currentDateTime();
    if (!FairnessReport::Write(output, input, &error)) {
        std::fprintf(stderr, "tavelmira: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%s\n", qPrintable(output));
    for (const QString &problem : std::as_const(input.problems))
        std::fprintf(stderr, "tavelmira: %s\n",
            qPrintable(
                QCoreApplication::translate("Report", "中奖记录中不能使用的行：%1").arg(problem)));
    if (input.rows.isEmpty())
        std::fprintf(stderr, "tavelmira: %s\n",
            qPrintable(
                QCoreApplication::translate("Report", "中奖记录中没有一行可用：%1").arg(record)));
    return input.problems.isEmpty() && !input.rows.isEmpty() ? 0 : 1;
}

// tavelmira --verify RECORD --seed-file SEED, checked without a window.
int Verify(int argc, char *argv[], std::optional<Language::TLanguage> language)
{
    QCoreApplication core(argc, argv);
    UseLanguage(language);
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype record = arguments.indexOf(QStringLiteral("--verify")) + 1;
    const qsizetype seed = arguments.indexOf(QStringLiteral("--seed-file")) + 1;
    if (record <= 0 || record >= arguments.size() || seed <= 0 || seed >= arguments.size()) {
        std::fprintf(stderr, "%s\n",
            qPrintable(QCoreApplication::translate(
                "Report", "用法：tavelmira --verify RECORD --seed-file SEED")));
        return 2;
    }
    QStringList lines;
    const int status = DrawVerifier::Run(arguments.at(record), arguments.at(seed), &lines);
    for (const QString &line : std::as_const(lines))
        std::puts(line.toUtf8().constData());
    return status;
}

} // namespace

int main(int argc, char *argv[])
{
    bool wrongCall = false;
    const std::optional<Language::TLanguage> language = LanguageOf(argc, argv, &wrongCall);
    if (wrongCall)
        return 2;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--help" || arg == "-h") {
            QCoreApplication core(argc, argv);
            UseLanguage(language);
            std::fputs(HelpText().toLocal8Bit().constData(), stdout);
            return 0;
        }
        if (arg == "--report")
            return Report(argc, argv, i, language);
        if (arg == "--verify")
            return Verify(argc, argv, language);
        if (arg == "--version") {
            QCoreApplication core(argc, argv);
            const QString version = VersionTextOf(QCoreApplication::applicationFilePath());
            std::printf("tavelmira %s\n", qPrintable(version));
            return 0;
        }
    }

    int status = 0;
    {
        QApplication application(argc, argv);
        // Lets the desktop match the window with the installed desktop entry and its icon.
        QGuiApplication::setDesktopFileName(QStringLiteral(TAVEL_APP_ID));
        UseLanguage(language);
        const TMainServices services = SystemServices();
        TfrmMain frmMain(services);
        // Another window keeps the party's record; the box has said so.
        if (frmMain.RecordInUse()) {
            status = 3;
        } else {
            frmMain.showMaximized();
            status = application.exec();
        }
    } // the window and the application gone: the record, the settings and the frame are written
    EndProcess(status);
}
