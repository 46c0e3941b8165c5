// The winners record's reader on any content. Beyond not crashing: every problem names a line of
// the input; the rows read, written again and read once more, come back the same and without a
// problem; and that rewritten file, cut at a point the input chooses, reads as a prefix of its
// rows, and still does once the torn tail is closed and a row appended, as the record does.

#include "core/winnersrecord.h"
#include "fuzzcheck.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The input's own bytes, not a copy, so that reading past them is caught.
    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const WinnersCsv::TParsed parsed = WinnersCsv::Parse(bytes);

    static const QRegularExpression problem(QStringLiteral("^第 (\\d+) 行：.+$"));
    const qsizetype lines = bytes.count('\n') + 1;
    FUZZ_CHECK(parsed.rows.size() + parsed.problems.size() <= lines);
    for (const QString &text : parsed.problems) {
        const QRegularExpressionMatch match = problem.match(text);
        FUZZ_CHECK(match.hasMatch());
        FUZZ_CHECK(match.captured(1).toLongLong() >= 1 && match.captured(1).toLongLong() <= lines);
    }

    QByteArray rewritten = WinnersCsv::Header();
    QList<qsizetype> rowEnds; // where each row's line ends in rewritten
    for (const TWinnerRow &row : parsed.rows) {
        FUZZ_CHECK(row.poolSize >= 0);
        const QByteArray line = WinnersCsv::Line(row);
        FUZZ_CHECK(line.endsWith("\r\n") && line.count('\n') == 1 && line.count('\r') == 1);
        rewritten += line;
        rowEnds << rewritten.size();
    }
    const WinnersCsv::TParsed again = WinnersCsv::Parse(rewritten);
    FUZZ_CHECK(again.problems.isEmpty());
    FUZZ_CHECK(again.rows == parsed.rows);

    const qsizetype cut
        = size == 0 ? 0 : qsizetype(data[0] | data[size - 1] << 8) % (rewritten.size() + 1);
    const QByteArray torn = rewritten.left(cut);
    qsizetype whole = 0;
    while (whole < rowEnds.size() && rowEnds[whole] <= cut)
        ++whole;
    const WinnersCsv::TParsed cutParsed = WinnersCsv::Parse(torn);
    FUZZ_CHECK(cutParsed.rows == parsed.rows.first(whole));
    FUZZ_CHECK(cutParsed.problems.size()
        == (torn.isEmpty() || torn.endsWith('\n') || torn == "\xEF\xBB\xBF" ? 0 : 1));

    TWinnerRow next;
    next.name = QStringLiteral("next");
    next.status = kWon;
    next.poolSize = 1;
    const QByteArray closed
        = torn + (torn.isEmpty() || torn.endsWith('\n') ? "" : ",\r\n") + WinnersCsv::Line(next);
    FUZZ_CHECK(
        WinnersCsv::Parse(closed).rows == parsed.rows.first(whole) + QList<TWinnerRow> { next });
    return 0;
}
