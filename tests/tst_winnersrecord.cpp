// The winners record: its CSV lines, what a reader makes of whole, hand-edited and torn files, the
// durable append, and the archive.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

#include <csignal>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#endif

#include "core/winnersrecord.h"
#include "platform/durablefile.h"
#include "testsupport.h"

// QtTest shows rows that differ with this.
char *toString(const TWinnerRow &row)
{
    // Each field goes into the text, so a failed QCOMPARE shows the differing one wherever it
    // sits. The draw number and the digest come last because rows outside a numbered draw leave
    // them at their defaults.
    const QString text
        = QStringList { row.time, row.prize, row.name, row.department, row.photo, row.folder,
              row.status, QString::number(row.poolSize), QString::number(row.draw), row.poolDigest }
              .join(QStringLiteral(" | "));
    // QtTest frees what toString returns with delete[], so the text must be a heap copy made by
    // qstrdup. A pointer into the temporary QByteArray would dangle as soon as this statement
    // ends.
    return qstrdup(text.toUtf8().constData());
}

namespace
{

// The three bytes are U+FEFF in UTF-8. They are kept apart from the column names so that a case
// can build a file with or without the mark.
const QByteArray kBom = "\xEF\xBB\xBF";
// Just the eight names, without mark or line end, so cases can add a CRLF, append a further column
// or encode the line in GB18030. The draw columns are not among them: Header() must equal this
// line, while Header(true) goes further.
const QByteArray kHeaderText
    = QStringLiteral("时间,奖项,姓名,部门,照片,照片目录,状态,参与人数").toUtf8();

// Everything but the name and the count is fixed, so an expected row can be rebuilt from those two
// alone. The cut-file tests rely on that: Row("B", 12) is what remains of B when its count 120
// loses the last digit. The draw fields are not set, which makes this a row of no numbered draw.
TWinnerRow Row(const QString &name, int poolSize = 120)
{
    TWinnerRow row;
    row.time = QStringLiteral("2026-12-17T20:31:05+08:00");
    row.prize = QStringLiteral("一等奖");
    row.name = name;
    row.department = QStringLiteral("市场部");
    row.photo = QStringLiteral("IMG_0001.jpg");
    row.folder = QStringLiteral("/srv/photos");
    row.status = kWon;
    row.poolSize = poolSize;
    return row;
}

// The row appended to records saved by a spreadsheet. Its Chinese texts in UTF-8 make whole pairs
// of GB18030 bytes, as a record that could pass for GB18030 needs.
TWinnerRow NextRow()
{
    return { "2026-12-17T21:00:00+08:00", "二等大奖", "C", "研发", "c.jpg", "/q", kWon, 7 };
}

// A winner of the party's third verifiable draw.
TWinnerRow DrawnRow()
{
    // A draw number that is set is what makes an append want the two draw columns. The digest is
    // sixteen characters long, and one expected line in drawColumnsAdded_data is cut by a length
    // that counts on this.
    TWinnerRow row = Row(QStringLiteral("S"));
    row.draw = 3;
    row.poolDigest = QStringLiteral("0123456789abcdef");
    return row;
}

// Reduces rows to their names in reading order, which is enough for parse() to tell which lines
// were taken as rows and which were dropped.
QStringList Names(const QList<TWinnerRow> &rows)
{
    QStringList names;
    for (const TWinnerRow &row : rows)
        names << row.name;
    return names;
}

// The line numbers the problems name ("第 N 行：…").
QList<int> ProblemLines(const QStringList &problems)
{
    // Returns one entry for each problem, in order. A message that does not have the form gives
    // -1, which no expected list contains, so a general remark such as kReadAsGb18030 or a
    // reworded message makes the comparison fail instead of vanishing from it.
    QList<int> lines;
    static const QRegularExpression pattern(QStringLiteral("^第 (\\d+) 行：.+$"));
    for (const QString &problem : problems) {
        const QRegularExpressionMatch match = pattern.match(problem);
        lines << (match.hasMatch() ? match.captured(1).toInt() : -1);
    }
    return lines;
}

QByteArray Gb18030(const QString &text)
{
    // encode() hands back a lazy object that still refers to the encoder. It becomes the returned
    // QByteArray within the return statement, while the local encoder is alive; returning the lazy
    // object itself would not work.
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

// Whether this process can write into a folder whose permissions say it may not (the superuser
// can): then permissions cannot make a write fail.
bool PermissionsStopWrites(const QString &scratchFolder)
{
    // Tries the real thing instead of asking for the user id: it makes a folder, takes its write
    // right away and attempts to create a file in it. Callers skip their permission cases when
    // this returns false.
    const QString probe = QDir(scratchFolder).filePath(QStringLiteral("permission-probe"));
    QDir().mkpath(probe);
    // Read and execute stay so that the folder can still be entered. The one thing refused is then
    // the creation of an entry, which is what the callers depend on.
    QFile::setPermissions(probe, QFile::ReadOwner | QFile::ExeOwner);
    QFile file(QDir(probe).filePath(QStringLiteral("x")));
    const bool stopped = !file.open(QIODevice::WriteOnly);
    file.close();
    // The write right has to come back before the removal: where permissions do not bind the
    // process, the file x now exists, and deleting an entry needs a writable folder for an
    // ordinary user.
    QFile::setPermissions(probe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir(probe).removeRecursively();
    return stopped;
}

} // namespace

// QtTest runs the private slots in the order declared and calls a slot once for each row that its
// _data partner adds. The tests that touch files each work in their own QTemporaryDir, so none
// depends on what another left behind. Expected files are mostly put together from
// WinnersCsv::Header() and Line(), whose exact bytes are pinned by headerIsBomAndColumnNames and
// fieldWrittenAndReadBack; if those two fail, look at them first.
class TestWinnersRecord : public QObject
{
    Q_OBJECT

private slots:
    void timeText_data();
    void timeText();
    void localTimeCarriesItsOffset_data();
    void localTimeCarriesItsOffset();
    void headerIsBomAndColumnNames();
    void fieldWrittenAndReadBack_data();
    void fieldWrittenAndReadBack();
    void parse_data();
    void parse();
    void tornFileAtEveryByte();
    void appendStartsFileWithHeaderOnce();
    void appendFailure_data();
    void appendFailure();
    void appendAfterTornTailAtEveryByte();
    void savedBySpreadsheet_data();
    void savedBySpreadsheet();
    void drawColumnsAdded_data();
    void drawColumnsAdded();
    void appendCutShortIsTakenBack_data();
    void appendCutShortIsTakenBack();
    void archive();
    void archiveNameClash();
    void archiveFailureLeavesRecord_data();
    void archiveFailureLeavesRecord();
};

void TestWinnersRecord::timeText_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("text");
    const QDate date(2026, 12, 17);
    QTest::newRow("UTC+8") << QDateTime(date, QTime(20, 31, 5), QTimeZone(8 * 3600))
                           << "2026-12-17T20:31:05+08:00";
    QTest::newRow("UTC itself, with an offset rather than Z")
        << QDateTime(date, QTime(20, 31, 5), Qt::UTC) << "2026-12-17T20:31:05+00:00";
    // The offset is negative as a whole: -(3 * 3600 + 1800) is -12600 seconds, to be written
    // -03:30. Dividing and rounding carelessly would turn it into -04:30 or give the minutes a
    // sign of their own.
    QTest::newRow("behind UTC by a half hour") << QDateTime(date, QTime(23, 59, 59),
        QTimeZone(-(3 * 3600 + 1800))) << "2026-12-17T23:59:59-03:30";
    // 5 * 3600 + 45 * 60 is 20700 seconds, hence +05:45. The 999 milliseconds are cut off, not
    // rounded, so the seconds stay 05.
    QTest::newRow("ahead by 5:45, single digits padded")
        << QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5, 999), QTimeZone(5 * 3600 + 45 * 60))
        << "2027-01-02T03:04:05+05:45";
    // An invalid time gives an empty text, so a row without a usable time still gets a field of
    // its own and no made-up date.
    QTest::newRow("invalid") << QDateTime() << "";
}

