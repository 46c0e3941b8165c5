// Writes one key of a settings file over and over through the program's settings file object,
// and says on stdout which writes have returned. tst_reliability kills it at random moments.
//   settingswriter <file> <first number>
// The value of write n is "n-" followed by (n % 5) * 40 letters, so the file's length changes
// from one write to the next and a half-written file cannot pass for a whole one.

#include <QString>

#include <cstdio>
#include <cstdlib>

#include "core/errors.h"
#include "core/inifile.h"

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fputs("usage: settingswriter <file> <first number>\n", stderr);
        return 2;
    }
    TIniFile ini(QString::fromLocal8Bit(argv[1]));
    for (long long n = std::atoll(argv[2]);; ++n) {
        try {
            ini.WriteString(QStringLiteral("General"), QStringLiteral("strWriterValue"),
                QString::number(n) + QLatin1Char('-') + QString(int(n % 5) * 40, QLatin1Char('x')));
        } catch (const EAppError &error) {
            std::fprintf(stderr, "%s\n", qPrintable(error.Message()));
            return 1;
        }
        std::printf("%lld\n", n);
        std::fflush(stdout);
    }
}
