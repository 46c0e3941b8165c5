// The names list saved as an Excel workbook: the sheet's cells read as a spreadsheet shows them,
// its rows under the same rules as names.csv, the workbooks of two real writers, and hostile files
// each turned into one line.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <xlsxwriter.h>
#include <zip.h>

#include "core/nameslist.h"
#include "core/namesxlsx.h"
#include "testsupport.h"

namespace
{

using Parts = QList<std::pair<QString, QByteArray>>;

// The rows of a names list as "photo|name|department", and "|group;group" for a person in groups,
// sorted.
QStringList Rows(const TNamesList &list)
{
    // A person without groups ends after the department, as in "b.jpg|张三|"; with groups but no
    // department the middle field stays empty, as in "b.jpg|李四||二组". Sorting frees the comparison
    // from the order of byPhoto.
    QStringList rows;
    for (auto it = list.byPhoto.constBegin(); it != list.byPhoto.constEnd(); ++it)
        rows << it.key() + u'|' + it->name + u'|' + it->department
                + (it->groups.isEmpty() ? QString() : u'|' + it->groups.join(u';'));
    rows.sort();
    return rows;
}

// A zip of parts, deflated (level 0: stored), made with the zip library's writer.
QByteArray Zip(const Parts &parts, int level = Z_DEFAULT_COMPRESSION)
{
    // The directory is removed when the function returns, so the finished zip is read back into
    // memory before that.
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("parts.zip")));
    zipFile zip = zipOpen64(path.constData(), APPEND_STATUS_CREATE);
    if (!zip)
        qFatal("cannot make a zip");
    for (const auto &[name, data] : parts) {
        const zip_fileinfo info {};
        // The three calls must run in this order for each entry, and the first that fails ends the
        // chain. Level 0 also switches the method to 0, so the bytes lie in the zip as they are.
        if (zipOpenNewFileInZip(zip, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0,
                nullptr, level == 0 ? 0 : Z_DEFLATED, level)
                != ZIP_OK
            || zipWriteInFileInZip(zip, data.constData(), unsigned(data.size())) != ZIP_OK
            || zipCloseFileInZip(zip) != ZIP_OK)
            qFatal("cannot write a zip entry");
    }
    // Closing writes the zip's central directory; read before this, the file could not be opened
    // as a zip.
    if (zipClose(zip, nullptr) != ZIP_OK)
        qFatal("cannot close a zip");
    return TestFiles::Read(QFile::decodeName(path));
}

const char *const kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char *const kRelations
    = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const QByteArray kWorksheetType = QByteArray(kRelations) + "/worksheet";

// The values go into the attributes unescaped, so callers must pass text without quotes, "&" or
// "<". A target without a leading slash counts from the folder of the part that owns the
// relations: "worksheets/sheet1.xml" from xl/workbook.xml is xl/worksheets/sheet1.xml.
QByteArray Relationships(const QList<std::tuple<QByteArray, QByteArray, QByteArray>> &relations)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships "
                     "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (const auto &[id, type, target] : relations)
        xml += "<Relationship Id=\"" + id + "\" Type=\"" + type + "\" Target=\"" + target + "\"/>";
    return xml + "</Relationships>";
}

QByteArray SheetXml(const QByteArray &sheetData)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<worksheet xmlns=\"") + kMain
        + "\"><sheetData>" + sheetData + "</sheetData></worksheet>";
}

QByteArray SharedXml(const QByteArray &items)
{
    return QByteArray("<sst xmlns=\"") + kMain + "\">" + items + "</sst>";
}

