#include "core/nameslist.h"

#include "core/namesxlsx.h"
#include "platform/files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>

// The CSV rules (RFC 4180, as spreadsheets write it): fields separated by commas; a field that
// starts with a quote runs to the matching quote, may hold commas and line breaks, and writes a
// quote as two; lines end with CRLF, LF or a lone CR. Blanks after a closing quote are allowed;
// anything else there, or a quote that is never closed, spoils the row. Such a row may have
// swallowed the lines after it, so the reading starts again on the line after the row's first,
// and from then on no quoted field runs past its line: one stray quote costs one row.
namespace
{

// A names list is a few hundred kilobytes even for a large company; a file beyond this is not one.
constexpr qsizetype kMaxFileSize = 16 * 1024 * 1024;
// A file of junk would otherwise give a problem line for each of its lines.
constexpr qsizetype kMaxProblemsListed = 100;

struct Record {
    int line = 0; // of its first character, from 1
    QStringList fields;
    bool badQuotes = false;
    bool spansLines = false; // a quoted field of it holds a line break
};

class CsvReader
{
public:
    explicit CsvReader(const QString &text)
        : m_text(text)
    {
    }

    bool AtEnd() const { return m_pos >= m_text.size(); }

    Record Next()
    {
        const qsizetype start = m_pos;
        const int startLine = m_line;
        Record record = ReadRecord();
        record.line = startLine;
        if (record.badQuotes && record.spansLines) {
            m_quotesSpanLines = false;
            m_pos = start;
            m_line = startLine;
            SkipLine();
        }
        return record;
    }

private:
    bool IsLineBreak(qsizetype pos) const
    {
        return pos < m_text.size() && (m_text[pos] == u'\n' || m_text[pos] == u'\r');
    }

    // Past one line break at m_pos.
    void SkipLineBreak()
    {
        if (m_text[m_pos] == u'\r' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == u'\n')
            ++m_pos;
        ++m_pos;
        ++m_line;
    }

    // Past the rest of the line and its break.
    void SkipLine()
    {
        while (m_pos < m_text.size() && !IsLineBreak(m_pos))
            ++m_pos;
        if (m_pos < m_text.size())
            SkipLineBreak();
    }

    // A quoted field from its opening quote; false when its quotes are not well formed.
    bool ReadQuoted(QString &field, Record &record)
    {
        ++m_pos;
        for (;;) {
            if (m_pos >= m_text.size())
                return false;
            const QChar c = m_text[m_pos];
            if (c == u'"') {
                if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == u'"') {
                    field += u'"';
                    m_pos += 2;
                    continue;
                }
                ++m_pos;
                break;
            }
            if (IsLineBreak(m_pos)) {
                if (!m_quotesSpanLines)
                    return false;
                field += u'\n';
                record.spansLines = true;
                SkipLineBreak();
                continue;
            }
            field += c;
            ++m_pos;
        }
        while (m_pos < m_text.size() && (m_text[m_pos] == u' ' || m_text[m_pos] == u'\t'))
            ++m_pos;
        return m_pos >= m_text.size() || m_text[m_pos] == u',' || IsLineBreak(m_pos);
    }

    Record ReadRecord()
    {
        Record record;
        for (;;) {
            QString field;
            if (m_pos < m_text.size() && m_text[m_pos] == u'"') {
                if (!ReadQuoted(field, record)) {
                    record.badQuotes = true;
                    SkipLine();
                    return record;
                }
            } else {
                const qsizetype begin = m_pos;
                while (m_pos < m_text.size() && m_text[m_pos] != u',' && !IsLineBreak(m_pos))
                    ++m_pos;
                field = m_text.sliced(begin, m_pos - begin);
            }
            if (record.fields.size() < NamesList::kMaxCells)
                record.fields.append(field);
            if (m_pos < m_text.size() && m_text[m_pos] == u',') {
                ++m_pos;
                continue;
            }
            if (m_pos < m_text.size())
                SkipLineBreak();
            return record;
        }
    }

    const QString &m_text;
    qsizetype m_pos = 0;
    int m_line = 1;
    bool m_quotesSpanLines = true;
};

// A cell as shown: a line break inside it (Alt+Enter in a spreadsheet) becomes a blank, and the
// blanks around it go.
QString Cell(const QString &field)
{
    QString cell = field;
    cell.replace(u'\n', u' ');
    return cell.trimmed();
}

