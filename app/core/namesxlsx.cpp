#include "core/namesxlsx.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QIODevice>
#include <QStringList>
#include <QXmlStreamReader>

#include <unzip.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

// A workbook is a zip of XML parts. _rels/.rels names the workbook part (xl/workbook.xml by
// convention); the workbook lists its sheets in their order, each by a relation of the workbook's
// own relations part (xl/_rels/workbook.xml.rels), which also names the shared strings. A sheet
// holds rows (<row r="5">) of cells (<c r="C5" t="s"><v>3</v></c>); the file may leave out empty
// rows and cells, and may leave out r. Elements are matched by their local names, so the strict
// flavour of the format and prefixed elements read the same.
namespace
{

enum class Fault {
    None,
    NotWorkbook, // not a zip, or a part the format requires is missing
    Damaged, // a part that does not inflate, fails its checksum or is not well-formed XML
    TooLarge, // a part inflates past kMaxPartSize, or holds too many shared strings
    TooManyRows,
};

// A shared string for every cell of the rows a sheet may have, a few columns each.
constexpr qsizetype kMaxSharedStrings = 4 * qsizetype(NamesXlsx::kMaxRows);
// Excel's last row and column.
constexpr int kLastRow = 1'048'576;
constexpr qsizetype kLastColumn = 16'384;

QString Unusable(const QString &why)
{
    return QCoreApplication::translate("NamesList", "%1 %2，名单未使用")
        .arg(NamesList::kXlsxFileName, why);
}

QString Text(Fault fault)
{
    switch (fault) {
    case Fault::None:
        break;
    case Fault::NotWorkbook:
        return Unusable(QCoreApplication::translate("NamesList", "不是 Excel 工作簿"));
    case Fault::Damaged:
        return Unusable(QCoreApplication::translate("NamesList", "已损坏"));
    case Fault::TooLarge:
        return Unusable(QCoreApplication::translate("NamesList", "解压后太大"));
    case Fault::TooManyRows:
        return Unusable(
            QCoreApplication::translate("NamesList", "超过 %1 行").arg(NamesXlsx::kMaxRows));
    }
    return QString();
}

// The zip library reads the workbook from memory through these: a stream is the bytes and a place
// in them, never past their end.
struct TMemoryStream {
    const QByteArray &bytes;
    ZPOS64_T pos = 0;
};

voidpf ZCALLBACK OpenMemory(voidpf opaque, const void *, int)
{
    return opaque;
}

uLong ZCALLBACK ReadMemory(voidpf, voidpf stream, void *buffer, uLong size)
{
    TMemoryStream &memory = *static_cast<TMemoryStream *>(stream);
    const ZPOS64_T length = ZPOS64_T(memory.bytes.size());
    const ZPOS64_T count = std::min<ZPOS64_T>(size, length - std::min(memory.pos, length));
    if (count > 0)
        std::memcpy(buffer, memory.bytes.constData() + memory.pos, size_t(count));
    memory.pos += count;
    return uLong(count);
}

uLong ZCALLBACK WriteMemory(voidpf, voidpf, const void *, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK TellMemory(voidpf, voidpf stream)
{
    return static_cast<TMemoryStream *>(stream)->pos;
}

long ZCALLBACK SeekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    TMemoryStream &memory = *static_cast<TMemoryStream *>(stream);
    const ZPOS64_T length = ZPOS64_T(memory.bytes.size());
    ZPOS64_T base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        base = memory.pos;
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        base = length;
        break;
    default:
        return -1;
    }
    if (base > length || offset > length - base)
        return -1;
    memory.pos = base + offset;
    return 0;
}

int ZCALLBACK CloseMemory(voidpf, voidpf)
{
    return 0;
}

int ZCALLBACK ErrorOfMemory(voidpf, voidpf)
{
    return 0;
}

// The zip's entry open for reading as the XML reader sees it: its inflated bytes up to the bound,
// then an end, which the reader takes for a document cut short. Over and Failed tell such an end
// from the entry's own.
class TBoundedPart : public QIODevice
{
public:
    TBoundedPart(unzFile zip, qint64 bound)
        : m_zip(zip)
        , m_bound(bound)
    {
    }