// The parts of a workbook of one sheet, its rows given as <sheetData>'s content; with shared
// strings when their <si> items are given.
Parts WorkbookParts(const QByteArray &sheetData, const QByteArray &sharedItems = QByteArray())
{
    // Tests pick the parts by position: 0 the package relations, 1 the workbook, 2 its relations,
    // 3 the sheet, then the shared strings if any. A new part put between these would make them
    // change or drop the wrong one.
    QList<std::tuple<QByteArray, QByteArray, QByteArray>> relations { { "rId1", kWorksheetType,
        "worksheets/sheet1.xml" } };
    // The test is for null, not for empty: an empty but non-null array still gives a shared
    // strings part, with no items in it.
    if (!sharedItems.isNull())
        relations.append(
            { "rId2", QByteArray(kRelations) + "/sharedStrings", "sharedStrings.xml" });
    Parts parts {
        { "_rels/.rels",
            Relationships(
                { { "rId1", QByteArray(kRelations) + "/officeDocument", "xl/workbook.xml" } }) },
        { "xl/workbook.xml",
            QByteArray("<workbook xmlns=\"") + kMain + "\" xmlns:r=\"" + kRelations
                + "\"><sheets><sheet name=\"名单\" sheetId=\"1\" "
                  "r:id=\"rId1\"/></sheets></workbook>" },
        { "xl/_rels/workbook.xml.rels", Relationships(relations) },
        { "xl/worksheets/sheet1.xml", SheetXml(sheetData) },
    };
    if (!sharedItems.isNull())
        parts.append({ "xl/sharedStrings.xml", SharedXml(sharedItems) });
    return parts;
}

QByteArray Workbook(const QByteArray &sheetData, const QByteArray &sharedItems = QByteArray())
{
    return Zip(WorkbookParts(sheetData, sharedItems));
}

// A row of inline strings from column A, "" for a cell left out.
QByteArray InlineRow(int number, const QStringList &cells)
{
    // The column letter is 'A' plus the index, which holds for up to 26 cells. Text is not
    // escaped. A cell left out still uses up its letter, so { "A;B", "", "x" } in row 2 gives A2
    // and C2; a cell of one space is written.
    QByteArray xml = "<row r=\"" + QByteArray::number(number) + "\">";
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (cells[i].isEmpty())
            continue;
        xml += "<c r=\"" + QByteArray(1, char('A' + i)) + QByteArray::number(number)
            + "\" t=\"inlineStr\"><is><t>" + cells[i].toUtf8() + "</t></is></c>";
    }
    return xml + "</row>";
}

const QByteArray kInlineHeader = InlineRow(1, { "照片", "姓名", "部门", "分组" });

QString Unusable(const QString &why)
{
    return QStringLiteral("names.xlsx %1，名单未使用").arg(why);
}

// A workbook written by libxlsxwriter: row by row, cells "" left out, a cell "#12" a number.
// In constant-memory mode it writes inline strings, else shared strings.
QByteArray WrittenWorkbook(const QList<QStringList> &rows, bool constantMemory)
{
    // The directory holds both the workbook and the library's temporary files, and has to outlast
    // workbook_close.
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("names.xlsx")));
    lxw_workbook_options options {};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    const QByteArray tmpdir = QFile::encodeName(dir.path());
    // The options keep only a pointer, so tmpdir is a named variable that lives until the workbook
    // is closed. The cast is there because the field is a plain char pointer.
    options.tmpdir = const_cast<char *>(tmpdir.constData());
    lxw_workbook *workbook = workbook_new_opt(path.constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "名单");
    // Rows have to be written from the top down: in constant-memory mode the library flushes a row
    // once a later one is begun, and cells can't be added to it any more.
    for (qsizetype r = 0; r < rows.size(); ++r) {
        for (qsizetype c = 0; c < rows[r].size(); ++c) {
            const QString &cell = rows[r][c];
            // "#8.5" is written as the number 8.5, so the reader has to turn it back into text.
            // Row and column count from 0 here, so rows[4] is row 5 in a problem line.
            if (cell.startsWith(u'#'))
                worksheet_write_number(
                    sheet, lxw_row_t(r), lxw_col_t(c), cell.mid(1).toDouble(), nullptr);
            else if (!cell.isEmpty())
                worksheet_write_string(
                    sheet, lxw_row_t(r), lxw_col_t(c), cell.toUtf8().constData(), nullptr);
        }
    }
    // Closing is what assembles the file and frees the workbook, so the bytes can be read only
    // after it.
    if (workbook_close(workbook) != LXW_NO_ERROR)
        qFatal("libxlsxwriter failed");
    return TestFiles::Read(QFile::decodeName(path));
}

} // namespace

