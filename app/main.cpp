// The program block: the application, the main window, the message loop.

#include <QApplication>
#include <QDateTime>
#include <QTranslator>

#include <cstdio>

#include "buildinfo.h"
#include "core/drawverifier.h"
#include "core/qttranslation.h"
#include "core/versiontext.h"
#include "draw/fairnessreport.h"
#include "platform/headless.h"
#include "unitMain.h"

namespace
{

const char kHelp[]
    = "Usage: tavelmira [--help] [--version]\n"
      "       tavelmira --verify RECORD --seed-file SEED\n"
      "       tavelmira --report RECORD -o REPORT.pdf\n"
      "\n"
      "Photo lottery draw for a big screen. Photos of the folder chosen in the options panel\n"
      "flash in random order; Space, the right mouse button or the toolbar button stops the draw.\n"
      "Options are kept in Setting/OPTIONS.INI and Setting/FEATURE.INI beside the executable;\n"
      "an installed program keeps them in the user's data folder: $XDG_DATA_HOME/tavelmira\n"
      "(by default ~/.local/share/tavelmira) on Linux, %APPDATA%\\tavelmira on Windows.\n"
      "\n"
      "  --help      show this text\n"
      "  --version   show the version of this executable\n"
      "  --verify    check the verifiable draws of a record (Records/winners.csv) against its\n"
      "              seed (--seed-file Records/seed.txt) and the pools file beside it; one line\n"
      "              a draw, exit status 0 only when every draw is verified. Needs no display.\n"
      "  --report RECORD -o REPORT.pdf\n"
      "              write the fairness report of a party's record (Records/winners.csv) as a\n"
      "              PDF: the winners by prize, the wins by department against the headcount,\n"
      "              the chi-square test; no display needed\n";

// --report RECORD -o REPORT.pdf: 0 when written from a clean record; 1 with the reason on stderr
// when it could not be written, or was written from a record with lines that are no rows or with
// no row at all; 2 for a wrong call.
int Report(int argc, char *argv[], int at)
{
    QString record, output;
    for (int i = at; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--report" && i + 1 < argc)
            record = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "-o" && i + 1 < argc)
            output = QString::fromLocal8Bit(argv[++i]);
    }
    if (record.isEmpty() || output.isEmpty()) {
        std::fputs("tavelmira: --report needs a record and -o REPORT.pdf\n", stderr);
        return 2;
    }
    Headless::UseOffscreenWithoutDisplay();
    QGuiApplication application(argc, argv);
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
        std::fprintf(stderr, "tavelmira: 中奖记录中不能使用的行：%s\n", qPrintable(problem));
    if (input.rows.isEmpty())
        std::fprintf(stderr, "tavelmira: 中奖记录中没有一行可用：%s\n", qPrintable(record));
    return input.problems.isEmpty() && !input.rows.isEmpty() ? 0 : 1;
}

// tavelmira --verify RECORD --seed-file SEED, checked without a window.
int Verify(int argc, char *argv[])
{
    QCoreApplication core(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype record = arguments.indexOf(QStringLiteral("--verify")) + 1;
    const qsizetype seed = arguments.indexOf(QStringLiteral("--seed-file")) + 1;
    if (record <= 0 || record >= arguments.size() || seed <= 0 || seed >= arguments.size()) {
        std::fputs("Usage: tavelmira --verify RECORD --seed-file SEED\n", stderr);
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
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--help" || arg == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (arg == "--report")
            return Report(argc, argv, i);
        if (arg == "--verify")
            return Verify(argc, argv);
        if (arg == "--version") {
            QCoreApplication core(argc, argv);
            const QString version = VersionTextOf(QCoreApplication::applicationFilePath());
            std::printf("tavelmira %s\n", qPrintable(version));
            return 0;
        }
    }

    QApplication application(argc, argv);
    // Lets the desktop match the window with the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(TAVEL_APP_ID));
    QTranslator qtTexts;
    QtTranslation::Install(qtTexts, QtTranslation::Folders(QCoreApplication::applicationDirPath()));
    const TMainServices services = SystemServices();
    TfrmMain frmMain(services);
    // Another window keeps the party's record; the box has said so.
    if (frmMain.RecordInUse())
        return 3;
    frmMain.showMaximized();
    return application.exec();
}
