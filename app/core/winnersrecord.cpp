#include "core/winnersrecord.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

#include "platform/durablefile.h"
#include "platform/filestamp.h"

// The file's syntax, as written and as read:
// - Fields are separated by commas; a field holding a comma or a quote is put in quotes and its
//   quotes doubled. A field never holds a line break: the writer turns CR and LF into spaces, so
//   that a line is a row and a line cut off by a crash spoils that line alone.
// - A field that starts with '=', '+', '-' or '@' would be taken by a spreadsheet as a formula
//   (names come from the organisers' list, which anyone could have edited). It is written with a
//   single quote in front, and that quote is taken off again on reading. A field that already
//   starts with quotes before such a character gets one more, so that every text reads back as it
//   was written.
// - Lines end with CRLF; LF alone is read too. The last line of a file cut off in the middle of a
//   write has none: it is a row only when it has all its fields and a count of digits, as a row
//   a spreadsheet saved without a final line break has. A cut inside the count ("12" cut to "1")
//   thus keeps the winner with a wrong count, which is better than losing the winner; a cut
//   anywhere before the count leaves a line with too few fields or an empty count.
// - A torn last line that is not a row is closed with commas and CRLF before the next rows are
//   appended: one comma, or as many as give it one field more than the header has columns, so
//   that it never reads as a row. A whole last row without a line break gets CRLF (LF after a CR).
// - A line is a header when it names all eight columns, once each, and is no row (a row's count
//   is digits, never a column's name); each header sets the columns of the lines after it. The
//   file's first line may name as few as four: there a header with deleted columns stands. Later
//   on, the start of a row cut off by a crash could hold four texts that happen to be column
//   names, and must not become a header, neither torn nor once closed.

namespace
{

// The eight columns every record has, then the two a verifiable draw adds at the end.
constexpr int kBaseFields = 8;
constexpr int kFields = 10;
constexpr int kPoolField = 7;
constexpr int kDrawField = 8;
constexpr int kDigestField = 9;
// The first line is a header when it names at least this many of the eight columns: a few may
// have been deleted, but a line of data that happens to hold a column's name is no header.
constexpr int kHeaderMinimum = 4;
constexpr char kBom[] = "\xEF\xBB\xBF";
const std::array<QString, kFields> kHeaderNames = { QStringLiteral("时间"), QStringLiteral("奖项"),
    QStringLiteral("姓名"), QStringLiteral("部门"), QStringLiteral("照片"),
    QStringLiteral("照片目录"), QStringLiteral("状态"), QStringLiteral("参与人数"),
    QStringLiteral("轮次"), QStringLiteral("候选摘要") };

// The file's columns: the field of TWinnerRow each holds (its index in kHeaderNames), or -1 for
// a column the program does not know.
using TColumns = QList<int>;

TColumns DefaultColumns(bool draws = false)
{
    TColumns columns;
    for (int field = 0; field < (draws ? kFields : kBaseFields); ++field)
        columns << field;
    return columns;
}

bool HasDrawColumns(const TColumns &columns)
{
    return columns.contains(kDrawField) && columns.contains(kDigestField);
}

bool CarriesDraws(const QList<TWinnerRow> &rows)
{
    return std::any_of(
        rows.begin(), rows.end(), [](const TWinnerRow &row) { return row.draw > 0; });
}

bool StartsFormula(QChar c)
{
    return c == u'=' || c == u'+' || c == u'-' || c == u'@';
}

// How many single quotes stand before a formula character at the start of text; -1 when text
// does not start with quotes and a formula character.
qsizetype QuotesBeforeFormula(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u'\'')
        ++i;
    return i < text.size() && StartsFormula(text[i]) ? i : -1;
}

QByteArray Field(QString text)
{
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    if (QuotesBeforeFormula(text) >= 0)
        text.prepend(u'\'');
    if (text.contains(u',') || text.contains(u'"')) {
        text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        text = u'"' + text + u'"';
    }
    return text.toUtf8();
}