class TestNamesXlsx : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sheets_data();
    void sheets();
    void writtenByLibxlsxwriter_data();
    void writtenByLibxlsxwriter();
    void savedByLibreOfficeReadsAsItsCsv();
    void hostile_data();
    void hostile();
    void read();
    void readFailures();
};

void TestNamesXlsx::initTestCase()
{
    // A skip in initTestCase skips the whole class, so the tests below need not ask for support
    // themselves.
    if (!NamesXlsx::Supported())
        QSKIP("built without QuaZip");
}

void TestNamesXlsx::sheets_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("problems");

    // The cells hold indexes into the items, counted from 0: index 4 is used by B2 and B3 and
    // joins 张 and 三, leaving out the ZHANG of its rPh. Index 3 keeps its spaces in the XML, and
    // the photo name is trimmed afterwards.
    QTest::newRow("shared strings, rich text runs joined, phonetic guides left out") << Workbook(
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
        "<c r=\"C1\" t=\"s\"><v>2</v></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>3</v></c><c r=\"B2\" t=\"s\"><v>4</v></c>"
        "<c r=\"C2\" t=\"s\"><v>5</v></c></row>"
        "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>6</v></c><c r=\"B3\" t=\"s\"><v>4</v></c>"
        "</row>",
        QString("<si><t>照片</t></si><si><t>姓名</t></si><si><t>部门</t></si>"
                "<si><t xml:space=\"preserve\"> a.jpg </t></si>"
                "<si><r><rPr><b/></rPr><t>张</t></r><r><t>三</t></r>"
                "<rPh sb=\"0\" eb=\"1\"><t>ZHANG</t></rPh></si>"
                "<si><r><t>销售</t></r><r><rPr><i/></rPr><t>部</t></r></si>"
                "<si><t>b.jpg</t></si>")
            .toUtf8()) << QStringList { "a.jpg|张三|销售部", "b.jpg|张三|" } << QStringList();
    // Groups are split at the full-width and at the plain semicolon, trimmed, and empty ones
    // dropped, so " 二组 ;" is one group. Row 3 has no C cell, which leaves the department empty
    // without moving D.
    QTest::newRow("inline strings, plain and rich, with groups")
        << Workbook(kInlineHeader + InlineRow(2, { "a.jpg", "张三", "销售部", "一组；二组" })
               + QString("<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>b.jpg</t></is></c>"
                         "<c r=\"B3\" t=\"inlineStr\"><is><r><t>李</t></r><r><t>四</t></r></is></c>"
                         "<c r=\"D3\" t=\"inlineStr\"><is><t> 二组 ;</t></is></c></row>")
                     .toUtf8())
        << QStringList { "a.jpg|张三|销售部|一组;二组", "b.jpg|李四||二组" } << QStringList();
    // The value counts, not its spelling: 12, 12.0 and 1.2E1 all read "12". 3.0000000000000004
    // reads "3" while the fifteen digits of 123456789012345 stay whole. The expected rows are
    // sorted as text, hence "12" before "3".
    QTest::newRow("numbers as a spreadsheet shows them") << Workbook(kInlineHeader
        + "<row r=\"2\"><c r=\"A2\"><v>12</v></c><c r=\"B2\" t=\"n\"><v>12.0</v></c>"
          "<c r=\"C2\"><v>1.2E1</v></c><c r=\"D2\"><v>7.5</v></c></row>"
          "<row r=\"3\"><c r=\"A3\"><v>-0.25</v></c><c r=\"B3\"><v>0.1</v></c>"
          "<c r=\"C3\"><v>1E+20</v></c><c r=\"D3\"><v>123456789012345</v></c></row>"
          "<row r=\"4\"><c r=\"A4\"><v>3.0000000000000004</v></c><c r=\"B4\"><v> 5 </v></c>"
          "</row>") << QStringList { "-0.25|0.1|1e+20|123456789012345", "12|12|12|7.5", "3|5|" }
                                                         << QStringList();
    // A formula cell gives its stored result and not the formula. Booleans become TRUE and FALSE,
    // while an error and a date keep the text of their value.
    QTest::newRow("booleans, errors, a formula's text, a date as text")
        << Workbook(kInlineHeader
               + "<row r=\"2\"><c r=\"A2\" "
                 "t=\"str\"><f>LOWER(\"A\")&amp;\".jpg\"</f><v>a.jpg</v></c>"
                 "<c r=\"B2\" t=\"b\"><v>1</v></c><c r=\"C2\" t=\"e\"><v>#N/A</v></c>"
                 "<c r=\"D2\" t=\"d\"><v>2026-12-31</v></c></row>"
                 "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>b.jpg</t></is></c>"
                 "<c r=\"B3\" t=\"b\"><v>0</v></c></row>")
        << QStringList { "a.jpg|TRUE|#N/A|2026-12-31", "b.jpg|FALSE|" } << QStringList();
    // A cell without a reference takes the column after the one before it: after B2 comes C, and a
    // later A2 may still go back. In row 3 the empty cell uses up C, so 一组 lands in D, the groups.
    QTest::newRow("cells left out, cells without a reference following the last")
        << Workbook(kInlineHeader
               + "<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>张三</t></is></c>"
                 "<c t=\"inlineStr\"><is><t>销售部</t></is></c>"
                 "<c r=\"A2\" t=\"inlineStr\"><is><t>a.jpg</t></is></c></row>"
                 "<row r=\"3\"><c t=\"inlineStr\"><is><t>b.jpg</t></is></c>"
                 "<c t=\"inlineStr\"><is><t>李四</t></is></c><c/>"
                 "<c t=\"inlineStr\"><is><t>一组</t></is></c></row>")
        << QStringList { "a.jpg|张三|销售部", "b.jpg|李四||一组" } << QStringList();
    // The row without a number follows 7 and becomes 8; r="0" counts as no number and becomes 9.
    // The empty row 10 raises no problem. Of two rows for a.jpg the earlier one, row 4, is kept.
    QTest::newRow("rows left out keep the sheet's numbers; rows without a number follow")
        << Workbook(kInlineHeader + InlineRow(4, { "a.jpg", "张三" }) + InlineRow(7, { "b.jpg" })
               + "<row><c r=\"A8\" t=\"inlineStr\"><is><t>c.jpg</t></is></c></row>"
               + "<row r=\"0\"><c t=\"inlineStr\"><is><t>a.jpg</t></is></c>"
                 "<c t=\"inlineStr\"><is><t>王五</t></is></c></row>"
               + "<row r=\"10\"/>" + InlineRow(11, { "sub/d.jpg", "赵六" }))
        << QStringList { "a.jpg|张三|" }
        << QStringList { "第 7 行：只有 1 项，至少要 2 项", "第 8 行：只有 1 项，至少要 2 项",
               "第 9 行：照片“a.jpg”与第 4 行重复，用第 4 行",
               "第 11 行：照片名“sub/d.jpg”含有文件夹，只能写文件名" };
    // A row holding only a space counts as blank, so the header is found in row 3. Its columns may
    // come in any order and in any case, and the data rows follow that order.
    QTest::newRow("English header, blank rows before it")
        << Workbook(InlineRow(2, { " " }) + InlineRow(3, { "Group", "FILE", "name" })
               + InlineRow(4, { "A;B", "a.jpg", "Ann" }))
        << QStringList { "a.jpg|Ann||A;B" } << QStringList();
    QTest::newRow("no header") << Workbook(InlineRow(1, { "a.jpg", "张三" })) << QStringList()
                               << QStringList { "第 1 行：不是表头“照片,姓名,部门”（或“file,name,"
                                                "department”），名单未使用" };
    QTest::newRow("an empty sheet") << Workbook(QByteArray()) << QStringList()
                                    << QStringList { "names.xlsx 是空的，名单未使用" };
    // ALM is column 1 × 676 + 12 × 26 + 13 = 1001, the first past the limit.
    QTest::newRow("cells past the thousandth column are not read")
        << Workbook(InlineRow(1, { "照片" })
               + "<row r=\"1\"><c r=\"ALM1\" t=\"inlineStr\"><is><t>姓名</t></is></c></row>")
        << QStringList()
        << QStringList {
               "第 1 行：不是表头“照片,姓名,部门”（或“file,name,department”），名单未使用"
           };

    // The first sheet in the workbook's order, by its relation, wherever the parts are.
    Parts parts {
        { "_rels/.rels",
            Relationships(
                { { "r1", QByteArray(kRelations) + "/officeDocument", "/book/main.xml" } }) },
        { "book/main.xml",
            QByteArray("<x:workbook xmlns:x=\"") + kMain + "\" xmlns:rel=\"" + kRelations
                + "\"><x:sheets><x:sheet name=\"图表\" rel:id=\"c\"/><x:sheet name=\"B\" "
                  "rel:id=\"b\"/><x:sheet name=\"A\" rel:id=\"a\"/></x:sheets></x:workbook>" },
        { "book/_rels/main.xml.rels",
            Relationships({ { "a", kWorksheetType, "/sheets/a.xml" },
                { "b", kWorksheetType, "../sheets/../sheets/b.xml" },
                { "c", QByteArray(kRelations) + "/chartsheet", "sheets/c.xml" } }) },
        { "sheets/a.xml", SheetXml(kInlineHeader + InlineRow(2, { "a.jpg", "甲" })) },
        { "sheets/b.xml",
            QByteArray("<x:worksheet xmlns:x=\"") + kMain + "\"><x:sheetData>"
                + InlineRow(1, { "照片", "姓名" }).replace("<", "<x:").replace("<x:/", "</x:")
                + "<x:row r=\"2\"><x:c r=\"A2\" t=\"inlineStr\"><x:is><x:t>b.jpg</x:t></x:is></x:c>"
                  "<x:c r=\"B2\" t=\"inlineStr\"><x:is><x:t>乙</x:t></x:is></x:c></x:row>"
                  "</x:sheetData></x:worksheet>" },
    };
    // The workbook lists c, b, a: c is a chart sheet and is passed over, so b is read although a
    // comes first in the zip. From book/main.xml, "../sheets/../sheets/b.xml" resolves to
    // sheets/b.xml. In b's header the first replace turns "</row>" into "<x:/row>", and the second
    // moves the slash back to the front.
    QTest::newRow("first worksheet of the workbook's order, parts anywhere, prefixed elements")
        << Zip(parts, 0) << QStringList { "b.jpg|乙|" } << QStringList();
    Parts conventional = WorkbookParts(kInlineHeader + InlineRow(2, { "a.jpg", "张三" }));
    // The first part is _rels/.rels; without it nothing names the workbook, and the reader has to
    // try xl/workbook.xml by itself.
    conventional.removeFirst();
    QTest::newRow("no package relations: the workbook where writers put it")
        << Zip(conventional) << QStringList { "a.jpg|张三|" } << QStringList();
}