void TestWinnersRecord::timeText()
{
    QFETCH(QDateTime, time);
    QFETCH(QString, text);
    QCOMPARE(WinnersCsv::TimeText(time), text);
}

void TestWinnersRecord::localTimeCarriesItsOffset_data()
{
    // The zones are POSIX TZ strings, whose offset is what must be added to local time to reach
    // UTC. The sign is therefore the reverse of the one in the text: "<+08>-8" is eight hours
    // ahead of UTC and "<-0330>3:30" is three and a half hours behind. The part in angle brackets
    // is only the zone's label.
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("text");
    QTest::newRow("UTC+8") << QByteArray("<+08>-8") << "2026-12-17T20:31:05+08:00";
    QTest::newRow("UTC") << QByteArray("UTC0") << "2026-12-17T20:31:05+00:00";
    QTest::newRow("UTC-3:30") << QByteArray("<-0330>3:30") << "2026-12-17T20:31:05-03:30";
}

void TestWinnersRecord::localTimeCarriesItsOffset()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, text);
    const QByteArray saved = qgetenv("TZ");
    // qgetenv gives an empty array both for a variable that is unset and for one set to nothing,
    // so whether TZ existed has to be remembered separately to put the environment back as it was.
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    // The environment belongs to the whole process. The guard restores it on the early returns of
    // QSKIP and a failed QCOMPARE too; otherwise later tests would run in this row's zone.
    const auto restore = qScopeGuard([&] {
        if (hadZone)
            qputenv("TZ", saved);
        else
            qunsetenv("TZ");
    });
    qputenv("TZ", zone);
    const QDateTime local(QDate(2026, 12, 17), QTime(20, 31, 5), Qt::LocalTime);
    // The expected text supplies the offset that the local time should have. Where the platform
    // takes its zone from somewhere other than TZ the two differ, and the comparison below would
    // judge the system's zone instead of TimeText.
    if (local.offsetFromUtc() != QDateTime::fromString(text, Qt::ISODate).offsetFromUtc())
        QSKIP("the time zone given in TZ does not reach Qt's local time here");
    QCOMPARE(WinnersCsv::TimeText(local), text);
    // QDateTime compares moments, not their notation, so the time read back with a fixed offset
    // equals the local one. It would not if the offset were missing and the reader had to assume a
    // zone.
    QCOMPARE(QDateTime::fromString(WinnersCsv::TimeText(local), Qt::ISODate), local);
}

void TestWinnersRecord::headerIsBomAndColumnNames()
{
    QCOMPARE(WinnersCsv::Header(), kBom + kHeaderText + "\r\n");
    // A record holding nothing but its header is normal: the header counts neither as a row nor as
    // a bad line.
    const WinnersCsv::TParsed parsed = WinnersCsv::Parse(WinnersCsv::Header());
    QVERIFY(parsed.rows.isEmpty());
    QCOMPARE(parsed.problems, QStringList());
}

// Each case gives the text, its exact bytes in the line and what a reader returns. The last two
// differ in more than quoting and guarding only where the text has a line break: breaks become
// spaces for good, which is what lets a reader treat each line end as the end of a row.
void TestWinnersRecord::fieldWrittenAndReadBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("written"); // the field as it stands in the line
    QTest::addColumn<QString>("readBack");
    auto add = [](const char *name, const QString &text, const QByteArray &written,
                   const QString &readBack) { QTest::newRow(name) << text << written << readBack; };
    add("plain", "Alice", "Alice", "Alice");
    add("Chinese", "张三丰", QStringLiteral("张三丰").toUtf8(), "张三丰");
    add("empty", "", "", "");
    add("blanks kept", "  Bob  ", "  Bob  ", "  Bob  ");
    add("comma", "Smith, John", "\"Smith, John\"", "Smith, John");
    // A field with a comma or a quote is wrapped in quotes and its own quotes are doubled. The
    // single quote of the next case thus becomes four: one opening, two for the character itself,
    // one closing.
    add("quotes", "say \"hi\"", "\"say \"\"hi\"\"\"", "say \"hi\"");
    add("only a quote", "\"", "\"\"\"\"", "\"");
    add("comma and quote", "a\",b", "\"a\"\",b\"", "a\",b");
    add("LF becomes a space", "two\nlines", "two lines", "two lines");
    add("CRLF becomes two spaces", "two\r\nlines", "two  lines", "two  lines");
    add("lone CR", "a\rb", "a b", "a b");
    // The apostrophe that keeps a spreadsheet from running the text as a formula goes in first,
    // and quoting follows. It therefore stands inside the quotes, directly before the equals sign.
    add("formula =", "=HYPERLINK(\"http://x\",\"y\")",
        "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"", "=HYPERLINK(\"http://x\",\"y\")");
    add("formula +", "+1", "'+1", "+1");
    add("formula -", "-2+3", "'-2+3", "-2+3");
    add("formula @", "@SUM(A1)", "'@SUM(A1)", "@SUM(A1)");
    add("apostrophe alone stays", "'quoted", "'quoted", "'quoted");
    // Apostrophes before a formula character gain one more, and the reader takes exactly one away:
    // '=1 is written ''=1 and read back as '=1. Left unchanged it would come back as =1. In the
    // case above no formula character follows the apostrophe, so nothing is added and nothing may
    // be removed.
    add("apostrophe before a formula", "'=1", "''=1", "'=1");
    add("two apostrophes before a formula", "''-1", "'''-1", "''-1");
    add("formula character later", "a=b-c", "a=b-c", "a=b-c");
    // The break turns into a space before the first character is judged. The field then starts
    // with a space, so it needs no guard.
    add("line break before a formula", "\n=1", " =1", " =1");
    // The second half of the test puts this text into the first field of a line after the header.
    // The mark may be dropped at the start of the file, but here it belongs to the data and must
    // survive.
    add("byte-order mark at the start", QStringLiteral("\uFEFFx"), "\xEF\xBB\xBFx",
        QStringLiteral("\uFEFFx"));
    // With this text in seven fields a row looks much like a header line. Recognising a header by
    // its first name alone would swallow the winner.
    add("the header's first name", "时间", QStringLiteral("时间").toUtf8(), "时间");
}

void TestWinnersRecord::fieldWrittenAndReadBack()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, written);
    QFETCH(QString, readBack);

    // The first half checks the writer by itself: the name sits among fixed neighbours, so a
    // missing quote or a surplus comma shows up in the exact bytes of the line.
    TWinnerRow row = Row(text, 7);
    const QByteArray expected = "2026-12-17T20:31:05+08:00," + QStringLiteral("一等奖").toUtf8()
        + ',' + written + ',' + QStringLiteral("市场部").toUtf8() + ",IMG_0001.jpg,/srv/photos,"
        + kWon.toUtf8() + ",7\r\n";
    QCOMPARE(WinnersCsv::Line(row), expected);

    // The same text in every text field, the first and the last included.
    TWinnerRow everywhere { text, text, text, text, text, text, text, 0 };
    // The second half goes through writer and reader together. Text in the first field meets the
    // handling of headers and marks, and text in the status field stands right before the count,
    // the number that decides whether a line is a whole row.
    const WinnersCsv::TParsed parsed
        = WinnersCsv::Parse(WinnersCsv::Header() + WinnersCsv::Line(everywhere));
    QCOMPARE(parsed.problems, QStringList());
    QCOMPARE(parsed.rows.size(), 1);
    const TWinnerRow expectedRow { readBack, readBack, readBack, readBack, readBack, readBack,
        readBack, 0 };
    QCOMPARE(parsed.rows.first(), expectedRow);
}