    bool Over() const { return m_over; }
    bool Failed() const { return m_failed; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_over || m_failed)
            return -1;
        if (m_read == m_bound) {
            // At the bound: one more byte means the part is larger.
            char probe;
            const int more = unzReadCurrentFile(m_zip, &probe, 1);
            m_over = more > 0;
            m_failed = more < 0;
            return more == 0 ? 0 : -1;
        }
        constexpr qint64 kChunk = 1024 * 1024;
        const int got = unzReadCurrentFile(
            m_zip, data, unsigned(std::min({ maxSize, m_bound - m_read, kChunk })));
        if (got < 0) {
            m_failed = true;
            return -1;
        }
        m_read += got;
        return got;
    }

    qint64 writeData(const char *, qint64) override { return -1; }

private:
    unzFile m_zip;
    qint64 m_bound;
    qint64 m_read = 0;
    bool m_over = false;
    bool m_failed = false;
};

bool IsStart(const QXmlStreamReader &xml, QStringView name)
{
    return xml.tokenType() == QXmlStreamReader::StartElement && xml.name() == name;
}

QString Capped(QString text)
{
    if (text.size() > NamesXlsx::kMaxCellLength)
        text.truncate(NamesXlsx::kMaxCellLength);
    return text;
}

// The text of a string item (<si> or <is>) from its start: plain (<t>) or rich text, whose runs
// (<r><t>) are joined; phonetic guides (<rPh>) are not part of what the cell shows.
QString StringItem(QXmlStreamReader &xml)
{
    QString text;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (xml.name() == u"rPh") {
                xml.skipCurrentElement();
            } else if (xml.name() == u"t") {
                if (text.size() < NamesXlsx::kMaxCellLength)
                    text += xml.readElementText(QXmlStreamReader::SkipChildElements);
                else
                    xml.skipCurrentElement();
            } else {
                ++depth;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return Capped(text);
}

// A number as a spreadsheet shows it in a cell of the General format: whole numbers without a
// point (a staff number 12, saved as "12" or "12.0" or "1.2E1"), others to 15 significant digits.
QString NumberText(const QString &raw)
{
    bool ok = false;
    const double value = raw.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return raw.trimmed();
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

// The column of a cell reference ("C5" is 2), or nullopt for one that names no column.
std::optional<qsizetype> ColumnOf(QStringView reference)
{
    qsizetype column = 0;
    qsizetype letters = 0;
    for (const QChar c : reference) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            break;
        if (++letters > 3)
            return std::nullopt;
        column = column * 26 + (u - u'A' + 1);
    }
    if (letters == 0 || column > kLastColumn)
        return std::nullopt;
    return column - 1;
}

class TWorkbookReader
{
public:
    explicit TWorkbookReader(unzFile zip)
        : m_zip(zip)
    {
    }

    Fault Read(const std::function<void(const TNamesRow &)> &take)
    {
        // The workbook part: where the package's relations say, else where every writer puts it.
        QString workbook = QStringLiteral("xl/workbook.xml");
        if (Locate(QStringLiteral("_rels/.rels"))) {
            QHash<QString, Relation> package;
            if (const Fault fault = ReadRelations(QString(), package); fault != Fault::None)
                return fault;
            for (const Relation &relation : std::as_const(package)) {
                if (relation.type.endsWith(u"/officeDocument") && !relation.target.isEmpty())
                    workbook = relation.target;
            }
        }

        QHash<QString, Relation> relations;
        if (const Fault fault = ReadRelations(workbook, relations); fault != Fault::None)
            return fault;
        QStringList sheetIds;
        if (const Fault fault
            = ReadPart(workbook, [&](QXmlStreamReader &xml) { return SheetIds(xml, sheetIds); });
            fault != Fault::None)
            return fault;

        QString sheet;
        for (const QString &id : std::as_const(sheetIds)) {
            const Relation relation = relations.value(id);
            if (relation.type.endsWith(u"/worksheet") && !relation.target.isEmpty()) {
                sheet = relation.target;
                break;
            }
        }
        if (sheet.isEmpty())
            return Fault::NotWorkbook;
        for (const Relation &relation : std::as_const(relations)) {
            if (relation.type.endsWith(u"/sharedStrings") && !relation.target.isEmpty()) {
                const Fault fault = ReadPart(
                    relation.target, [this](QXmlStreamReader &xml) { return SharedStrings(xml); });
                if (fault != Fault::None)
                    return fault;
                break;
            }
        }
        return ReadPart(sheet, [&](QXmlStreamReader &xml) { return Rows(xml, take); });
    }

private:
    struct Relation {
        QString type;
        QString target; // a part of the zip, resolved; empty for one outside it
    };

    // The zip's entry named path made the current one; part names ignore case.
    bool Locate(const QString &path)
    {
        constexpr int kIgnoringCase = 2;
        return !path.isEmpty()
            && unzLocateFile(m_zip, path.toUtf8().constData(), kIgnoringCase) == UNZ_OK;
    }

    // Runs parse over the part named path, within the bounds; a part missing is no workbook.
    Fault ReadPart(const QString &path, const std::function<Fault(QXmlStreamReader &)> &parse)
    {
        if (!Locate(path))
            return Fault::NotWorkbook;
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            return Fault::Damaged;
        TBoundedPart part(m_zip, NamesXlsx::kMaxPartSize);
        part.open(QIODevice::ReadOnly);
        QXmlStreamReader xml(&part);
        Fault fault = parse(xml);
        if (part.Over())
            fault = Fault::TooLarge;
        else if (fault == Fault::None && (part.Failed() || xml.hasError()))
            fault = Fault::Damaged;
        // The checksum is checked here once the whole entry has been read.
        if (unzCloseCurrentFile(m_zip) != UNZ_OK && fault == Fault::None)
            fault = Fault::Damaged;
        return fault;
    }

    // A target of a relation of the part source (the package itself when empty) as a part's path.
    static QString Resolve(const QString &source, const QString &target)
    {
        QString path = target.startsWith(u'/')
            ? target.mid(1)
            : source.first(source.lastIndexOf(u'/') + 1) + target;
        path = QDir::cleanPath(path);
        if (path.isEmpty() || path == u"." || path.startsWith(u"../") || path == u".."
            || path.startsWith(u'/'))
            return QString();
        return path;
    }

    // The relations of source (the package's own when empty), by their ids.
    Fault ReadRelations(const QString &source, QHash<QString, Relation> &relations)
    {
        const qsizetype slash = source.lastIndexOf(u'/');
        const QString path = source.isEmpty() ? QStringLiteral("_rels/.rels")
                                              : source.first(slash + 1) + QStringLiteral("_rels/")
                + source.mid(slash + 1) + QStringLiteral(".rels");
        return ReadPart(path, [&](QXmlStreamReader &xml) {
            while (!xml.atEnd()) {
                if (xml.readNext() == QXmlStreamReader::DTD)
                    return Fault::Damaged;
                if (!IsStart(xml, u"Relationship"))
                    continue;
                const QXmlStreamAttributes attributes = xml.attributes();
                if (attributes.value(QLatin1String("TargetMode")) == u"External")
                    continue;
                const QString id = attributes.value(QLatin1String("Id")).toString();
                if (!relations.contains(id))
                    relations.insert(id,
                        { attributes.value(QLatin1String("Type")).toString(),
                            Resolve(
                                source, attributes.value(QLatin1String("Target")).toString()) });
            }
            return Fault::None;
        });
    }

    // The relation ids of the workbook's sheets, in the workbook's order.
    static Fault SheetIds(QXmlStreamReader &xml, QStringList &ids)
    {
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::DTD)
                return Fault::Damaged;
            if (!IsStart(xml, u"sheet"))
                continue;
            // r:id, whatever the prefix of the relations' namespace is.
            const QXmlStreamAttributes attributes = xml.attributes();
            for (const QXmlStreamAttribute &attribute : attributes) {
                if (attribute.name() == u"id" && !attribute.namespaceUri().isEmpty()) {
                    ids.append(attribute.value().toString());
                    break;
                }
            }
        }
        return Fault::None;
    }

    Fault SharedStrings(QXmlStreamReader &xml)
    {
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::DTD)
                return Fault::Damaged;
            if (!IsStart(xml, u"si"))
                continue;
            if (m_strings.size() == kMaxSharedStrings)
                return Fault::TooLarge;
            m_strings.append(StringItem(xml));
        }
        return Fault::None;
    }

    Fault Rows(QXmlStreamReader &xml, const std::function<void(const TNamesRow &)> &take)
    {
        int rows = 0;
        int lastRow = 0;
        bool inSheetData = false;
        while (!xml.atEnd()) {
            switch (xml.readNext()) {
            case QXmlStreamReader::DTD:
                return Fault::Damaged;
            case QXmlStreamReader::StartElement:
                if (xml.name() == u"sheetData") {
                    inSheetData = true;
                } else if (inSheetData && xml.name() == u"row") {
                    if (++rows > NamesXlsx::kMaxRows)
                        return Fault::TooManyRows;
                    bool numbered = false;
                    const int number = xml.attributes().value(QLatin1String("r")).toInt(&numbered);
                    // A row without its number, or with one no spreadsheet has, follows the last.
                    lastRow = numbered && number >= 1 && number <= kLastRow ? number : lastRow + 1;
                    TNamesRow row;
                    row.line = lastRow;
                    if (const Fault fault = Row(xml, row); fault != Fault::None)
                        return fault;
                    if (!row.cells.isEmpty() && !xml.hasError())
                        take(row);
                }
                break;
            case QXmlStreamReader::EndElement:
                if (xml.name() == u"sheetData")
                    inSheetData = false;
                break;
            default:
                break;
            }
        }
        return Fault::None;
    }

    // The cells of a row from its start to its end.
    Fault Row(QXmlStreamReader &xml, TNamesRow &row)
    {
        qsizetype next = 0;
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::EndElement)
                return Fault::None;
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() != u"c") {
                xml.skipCurrentElement();
                continue;
            }
            const QXmlStreamAttributes attributes = xml.attributes();
            const qsizetype column = ColumnOf(attributes.value(QLatin1String("r"))).value_or(next);
            next = column + 1;
            QString text;
            if (const Fault fault
                = Cell(xml, attributes.value(QLatin1String("t")).toString(), text);
                fault != Fault::None)
                return fault;
            if (column < NamesList::kMaxCells) {
                if (row.cells.size() <= column)
                    row.cells.resize(column + 1);
                row.cells[column] = text;
            }
        }
        return Fault::None;
    }

    // A cell's text from its start to its end, by its type.
    Fault Cell(QXmlStreamReader &xml, const QString &type, QString &text)
    {
        std::optional<QString> value; // <v>
        QString inlineText; // <is>
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::EndElement)
                break;
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == u"v")
                value = Capped(xml.readElementText(QXmlStreamReader::SkipChildElements));
            else if (xml.name() == u"is")
                inlineText = StringItem(xml);
            else
                xml.skipCurrentElement(); // a formula (<f>), whose last value is <v>
        }
        if (type == u"inlineStr") {
            text = inlineText;
            return Fault::None;
        }
        if (!value)
            return Fault::None;
        if (type == u"s") {
            bool ok = false;
            const qsizetype index = value->trimmed().toLongLong(&ok);
            if (!ok || index < 0 || index >= m_strings.size())
                return Fault::Damaged;
            text = m_strings[index];
        } else if (type == u"b") {
            text = *value == u"1" ? QStringLiteral("TRUE")
                : *value == u"0"  ? QStringLiteral("FALSE")
                                  : *value;
        } else if (type.isEmpty() || type == u"n") {
            text = NumberText(*value);
        } else {
            text = *value; // str (a formula's text), e (an error), d (a date written as text)
        }
        return Fault::None;
    }

    unzFile m_zip;
    QStringList m_strings;
};

} // namespace