void TestNamesXlsx::sheets()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, problems);

    const TNamesList list = NamesList::ParseXlsx(bytes);
    // A list counts as present even when its header is refused and no row is used; what went wrong
    // is told only by problems. The encoding stays empty for a workbook.
    QVERIFY(list.present);
    QCOMPARE(list.encoding, QString());
    QCOMPARE(Rows(list), rows);
    QCOMPARE(list.problems, problems);
}

void TestNamesXlsx::writtenByLibxlsxwriter_data()
{
    QTest::addColumn<bool>("constantMemory");
    QTest::newRow("shared strings") << false;
    QTest::newRow("inline strings") << true;
}

void TestNamesXlsx::writtenByLibxlsxwriter()
{
    QFETCH(bool, constantMemory);

    // 工号 is no column of the list and is ignored, so the photo is found by its header and not by
    // its place. The number 12 becomes the photo name "12". The empty row writes no cells but
    // still counts, which puts the missing name in row 5.
    const QList<QStringList> rows {
        { "工号", "照片", "姓名", "部门", "分组" },
        { "#7", "a.jpg", "张三", "", "一组；二组" },
        { "#8.5", "#12", "李四", "研发部", "" },
        {},
        { "", "c.jpg", "", "研发部" },
        { "#9", "d.jpg", "赵六", "销售部", "二组; 三组" },
    };
    const TNamesList list = NamesList::ParseXlsx(WrittenWorkbook(rows, constantMemory));
    QCOMPARE(Rows(list),
        (QStringList { "12|李四|研发部", "a.jpg|张三||一组;二组", "d.jpg|赵六|销售部|二组;三组" }));
    QCOMPARE(list.problems, QStringList { "第 5 行：姓名为空" });
}