enum class Column { Photo, Name, Department, Group, Other };

Column ColumnOf(const QString &field)
{
    QString title = Cell(field);
    // A second byte-order mark, left by a tool that added its own to a file that had one.
    title.remove(QChar(0xFEFF));
    const auto is = [&title](const char16_t *chinese, const char *english) {
        return title == QStringView(chinese)
            || title.compare(QLatin1String(english), Qt::CaseInsensitive) == 0;
    };
    if (is(u"照片", "file"))
        return Column::Photo;
    if (is(u"姓名", "name"))
        return Column::Name;
    if (is(u"部门", "department"))
        return Column::Department;
    if (is(u"分组", "group"))
        return Column::Group;
    return Column::Other;
}

// A groups cell: "一组；二组" or "A; B" as a Chinese or a Western keyboard types the separator.
QStringList Groups(const QString &cell)
{
    QStringList groups;
    QString separated = cell;
    separated.replace(u'\uFF1B', u';');
    for (const QString &part : separated.split(u';')) {
        const QString group = part.trimmed();
        if (!group.isEmpty() && !groups.contains(group))
            groups.append(group);
    }
    return groups;
}

bool IsBlank(const TNamesRow &row)
{
    return row.fault != TNamesRow::Fault::Quotes
        && std::all_of(row.cells.begin(), row.cells.end(), [](const QString &cell) {
               return std::all_of(cell.begin(), cell.end(), [](QChar c) { return c.isSpace(); });
           });
}

struct Decoded {
    QString text;
    QString encoding;
    bool replaced = false; // some bytes could not be decoded and stand as U+FFFD
};

Decoded Decode(const QByteArray &bytes)
{
    static const QByteArray bom("\xEF\xBB\xBF");
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes); // drops the byte-order mark
    if (!utf8.hasError() || bytes.startsWith(bom))
        return { text, QStringLiteral("UTF-8"), utf8.hasError() };
    QStringDecoder gb18030("GB18030", QStringDecoder::Flag::Stateless);
    if (!gb18030.isValid())
        return { text, QStringLiteral("UTF-8"), true };
    text = gb18030.decode(bytes);
    return { text, QStringLiteral("GB18030"), gb18030.hasError() };
}

// Texts taken from the file go in with the multi-argument arg(), which does not look for
// markers in what it inserts: a photo named "a%2.jpg" stays as it is.
QString LineProblem(int line, const QString &why)
{
    return QCoreApplication::translate("NamesList", "第 %1 行：%2").arg(QString::number(line), why);
}

// Ordinal, case deciding only between names equal without it: the photo folder's own order.
void SortNames(QStringList &names)
{
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int byText = a.compare(b, Qt::CaseInsensitive);
        return byText != 0 ? byText < 0 : a < b;
    });
}

} // namespace

std::optional<TPerson> TNamesList::Find(const QString &photoFileName) const
{
    const auto exact = byPhoto.constFind(photoFileName);
    if (exact != byPhoto.constEnd())
        return exact.value();
    // Rows are unique as the platform compares names (Parse sees to it), so at most one matches.
    const QString wanted = Files::ComparablePath(photoFileName);
    for (auto it = byPhoto.constBegin(); it != byPhoto.constEnd(); ++it) {
        if (Files::ComparablePath(it.key()) == wanted)
            return it.value();
    }
    return std::nullopt;
}

namespace NamesList
{

// The columns a header names, the first of each kind; nullopt without a photo and a name column.
std::optional<TBuilder::Columns> TBuilder::HeaderColumns(const QStringList &cells)
{
    Columns columns;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        qsizetype *slot = nullptr;
        switch (ColumnOf(cells[i])) {
        case Column::Photo:
            slot = &columns.photo;
            break;
        case Column::Name:
            slot = &columns.name;
            break;
        case Column::Department:
            slot = &columns.department;
            break;
        case Column::Group:
            slot = &columns.group;
            break;
        case Column::Other:
            break;
        }
        if (slot && *slot < 0)
            *slot = i;
    }
    if (columns.photo < 0 || columns.name < 0)
        return std::nullopt;
    return columns;
}

TBuilder::TBuilder(const QString &fileName)
    : m_fileName(fileName)
{
    m_list.present = true;
}

