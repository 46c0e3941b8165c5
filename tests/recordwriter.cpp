// Appends numbered winners to a record through the program's record object as fast as it can,
// and says on stdout which rows are on disk. tst_recordcrash kills it at random moments.
//   recordwriter <file> <first number>
// Rows are NumberedRow(n) in order; every third append holds two rows, as a winner and a later
// mark of absence can. A number is printed only after the append holding it has returned.

#include <QString>

#include <cstdio>
#include <cstdlib>

#include "core/winnersrecord.h"
#include "recordrows.h"

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fputs("usage: recordwriter <file> <first number>\n", stderr);
        return 2;
    }
    TWinnersRecord record(QString::fromLocal8Bit(argv[1]));
    for (qint64 n = std::atoll(argv[2]);;) {
        QList<TWinnerRow> rows { NumberedRow(n) };
        if (n % 3 == 0)
            rows << NumberedRow(n + 1);
        QString error;
        if (!record.Append(rows, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        for (qsizetype i = 0; i < rows.size(); ++i)
            std::printf("%lld\n", n++);
        std::fflush(stdout);
    }
}
