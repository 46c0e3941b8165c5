#include "core/inifile.h"

#include "core/errors.h"
#include "platform/files.h"

#include <QByteArrayView>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <limits>

// The syntax accepted on read, and what a write produces:
// - Lines end with LF, CRLF or a lone CR. A UTF-8 byte-order mark at the start is skipped.
// - Blanks and control characters around a line, a section name, a key or a value are ignored.
// - "[name]" opens a section (text after the closing bracket is ignored); "key=value" is a key,
//   split at the first '='; lines starting with ';' or '#' are comments. Anything else is kept but
//   means nothing. Quotes are not special: they are part of the value.
// - Section and key names compare case-insensitively. When a key occurs more than once in a
//   section (or in repeated headers of the same section), the first in file order is the one read
//   and the one a write replaces.
// - A write changes only the bytes of the value it replaces, or inserts one line (plus a header
//   line for a new section); every other byte, the byte-order mark included, stays as it was.
//   A new key goes right after the last key line of the first header of its section (right after
//   the header when it has no keys), so comments and blank lines that lead into the next section
//   stay with it. A new section goes at the end of the file.
// - Inserted lines use the file's line end (that of its first line break); a file without one
//   gets the platform's (CRLF on Windows, LF elsewhere).
namespace
{

struct Line {
    qsizetype begin; // first byte
    qsizetype end; // one past the last byte before the line break
    qsizetype next; // start of the following line (== end for a last line without a break)
};

enum class Kind { Blank, Comment, Section, Key, Other };

struct Entry {
    Kind kind = Kind::Other;
    QByteArrayView name; // section or key name, trimmed
    qsizetype valueBegin = 0; // Key only: the trimmed value's bytes in the content
    qsizetype valueEnd = 0;
};

constexpr QByteArrayView Bom("\xEF\xBB\xBF");

bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}

QByteArrayView Trimmed(QByteArrayView text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.sliced(first, last - first);
}

qsizetype BodyStart(const QByteArray &content)
{
    return content.startsWith(Bom) ? Bom.size() : 0;
}

QList<Line> SplitLines(const QByteArray &content)
{
    QList<Line> lines;
    const qsizetype size = content.size();
    qsizetype pos = BodyStart(content);
    while (pos < size) {
        qsizetype end = pos;
        while (end < size && content[end] != '\n' && content[end] != '\r')
            ++end;
        qsizetype next = end;
        if (next < size)
            next += content[next] == '\r' && next + 1 < size && content[next + 1] == '\n' ? 2 : 1;
        lines.append({ pos, end, next });
        pos = next;
    }
    return lines;
}

Entry Classify(const QByteArray &content, const Line &line)
{
    const QByteArrayView raw = QByteArrayView(content).sliced(line.begin, line.end - line.begin);
    const QByteArrayView text = Trimmed(raw);
    Entry entry;
    if (text.isEmpty()) {
        entry.kind = Kind::Blank;
    } else if (text.front() == ';' || text.front() == '#') {
        entry.kind = Kind::Comment;
    } else if (text.front() == '[') {
        const qsizetype close = text.indexOf(']');
        if (close > 0) {
            entry.kind = Kind::Section;
            entry.name = Trimmed(text.sliced(1, close - 1));
        }
    } else if (const qsizetype eq = raw.indexOf('='); eq >= 0) {
        entry.name = Trimmed(raw.first(eq));
        if (!entry.name.isEmpty()) {
            entry.kind = Kind::Key;
            const QByteArrayView value = raw.sliced(eq + 1);
            const QByteArrayView trimmedValue = Trimmed(value);
            // Offsets into the whole content, so a write can replace exactly these bytes.
            qsizetype lead = 0;
            while (lead < value.size() && IsBlank(value[lead]))
                ++lead;
            entry.valueBegin = line.begin + eq + 1 + lead;
            entry.valueEnd = entry.valueBegin + trimmedValue.size();
        }
    }
    return entry;
}

// Text stored in the file. QString::fromUtf8 would drop a U+FEFF at the start of a name or value;
// only the file's own byte-order mark is skipped, and that is done before the lines are split.
QString FromStored(QByteArrayView stored)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(stored);
}

bool SameName(QByteArrayView stored, const QString &wanted)
{
    return FromStored(stored).compare(wanted, Qt::CaseInsensitive) == 0;
}

QString TrimmedName(const QString &name)
{
    qsizetype first = 0;
    qsizetype last = name.size();
    while (first < last && name[first].unicode() <= 0x20)
        ++first;
    while (last > first && name[last - 1].unicode() <= 0x20)
        --last;
    return name.sliced(first, last - first);
}