void TestWinnersRecord::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("names"); // of the rows read, in order
    QTest::addColumn<QList<int>>("problemLines");

    const QByteArray a = WinnersCsv::Line(Row("A"));
    const QByteArray b = WinnersCsv::Line(Row("B"));
    const QByteArray c = WinnersCsv::Line(Row("C"));
    const QByteArray header = WinnersCsv::Header();
    // A's line with its last field replaced.
    auto withCount
        = [&](const QByteArray &count) { return a.left(a.lastIndexOf(',') + 1) + count + "\r\n"; };
    const QStringList ab { "A", "B" };

    QTest::newRow("empty") << QByteArray() << QStringList() << QList<int>();
    QTest::newRow("byte-order mark alone") << kBom << QStringList() << QList<int>();
    QTest::newRow("header and rows") << header + a + b << ab << QList<int>();
    QTest::newRow("no byte-order mark") << kHeaderText + "\r\n" + a + b << ab << QList<int>();
    QByteArray lf = header + a + b;
    lf.replace("\r\n", "\n");
    QTest::newRow("LF line ends") << lf << ab << QList<int>();
    QByteArray crcrlf = header + a + b;
    // Each line now ends in two CRs and an LF. Both CRs belong to the line end: they must neither
    // cling to the count, which would spoil the number, nor open a blank line that would be
    // reported.
    crcrlf.replace("\r\n", "\r\r\n"); // a line-end conversion done twice
    QTest::newRow("CR CR LF line ends") << crcrlf << ab << QList<int>();
    // Without a header the columns are taken in the order in which Line() writes them.
    QTest::newRow("no header") << a + b << ab << QList<int>();
    // The second header brings its byte-order mark along, in the middle of the file. It is still
    // recognised, and it is neither a row nor a problem.
    QTest::newRow("header again after rows") << header + a + header + b << ab << QList<int>();
    QTest::newRow("quoted header")
        << "\"时间\",奖项,姓名,部门,照片,照片目录,状态,\"参与人数\"\r\n" + a << QStringList { "A" }
        << QList<int>();
    QTest::newRow("blank line") << header + a + "\r\n" + b << ab << QList<int> { 3 };
    QTest::newRow("seven fields") << header + a.left(a.lastIndexOf(',')) + "\r\n" + b
                                  << QStringList { "B" } << QList<int> { 2 };
    QTest::newRow("nine fields") << header + a.chopped(2) + ",x\r\n" + b << QStringList { "B" }
                                 << QList<int> { 2 };
    QTest::newRow("count is a word")
        << header + withCount("many") + b << QStringList { "B" } << QList<int> { 2 };
    // The second line holds the guarded form. Its apostrophe is removed on reading, which leaves
    // -5 again, so the guard is no way around the check on the range.
    QTest::newRow("count is negative") << header + withCount("-5") + withCount("'-5") + b
                                       << QStringList { "B" } << QList<int> { 2, 3 };
    QTest::newRow("count with a blank")
        << header + withCount(" 12") + b << QStringList { "B" } << QList<int> { 2 };
    QTest::newRow("count is empty")
        << header + withCount("") + b << QStringList { "B" } << QList<int> { 2 };
    // 2147483648 is one more than an int can hold. The line is refused, not wrapped to a negative
    // count; the next case shows that 2147483647 still goes through.
    QTest::newRow("count beyond int")
        << header + withCount("2147483648") + b << QStringList { "B" } << QList<int> { 2 };
    QTest::newRow("largest count, quoted count")
        << header + withCount("2147483647") + withCount("\"12\"") << QStringList { "A", "A" }
        << QList<int>();
    // The open quote ends with its line. If it ran on to the next quote, as general CSV permits,
    // one damaged line could swallow the winners after it.
    QTest::newRow("quote not closed") << header + "t,p,\"Smith, J,d,IMG.jpg,f,中奖,3\r\n" + b
                                      << QStringList { "B" } << QList<int> { 2 };
    QTest::newRow("text after a closing quote") << header + "t,p,\"Smith\" J,d,IMG.jpg,f,中奖,3\r\n"
            + b << QStringList { "B" } << QList<int> { 2 };
    // A quote means something only as the first character of a field. Inside an unquoted field it
    // is plain text, as when a name was typed in by hand.
    QTest::newRow("quote inside an unquoted field")
        << QByteArray("t,p,Bob \"the\" Builder,d,IMG.jpg,f,中奖,3\r\n")
        << QStringList { "Bob \"the\" Builder" } << QList<int>();
    QTest::newRow("CR inside a line")
        << QByteArray("t,p,A\rB,d,IMG.jpg,f,中奖,3\r\n") << QStringList { "A B" } << QList<int>();
    QTest::newRow("guard written by hand")
        << QByteArray("t,p,'=1,d,IMG.jpg,f,中奖,3\r\n") << QStringList { "=1" } << QList<int>();
    // The byte 0xFF cannot occur in UTF-8 and starts no GB18030 character either, so the file
    // cannot be taken for the other encoding. Each bad byte becomes one U+FFFD, and the row is
    // kept with its damaged name.
    QTest::newRow("invalid UTF-8 in a name") << QByteArray("t,p,\xFF\xFE,d,IMG.jpg,f,中奖,3\r\n")
                                             << QStringList { "\uFFFD\uFFFD" } << QList<int>();
    // B ends in ",120" and a CRLF, so chopping five bytes leaves the comma and an empty count.
    // With one digit left the row would be kept, as tornFileAtEveryByte expects.
    QTest::newRow("torn last line")
        << header + a + b.chopped(5) << QStringList { "A" } << QList<int> { 3 };
    QTest::newRow("torn last line, fewer fields")
        << header + a + b.left(b.indexOf(',') + 1) << QStringList { "A" } << QList<int> { 3 };
    QTest::newRow("torn last line, quote not closed")
        << header + a + "t,p,\"Smith, J" << QStringList { "A" } << QList<int> { 3 };
    // Here an earlier cut was closed by a later append. Chopping three bytes leaves ",12"; the
    // comma put behind it makes a ninth field, so the line is refused. A bare line end would have
    // turned it into a plausible row with 12 participants.
    QTest::newRow("torn line closed, cut inside the count")
        << header + a + b.chopped(3) + ",\r\n" + c << QStringList { "A", "C" } << QList<int> { 3 };
    // This cut leaves seven fields, and the closing comma only adds an empty eighth. The field
    // count is right, so it is the empty count that keeps the line from being read as a row.
    QTest::newRow("torn line closed, cut before the count")
        << header + a + b.left(b.lastIndexOf(',')) + ",\r\n" + c << QStringList { "A", "C" }
        << QList<int> { 3 };
    // Only the LF was lost, so a CR stands between the count and the closing comma. The ninth
    // field gives the line away all the same.
    QTest::newRow("torn line closed, cut after its CR")
        << header + a + b.chopped(1) + ",\r\n" + c << QStringList { "A", "C" } << QList<int> { 3 };
    // The first four fields of this winner are names of columns. Cut before the count and closed
    // to nine fields, the line must be reported as a bad row; taken for a header, it would change
    // how B below is read. A header with just six of the eight names does count as one, as
    // savedBySpreadsheet_data shows.
    TWinnerRow named = Row("姓名");
    named.time = "时间";
    named.prize = "奖项";
    named.department = "部门";
    const QByteArray namedLine = WinnersCsv::Line(named);
    QTest::newRow("torn line closed, four of its fields column names")
        << header + namedLine.left(namedLine.lastIndexOf(',')) + ",,\r\n" + b << QStringList { "B" }
        << QList<int> { 2 };
    QTest::newRow("torn line closed, cut inside a quoted field") << header + a + "t,p,\"Smith, J"
            + ",\r\n" + c << QStringList { "A", "C" } << QList<int> { 3 };
}