QString Unguarded(QString text)
{
    if (QuotesBeforeFormula(text) >= 1)
        text.remove(0, 1);
    return text;
}

std::array<QString, kFields> Texts(const TWinnerRow &row)
{
    return { row.time, row.prize, row.name, row.department, row.photo, row.folder, row.status,
        QString::number(row.poolSize), row.draw > 0 ? QString::number(row.draw) : QString(),
        row.poolDigest };
}

QByteArray LineIn(const TWinnerRow &row, const TColumns &columns)
{
    const std::array<QString, kFields> texts = Texts(row);
    QByteArray line;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (i > 0)
            line += ',';
        if (columns[i] >= 0)
            line += Field(texts[size_t(columns[i])]);
    }
    return line + "\r\n";
}

// Splits one line into its fields; false when its quotes are not closed or are followed by
// something other than a comma.
bool SplitFields(const QString &line, QStringList *fields)
{
    fields->clear();
    qsizetype i = 0;
    for (;;) {
        QString field;
        if (i < line.size() && line[i] == u'"') {
            ++i;
            for (;;) {
                const qsizetype quote = line.indexOf(u'"', i);
                if (quote < 0)
                    return false;
                field += QStringView(line).sliced(i, quote - i);
                i = quote + 1;
                if (i < line.size() && line[i] == u'"') {
                    field += u'"';
                    ++i;
                    continue;
                }
                break;
            }
            if (i < line.size() && line[i] != u',')
                return false;
        } else {
            // A quote inside a field that does not start with one is taken as it stands, as
            // spreadsheets do.
            const qsizetype comma = line.indexOf(u',', i);
            const qsizetype end = comma < 0 ? line.size() : comma;
            field = line.sliced(i, end - i);
            i = end;
        }
        field.replace(u'\r', u' ');
        fields->append(field);
        if (i >= line.size())
            return true;
        ++i; // the comma
    }
}

// A count of photos: digits only, within int.
bool ToCount(const QString &text, int *count)
{
    if (text.isEmpty())
        return false;
    qint64 value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c.unicode() - u'0');
        if (value > std::numeric_limits<int>::max())
            return false;
    }
    *count = int(value);
    return true;
}

// The columns a header line names; false when it is no header.
bool HeaderColumns(const QStringList &fields, int minimum, TColumns *columns)
{
    columns->clear();
    std::array<bool, kFields> named {};
    int known = 0;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        QString name = fields[i].trimmed();
        // A header that some writer put after a byte-order mark of its own.
        if (i == 0 && name.startsWith(QChar(0xFEFF)))
            name = name.sliced(1).trimmed();
        const auto found = std::find(kHeaderNames.begin(), kHeaderNames.end(), name);
        const int field = found == kHeaderNames.end() ? -1 : int(found - kHeaderNames.begin());
        if (field >= 0) {
            if (named[size_t(field)])
                return false;
            named[size_t(field)] = true;
            ++known;
        }
        columns->append(field);
    }
    return known >= minimum;
}

QString Problem(qsizetype lineNumber, const QString &why)
{
    return QCoreApplication::translate("WinnersCsv", "第 %1 行：%2").arg(lineNumber).arg(why);
}

// What one line is, read with the columns in effect before it.
struct TLine {
    enum TKind { Row, Header, Bad } kind = Bad;
    TWinnerRow row;
    TColumns columns; // of a header
    QString why; // of a bad line
    qsizetype fields = -1; // how many it has; -1 when its quotes do not close
};