bool HasLineBreak(const QString &text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

// Names that would read back as something else (a key holding '=' splits elsewhere, a section
// holding ']' ends early, a key starting with '[' or ';' is no key) cannot be written: the text
// operation leaves the content as it is, the file object reports a failed write.
bool IsWritableSection(const QString &section)
{
    return !section.isEmpty() && !section.contains(u']') && !HasLineBreak(section);
}

bool IsWritableKey(const QString &key)
{
    return !key.isEmpty() && !key.contains(u'=') && !HasLineBreak(key) && !key.startsWith(u'[')
        && !key.startsWith(u';') && !key.startsWith(u'#');
}

QByteArray LineEndOf(const QByteArray &content)
{
    const qsizetype cr = content.indexOf('\r');
    const qsizetype lf = content.indexOf('\n');
    if (cr >= 0 && (lf < 0 || cr < lf))
        return lf == cr + 1 ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\r");
    if (lf >= 0)
        return QByteArrayLiteral("\n");
    return Files::NewLine();
}

QString WriteFailure(const QString &fileName)
{
    return QStringLiteral("Unable to write to %1").arg(fileName);
}

} // namespace

namespace IniText
{

std::optional<QString> Lookup(const QByteArray &content, const QString &section, const QString &key)
{
    const QString wantedSection = TrimmedName(section);
    const QString wantedKey = TrimmedName(key);
    bool inSection = false;
    for (const Line &line : SplitLines(content)) {
        const Entry entry = Classify(content, line);
        if (entry.kind == Kind::Section)
            inSection = SameName(entry.name, wantedSection);
        else if (entry.kind == Kind::Key && inSection && SameName(entry.name, wantedKey))
            return FromStored(QByteArrayView(content).sliced(
                entry.valueBegin, entry.valueEnd - entry.valueBegin));
    }
    return std::nullopt;
}

QByteArray WithValue(
    const QByteArray &content, const QString &section, const QString &key, const QString &value)
{
    const QString wantedSection = TrimmedName(section);
    const QString wantedKey = TrimmedName(key);
    if (!IsWritableSection(wantedSection) || !IsWritableKey(wantedKey))
        return content;
    // Values are single lines: line breaks are dropped rather than refused, so that no value can
    // end its line early and smuggle in a key or a section of its own.
    QString oneLine = value;
    oneLine.remove(u'\r');
    oneLine.remove(u'\n');
    // Blanks around a value are not part of it when read, so they are not stored either: stored,
    // they would pile up, since a replace keeps the blanks it finds around the old value.
    const QByteArray valueBytes = TrimmedName(oneLine).toUtf8();
    const QByteArray keyLine = wantedKey.toUtf8() + '=' + valueBytes;
    const QByteArray eol = LineEndOf(content);

    const QList<Line> lines = SplitLines(content);
    bool inSection = false;
    bool inFirstHeader = false;
    const Line *insertAfter = nullptr; // in the first header of the section
    for (const Line &line : lines) {
        const Entry entry = Classify(content, line);
        if (entry.kind == Kind::Section) {
            inSection = SameName(entry.name, wantedSection);
            inFirstHeader = inSection && !insertAfter;
            if (inFirstHeader)
                insertAfter = &line;
        } else if (entry.kind == Kind::Key && inSection) {
            if (SameName(entry.name, wantedKey)) {
                QByteArray result = content;
                result.replace(entry.valueBegin, entry.valueEnd - entry.valueBegin, valueBytes);
                return result;
            }
            if (inFirstHeader)
                insertAfter = &line;
        }
    }

    QByteArray result = content;
    if (insertAfter) {
        if (insertAfter->next == insertAfter->end) // the file's last line, without a line break
            result.insert(insertAfter->next, eol + keyLine);
        else
            result.insert(insertAfter->next, keyLine + eol);
        return result;
    }
    if (!lines.isEmpty() && lines.last().next == lines.last().end)
        result += eol;
    result += '[' + wantedSection.toUtf8() + ']' + eol + keyLine + eol;
    return result;
}

QList<TSection> Sections(const QByteArray &content)
{
    QList<TSection> sections;
    qsizetype bodyStart = -1;
    for (const Line &line : SplitLines(content)) {
        const Entry entry = Classify(content, line);
        if (entry.kind != Kind::Section)
            continue;
        if (!sections.isEmpty())
            sections.last().body = content.sliced(bodyStart, line.begin - bodyStart);
        sections.append({ FromStored(entry.name), {}, line.begin,
            content.sliced(line.begin, line.next - line.begin) });
        bodyStart = line.next;
    }
    if (!sections.isEmpty())
        sections.last().body = content.sliced(bodyStart);
    return sections;
}

QByteArray LineEnd(const QByteArray &content)
{
    return LineEndOf(content);
}

std::optional<int> ToInteger(const QString &text)
{
    const QString trimmed = TrimmedName(text);
    qsizetype pos = 0;
    bool negative = false;
    if (pos < trimmed.size() && (trimmed[pos] == u'-' || trimmed[pos] == u'+')) {
        negative = trimmed[pos] == u'-';
        ++pos;
    }
    if (pos == trimmed.size())
        return std::nullopt;
    // The magnitude may reach one more than INT_MAX when negative (INT_MIN).
    const long long limit = negative ? -static_cast<long long>(std::numeric_limits<int>::min())
                                     : std::numeric_limits<int>::max();
    long long magnitude = 0;
    for (; pos < trimmed.size(); ++pos) {
        const char16_t c = trimmed[pos].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - u'0');
        if (magnitude > limit)
            return std::nullopt;
    }
    return static_cast<int>(negative ? -magnitude : magnitude);
}

} // namespace IniText