void TestWinnersRecord::parse()
{
    // Rows and problems are compared separately, so a line may neither be dropped in silence nor
    // be both read and reported.
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, problemLines);
    const WinnersCsv::TParsed parsed = WinnersCsv::Parse(bytes);
    QCOMPARE(Names(parsed.rows), names);
    QCOMPARE(ProblemLines(parsed.problems), problemLines);
}

void TestWinnersRecord::tornFileAtEveryByte()
{
    // Two rows that use everything the format has: quotes, commas, Chinese, a guarded formula, an
    // empty field, a count of several digits. Every prefix of the file reads as the rows that are
    // whole in it, and a cut line is one problem, never a row; only a cut inside the count keeps
    // that row, with the digits before the cut.
    const TWinnerRow first { "2026-12-17T20:31:05+08:00", "特等奖", "王\"小\"明, Jr.", "=研发部",
        "IMG_0001.jpg", "/srv/照片", kWon, 1234 };
    // The empty prize and department put commas side by side, and the backslashes check that they
    // are ordinary characters which escape nothing.
    const TWinnerRow second { "2026-12-17T20:35:41+08:00", "", "李四", "", "李四.jpeg",
        "D:\\年会\\照片", kAbsent, 128 };
    const QByteArray header = WinnersCsv::Header();
    const QList<TWinnerRow> rows { first, second };
    const QByteArray file = header + WinnersCsv::Line(first) + WinnersCsv::Line(second);
    // The bound is inclusive: cut 0 is the empty file and the last cut is the whole one. In
    // between, cuts also fall inside the mark, inside multi-byte characters and between CR and LF.
    for (qsizetype cut = 0; cut <= file.size(); ++cut) {
        const QByteArray prefix = file.left(cut);
        const WinnersCsv::TParsed parsed = WinnersCsv::Parse(prefix);
        QList<TWinnerRow> expected;
        bool torn = !prefix.isEmpty() && !prefix.endsWith('\n') && prefix != kBom;
        qsizetype start = header.size();
        for (const TWinnerRow &row : rows) {
            const QByteArray line = WinnersCsv::Line(row);
            // Offset of the first digit of the count. The last comma is the right one to look for
            // because the count follows the other fields and contains no comma itself.
            const qsizetype count = start + line.lastIndexOf(',') + 1;
            if (cut >= start + line.size()) {
                expected << row;
            } else if (cut > count) {
                TWinnerRow kept = row;
                // trimmed() removes the CR when the cut falls between it and the LF. For the first
                // row, a cut two bytes into 1234 gives 12, and a cut after "1234" and its CR gives
                // the full 1234.
                kept.poolSize = file.sliced(count, cut - count).trimmed().toInt();
                expected << kept;
                torn = false;
            }
            start += line.size();
        }
        QVERIFY2(parsed.rows == expected, qPrintable(QStringLiteral("cut at %1").arg(cut)));
        const QList<int> problemLines
            = torn ? QList<int> { int(prefix.count('\n')) + 1 } : QList<int>();
        QVERIFY2(ProblemLines(parsed.problems) == problemLines,
            qPrintable(QStringLiteral("cut at %1: %2").arg(cut).arg(parsed.problems.join('/'))));
    }
}

void TestWinnersRecord::appendStartsFileWithHeaderOnce()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Neither Records nor party exists yet. The first append has to create both folders, and
    // reading before that yields no rows.
    const QString path = dir.filePath("Records/party/winners.csv");
    TWinnersRecord record(path);
    QCOMPARE(record.FileName(), path);
    QVERIFY(record.Read().rows.isEmpty());

    const TWinnerRow a = Row("A"), b = Row("B"), c = Row("C");
    // The marker text shows that success leaves the reason alone: it is neither cleared nor
    // replaced.
    QString error = "untouched";
    QVERIFY(record.Append({ a }, &error));
    QCOMPARE(error, QString("untouched"));
    QCOMPARE(TestFiles::Read(path), WinnersCsv::Header() + WinnersCsv::Line(a));
    QVERIFY(record.Append({ b, c }));
    // Appending no rows succeeds and adds no bytes, as the comparison below proves.
    QVERIFY(record.Append({}));
    QCOMPARE(TestFiles::Read(path),
        WinnersCsv::Header() + WinnersCsv::Line(a) + WinnersCsv::Line(b) + WinnersCsv::Line(c));
    const WinnersCsv::TParsed parsed = record.Read();
    QCOMPARE(parsed.rows, (QList<TWinnerRow> { a, b, c }));
    QCOMPARE(parsed.problems, QStringList());

    // An empty file is a new one: it gets the header.
    TestFiles::Write(dir.filePath("empty.csv"), QByteArray());
    // What decides about the header is whether the file has content, not whether it exists.
    QVERIFY(TWinnersRecord(dir.filePath("empty.csv")).Append({ a }));
    QCOMPARE(
        TestFiles::Read(dir.filePath("empty.csv")), WinnersCsv::Header() + WinnersCsv::Line(a));

    // The durable append itself adds exactly its bytes.
    const QString plain = dir.filePath("new/plain.bin");
    QVERIFY(DurableFile::Append(plain, "one"));
    // The length has to be given because the bytes start with a zero, where a plain C string would
    // end. The expected seven bytes are "one", the zero and "two": the append neither stops at a
    // zero nor adds a line end.
    QVERIFY(DurableFile::Append(plain, QByteArray("\0two", 4)));
    QCOMPARE(TestFiles::Read(plain), QByteArray("one\0two", 7));
}

void TestWinnersRecord::appendFailure_data()
{
    // The kinds fail at different points: the folder cannot be created, the record's place is
    // taken by a folder, no file may be created in the folder, or an existing file may not be
    // opened for writing. The caller is to see the same outcome in each.
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder is a file") << "folder is a file";
    QTest::newRow("record is a folder") << "record is a folder";
    QTest::newRow("read-only folder") << "read-only folder";
    QTest::newRow("read-only record") << "read-only record";
}

void TestWinnersRecord::appendFailure()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray before = WinnersCsv::Header() + WinnersCsv::Line(Row("A"));
    QString path;
    QString locked; // what the row made read-only, given back its rights at the end
    // An ordinary file sits where the parent folder should be, so the path can neither be created
    // nor opened. No permissions are involved, so this row and the next also work for the
    // superuser.
    if (kind == "folder is a file") {
        TestFiles::Write(dir.filePath("Records"), "not a folder");
        path = dir.filePath("Records/winners.csv");
    } else if (kind == "record is a folder") {
        path = dir.filePath("Records/winners.csv");
        QVERIFY(QDir().mkpath(path));
    } else {
        if (!PermissionsStopWrites(dir.path()))
            QSKIP("permissions do not stop this process from writing (running as root?)");
        path = dir.filePath("Records/winners.csv");
        if (kind == "read-only record") {
            TestFiles::Write(path, before);
            locked = path;
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
        } else {
            locked = dir.filePath("Records");
            QVERIFY(QDir().mkpath(locked));
            QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
        }
    }
    // Declared after dir and therefore destroyed before it: the rights are back when QTemporaryDir
    // removes its content. For the rows that lock nothing, locked is empty and the guard does
    // nothing.
    const auto unlock = qScopeGuard([&] {
        if (!locked.isEmpty())
            QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });

    TWinnersRecord record(path);
    QString error;
    QVERIFY(!record.Append({ Row("B") }, &error));
    // The message names the full path and is the same whether the record or DurableFile::Append,
    // called directly below, reports it.
    QCOMPARE(error, QStringLiteral("Unable to write to ") + path);
    QVERIFY(!record.Append({ Row("B") })); // no place for the reason: still just false
    QVERIFY(!DurableFile::Append(path, "x", &error));
    QCOMPARE(error, QStringLiteral("Unable to write to ") + path);
    // The read-only record must hold the very bytes it had. For the other kinds the check is
    // isFile() and not exists(), because a folder of that name is there in one of them and is
    // meant to stay.
    if (kind == "read-only record")
        QCOMPARE(TestFiles::Read(path), before);
    else
        QVERIFY(!QFileInfo(path).isFile());
}

