#include "core/winnersrecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>

#include <array>
#include <cstdlib>
#include <limits>

#include "platform/durablefile.h"

// The file's syntax, as written and as read:
// - Fields are separated by commas; a field holding a comma or a quote is put in quotes and its
//   quotes doubled. A field never holds a line break: the writer turns CR and LF into spaces, so
//   that a line is a row and a line cut off by a crash spoils that line alone.
// - A field that starts with '=', '+', '-' or '@' would be taken by a spreadsheet as a formula
//   (names come from the organisers' list, which anyone could have edited). It is written with a
//   single quote in front, and that quote is taken off again on reading. A field that already
//   starts with quotes before such a character gets one more, so that every text reads back as it
//   was written.
// - Lines end with CRLF; LF alone is read too. Only a line that ends with a line break can be a
//   row: the last line of a file cut off in the middle of a write has none.
// - A torn last line is closed with ",\r\n" before the next rows are appended. The comma gives
//   the torn line an empty count or a ninth field, so that it never reads as a row, not even when
//   the cut fell inside the count ("12" cut to "1").

namespace
{

constexpr int kFields = 8;
constexpr char kBom[] = "\xEF\xBB\xBF";
const std::array<QString, kFields> kHeaderNames = { QStringLiteral("时间"), QStringLiteral("奖项"),
    QStringLiteral("姓名"), QStringLiteral("部门"), QStringLiteral("照片"),
    QStringLiteral("照片目录"), QStringLiteral("状态"), QStringLiteral("参与人数") };

// What closes a torn last line (see above).
const QByteArray kTornLineEnd = QByteArrayLiteral(",\r\n");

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

// A line's text, keeping a U+FEFF at its start (QString::fromUtf8 would drop it, and a field
// starting with one would then change at every rewrite).
QString Decoded(QByteArrayView line)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(line);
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
                if (i >= line.size())
                    return false;
                if (line[i] == u'"') {
                    if (i + 1 < line.size() && line[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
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

bool IsHeader(QStringList fields)
{
    if (fields.size() != kFields)
        return false;
    // A header that some writer put after a byte-order mark of its own.
    if (fields[0].startsWith(QChar(0xFEFF)))
        fields[0].remove(0, 1);
    for (int i = 0; i < kFields; ++i)
        if (fields[i] != kHeaderNames[i])
            return false;
    return true;
}

QString Problem(qsizetype lineNumber, const QString &why)
{
    return QStringLiteral("第 %1 行：%2").arg(lineNumber).arg(why);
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

QByteArray Header()
{
    QByteArray header = kBom;
    for (int i = 0; i < kFields; ++i) {
        if (i > 0)
            header += ',';
        header += kHeaderNames[i].toUtf8();
    }
    return header + "\r\n";
}

QByteArray Line(const TWinnerRow &row)
{
    const QString fields[kFields] = { row.time, row.prize, row.name, row.department, row.photo,
        row.folder, row.status, QString::number(row.poolSize) };
    QByteArray line;
    for (int i = 0; i < kFields; ++i) {
        if (i > 0)
            line += ',';
        line += Field(fields[i]);
    }
    return line + "\r\n";
}

TParsed Parse(const QByteArray &bytes)
{
    TParsed parsed;
    QByteArrayView rest(bytes);
    if (rest.startsWith(QByteArrayView(kBom)))
        rest = rest.sliced(3);
    QStringList fields;
    for (qsizetype lineNumber = 1; !rest.isEmpty(); ++lineNumber) {
        const qsizetype lf = rest.indexOf('\n');
        if (lf < 0) {
            parsed.problems << Problem(lineNumber, QStringLiteral("没有写完，已略过"));
            break;
        }
        QByteArrayView line = rest.first(lf);
        rest = rest.sliced(lf + 1);
        while (line.endsWith('\r'))
            line.chop(1);

        if (line.isEmpty()) {
            parsed.problems << Problem(lineNumber, QStringLiteral("空行"));
            continue;
        }
        if (!SplitFields(Decoded(line), &fields)) {
            parsed.problems << Problem(lineNumber, QStringLiteral("引号用法有误"));
            continue;
        }
        if (IsHeader(fields))
            continue;
        if (fields.size() != kFields) {
            parsed.problems << Problem(lineNumber,
                QStringLiteral("有 %1 个字段，应为 %2 个").arg(fields.size()).arg(kFields));
            continue;
        }
        for (QString &field : fields)
            field = Unguarded(field);
        TWinnerRow row;
        if (!ToCount(fields[7], &row.poolSize)) {
            parsed.problems << Problem(
                lineNumber, QStringLiteral("参与人数“%1”不是整数").arg(fields[7]));
            continue;
        }
        row.time = fields[0];
        row.prize = fields[1];
        row.name = fields[2];
        row.department = fields[3];
        row.photo = fields[4];
        row.folder = fields[5];
        row.status = fields[6];
        parsed.rows << row;
    }
    return parsed;
}

} // namespace WinnersCsv

TWinnersRecord::TWinnersRecord(const QString &fileName)
    : m_fileName(fileName)
{
}

bool TWinnersRecord::Append(const QList<TWinnerRow> &rows, QString *error)
{
    const QByteArray header = WinnersCsv::Header();
    QByteArray bytes;
    const int last = DurableFile::LastByte(m_fileName);
    if (last < 0) {
        bytes = header;
    } else if (last != '\n') {
        // A file cut off inside its header (the very first write) gets the rest of it, so that
        // it still opens as UTF-8 with its column names; any other torn line is closed.
        QFile file(m_fileName);
        const QByteArray start
            = file.open(QIODevice::ReadOnly) ? file.read(header.size()) : QByteArray();
        if (!start.isEmpty() && start.size() < header.size() && header.startsWith(start)
            && file.atEnd())
            bytes = header.sliced(start.size());
        else
            bytes = kTornLineEnd;
    }
    for (const TWinnerRow &row : rows)
        bytes += WinnersCsv::Line(row);
    return DurableFile::Append(m_fileName, bytes, error);
}

WinnersCsv::TParsed TWinnersRecord::Read() const
{
    QFile file(m_fileName);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        WinnersCsv::TParsed parsed;
        parsed.problems << QStringLiteral("Unable to read %1").arg(m_fileName);
        return parsed;
    }
    return WinnersCsv::Parse(file.readAll());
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
