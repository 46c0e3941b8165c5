// The winners record's reader on any content. Beyond not crashing: every problem names a line of
// the input (or says the file was read as GB18030); the rows read, written again and read once
// more, come back the same and without a problem; that rewritten file, cut at a point the input
// chooses, reads as a prefix of its rows (a row cut inside its count kept with the digits before
// the cut), and still does once the record's append has closed the cut and added a row; and the
// input itself, given its byte-order mark (re-encoded from GB18030) and appended to as the record
// does, keeps every row it had and gains the new one, in whatever columns its header has. The
// rewritten file has the eight columns: a row's draw number and pool digest are not part of it.

#include "core/winnersrecord.h"
#include "fuzzcheck.h"

#include <QRegularExpression>

namespace
{

TWinnerRow Next()
{
    TWinnerRow next;
    next.time = QStringLiteral("2026-12-17T21:00:00+08:00");
    next.prize = QStringLiteral("特等奖");
    next.name = QStringLiteral("next");
    next.status = kWon;
    next.poolSize = 1;
    return next;
}

QList<TWinnerRow> Unnumbered(QList<TWinnerRow> rows)
{
    for (TWinnerRow &row : rows) {
        row.draw = 0;
        row.poolDigest.clear();
    }
    return rows;
}

// A row the append wrote into a file whose header lacks some columns: those read as empty.
bool SameOrLeftOut(const TWinnerRow &read, const TWinnerRow &written)
{
    auto field = [](const QString &a, const QString &b) { return a == b || a.isEmpty(); };
    return field(read.time, written.time) && field(read.prize, written.prize)
        && field(read.name, written.name) && field(read.department, written.department)
        && field(read.photo, written.photo) && field(read.folder, written.folder)
        && field(read.status, written.status)
        && (read.poolSize == written.poolSize || read.poolSize == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The input's own bytes, not a copy, so that reading past them is caught.
    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const WinnersCsv::TParsed parsed = WinnersCsv::Parse(bytes);

    static const QRegularExpression problem(QStringLiteral("^第 (\\d+) 行：.+$"));
    const qsizetype lines = bytes.count('\n') + 1;
    qsizetype lineProblems = 0;
    for (qsizetype i = 0; i < parsed.problems.size(); ++i) {
        const QString &text = parsed.problems[i];
        if (text == WinnersCsv::kReadAsGb18030) {
            FUZZ_CHECK(i == 0 && WinnersCsv::IsGb18030(bytes));
            continue;
        }
        const QRegularExpressionMatch match = problem.match(text);
        FUZZ_CHECK(match.hasMatch());
        FUZZ_CHECK(match.captured(1).toLongLong() >= 1 && match.captured(1).toLongLong() <= lines);
        ++lineProblems;
    }
    FUZZ_CHECK(parsed.rows.size() + lineProblems <= lines);

    const QList<TWinnerRow> rows = Unnumbered(parsed.rows);
    QByteArray rewritten = WinnersCsv::Header();
    QList<qsizetype> rowEnds; // where each row's line ends in rewritten
    QList<qsizetype> countStarts; // where each row's count starts in rewritten
    for (const TWinnerRow &row : rows) {
        FUZZ_CHECK(row.poolSize >= 0);
        const QByteArray line = WinnersCsv::Line(row);
        FUZZ_CHECK(line.endsWith("\r\n") && line.count('\n') == 1 && line.count('\r') == 1);
        countStarts << rewritten.size() + line.lastIndexOf(',') + 1;
        rewritten += line;
        rowEnds << rewritten.size();
    }
    const WinnersCsv::TParsed again = WinnersCsv::Parse(rewritten);
    FUZZ_CHECK(again.problems.isEmpty());
    FUZZ_CHECK(again.rows == rows);

    const qsizetype cut
        = size == 0 ? 0 : qsizetype(data[0] | data[size - 1] << 8) % (rewritten.size() + 1);
    const QByteArray torn = rewritten.left(cut);
    qsizetype whole = 0;
    while (whole < rowEnds.size() && rowEnds[whole] <= cut)
        ++whole;
    QList<TWinnerRow> kept = rows.first(whole);
    if (whole < rowEnds.size() && cut > countStarts[whole]) {
        TWinnerRow cutRow = rows[whole];
        cutRow.poolSize
            = rewritten.sliced(countStarts[whole], cut - countStarts[whole]).trimmed().toInt();
        kept << cutRow;
    }
    const WinnersCsv::TParsed cutParsed = WinnersCsv::Parse(torn);
    FUZZ_CHECK(cutParsed.rows == kept);
    const bool tornLine
        = !torn.isEmpty() && !torn.endsWith('\n') && torn != "\xEF\xBB\xBF" && kept.size() == whole;
    FUZZ_CHECK(cutParsed.problems.size() == (tornLine ? 1 : 0));

    const TWinnerRow next = Next();
    FUZZ_CHECK(!WinnersCsv::LacksByteOrderMark(torn));
    const QByteArray closed = torn + WinnersCsv::Appended(torn, { next });
    FUZZ_CHECK(WinnersCsv::Parse(closed).rows == kept + QList<TWinnerRow> { next });

    const QByteArray content
        = WinnersCsv::LacksByteOrderMark(bytes) ? WinnersCsv::ToUtf8(bytes) : bytes;
    const WinnersCsv::TParsed before = WinnersCsv::Parse(content);
    FUZZ_CHECK(before.rows == parsed.rows);
    FUZZ_CHECK(!before.problems.contains(WinnersCsv::kReadAsGb18030));
    const WinnersCsv::TParsed after
        = WinnersCsv::Parse(content + WinnersCsv::Appended(content, { next }));
    FUZZ_CHECK(after.rows.size() == parsed.rows.size() + 1);
    FUZZ_CHECK(after.rows.first(parsed.rows.size()) == parsed.rows);
    FUZZ_CHECK(SameOrLeftOut(after.rows.last(), next));
    return 0;
}