void TestWinnersRecord::appendAfterTornTailAtEveryByte()
{
    // A record cut off anywhere, then appended to: the rows whole before the cut and the new row
    // read back; a torn row is one problem, closed with commas; a row cut inside or after its count
    // is ended and kept; a torn header is made whole.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("winners.csv");
    // The first row has a comma, quotes and multi-byte characters in its name, so cuts also fall
    // inside a quoted field. The counts 1200 and 35 differ in length, which moves the point from
    // which a cut row is kept.
    const TWinnerRow first = Row("甲, \"一\"", 1200), second = Row("乙", 35), third = Row("丙");
    const QByteArray header = WinnersCsv::Header();
    const QByteArray file = header + WinnersCsv::Line(first) + WinnersCsv::Line(second);
    const qsizetype firstEnd = header.size() + WinnersCsv::Line(first).size();
    const qsizetype firstCount = header.size() + WinnersCsv::Line(first).lastIndexOf(',') + 1;
    const qsizetype secondCount = firstEnd + WinnersCsv::Line(second).lastIndexOf(',') + 1;
    // One comma or more and a line end. How many commas are needed depends on the fields already
    // there, so the number is left open here; savedBySpreadsheet_data pins it for single cuts.
    static const QRegularExpression closer(QStringLiteral("^,+\r\n$"));
    for (qsizetype cut = 0; cut <= file.size(); ++cut) {
        const QByteArray prefix = file.left(cut);
        TestFiles::Write(path, prefix);
        // A new object for each cut, so what it knows about the end of the record can come only
        // from the file just written.
        QVERIFY(TWinnersRecord(path).Append({ third }));
        const QString at = QStringLiteral("cut at %1").arg(cut);

        QList<TWinnerRow> expected;
        bool keptCut = false;
        if (cut >= firstEnd) {
            expected << first;
        } else if (cut > firstCount) {
            // Row() repeats the remaining fields of first, so the name and the shortened count are
            // enough. A cut two digits into 1200 leaves a row with 12 participants.
            expected << Row(
                first.name, file.sliced(firstCount, cut - firstCount).trimmed().toInt());
            keptCut = true;
        }
        // The file ends with the second row, so that row is whole only at the last cut. One byte
        // earlier, with its CR but no LF, it goes through the branch below and still gets its full
        // 35.
        if (cut == file.size()) {
            expected << second;
        } else if (cut > secondCount) {
            expected << Row(
                second.name, file.sliced(secondCount, cut - secondCount).trimmed().toInt());
            keptCut = true;
        }
        expected << third;

        const QByteArray after = TestFiles::Read(path);
        QVERIFY2(after.endsWith(WinnersCsv::Line(third)), qPrintable(at));
        // What the file holds before the new row: the prefix plus whatever repair was added. The
        // branches below name the repair: a header completed, nothing, the missing part of a line
        // end, or commas with a line end. Past the header, the bytes already in the file are never
        // changed.
        const QByteArray added = after.chopped(WinnersCsv::Line(third).size());
        if (cut < header.size())
            QVERIFY2(added == header, qPrintable(at));
        else if (prefix.endsWith('\n'))
            QVERIFY2(added == prefix, qPrintable(at));
        else if (keptCut)
            QVERIFY2(added == prefix + (prefix.endsWith('\r') ? "\n" : "\r\n"), qPrintable(at));
        else
            QVERIFY2(added.startsWith(prefix)
                    && closer.match(QString::fromUtf8(added.sliced(prefix.size()))).hasMatch(),
                qPrintable(at));

        const WinnersCsv::TParsed parsed = TWinnersRecord(path).Read();
        QVERIFY2(parsed.rows == expected, qPrintable(at));
        const QList<int> problemLines = cut >= header.size() && !prefix.endsWith('\n') && !keptCut
            ? QList<int> { int(prefix.count('\n')) + 1 }
            : QList<int>();
        QVERIFY2(ProblemLines(parsed.problems) == problemLines,
            qPrintable(at + ": " + parsed.problems.join('/')));
    }
}