// The same list saved as CSV and, by LibreOffice Calc, as a workbook (which made numbers of the
// numeric cells and rich text of a cell of two scripts) reads the same.
void TestNamesXlsx::savedByLibreOfficeReadsAsItsCsv()
{
    const QString data = QStringLiteral(TAVEL_TEST_DATA "/names/");
    const TNamesList csv
        = NamesList::Parse(TestFiles::Read(data + QStringLiteral("saved-by-libreoffice.csv")));
    const TNamesList xlsx
        = NamesList::ParseXlsx(TestFiles::Read(data + QStringLiteral("saved-by-libreoffice.xlsx")));
    QCOMPARE(Rows(xlsx), Rows(csv));
    // The problem lines name rows, so this also holds the workbook's row numbers to the CSV's line
    // numbers.
    QCOMPARE(xlsx.problems, csv.problems);
    // What the CSV holds, so that the comparison is not between two empty lists.
    QCOMPARE(Rows(csv),
        (QStringList { "12|赵六|研发部|一组;三组", "a.jpg|张三|销售部|一组;二组",
            "b.jpg|李四||二组", "c.jpg|王五|研发部, 二室" }));
    QCOMPARE(csv.problems,
        (QStringList { "第 7 行：姓名为空", "第 8 行：照片“a.jpg”与第 2 行重复，用第 2 行" }));
}