// firstLine: the file's first line that is not blank, where a header may lack some columns.
TLine Classify(const QString &text, const TColumns &columns, bool firstLine, QStringList *fields)
{
    TLine line;
    if (!SplitFields(text, fields)) {
        line.why = QCoreApplication::translate("WinnersCsv", "引号用法有误");
        return line;
    }
    line.fields = fields->size();
    // A row written before the draw columns were added to the header ends where they begin.
    const bool beforeDraws = fields->size() < columns.size()
        && std::all_of(columns.begin() + fields->size(), columns.end(),
            [](int field) { return field >= kBaseFields; });
    const bool sized = fields->size() == columns.size() || beforeDraws;
    const bool counted = columns.contains(kPoolField);
    bool countRead = false;
    if (sized) {
        std::array<QString, kFields> values;
        for (qsizetype i = 0; i < fields->size(); ++i)
            if (columns[i] >= 0)
                values[size_t(columns[i])] = Unguarded(fields->at(i));
        line.row
            = { values[0], values[1], values[2], values[3], values[4], values[5], values[6], 0 };
        // A draw number that is not one leaves the row a winner, of no numbered draw.
        if (!ToCount(values[kDrawField], &line.row.draw))
            line.row.draw = 0;
        line.row.poolDigest = values[kDigestField];
        countRead = counted && ToCount(values[kPoolField], &line.row.poolSize);
        if (countRead) {
            line.kind = TLine::Row;
            return line;
        }
        if (counted)
            line.why = QCoreApplication::translate("WinnersCsv", "参与人数“%1”不是整数")
                           .arg(values[kPoolField]);
    }
    if (HeaderColumns(*fields, firstLine ? kHeaderMinimum : kBaseFields, &line.columns)) {
        line.kind = TLine::Header;
        return line;
    }
    if (!sized)
        line.why = QCoreApplication::translate("WinnersCsv", "有 %1 个字段，应为 %2 个")
                       .arg(fields->size())
                       .arg(columns.size());
    else if (!counted)
        line.kind = TLine::Row;
    return line;
}

QString MissingColumns(const TColumns &columns)
{
    QStringList missing;
    for (int field = 0; field < kBaseFields; ++field)
        if (!columns.contains(field))
            missing << QStringLiteral("“%1”").arg(kHeaderNames[size_t(field)]);
    if (missing.isEmpty())
        return {};
    return QCoreApplication::translate(
        "WinnersCsv", "表头没有%1列，这些项按空白读取，新记下的行也不写它们")
        .arg(missing.join(u'、'));
}

bool DecodesCleanly(QStringDecoder decoder, const QByteArray &bytes)
{
    // Stateful: an incomplete character at the end waits for more bytes instead of being a fault.
    static_cast<void>(QString(decoder.decode(bytes)));
    return decoder.isValid() && !decoder.hasError();
}

// The record read line by line, and what an append after it needs to know.
struct TScan {
    WinnersCsv::TParsed parsed;
    TColumns columns = DefaultColumns(); // in effect at the end
    enum TTail { None, Line, Torn } tail = None; // the last line when it has no line break
    qsizetype tailFields = -1; // of a torn last line, -1 when its quotes do not close
    qsizetype headerEnd = -1; // where the line of the header in effect ends in the bytes
};

// Whether bytes are a first write cut inside a header, with or without the draw columns.
bool TornHeader(const QByteArray &bytes)
{
    for (bool draws : { false, true }) {
        const QByteArray header = WinnersCsv::Header(draws);
        if (bytes.size() < header.size() && header.startsWith(bytes))
            return true;
    }
    return false;
}