void TestWinnersRecord::savedBySpreadsheet_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<TWinnerRow>>("rows"); // read from it
    QTest::addColumn<QStringList>("problems");
    QTest::addColumn<QByteArray>("appended"); // the file after one more row, C
    QTest::addColumn<QStringList>("notes"); // of that append
    QTest::addColumn<QList<TWinnerRow>>("after"); // the rows read then

    const QByteArray header = WinnersCsv::Header();
    const QByteArray a = WinnersCsv::Line(Row("A")), b = WinnersCsv::Line(Row("B"));
    const QByteArray c = WinnersCsv::Line(NextRow());
    // The whole file as text, without mark, so that cases can encode it as GB18030 and state the
    // same text in UTF-8 as the outcome of the rewrite.
    const QString text = QString::fromUtf8(kHeaderText + "\r\n" + a + b);
    const QList<TWinnerRow> ab { Row("A"), Row("B") };
    const TWinnerRow x { "t1", "一等奖", "张三", "市场部", "a.jpg", "/p", kWon, 12 };
    const TWinnerRow noDepartment { "t1", "一等奖", "张三", "", "a.jpg", "/p", kWon, 0 };
    // What is left of C in a file that has no columns for its department and its count: the append
    // leaves the two out, and reading gives an empty text and 0.
    TWinnerRow cMissing = NextRow();
    cMissing.department.clear();
    cMissing.poolSize = 0;

    // The count is complete and only the line end is missing, so the row is whole. The append
    // supplies CRLF first; without it C would run on in B's count field.
    QTest::newRow("no CRLF after the last row")
        << header + a + b.chopped(2) << ab << QStringList() << header + a + b + c << QStringList()
        << ab + QList<TWinnerRow> { NextRow() };
    QTest::newRow("no LF after the last row's CR")
        << header + a + b.chopped(1) << ab << QStringList() << header + a + b + c << QStringList()
        << ab + QList<TWinnerRow> { NextRow() };
    QTest::newRow("last row cut inside its count: kept with the digits there are")
        << header + a + b.chopped(3) << QList<TWinnerRow> { Row("A"), Row("B", 12) }
        << QStringList() << header + a + b.chopped(3) + "\r\n" + c << QStringList()
        << QList<TWinnerRow> { Row("A"), Row("B", 12), NextRow() };
    // Eight fields stand here, the last one empty, and one comma makes nine. The closing aims at
    // one field more than the header has, so the line cannot pass for a row later.
    QTest::newRow("last row cut before its count")
        << header + a + b.left(b.lastIndexOf(',') + 1) << QList<TWinnerRow> { Row("A") }
        << QStringList { "第 3 行：没有写完，已略过" }
        << header + a + b.left(b.lastIndexOf(',') + 1) + ",\r\n" + c << QStringList()
        << QList<TWinnerRow> { Row("A"), NextRow() };
    // Only the first field is left. Eight commas bring it to nine fields, one beyond the eight of
    // the header.
    QTest::newRow("last row cut after its first field")
        << header + a + b.left(b.indexOf(',')) << QList<TWinnerRow> { Row("A") }
        << QStringList { "第 3 行：没有写完，已略过" }
        << header + a + b.left(b.indexOf(',')) + ",,,,,,,,\r\n" + c << QStringList()
        << QList<TWinnerRow> { Row("A"), NextRow() };
    // Reading loses nothing but says that it had to take the file as GB18030. The append cannot
    // add UTF-8 bytes to such a file, so it rewrites the whole with a mark and says so in its
    // notes.
    QTest::newRow("GB18030 without a byte-order mark")
        << Gb18030(text) << ab << QStringList { WinnersCsv::kReadAsGb18030 }
        << kBom + text.toUtf8() + c << QStringList { WinnersCsv::kRewrittenAsUtf8 }
        << ab + QList<TWinnerRow> { NextRow() };
    // The rewrite changes the encoding alone: lines that ended in LF still do. The missing last
    // line break is added as CRLF, so the file ends up with both kinds.
    QTest::newRow("GB18030, LF line ends, no final line break")
        << Gb18030(text).replace("\r\n", "\n").chopped(1) << ab
        << QStringList { WinnersCsv::kReadAsGb18030 }
        << kBom + text.toUtf8().replace("\r\n", "\n").chopped(1) + "\r\n" + c
        << QStringList { WinnersCsv::kRewrittenAsUtf8 } << ab + QList<TWinnerRow> { NextRow() };
    // Re-encoded for its mark, a record that ends inside a character after its last CR stays
    // a torn line: the lost byte does not make the line before it a whole row.
    QTest::newRow("GB18030, torn inside a character after the last row's CR")
        << Gb18030(text).chopped(1) + "\xD5" << QList<TWinnerRow> { Row("A") }
        << QStringList { WinnersCsv::kReadAsGb18030, "第 3 行：没有写完，已略过" }
        << kBom + (text.chopped(1) + QChar::ReplacementCharacter).toUtf8() + ",\r\n" + c
        << QStringList { WinnersCsv::kRewrittenAsUtf8 }
        << QList<TWinnerRow> { Row("A"), NextRow() };
    // Ending inside a character right after the last row's count, it reads as it will after its
    // rewrite: a torn line, not a row that the rewrite would then lose.
    QTest::newRow("GB18030, torn inside a character after the last row's count")
        << Gb18030(text).chopped(2) + "\xD5" << QList<TWinnerRow> { Row("A") }
        << QStringList { WinnersCsv::kReadAsGb18030, "第 3 行：没有写完，已略过" }
        << kBom + (text.chopped(2) + QChar::ReplacementCharacter).toUtf8() + ",\r\n" + c
        << QStringList { WinnersCsv::kRewrittenAsUtf8 }
        << QList<TWinnerRow> { Row("A"), NextRow() };
    // The extra column is not read, but the comma inside its quotes must not shift the fields. The
    // new row gets an empty field there to match the header's nine. The file was UTF-8 without a
    // mark and gains one, which is not worth a note.
    QTest::newRow("a column added at the end")
        << QStringLiteral("时间,奖项,姓名,部门,照片,照片目录,状态,参与人数,备注\r\n"
                          "t1,一等奖,张三,市场部,a.jpg,/p,中奖,12,\"到场, 已领\"\r\n")
               .toUtf8()
        << QList<TWinnerRow> { x } << QStringList()
        << kBom
            + QStringLiteral("时间,奖项,姓名,部门,照片,照片目录,状态,参与人数,备注\r\n"
                             "t1,一等奖,张三,市场部,a.jpg,/p,中奖,12,\"到场, 已领\"\r\n")
                  .toUtf8()
            + c.chopped(2) + ",\r\n"
        << QStringList() << QList<TWinnerRow> { x, NextRow() };
    // Fields are found by the names in the header, not by position. C is written in the same
    // order, with the column that the record does not know left empty between the time and the
    // status.
    QTest::newRow("columns reordered, one added in the middle")
        << QStringLiteral("\uFEFF姓名,参与人数,时间,备注,状态,照片目录,照片,部门,奖项\r\n"
                          "张三,12,t1,很好,中奖,/p,a.jpg,市场部,一等奖\r\n")
               .toUtf8()
        << QList<TWinnerRow> { x } << QStringList()
        << QStringLiteral("\uFEFF姓名,参与人数,时间,备注,状态,照片目录,照片,部门,奖项\r\n"
                          "张三,12,t1,很好,中奖,/p,a.jpg,市场部,一等奖\r\n"
                          "C,7,2026-12-17T21:00:00+08:00,,中奖,/q,c.jpg,研发,二等大奖\r\n")
               .toUtf8()
        << QStringList() << QList<TWinnerRow> { x, NextRow() };
    // Six of the eight names still make a header. The last row lacks its line end but has a value
    // in each of the six columns, so it is kept. Rows are neither read nor written with fields
    // that the header does not name.
    QTest::newRow("columns missing from the header")
        << QStringLiteral("时间,奖项,姓名,照片,照片目录,状态\r\nt1,一等奖,张三,a.jpg,/p,中奖")
               .toUtf8()
        << QList<TWinnerRow> { noDepartment }
        << QStringList { "第 1 "
                         "行：表头没有“部门”、“参与人数”列，这些项按空白读取，新记下的行也不写它"
                         "们" }
        << kBom
            + QStringLiteral("时间,奖项,姓名,照片,照片目录,状态\r\nt1,一等奖,张三,a.jpg,/p,中奖\r\n"
                             "2026-12-17T21:00:00+08:00,二等大奖,C,c.jpg,/q,中奖\r\n")
                  .toUtf8()
        << QStringList() << QList<TWinnerRow> { noDepartment, cMissing };

    // A record without a header or a mark whose every Chinese text, the torn one included, makes
    // whole pairs of GB18030 bytes: once the torn character is followed by more lines, the file
    // would read cleanly as GB18030, had the append not given it its mark.
    const TWinnerRow evenFirst { "t1", "特等大奖", "张三", "市场", "a.jpg", "/p", kWon, 12 };
    // The name is two characters of three bytes each. The cut below keeps the first character and
    // one byte of the second: four bytes, so again two whole pairs.
    const QByteArray evenSecond
        = WinnersCsv::Line({ "t2", "特等大奖", "李四", "市场", "b.jpg", "/p", kWon, 13 });
    // The torn line has three fields, the last of them broken off. The six commas in the expected
    // file bring it to nine.
    const QByteArray tornInCharacter = WinnersCsv::Line(evenFirst)
        + evenSecond.left(evenSecond.indexOf(QStringLiteral("四").toUtf8()) + 1);
    QTest::newRow("UTF-8 without a byte-order mark, torn inside a character")
        << tornInCharacter << QList<TWinnerRow> { evenFirst }
        << QStringList { "第 2 行：没有写完，已略过" }
        << kBom + tornInCharacter + ",,,,,,\r\n" + WinnersCsv::Line(NextRow()) << QStringList()
        << QList<TWinnerRow> { evenFirst, NextRow() };
}

// A record a spreadsheet saved back loses no winner, and the next row goes in as the file has it.
void TestWinnersRecord::savedBySpreadsheet()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<TWinnerRow>, rows);
    QFETCH(QStringList, problems);
    QFETCH(QByteArray, appended);
    QFETCH(QStringList, notes);
    QFETCH(QList<TWinnerRow>, after);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("winners.csv");
    TestFiles::Write(path, file);
    TWinnersRecord record(path);
    const WinnersCsv::TParsed before = record.Read();
    QCOMPARE(before.rows, rows);
    // Compared as full texts, not as line numbers, because the remark about the encoding belongs
    // to no line.
    QCOMPARE(before.problems, problems);

    QStringList said;
    QString error;
    QVERIFY2(record.Append({ NextRow() }, &error, &said), qPrintable(error));
    QCOMPARE(said, notes);
    QCOMPARE(TestFiles::Read(path), appended);
    QCOMPARE(record.Read().rows, after);
    // After the append the file must be recognised as UTF-8. If it were read as GB18030 once more,
    // the names would come out garbled and a further append would rewrite them so.
    QVERIFY(!record.Read().problems.contains(WinnersCsv::kReadAsGb18030));
    // Hidden files are listed too: whatever helper file a rewrite may need must not stay beside
    // the record.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "winners.csv" });

    // Saved back from the spreadsheet again behind the back of the object that wrote last: its
    // next append looks at the file anew.
    QVERIFY(record.Append({ Row("D") }, &error));
    // The object has just appended D and might trust what it learned then about the file's end,
    // encoding and columns. With the old content back, it must arrive at the same bytes and notes
    // as the first time.
    TestFiles::Write(path, file);
    // Emptied so that the comparison sees the notes of this append alone.
    said.clear();
    QVERIFY2(record.Append({ NextRow() }, &error, &said), qPrintable(error));
    QCOMPARE(said, notes);
    QCOMPARE(TestFiles::Read(path), appended);
}