TIniFile::TIniFile(const QString &fileName, std::chrono::milliseconds settle)
    : m_fileName(fileName)
    , m_settle(settle)
{
}

const TIniFile::TCache &TIniFile::Current() const
{
    const TFileStamp stamp = StampOf(m_fileName);
    if (m_cache && m_cache->stamp == stamp && m_cache->trusted)
        return *m_cache;
    if (!m_cache || !(m_cache->stamp == stamp))
        m_stampSeen.start();
    // Taken before the read: an edit after it falls into a later time step than the stamp's.
    const bool settled = std::chrono::milliseconds(m_stampSeen.elapsed()) >= m_settle;

    TCache fresh;
    fresh.stamp = stamp;
    QFile file(m_fileName);
    if (file.open(QIODevice::ReadOnly)) {
        fresh.content = file.readAll();
        fresh.readable = file.error() == QFileDevice::NoError;
    }
    if (!fresh.readable)
        fresh.content.clear();
    // A write during the read leaves content that no stamp stands for: used once, never trusted.
    fresh.trusted = settled && StampOf(m_fileName) == stamp;
    if (m_cache && m_cache->readable == fresh.readable && m_cache->content == fresh.content)
        fresh.lookups = std::move(m_cache->lookups);
    m_cache = std::move(fresh);
    return *m_cache;
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    return Value(section, key).value_or(def);
}

std::optional<QString> TIniFile::Value(const QString &section, const QString &key) const
{
    const TCache &cache = Current();
    if (!cache.readable)
        return std::nullopt;
    const QString lookupKey = section + QChar(u'\0') + key;
    auto found = cache.lookups.constFind(lookupKey);
    if (found == cache.lookups.constEnd())
        found = m_cache->lookups.insert(lookupKey, IniText::Lookup(cache.content, section, key));
    return *found;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    WriteStrings(section, { { key, value } });
}

void TIniFile::WriteStrings(
    const QString &section, const QList<std::pair<QString, QString>> &values)
{
    if (!IsWritableSection(TrimmedName(section)))
        throw EIniFileException(WriteFailure(m_fileName));
    for (const auto &[key, value] : values)
        if (!IsWritableKey(TrimmedName(key)))
            throw EIniFileException(WriteFailure(m_fileName));

    // A file that exists but cannot be read is not overwritten: its other settings would be lost.
    QByteArray content;
    QFile current(m_fileName);
    if (current.exists()) {
        if (!current.open(QIODevice::ReadOnly))
            throw EIniFileException(WriteFailure(m_fileName));
        content = current.readAll();
        if (current.error() != QFileDevice::NoError)
            throw EIniFileException(WriteFailure(m_fileName));
        current.close();
    }

    QByteArray updated = content;
    for (const auto &[key, value] : values)
        updated = IniText::WithValue(updated, section, key, value);
    // QSaveFile writes a temporary file beside the target, flushes it to disk and renames it over
    // the target, so a crash or a full disk leaves the old file whole.
    QSaveFile out(m_fileName);
    m_cache.reset();
    if (!out.open(QIODevice::WriteOnly) || out.write(updated) != updated.size() || !out.commit())
        throw EIniFileException(WriteFailure(m_fileName));
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    return IniText::ToInteger(ReadString(section, key, QString())).value_or(def);
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}