TScan Scan(const QByteArray &bytes)
{
    TScan scan;
    QByteArrayView rest(bytes);
    const bool gb18030 = WinnersCsv::IsGb18030(bytes);
    if (gb18030)
        scan.parsed.problems << WinnersCsv::kReadAsGb18030;
    else if (rest.startsWith(QByteArrayView(kBom)))
        rest = rest.sliced(3);
    // Line by line, and keeping a U+FEFF at a line's start (QString::fromUtf8 would drop it, and
    // a field starting with one would then change at every rewrite).
    QStringDecoder decoder = gb18030
        ? QStringDecoder(
            "GB18030", QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom)
        : QStringDecoder(QStringDecoder::Utf8,
            QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // A file cut off inside the header of its first write is a torn line, whatever its fields.
    const bool tornHeader = TornHeader(bytes);
    QStringList fields;
    bool firstLine = true;
    for (qsizetype lineNumber = 1; !rest.isEmpty(); ++lineNumber) {
        const qsizetype lf = rest.indexOf('\n');
        QByteArrayView line = lf < 0 ? rest : rest.first(lf);
        rest = lf < 0 ? QByteArrayView() : rest.sliced(lf + 1);
        while (line.endsWith('\r'))
            line.chop(1);

        if (lf < 0 && tornHeader) {
            scan.tail = TScan::Torn;
            scan.parsed.problems << Problem(
                lineNumber, QCoreApplication::translate("WinnersCsv", "没有写完，已略过"));
            break;
        }
        if (line.isEmpty() && lf >= 0) {
            scan.parsed.problems << Problem(
                lineNumber, QCoreApplication::translate("WinnersCsv", "空行"));
            continue;
        }
        QString text = decoder.decode(line);
        // A GB18030 file may end inside a character, which the decoder drops. It is kept as
        // ToUtf8 keeps it (a replacement character), so that the record reads the same before
        // and after its rewrite as UTF-8: a last line "…,12" and a lead byte is a torn line.
        if (gb18030 && lf < 0) {
            const QByteArray back = QStringEncoder("GB18030").encode(text);
            if (back.size() < line.size() && line.startsWith(back))
                text += QChar::ReplacementCharacter;
        }
        const TLine read = Classify(text, scan.columns, firstLine, &fields);
        firstLine = false;
        if (lf < 0 && read.kind == TLine::Bad) {
            scan.tail = TScan::Torn;
            scan.tailFields = read.fields;
            scan.parsed.problems << Problem(
                lineNumber, QCoreApplication::translate("WinnersCsv", "没有写完，已略过"));
            break;
        }
        if (lf < 0)
            scan.tail = TScan::Line;
        if (read.kind == TLine::Row) {
            scan.parsed.rows << read.row;
        } else if (read.kind == TLine::Header) {
            const QString missing = MissingColumns(read.columns);
            if (!missing.isEmpty())
                scan.parsed.problems << Problem(lineNumber, missing);
            scan.columns = read.columns;
            scan.headerEnd = line.data() + line.size() - bytes.constData();
        } else {
            scan.parsed.problems << Problem(lineNumber, read.why);
        }
    }
    return scan;
}

} // namespace