void TestWinnersRecord::drawColumnsAdded_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("appended"); // the file after the row of a numbered draw
    QTest::addColumn<QStringList>("notes"); // of that append
    QTest::addColumn<QList<TWinnerRow>>("after"); // the rows read then
    QTest::addColumn<QStringList>("problems"); // read then

    const QByteArray header = WinnersCsv::Header();
    const QByteArray drawHeader = WinnersCsv::Header(true);
    const QByteArray a = WinnersCsv::Line(Row("A")), b = WinnersCsv::Line(Row("B"));
    // Line() by itself writes the eight basic fields even for a row with a draw, so the line end
    // is taken off and the draw and digest are added by hand.
    const QByteArray drawn = WinnersCsv::Line(DrawnRow()).chopped(2) + ",3,0123456789abcdef\r\n";
    const QList<TWinnerRow> abs { Row("A"), Row("B"), DrawnRow() };
    const QStringList added { WinnersCsv::kDrawColumnsAdded };

    // No file is written for this case. The record starts with all ten columns at once, and as no
    // existing header had to change, there is no note.
    QTest::newRow("new record") << QByteArray() << drawHeader + drawn << QStringList()
                                << QList<TWinnerRow> { DrawnRow() } << QStringList();
    // Six bytes short, the header has lost its line end and part of its last name. It is completed
    // to the ten columns that the new row needs, not cut back to eight, and no note is given.
    QTest::newRow("first write cut inside the header")
        << drawHeader.left(drawHeader.size() - 6) << drawHeader + drawn << QStringList()
        << QList<TWinnerRow> { DrawnRow() } << QStringList();
    // Only the header line changes. A and B keep their eight fields under ten names, and the
    // reader accepts such shorter rows with no draw and without a problem.
    QTest::newRow("older record") << header + a + b << drawHeader + a + b + drawn << added << abs
                                  << QStringList();
    QTest::newRow("has them already") << drawHeader + a + b << drawHeader + a + b + drawn
                                      << QStringList() << abs << QStringList();
    // With no header there is nowhere to add the names, so a full header goes in front of the old
    // rows. The fields of A and B already stand in its order.
    QTest::newRow("without a header line")
        << a + b << drawHeader + a + b + drawn << added << abs << QStringList();
    const QByteArray remark
        = QStringLiteral("时间,奖项,姓名,部门,照片,照片目录,状态,参与人数,备注").toUtf8();
    const QByteArray remarked = a.chopped(2) + ",带家属\r\n";
    // The organisers' column keeps its place and the draw columns go behind it. The last 21 bytes
    // of drawn are the draw, the digest, their two commas and the CRLF (3 + 16 + 2); cutting them
    // makes room for the empty remark before the draw.
    QTest::newRow("a column of the organisers")
        << kBom + remark + "\r\n" + remarked
        << kBom + remark + ",轮次,候选摘要\r\n" + remarked + drawn.chopped(21)
            + ",,3,0123456789abcdef\r\n"
        << added << QList<TWinnerRow> { Row("A"), DrawnRow() } << QStringList();
    // The new row is read by the last header above it, so that is the one to extend. The first
    // header governs A alone and stays at eight columns.
    QTest::newRow("the header in effect gets them")
        << header + a + header + b << header + a + drawHeader + b + drawn << added << abs
        << QStringList();
    // Both changes happen in a single append, and the notes name them in order: first the
    // encoding, then the columns.
    QTest::newRow("in GB18030, one rewrite")
        << Gb18030(QString::fromUtf8(kHeaderText + "\r\n" + a + b)) << drawHeader + a + b + drawn
        << QStringList { WinnersCsv::kRewrittenAsUtf8, WinnersCsv::kDrawColumnsAdded } << abs
        << QStringList();
    // A torn line is closed to more fields than the header now has, never read as a row.
    QTest::newRow("torn last line")
        << header + a + b.left(b.lastIndexOf(','))
        << drawHeader + a + b.left(b.lastIndexOf(',')) + ",,,,\r\n" + drawn << added
        << QList<TWinnerRow> { Row("A"), DrawnRow() }
        << QStringList { "第 3 行：有 11 个字段，应为 10 个" };
}

// The first row of a numbered draw gives the record the draw columns in one rewrite of its header
// line; its older rows read as before, with no draw.
void TestWinnersRecord::drawColumnsAdded()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, appended);
    QFETCH(QStringList, notes);
    QFETCH(QList<TWinnerRow>, after);
    QFETCH(QStringList, problems);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("winners.csv");
    if (!file.isEmpty())
        TestFiles::Write(path, file);
    TWinnersRecord record(path);
    // Reading first makes sure that the object has met the file as it is before the draw columns
    // exist. The append must still add them and not rely on the columns it saw.
    record.Read(); // known at its end, without the draw columns
    QStringList said;
    QString error;
    QVERIFY2(record.Append({ DrawnRow() }, &error, &said), qPrintable(error));
    QCOMPARE(said, notes);
    QCOMPARE(TestFiles::Read(path), appended);
    const WinnersCsv::TParsed read = record.Read();
    QCOMPARE(read.rows, after);
    QCOMPARE(read.problems, problems);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "winners.csv" });

    // A row of no numbered draw after them leaves both fields empty, and reads back so.
    QVERIFY(record.Append({ Row("E") }, &error));
    QCOMPARE(record.Read().rows.last(), Row("E"));
    const QByteArray bytes = TestFiles::Read(path);
    // The ending and the content are checked in place of one exact line because the organisers'
    // column, where there is one, adds a third empty field: the line then ends in three commas.
    QVERIFY(bytes.endsWith(",,\r\n"));
    QVERIFY(bytes.contains(WinnersCsv::Line(Row("E")).chopped(2) + ",,"));
}

void TestWinnersRecord::appendCutShortIsTakenBack_data()
{
    QTest::addColumn<bool>("existing");
    // The existing record must return to its former bytes, while the new one must vanish again.
    // Undoing the second means removing the file, not only shortening it.
    QTest::newRow("to a record with a row") << true;
    QTest::newRow("to a new record") << false;
}

// A disk that fills in the middle of a grid's ten rows: the append is taken back whole, and the
// retry once there is room writes each row once.
void TestWinnersRecord::appendCutShortIsTakenBack()
{
#ifndef Q_OS_LINUX
    QSKIP("a file size limit stands in for a full disk on Linux only");
#else
    QFETCH(bool, existing);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("Records/winners.csv");
    TWinnersRecord record(path);
    if (existing)
        QVERIFY(record.Append({ Row("A") }));
    const QByteArray before = existing ? TestFiles::Read(path) : QByteArray();
    QList<TWinnerRow> grid;
    for (int i = 1; i <= 10; ++i)
        grid << Row(QStringLiteral("G%1").arg(i));

    // Past the limit write() stops short, then fails with EFBIG, as on a full disk; ignoring
    // SIGXFSZ keeps the process alive for it.
    rlimit saved;
    // The old limit and the old signal handler are both fetched before anything changes, so that
    // the guard below can restore them on any way out of the function.
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    const auto restore = qScopeGuard([&] {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    });
    rlimit limited = saved;
    // Only the soft limit is lowered, which an ordinary process may raise again up to the hard
    // one. The new record has room for the header, three rows and five bytes of the fourth. The
    // existing one holds A, whose line is a byte shorter than G1's, so two grid rows and six bytes
    // of the third fit. Either way the write stops in the middle of a row.
    limited.rlim_cur
        = rlim_t(WinnersCsv::Header().size() + 3 * WinnersCsv::Line(grid.first()).size() + 5);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    QString error;
    const bool appended = record.Append(grid, &error);
    // The limit applies to each file the process writes, a test log included, so it is lifted
    // before the checks. It also gives the retry its room.
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &saved), 0);

    QVERIFY(!appended);
    QCOMPARE(error, QStringLiteral("Unable to write to ") + path);
    if (existing)
        QCOMPARE(TestFiles::Read(path), before);
    else
        QVERIFY(!QFileInfo::exists(path));

    // The same object tries again. Had part of the first attempt stayed, or had the object
    // remembered an end of file that no longer exists, rows would appear twice or a torn line
    // would be reported.
    QVERIFY(record.Append(grid));
    const WinnersCsv::TParsed parsed = record.Read();
    QCOMPARE(parsed.rows, (existing ? QList<TWinnerRow> { Row("A") } : QList<TWinnerRow>()) + grid);
    QCOMPARE(parsed.problems, QStringList());