void TestNamesXlsx::hostile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problem");

    // A file is no workbook when the way from zip to workbook to sheet can't be followed to its
    // end. It is damaged when the parts are found but their content can't be used.
    const QString notWorkbook = Unusable(QStringLiteral("不是 Excel 工作簿"));
    const QString damaged = Unusable(QStringLiteral("已损坏"));
    const QByteArray good = Workbook(kInlineHeader + InlineRow(2, { "a.jpg", "张三" }));

    QTest::newRow("a CSV under the name") << QByteArray("file,name\na.jpg,Ann\n") << notWorkbook;
    QTest::newRow("an empty file") << QByteArray() << notWorkbook;
    // The signature and 504 zeros make 512 bytes. An encrypted workbook and an old .xls file both
    // come in this container, so one message has to name both.
    QTest::newRow("encrypted: a compound file")
        << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") + QByteArray(504, '\0')
        << "names.xlsx 已加密或是旧的 .xls 文件，名单未使用：请另存为不加密的 .xlsx 或 names.csv";
    // One byte past the limit, and no zip either: the size has to be checked before the format, or
    // the answer would be that it is no workbook.
    QTest::newRow("larger than 50 MB")
        << QByteArray(50 * 1024 * 1024 + 1, 'P') << Unusable(QStringLiteral("太大（超过 50 MB）"));
    QTest::newRow("a zip without a workbook")
        << Zip({ { "readme.txt", "名单" }, { "_rels/.rels", Relationships({}) } }) << notWorkbook;
    QTest::newRow("a workbook without sheets")
        << Zip({ { "xl/workbook.xml", "<workbook><sheets/></workbook>" },
               { "xl/_rels/workbook.xml.rels", Relationships({}) } })
        << notWorkbook;
    Parts noSheet = WorkbookParts(kInlineHeader);
    // Without shared strings the sheet is the last part, so its relation now leads to nothing.
    noSheet.removeLast();
    QTest::newRow("the sheet's part missing") << Zip(noSheet) << notWorkbook;
    Parts escaping = WorkbookParts(kInlineHeader);
    // Position 2 holds the workbook's relations. The target climbs above the root of the zip and
    // is answered like a missing sheet.
    escaping[2].second = Relationships({ { "rId1", kWorksheetType, "../../../etc/passwd" } });
    QTest::newRow("a relation pointing out of the zip") << Zip(escaping) << notWorkbook;
    // A zip without a comment ends in a 22-byte end record that leads to its directory. Cutting 30
    // bytes removes that record, though the parts themselves are still whole.
    QTest::newRow("cut short") << good.first(good.size() - 30) << notWorkbook;
    QTest::newRow("cut in half") << good.first(good.size() / 2) << notWorkbook;

    // A stored part with a byte changed fails its checksum.
    QByteArray flipped = Zip(WorkbookParts(kInlineHeader + InlineRow(2, { "a.jpg", "Ann" })), 0);
    // This needs the stored zip: deflated, "Ann" could not be found in the bytes. "Bnn" leaves the
    // XML well formed, so only the checksum can tell.
    flipped[flipped.indexOf("Ann")] = 'B';
    QTest::newRow("a part failing its checksum") << flipped << damaged;
    Parts garbage = WorkbookParts(kInlineHeader);
    garbage[3].second = QByteArray(4000, '\x1F');
    QTest::newRow("a sheet of binary junk") << Zip(garbage) << damaged;
    // The two closing tags take 24 bytes, so chopping 20 leaves every row complete. The rows read
    // before the error are still not used.
    QTest::newRow("a sheet not well formed") << Zip(WorkbookParts(kInlineHeader).mid(0, 3)
        + Parts { { "xl/worksheets/sheet1.xml",
            SheetXml(kInlineHeader + InlineRow(2, { "a.jpg", "张三" })).chopped(20) } })
                                             << damaged;
    // The XML is well formed and its entity small, yet a sheet that declares a document type is
    // refused as damaged.
    QTest::newRow("a sheet with a document type") << Zip(WorkbookParts(QByteArray()).mid(0, 3)
        + Parts { { "xl/worksheets/sheet1.xml",
            "<!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaa\">]><worksheet><sheetData>"
            "<row><c t=\"inlineStr\"><is><t>&a;</t></is></c></row></sheetData>"
            "</worksheet>" } }) << damaged;
    // There is one item, index 0, so index 1 is past the end. One such cell makes the whole list
    // unusable; it is not read as an empty cell.
    QTest::newRow("a shared string that is not there") << Workbook(
        "<row r=\"1\"><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c></row>", "<si><t>file</t></si>")
                                                       << damaged;
    QTest::newRow("a shared string without a shared strings part")
        << Workbook("<row r=\"1\"><c t=\"s\"><v>0</v></c></row>") << damaged;

    // Deflate makes little of much: a million and one empty rows, and a part inflating to more
    // than 200 MB, each from a zip of a few hundred kilobytes.
    QByteArray rows;
    // Empty rows count towards the limit too, although they give the list nothing.
    for (int i = 0; i < 1'000'001; ++i)
        rows += "<row/>";
    QTest::newRow("more than a million rows")
        << Workbook(kInlineHeader + rows) << Unusable(QStringLiteral("超过 1000000 行"));
    // Comments of 64 KB: well formed to the end, and cheap to read over.
    const QByteArray comment = "<!--" + QByteArray(64 * 1024 - 7, 'x') + "-->";
    QByteArray bomb = SheetXml(QByteArray());
    // 201 × 16 comments make 201 MB, put ahead of the rows, so the limit is passed before any row
    // is reached.
    bomb.insert(bomb.indexOf("<sheetData>"), comment.repeated(201 * 16));
    Parts bombParts = WorkbookParts(QByteArray());
    bombParts[3].second = bomb;
    // Level 1 is deflate's fastest, which keeps the making of this zip short.
    QTest::newRow("a part inflating past 200 MB")
        << Zip(bombParts, 1) << Unusable(QStringLiteral("解压后太大"));
    QByteArray strings;
    // With "<=" the loop makes 4,000,001 items, one past the limit. At 5 bytes each they are about
    // 20 MB, far below the 200 MB, so it is their number that stops the reading. The sheet is
    // empty: items are counted even if no cell uses them.
    for (int i = 0; i <= 4'000'000; ++i)
        strings += "<si/>";
    QTest::newRow("more than four million shared strings")
        << Workbook(QByteArray(), strings) << Unusable(QStringLiteral("解压后太大"));
}