namespace WinnersCsv
{

QString TimeText(const QDateTime &local)
{
    if (!local.isValid())
        return {};
    // Written by hand: Qt::ISODate writes no offset at all for a local time and "Z" for UTC, and
    // every row should carry its offset, the same way.
    const int offset = local.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return QLocale::c().toString(local, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"))
        + (offset < 0 ? u'-' : u'+')
        + QStringLiteral("%1:%2")
              .arg(minutes / 60, 2, 10, QLatin1Char('0'))
              .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QByteArray Header(bool draws)
{
    QByteArray header = kBom;
    for (int i = 0; i < (draws ? kFields : kBaseFields); ++i) {
        if (i > 0)
            header += ',';
        header += kHeaderNames[size_t(i)].toUtf8();
    }
    return header + "\r\n";
}

QByteArray Line(const TWinnerRow &row)
{
    return LineIn(row, DefaultColumns());
}

TParsed Parse(const QByteArray &bytes)
{
    return Scan(bytes).parsed;
}

bool IsGb18030(const QByteArray &bytes)
{
    if (bytes.startsWith(kBom) || DecodesCleanly(QStringDecoder(QStringDecoder::Utf8), bytes))
        return false;
    return DecodesCleanly(QStringDecoder("GB18030"), bytes);
}

bool LacksByteOrderMark(const QByteArray &bytes)
{
    // A first write cut inside the mark is completed by the append itself.
    return !bytes.startsWith(kBom) && !Header().startsWith(bytes);
}

QByteArray ToUtf8(const QByteArray &bytes)
{
    if (bytes.startsWith(kBom))
        return bytes;
    if (!IsGb18030(bytes))
        return kBom + bytes;
    QStringDecoder decoder(
        "GB18030", QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    // A character cut at the very end is dropped by the decoder. It must not vanish: a last line
    // "…,12\r" and a lead byte is a torn line, and without the byte it would read as a whole row.
    // The rest decodes cleanly (IsGb18030), so only the end can have gone.
    const QByteArray back = QStringEncoder("GB18030").encode(text);
    if (back.size() < bytes.size() && bytes.startsWith(back))
        text += QChar::ReplacementCharacter;
    return kBom + text.toUtf8();
}

QByteArray CsvField(const QString &text)
{
    return Field(text);
}

bool CsvFields(const QString &line, QStringList *fields)
{
    if (!SplitFields(line, fields))
        return false;
    for (QString &field : *fields)
        field = Unguarded(field);
    return true;
}

bool NeedsDrawColumns(const QByteArray &bytes, const QList<TWinnerRow> &rows)
{
    return CarriesDraws(rows) && !TornHeader(bytes) && !HasDrawColumns(Scan(bytes).columns);
}

QByteArray WithDrawColumns(const QByteArray &bytes)
{
    if (TornHeader(bytes))
        return bytes;
    const TScan scan = Scan(bytes);
    if (HasDrawColumns(scan.columns))
        return bytes;
    QByteArray added;
    for (int field : { kDrawField, kDigestField })
        if (!scan.columns.contains(field))
            added += ',' + kHeaderNames[size_t(field)].toUtf8();
    if (scan.headerEnd >= 0)
        return QByteArray(bytes).insert(scan.headerEnd, added);
    // Rows without a header line read in the columns' first order: a header of all ten before
    // them reads them the same.
    const qsizetype start = bytes.startsWith(kBom) ? 3 : 0;
    return QByteArray(bytes).insert(start, Header(true).sliced(3));
}

QByteArray LinesIn(const QList<TWinnerRow> &rows, const QList<int> &columns)
{
    QByteArray lines;
    for (const TWinnerRow &row : rows)
        lines += LineIn(row, columns);
    return lines;
}

QByteArray Appended(const QByteArray &bytes, const QList<TWinnerRow> &rows, QList<int> *columnsOut)
{
    // A first write of a verifiable draw's rows gives the header the draw columns.
    const bool draws = CarriesDraws(rows);
    const QByteArray header = Header(draws);
    const QByteArray other = Header(!draws);
    QByteArray appended;
    TColumns columns = DefaultColumns(draws);
    if (bytes.size() < header.size() && header.startsWith(bytes)) {
        // Nothing yet, or a first write cut inside the header: the rest of it, so that the file
        // still opens as UTF-8 with its column names.
        appended = header.sliced(bytes.size());
    } else if (bytes.size() < other.size() && other.startsWith(bytes)) {
        // Cut inside the other header: that one completed, as it was begun.
        appended = other.sliced(bytes.size());
        columns = DefaultColumns(!draws);
    } else {
        const TScan scan = Scan(bytes);
        columns = scan.columns;
        if (scan.tail == TScan::Line)
            appended = bytes.endsWith('\r') ? "\n" : "\r\n";
        else if (scan.tail == TScan::Torn)
            appended = QByteArray(std::max<qsizetype>(1, columns.size() - scan.tailFields + 1), ',')
                + "\r\n";
    }
    if (columnsOut)
        *columnsOut = columns;
    return appended + LinesIn(rows, columns);
}

} // namespace WinnersCsv

TWinnersRecord::TWinnersRecord(const QString &fileName)
    : m_fileName(fileName)
{
}

bool TWinnersRecord::Append(const QList<TWinnerRow> &rows, QString *error, QStringList *notes)
{
    const TFileStamp before = StampOf(m_fileName);
    const bool draws = CarriesDraws(rows);
    if (m_known && m_known->stamp == before && before.size > 0
        && (!draws || HasDrawColumns(m_known->columns))) {
        if (!DurableFile::Append(m_fileName, WinnersCsv::LinesIn(rows, m_known->columns), error)) {
            m_known.reset();
            return false;
        }
        NoteEnd(before, m_known->columns);
        return true;
    }
    m_known.reset();
    QByteArray bytes;
    QFile file(m_fileName);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("Unable to write to %1").arg(m_fileName);
            return false;
        }
        bytes = file.readAll();
        file.close();
    }
    // The record is rewritten whole, once, when it lacks the mark or, for rows of a verifiable
    // draw, the draw columns in its header.
    const bool unmarked = WinnersCsv::LacksByteOrderMark(bytes);
    const bool gb18030 = unmarked && WinnersCsv::IsGb18030(bytes);
    if (unmarked)
        bytes = WinnersCsv::ToUtf8(bytes);
    const bool columned = WinnersCsv::NeedsDrawColumns(bytes, rows);
    if (columned)
        bytes = WinnersCsv::WithDrawColumns(bytes);
    if (unmarked || columned) {
        if (!DurableFile::Replace(m_fileName, bytes, error))
            return false;
        if (gb18030 && notes)
            *notes << WinnersCsv::kRewrittenAsUtf8;
        if (columned && notes)
            *notes << WinnersCsv::kDrawColumnsAdded;
    }
    QList<int> columns;
    const QByteArray appended = WinnersCsv::Appended(bytes, rows, &columns);
    const TFileStamp read = StampOf(m_fileName);
    if (!DurableFile::Append(m_fileName, appended, error))
        return false;
    NoteEnd(read, columns);
    return true;
}

// After an append that succeeded: the file is known at its end when nothing but that append
// changed it since it was looked at (its size grew by the append and nothing else).
void TWinnersRecord::NoteEnd(const TFileStamp &before, QList<int> columns)
{
    const TFileStamp after = StampOf(m_fileName);
    m_known.reset();
    if (after.size > before.size && after.size > 0)
        m_known = TKnownEnd { after, std::move(columns) };
}

WinnersCsv::TParsed TWinnersRecord::Read()
{
    m_known.reset();
    QFile file(m_fileName);
    if (!file.exists())
        return {};
    const TFileStamp before = StampOf(m_fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        WinnersCsv::TParsed parsed;
        parsed.problems << QStringLiteral("Unable to read %1").arg(m_fileName);
        return parsed;
    }
    const QByteArray bytes = file.readAll();
    // A record that needs nothing before its next rows (a mark, a whole last line) and did not
    // change while it was read is known at its end from here on.
    QList<int> columns;
    if (!WinnersCsv::LacksByteOrderMark(bytes)
        && WinnersCsv::Appended(bytes, {}, &columns).isEmpty() && StampOf(m_fileName) == before
        && before.size == bytes.size())
        m_known = TKnownEnd { before, columns };
    return WinnersCsv::Parse(bytes);
}

bool TWinnersRecord::Archive(const QDateTime &now, QString *archivedTo, QString *error)
{
    if (archivedTo)
        archivedTo->clear();
    if (!QFileInfo::exists(m_fileName))
        return true;
    const QString folder = QFileInfo(m_fileName).path();
    const QString stem = QStringLiteral("winners-")
        + QLocale::c().toString(now, QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = QDir(folder).filePath(stem + QStringLiteral(".csv"));
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = QDir(folder).filePath(stem + QStringLiteral("-%1.csv").arg(n));
    // QFile::rename does not replace an existing file, so a name taken meanwhile fails rather
    // than being lost. The rename reaches the disk at the latest with the next append, which
    // creates a new record and flushes the folder; a crash before that leaves the record
    // unarchived, nothing lost.
    if (!QFile::rename(m_fileName, target)) {
        if (error)
            *error = QStringLiteral("Unable to rename %1 to %2").arg(m_fileName, target);
        return false;
    }
    if (archivedTo)
        *archivedTo = target;
    return true;
}