// why makes the text, only for the problems that are listed.
template <typename Why> void TBuilder::Problem(int line, const Why &why)
{
    if (m_list.problems.size() < kMaxProblemsListed)
        m_list.problems << LineProblem(line, why());
    else
        ++m_unlisted;
}

void TBuilder::Add(const TNamesRow &row)
{
    if (m_refused || IsBlank(row))
        return;
    if (!m_columns) {
        if (row.fault == TNamesRow::Fault::None)
            m_columns = HeaderColumns(row.cells);
        if (!m_columns) {
            m_refused = true;
            m_list.problems << LineProblem(row.line,
                QCoreApplication::translate("NamesList",
                    "不是表头“照片,姓名,部门”（或“file,name,department”），名单未使用"));
        }
        return;
    }

    switch (row.fault) {
    case TNamesRow::Fault::Quotes:
        Problem(row.line, [&] { return QCoreApplication::translate("NamesList", "引号不成对"); });
        return;
    case TNamesRow::Fault::Garbled:
        Problem(row.line, [&] {
            return QCoreApplication::translate(
                "NamesList", "有无法识别的文字，请把文件存为 UTF-8 编码");
        });
        return;
    case TNamesRow::Fault::None:
        break;
    }
    const qsizetype needed = std::max(m_columns->photo, m_columns->name) + 1;
    if (row.cells.size() < needed) {
        Problem(row.line, [&] {
            return QCoreApplication::translate("NamesList", "只有 %1 项，至少要 %2 项")
                .arg(row.cells.size())
                .arg(needed);
        });
        return;
    }
    const auto cell = [&row](qsizetype column) {
        return column >= 0 && column < row.cells.size() ? Cell(row.cells[column]) : QString();
    };
    const QString photo = cell(m_columns->photo);
    TPerson person;
    person.name = cell(m_columns->name);
    person.department = cell(m_columns->department);
    person.groups = Groups(cell(m_columns->group));
    if (photo.isEmpty()) {
        Problem(row.line, [&] { return QCoreApplication::translate("NamesList", "照片名为空"); });
        return;
    }
    // The list names photos of its own folder; a path would name one elsewhere, and on Windows
    // either slash is a separator.
    if (photo.contains(u'/') || photo.contains(u'\\')) {
        Problem(row.line, [&] {
            return QCoreApplication::translate("NamesList", "照片名“%1”含有文件夹，只能写文件名")
                .arg(photo);
        });
        return;
    }
    if (person.name.isEmpty()) {
        Problem(row.line, [&] { return QCoreApplication::translate("NamesList", "姓名为空"); });
        return;
    }
    const QString comparable = Files::ComparablePath(photo);
    if (const auto first = m_firstLineOf.constFind(comparable); first != m_firstLineOf.constEnd()) {
        Problem(row.line, [&] {
            return QCoreApplication::translate("NamesList", "照片“%1”与第 %2 行重复，用第 %2 行")
                .arg(photo, QString::number(first.value()));
        });
        return;
    }
    m_firstLineOf.insert(comparable, row.line);
    m_list.byPhoto.insert(photo, person);
}

TNamesList TBuilder::Take()
{
    if (!m_columns && !m_refused)
        m_list.problems
            << QCoreApplication::translate("NamesList", "%1 是空的，名单未使用").arg(m_fileName);
    if (m_unlisted > 0)
        m_list.problems
            << QCoreApplication::translate("NamesList", "另有 %1 行未使用").arg(m_unlisted);
    m_unlisted = 0;
    return std::move(m_list);
}

TNamesList Parse(const QByteArray &bytes)
{
    TNamesList list;
    list.present = true;
    if (bytes.size() > kMaxFileSize) {
        list.problems << QCoreApplication::translate(
            "NamesList", "%1 太大（超过 %2 MB），名单未使用")
                             .arg(kFileName)
                             .arg(kMaxFileSize / (1024 * 1024));
        return list;
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        list.problems << QCoreApplication::translate(
            "NamesList", "%1 是 UTF-16 编码，名单未使用：请另存为“CSV UTF-8”")
                             .arg(kFileName);
        return list;
    }

    const Decoded decoded = Decode(bytes);
    CsvReader reader(decoded.text);
    TBuilder builder(kFileName);
    while (!reader.AtEnd() && !builder.Refused()) {
        Record record = reader.Next();
        TNamesRow row { record.line, std::move(record.fields), TNamesRow::Fault::None };
        if (record.badQuotes)
            row.fault = TNamesRow::Fault::Quotes;
        else if (decoded.replaced
            && std::any_of(row.cells.begin(), row.cells.end(),
                [](const QString &cell) { return cell.contains(QChar::ReplacementCharacter); }))
            row.fault = TNamesRow::Fault::Garbled;
        builder.Add(row);
    }
    list = builder.Take();
    list.encoding = decoded.encoding;
    return list;
}