void TestNamesXlsx::hostile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);

    const TNamesList list = NamesList::ParseXlsx(bytes);
    QVERIFY(list.present);
    // A refusal is complete: no person is kept, and the list of problems is exactly one line.
    QVERIFY(list.byPhoto.isEmpty());
    QCOMPARE(list.problems, QStringList { problem });
}

void TestNamesXlsx::read()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The folder's name has Chinese letters and a space, so the path has to come through both
    // unharmed.
    const QString folder = dir.filePath(QStringLiteral("照片 库"));
    QVERIFY(QDir().mkpath(folder));
    const QByteArray xlsx = Workbook(kInlineHeader + InlineRow(2, { "x.jpg", "工作簿" }));

    // Each spelling is tried alone. The file is removed at the end of its round, because on a
    // case-sensitive file system the next spelling would otherwise lie beside it.
    const QStringList spellings { "names.xlsx", "NAMES.XLSX", "Names.Xlsx" };
    for (const QString &fileName : spellings) {
        TestFiles::Write(folder + u'/' + fileName, xlsx);
        for (const QString &path : { folder, folder + u'/' }) {
            const TNamesList list = NamesList::Read(path);
            QVERIFY2(list.present, qPrintable(fileName + " in " + path));
            QCOMPARE(Rows(list), QStringList { "x.jpg|工作簿|" });
            QCOMPARE(list.problems, QStringList());
        }
        QVERIFY(QFile::remove(folder + u'/' + fileName));
    }

    // Both: the CSV is read, and the report says so.
    TestFiles::Write(folder + QStringLiteral("/Names.xlsx"), xlsx);
    TestFiles::Write(folder + QStringLiteral("/names.csv"), "file,name\nc.jpg,Csv\n");
    TNamesList list = NamesList::Read(folder);
    // The two lists are not merged: x.jpg from the workbook is missing, though its row is a good
    // one.
    QCOMPARE(Rows(list), QStringList { "c.jpg|Csv|" });
    QCOMPARE(list.problems, QStringList { "names.csv 与 names.xlsx 都在：使用 names.csv" });
    // Both, and the CSV has problems of its own: the line about the two files comes first.
    TestFiles::Write(folder + QStringLiteral("/names.csv"), "file,name\nc.jpg,\n");
    list = NamesList::Read(folder);
    QCOMPARE(list.problems,
        (QStringList { "names.csv 与 names.xlsx 都在：使用 names.csv", "第 2 行：姓名为空" }));
}