#endif
}

void TestWinnersRecord::archive()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("Records/winners.csv");
    TWinnersRecord record(path);
    const QDateTime now(QDate(2026, 12, 17), QTime(20, 31, 5));

    // With no record there is nothing to move. That counts as success, the output is emptied
    // instead of keeping its old text, and no folder is created along the way.
    QString archivedTo = "untouched";
    QVERIFY(record.Archive(now, &archivedTo));
    QCOMPARE(archivedTo, QString());
    QVERIFY(!QFileInfo::exists(dir.filePath("Records")));

    QVERIFY(record.Append({ Row("A"), Row("B") }));
    const QByteArray content = TestFiles::Read(path);
    QString error;
    QVERIFY(record.Archive(now, &archivedTo, &error));
    // The archive stays in the record's own folder. Date and time from the caller's argument go
    // between the base name and the extension, so the result does not depend on the clock.
    QCOMPARE(archivedTo, dir.filePath("Records/winners-20261217-203105.csv"));
    QCOMPARE(error, QString());
    QCOMPARE(TestFiles::Read(archivedTo), content);
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(record.Read().rows.isEmpty());

    // The record's old path is free again, so the same object has to start a new file, header
    // included, and not continue as if the old rows were still there.
    QVERIFY(record.Append({ Row("C") }));
    QCOMPARE(TestFiles::Read(path), WinnersCsv::Header() + WinnersCsv::Line(Row("C")));
    // Four hours after 20:31:05 is 00:31:05 on the next day, so both date and time in the name
    // change. The place for the archive's name may be null.
    QVERIFY(record.Archive(now.addSecs(3600 * 4), nullptr));
    QVERIFY(QFileInfo::exists(dir.filePath("Records/winners-20261218-003105.csv")));
}

void TestWinnersRecord::archiveNameClash()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("winners.csv");
    // The plain name and the one with -2 are both taken, so the third is due. The two files hold
    // texts of their own to prove that neither is overwritten.
    TestFiles::Write(dir.filePath("winners-20261217-203105.csv"), "first");
    TestFiles::Write(dir.filePath("winners-20261217-203105-2.csv"), "second");
    TWinnersRecord record(path);
    QVERIFY(record.Append({ Row("A") }));
    const QByteArray content = TestFiles::Read(path);
    QString archivedTo;
    QVERIFY(record.Archive(QDateTime(QDate(2026, 12, 17), QTime(20, 31, 5)), &archivedTo));
    QCOMPARE(archivedTo, dir.filePath("winners-20261217-203105-3.csv"));
    QCOMPARE(TestFiles::Read(archivedTo), content);
    QCOMPARE(TestFiles::Read(dir.filePath("winners-20261217-203105.csv")), QByteArray("first"));
    QCOMPARE(TestFiles::Read(dir.filePath("winners-20261217-203105-2.csv")), QByteArray("second"));
    QVERIFY(!QFileInfo::exists(path));
}

void TestWinnersRecord::archiveFailureLeavesRecord_data()
{
    // Both rows make the rename fail while the record itself stays readable: in one the folder
    // refuses new names, in the other the archive's name alone is too long.
    QTest::addColumn<bool>("longPath");
    QTest::newRow("read-only folder") << false;
    QTest::newRow("archive name longer than a path may be") << true;
}

void TestWinnersRecord::archiveFailureLeavesRecord()
{
    QFETCH(bool, longPath);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString archiveName = QStringLiteral("winners-20261217-203105.csv");
    QString folder = dir.filePath("Records");
    if (longPath) {
        // A folder whose path leaves room for "winners.csv" but not for the archive's longer
        // name, on a system whose paths stop at 4096 bytes.
        const qsizetype length = 4096 - 1 - archiveName.size() + 4;
        // The archive name has 27 characters, so length is 4096 - 1 - 27 + 4 = 4072. Adding
        // "/winners.csv" gives 4084, which still fits; the archive's full path comes to 4100,
        // which does not. The loop adds a slash and a name of d's until exactly that length is
        // reached.
        for (qsizetype left = length - folder.size(); left > 1; left = length - folder.size()) {
            // Names stay at 200 characters or fewer, below the usual limit of 255 for one name. If
            // 201 are left after the slash, taking 200 would leave room for a slash without a
            // name, and the path would end one short. Taking 150 leaves 51, which the next round
            // fills with a slash and 50.
            const qsizetype name = left - 1 <= 200 ? left - 1 : left - 1 > 201 ? 200 : 150;
            folder += u'/' + QString(name, u'd');
        }
        QVERIFY(QDir().mkpath(folder));
        // Tries the very path that the rename is to fail on. If it can be opened, the system has
        // no such limit and the row would prove nothing.
        QFile probe(QDir(folder).filePath(archiveName));
        if (probe.open(QIODevice::WriteOnly))
            QSKIP("this system takes paths of that length");
    } else if (!PermissionsStopWrites(dir.path())) {
        QSKIP("permissions do not stop this process from writing (running as root?)");
    }
    const QString path = QDir(folder).filePath("winners.csv");
    TWinnersRecord record(path);
    // The record has to exist before the folder is locked, since its creation needs the right that
    // is taken away next.
    QVERIFY(record.Append({ Row("A") }));
    const QByteArray content = TestFiles::Read(path);
    if (!longPath)
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    // Runs before dir is destroyed, so the temporary folder can be removed. In the long-path row
    // it merely sets the usual rights once more.
    const auto unlock = qScopeGuard([&] {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });

    // Qt itself complains on the console about the name it could not stat; that is expected here.
    static QtMessageHandler previous = nullptr;
    // A message handler is a plain function pointer, so the lambda can capture nothing; previous
    // is static for that reason. Only the expected complaint is held back, and other messages go
    // on to the handler that was installed before.
    previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            if (!message.contains(QLatin1String("File name too long")))
                previous(type, context, message);
        });
    // Puts the earlier handler back even when a check below returns early. Otherwise the filter
    // would stay in force for whatever runs afterwards.
    const auto restoreHandler = qScopeGuard([] { qInstallMessageHandler(previous); });

    QString archivedTo = "untouched", error;
    QVERIFY(!record.Archive(QDateTime(QDate(2026, 12, 17), QTime(20, 31, 5)), &archivedTo, &error));
    // A failed archive empties the output, so a caller cannot show a file that was never made.
    QCOMPARE(archivedTo, QString());
    QCOMPARE(error,
        QStringLiteral("Unable to rename %1 to %2").arg(path, QDir(folder).filePath(archiveName)));
    // The failed rename costs nothing: the record is still at its old path, byte for byte, and
    // still reads as one row.
    QCOMPARE(TestFiles::Read(path), content);
    QCOMPARE(record.Read().rows, QList<TWinnerRow> { Row("A") });
}

// Supplies main() with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestWinnersRecord)
#include "tst_winnersrecord.moc"