TNamesList ParseXlsx(const QByteArray &bytes)
{
    TBuilder builder(kXlsxFileName);
    const QString problem
        = NamesXlsx::ReadRows(bytes, [&builder](const TNamesRow &row) { builder.Add(row); });
    if (problem.isEmpty())
        return builder.Take();
    // A workbook read only in part is not used: its rows before the fault could be a fraction.
    TNamesList list;
    list.present = true;
    list.problems << problem;
    return list;
}

QString FileIn(const QString &folder, const QString &fileName)
{
    const QDir dir(folder);
    const QString path = dir.filePath(fileName);
    if (QFileInfo(path).isFile())
        return path;
    // Saved as NAMES.CSV or Names.csv on a file system that keeps case.
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    for (const QString &file : files) {
        if (file.compare(fileName, Qt::CaseInsensitive) == 0)
            return dir.filePath(file);
    }
    return QString();
}

namespace
{

// The file's bytes, up to one past limit (enough to tell that it is too large); nullopt with the
// reason in problems when it cannot be read.
std::optional<QByteArray> Bytes(const QString &path, qsizetype limit, TNamesList &list)
{
    QFile file(path);
    const QString shown = QFileInfo(path).fileName();
    if (!file.open(QIODevice::ReadOnly)) {
        list.problems << QCoreApplication::translate("NamesList", "无法读取 %1：%2")
                             .arg(shown, file.errorString());
        return std::nullopt;
    }
    QByteArray bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError) {
        list.problems << QCoreApplication::translate("NamesList", "无法读取 %1：%2")
                             .arg(shown, file.errorString());
        return std::nullopt;
    }
    return bytes;
}

} // namespace

TNamesList Read(const QString &folder)
{
    const QString csv = FileIn(folder, kFileName);
    const QString xlsx = FileIn(folder, kXlsxFileName);
    TNamesList list;
    if (csv.isEmpty() && xlsx.isEmpty())
        return list;
    list.present = true;
    const QString path = csv.isEmpty() ? xlsx : csv;
    const std::optional<QByteArray> bytes
        = Bytes(path, csv.isEmpty() ? NamesXlsx::kMaxFileSize : kMaxFileSize, list);
    if (bytes)
        list = csv.isEmpty() ? ParseXlsx(*bytes) : Parse(*bytes);
    // The operator may have saved the list once each way and edit the one not read.
    if (!csv.isEmpty() && !xlsx.isEmpty())
        list.problems.prepend(QCoreApplication::translate("NamesList", "%1 与 %2 都在：使用 %1")
                                  .arg(kFileName, kXlsxFileName));
    return list;
}

QStringList PhotosWithoutName(const TNamesList &list, const QStringList &photos)
{
    QSet<QString> named;
    for (auto it = list.byPhoto.constBegin(); it != list.byPhoto.constEnd(); ++it)
        named.insert(Files::ComparablePath(it.key()));
    QStringList without;
    for (const QString &photo : photos) {
        if (!named.contains(Files::ComparablePath(photo)))
            without.append(photo);
    }
    SortNames(without);
    return without;
}

QStringList NamesWithoutPhoto(const TNamesList &list, const QStringList &photos)
{
    QSet<QString> present;
    for (const QString &photo : photos)
        present.insert(Files::ComparablePath(photo));
    QStringList without;
    for (auto it = list.byPhoto.constBegin(); it != list.byPhoto.constEnd(); ++it) {
        if (!present.contains(Files::ComparablePath(it.key())))
            without.append(it.key());
    }
    SortNames(without);
    return without;
}

TPerson PersonFor(const TNamesList &list, const QString &photoFileName)
{
    if (std::optional<TPerson> person = list.Find(photoFileName))
        return *person;
    const qsizetype dot = photoFileName.lastIndexOf(u'.');
    return { dot > 0 ? photoFileName.first(dot) : photoFileName, QString(), QStringList() };
}

} // namespace NamesList