void TestNamesXlsx::readFailures()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("names.xlsx"));

    // Past the limit the file is not read beyond it.
    {
        QFile big(path);
        QVERIFY(big.open(QIODevice::WriteOnly));
        // resize sets the length without the test writing 50 MB. The content is no zip, so here
        // too the size must be judged before the format.
        QVERIFY(big.resize(50 * 1024 * 1024 + 1));
    }
    TNamesList list = NamesList::Read(dir.path());
    QVERIFY(list.present);
    QCOMPARE(list.problems, QStringList { Unusable(QStringLiteral("太大（超过 50 MB）")) });

    // Root may read a file whatever its permissions, so the failure below could not be brought
    // about. The size check above has run by then.
    if (RunsAsRoot())
        QSKIP("root reads any file");
    TestFiles::Write(path, Workbook(kInlineHeader + InlineRow(2, { "a.jpg", "张三" })));
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    list = NamesList::Read(dir.path());
    // The permissions are put back before the checks, because a failing check leaves the function
    // at once and the file would stay unreadable.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QVERIFY(list.present);
    QVERIFY(list.byPhoto.isEmpty());
    QCOMPARE(list.problems.size(), 1);
    // Only the start is compared; what follows the colon is the reason and is not fixed here.
    QVERIFY2(list.problems[0].startsWith("无法读取 names.xlsx："), qPrintable(list.problems[0]));
}

// The guiless main makes a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(TestNamesXlsx)
#include "tst_namesxlsx.moc"