namespace NamesXlsx
{

bool Supported()
{
    return true;
}

QString ReadRows(const QByteArray &bytes, const std::function<void(const TNamesRow &)> &take)
{
    if (bytes.size() > kMaxFileSize)
        return Unusable(QCoreApplication::translate("NamesList", "太大（超过 %1 MB）")
                            .arg(kMaxFileSize / (1024 * 1024)));
    // The compound file of an encrypted workbook, or of the older .xls format saved under this
    // name.
    if (bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return QCoreApplication::translate(
            "NamesList", "%1 已加密或是旧的 .xls 文件，名单未使用：请另存为不加密的 .xlsx 或 %2")
            .arg(NamesList::kXlsxFileName, NamesList::kFileName);
    TMemoryStream memory { bytes };
    zlib_filefunc64_def functions { OpenMemory, ReadMemory, WriteMemory, TellMemory, SeekMemory,
        CloseMemory, ErrorOfMemory, &memory };
    const unzFile zip = unzOpen2_64(NamesList::kXlsxFileName.toUtf8().constData(), &functions);
    if (!zip)
        return Text(Fault::NotWorkbook);
    const Fault fault = TWorkbookReader(zip).Read(take);
    unzClose(zip);
    return Text(fault);
}

} // namespace NamesXlsx
