// The winners' export: the workbook read back cell by cell from its zip (the sheets, their strings
// wherever the library put them, the header's bold, the column widths), the final winners chosen
// and ordered, the CSV file in the record's own format, atomic replacement, and targets that
// cannot be written.

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>

#include "core/winnersexport.h"
#include "core/winnersrecord.h"

#include "testsupport.h"

// QCOMPARE calls this overload to print a row when a comparison fails, also for the first
// differing element of two lists. It stands outside the anonymous namespace, in the global one, so
// that argument-dependent lookup finds it from inside QTest. The returned buffer is allocated by
// QTest::toString and freed by the test framework.
char *toString(const TWinnerRow &row)
{
    return QTest::toString(QStringList { row.time, row.prize, row.name, row.department, row.photo,
        row.folder, row.status, QString::number(row.poolSize) }
                               .join(u'|'));
}

namespace
{

// The order here is the column order the tests index by: 0 is the time, 2 the name, 5 the folder,
// 7 the count. Its size also bounds the loops over columns, so a new column must be added here, in
// Texts() and in toString() together.
const QStringList kHeader = { QStringLiteral("时间"), QStringLiteral("奖项"),
    QStringLiteral("姓名"), QStringLiteral("部门"), QStringLiteral("照片"),
    QStringLiteral("照片目录"), QStringLiteral("状态"), QStringLiteral("参与人数") };

// The folder is the same for every row; a test that needs another one sets it on the row
// afterwards.
TWinnerRow Row(const QString &time, const QString &prize, const QString &name,
    const QString &department, const QString &photo, const QString &status, int poolSize)
{
    return { time, prize, name, department, photo, QStringLiteral("/srv/年会/照片/"), status,
        poolSize };
}

// Texts a spreadsheet or an XML writer could trip over: commas, quotes, markup characters, a
// leading "=", an empty department.
QList<TWinnerRow> SomeRows()
{
    // Tests refer to these rows by place: rows[0] lands in sheet row 2, rows[1] in row 3 and
    // rows[2] in row 4, below the header.
    return { Row(QStringLiteral("2026-12-17T20:31:05+08:00"), QStringLiteral("三等奖"),
                 QStringLiteral("张三"), QStringLiteral("财务部"), QStringLiteral("zhang san.jpg"),
                 kWon, 120),
        Row(QStringLiteral("2026-12-17T20:35:10+08:00"), QStringLiteral("二等奖"),
            QStringLiteral("李\"小\"四, Jr."), QString(), QStringLiteral("li<4>&.jpg"), kWon, 119),
        Row(QStringLiteral("2026-12-17T20:36:00+08:00"), QStringLiteral("二等奖"),
            QStringLiteral("=王五"), QStringLiteral("研发部 / 测试"), QStringLiteral("w5.jpg"),
            kAbsent, 7) };
}

// The bytes of one member of the zip, written by unzip to its standard output. A member that is
// not there, a timeout or an unzip that cannot start gives an empty array, so the XML reader stops
// at once and the fields it would have filled stay empty.
QByteArray Unzip(const QString &zip, const QString &member)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), { QStringLiteral("-p"), zip, member });
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0)
        return QByteArray();
    return unzip.readAllStandardOutput();
}

// A default TCell is also what a lookup of an absent cell gives: empty text, not a number, style
// 0. An empty text therefore compares equal whether the library left the cell out or wrote an
// empty string.
struct TCell {
    QString text; // the string, or the number as written
    bool number = false;
    // An index into the xf entries of cellXfs, and so into TWorkbook::boldStyles.
    int style = 0;
};

// Column and row of "B12": (1, 12).
std::pair<int, int> CellPlace(const QString &reference)
{
    // The letters are digits from 1 to 26 in base 26, with no zero: "AA1" gives 1 * 26 + 1 = 27,
    // less one is column 26, the one after "Z". Columns thus count from 0 while rows keep the
    // sheet's own count from 1.
    int column = 0, i = 0;
    for (; i < reference.size() && reference[i].isLetter(); ++i)
        column = column * 26 + (reference[i].unicode() - 'A' + 1);
    return { column - 1, reference.mid(i).toInt() };
}

// The text of a string item, the reader at its start (<si> or <is>): its <t>, or the <t> of each
// of its runs; phonetic hints are not part of it.
QString StringItem(QXmlStreamReader &xml)
{
    QString text;
    // The depth starts at 1 for the item itself, and the loop ends on its closing tag.
    // readElementText() and skipCurrentElement() consume their element's end, so those branches
    // leave the depth alone. For two runs "ab" and "c" it goes 1, 2, 1, 2, 1, 0 and the text is
    // "abc". The atEnd() test stops the loop on broken XML, where the closing tag never comes.
    for (int depth = 1; depth > 0 && !xml.atEnd();) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"t")
            text += xml.readElementText();
        else if (xml.isStartElement() && xml.name() == u"rPh")
            xml.skipCurrentElement();
        else if (xml.isStartElement())
            ++depth;
        else if (xml.isEndElement())
            --depth;
    }
    return text;
}

// The workbook as a reader sees it: sheet names, one sheet's cells (the first unless told), bold
// styles, widths.
struct TWorkbook {
    QStringList sheets;
    // The column in the key counts from 0, so { 2, 3 } is the name in cell C3.
    QHash<std::pair<int, int>, TCell> cells; // (column, row from 1)
    QList<bool> boldStyles; // by style index
    // Holds only the columns the sheet gives a width of its own, so its size tells how many were
    // set.
    QHash<int, double> widths; // by column

    // Reads four members of the zip in turn. The shared strings must come before the sheet, whose
    // cells refer to them by index. The sheet number picks the cells and widths only; the sheet
    // names and styles belong to the whole workbook.
    static TWorkbook Read(const QString &zip, int sheetNumber = 1)
    {
        TWorkbook book;
        QXmlStreamReader workbook(Unzip(zip, QStringLiteral("xl/workbook.xml")));
        while (workbook.readNext() != QXmlStreamReader::Invalid && !workbook.atEnd())
            if (workbook.isStartElement() && workbook.name() == u"sheet")
                book.sheets << workbook.attributes().value(QLatin1String("name")).toString();

        // Shared strings are optional: the library may write every string inline.
        QStringList shared;
        QXmlStreamReader strings(Unzip(zip, QStringLiteral("xl/sharedStrings.xml")));
        // A string's index is its place among the <si> items, so each item is added, even one with
        // no text. StringItem() leaves the reader on the closing tag, ready for the next item.
        while (strings.readNext() != QXmlStreamReader::Invalid && !strings.atEnd())
            if (strings.isStartElement() && strings.name() == u"si")
                shared << StringItem(strings);

        QXmlStreamReader sheet(
            Unzip(zip, QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheetNumber)));
        while (sheet.readNext() != QXmlStreamReader::Invalid && !sheet.atEnd()) {
            if (sheet.isStartElement() && sheet.name() == u"col") {
                const QXmlStreamAttributes a = sheet.attributes();
                // One <col> can cover a range of columns counted from 1: min 1 and max 3 set the
                // same width for columns 0, 1 and 2.
                for (int c = a.value(QLatin1String("min")).toInt();
                     c <= a.value(QLatin1String("max")).toInt(); ++c)
                    book.widths[c - 1] = a.value(QLatin1String("width")).toDouble();
            }
            if (!sheet.isStartElement() || sheet.name() != u"c")
                continue;
            const QXmlStreamAttributes a = sheet.attributes();
            const QString type = a.value(QLatin1String("t")).toString();
            TCell cell;
            cell.style = a.value(QLatin1String("s")).toInt();
            // In a sheet's XML a cell without a type is a number, like one marked "n". A styled
            // cell with no content reads as a number too, which is why workbook() checks this flag
            // only for texts that are not empty.
            cell.number = type.isEmpty() || type == u"n";
            const auto place = CellPlace(a.value(QLatin1String("r")).toString());
            // Visits the direct children of the cell and stops at its closing tag. Each branch has
            // to consume its child to the end, or the next call would descend into it and the
            // cell's end would be missed.
            while (sheet.readNextStartElement()) {
                if (sheet.name() == u"v") {
                    const QString value = sheet.readElementText();
                    // For type "s" the value is an index into the shared strings, not the text; an
                    // index out of range gives an empty text.
                    cell.text = type == u"s" ? shared.value(value.toInt()) : value;
                } else if (sheet.name() == u"is") {
                    cell.text = StringItem(sheet);
                } else {
                    sheet.skipCurrentElement();
                }
            }
            book.cells.insert(place, cell);
        }

        // A cell's style names an xf entry, which in turn names a font by its place in the list.
        // With a plain font 0 and a bold font 1, entries with fontId 0 and 1 give boldStyles {
        // false, true }, so a cell with s="1" is bold. This needs the fonts read before cellXfs,
        // the order they have in styles.xml.
        QXmlStreamReader styles(Unzip(zip, QStringLiteral("xl/styles.xml")));
        QList<bool> boldFonts;
        // The flags limit the counting to the right lists: xf elements also occur under
        // cellStyleXfs and font elements under dxfs, and counting those would shift the indexes.
        bool inFonts = false, inCellXfs = false;
        while (styles.readNext() != QXmlStreamReader::Invalid && !styles.atEnd()) {
            const QStringView name = styles.name();
            if (styles.isStartElement()) {
                if (name == u"fonts")
                    inFonts = true;
                else if (name == u"cellXfs")
                    inCellXfs = true;
                else if (inFonts && name == u"font")
                    boldFonts << false;
                else if (inFonts && name == u"b" && !boldFonts.isEmpty())
                    boldFonts.last() = true;
                else if (inCellXfs && name == u"xf")
                    book.boldStyles << boldFonts.value(
                        styles.attributes().value(QLatin1String("fontId")).toInt());
            } else if (styles.isEndElement()) {
                if (name == u"fonts")
                    inFonts = false;
                else if (name == u"cellXfs")
                    inCellXfs = false;
            }
        }
        return book;
    }

    // A style index with no entry counts as not bold.
    bool Bold(const TCell &cell) const { return boldStyles.value(cell.style); }

    // The texts of a row of the sheet, the count as a number.
    QStringList Line(int sheetRow) const
    {
        QStringList texts;
        for (int column = 0; column < kHeader.size(); ++column) {
            const TCell cell = cells.value({ column, sheetRow });
            texts << (cell.number ? QString::number(cell.text.toDouble()) : cell.text);
        }
        return texts;
    }
    // The rows below the header, every one that holds a cell.
    int RowCount() const
    {
        // Starting from the header's row makes a sheet with nothing below it count 0. The count
        // comes from the highest row number, so a gap between rows is counted as well and shows up
        // as a mismatch.
        int last = 1;
        for (auto it = cells.cbegin(); it != cells.cend(); ++it)
            last = std::max(last, it.key().second);
        return last - 1;
    }
};

QStringList Texts(const TWinnerRow &row)
{
    return { row.time, row.prize, row.name, row.department, row.photo, row.folder, row.status,
        QString::number(row.poolSize) };
}

// Rows of a record written as "status photo prize" ("-" for no prize); each row's time is its
// place in the record, from 1, so that two rows of one photo stay apart.
QList<TWinnerRow> RecordRows(const QStringList &lines)
{
    QList<TWinnerRow> rows;
    for (const QString &line : lines) {
        const QStringList fields = line.split(u' ');
        const QString prize = fields[2] == u"-" ? QString() : fields[2];
        // The size is taken before the row is added: the first row gets time 1 and count 100, the
        // second 2 and 99.
        rows << Row(QString::number(rows.size() + 1), prize, fields[1], QString(),
            fields[1] + QStringLiteral(".jpg"), fields[0], 100 - int(rows.size()));
    }
    return rows;
}

// Prizes in drawing order, each "name" or "name|former name|...".
QList<TPrize> PrizeList(const QStringList &prizes)
{
    QList<TPrize> list;
    for (const QString &prize : prizes) {
        QStringList names = prize.split(u'|');
        // The members of a braced list are evaluated from left to right, so takeFirst() has
        // removed the current name before the rest is passed as the former names: "头奖|一等奖" gives
        // the name "头奖" and the former names { "一等奖" }.
        list.append({ names.takeFirst(), 1, 1, names });
    }
    return list;
}

QStringList Files(const QString &folder)
{
    // Hidden and system entries are included because a temporary file left behind may have a name
    // starting with a dot. Folders are not listed.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

// Qt Test runs initTestCase() first and calls each slot ending in _data to supply the rows for the
// test of the same name. Each test that writes files does so in a temporary folder of its own, so
// the tests do not depend on each other's order.
class TestWinnersExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void workbook_data();
    void workbook();
    void workbookColumnWidths();
    void workbookCutsOverlongTexts();
    void workbookDropsControlCharacters();
    void tornLineIsNoRowOfTheExport();
    void finalWinners_data();
    void finalWinners();
    void finalSheet();
    void csvIsTheRecordsFormat_data();
    void csvIsTheRecordsFormat();
    void replacesAnOldExport_data();
    void replacesAnOldExport();
    void unwritableTarget_data();
    void unwritableTarget();
};

void TestWinnersExport::initTestCase()
{
    // A failure here keeps the tests from running at all. Without the check, a missing unzip would
    // look like a workbook with no sheets and no cells.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty(),
        "unzip is needed to read the workbook (scripts/setup installs it)");
}

void TestWinnersExport::workbook_data()
{
    QTest::addColumn<QList<TWinnerRow>>("rows");
    QTest::newRow("three winners") << SomeRows();
    // With no winners the export still has to succeed, with both sheets and the header.
    QTest::newRow("nobody yet") << QList<TWinnerRow>();
}

void TestWinnersExport::workbook()
{
    QFETCH(QList<TWinnerRow>, rows);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("中奖名单.xlsx"));
    QString error;
    QVERIFY2(WinnersExport::WriteXlsx(target, rows, {}, &error), qPrintable(error));
    QVERIFY(error.isEmpty());
    // A zip archive starts with these two letters.
    QCOMPARE(TestFiles::Read(target).left(2), QByteArray("PK"));

    const TWorkbook book = TWorkbook::Read(target);
    // The order matters to the other tests as well: sheet number 1 is the full list and 2 the
    // final winners.
    QCOMPARE(book.sheets, (QStringList { QStringLiteral("中奖名单"), QStringLiteral("最终名单") }));
    for (int column = 0; column < kHeader.size(); ++column) {
        const TCell cell = book.cells.value({ column, 1 });
        QCOMPARE(cell.text, kHeader[column]);
        QVERIFY2(book.Bold(cell), qPrintable(kHeader[column]));
    }
    for (int index = 0; index < rows.size(); ++index) {
        const TWinnerRow &row = rows[index];
        // The seven text columns only; the count is checked apart below, since it must be stored
        // as a number.
        const QStringList texts
            = { row.time, row.prize, row.name, row.department, row.photo, row.folder, row.status };
        for (int column = 0; column < texts.size(); ++column) {
            // The record's index counts from 0, the sheet's rows from 1 with the header first,
            // hence the 2.
            const TCell cell = book.cells.value({ column, index + 2 });
            QCOMPARE(cell.text, texts[column]);
            QVERIFY(!book.Bold(cell));
            // a text that looks like a formula or a number stays a text
            if (!texts[column].isEmpty())
                QVERIFY2(!cell.number, qPrintable(texts[column]));
        }
        const TCell count = book.cells.value({ 7, index + 2 });
        QVERIFY(count.number);
        QCOMPARE(count.text.toDouble(), double(row.poolSize));
    }
    // nothing beyond the record's columns and rows
    for (auto it = book.cells.cbegin(); it != book.cells.cend(); ++it) {
        // Together with the checks above, this catches a stray cell to the right of the count or
        // below the last row.
        QVERIFY(it.key().first < kHeader.size());
        QVERIFY(it.key().second <= rows.size() + 1);
    }
}

// Each column wide enough for its longest text (a Chinese character is two digits wide), a long
// folder path not wider than a screen.
void TestWinnersExport::workbookColumnWidths()
{
    QList<TWinnerRow> rows = SomeRows();
    // 300 characters, far more than the limit of 80 checked below.
    rows[0].folder = QStringLiteral("/").repeated(300);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("widths.xlsx"));
    QVERIFY(WinnersExport::WriteXlsx(target, rows, {}));
    const TWorkbook book = TWorkbook::Read(target);
    QCOMPARE(book.widths.size(), kHeader.size());
    // The time has 25 characters of one digit's width. The prize needs at least 2 * 3 = 6, and the
    // count's column at least 2 * 4 = 8 for its header, which is wider than the numbers under it.
    QVERIFY(book.widths.value(0) >= QStringLiteral("2026-12-17T20:31:05+08:00").size());
    QVERIFY(book.widths.value(1) >= 2 * QStringLiteral("三等奖").size());
    QVERIFY(book.widths.value(7) >= 2 * QStringLiteral("参与人数").size());
    QVERIFY(book.widths.value(5) <= 80);
    // The limit must not shrink the long column to an ordinary one: it stays wider than the status
    // column.
    QVERIFY(book.widths.value(5) > book.widths.value(6));
}

// A spreadsheet cell holds 32767 characters: a longer text is cut, the export still made.
void TestWinnersExport::workbookCutsOverlongTexts()
{
    QList<TWinnerRow> rows = SomeRows();
    rows[1].name = QStringLiteral("名").repeated(40000);
    // The emoji takes two UTF-16 units, so this text is 32768 long, one over the limit. A plain
    // cut at 32767 would keep the first half of the surrogate pair; the whole character has to go,
    // which leaves the 32766 letters.
    rows[1].department = QStringLiteral("x").repeated(32766) + QStringLiteral("\U0001F600");
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("long.xlsx"));
    QString error;
    QVERIFY2(WinnersExport::WriteXlsx(target, rows, {}, &error), qPrintable(error));
    const TWorkbook book = TWorkbook::Read(target);
    QCOMPARE(book.cells.value({ 2, 3 }).text, QStringLiteral("名").repeated(32767));
    // a character is not cut in half
    QCOMPARE(book.cells.value({ 3, 3 }).text, QStringLiteral("x").repeated(32766));
    // The row after the cut ones is unchanged.
    QCOMPARE(book.cells.value({ 2, 4 }).text, rows[2].name);
}

// A NUL would end a cell's text where it stands: control characters are taken out of the
// workbook's cells, the caller told which rows lost some; the CSV file keeps every character.
void TestWinnersExport::workbookDropsControlCharacters()
{
    QList<TWinnerRow> rows = SomeRows();
    // The NUL is added as a QChar of its own between two literals. Across the rows the test also
    // has \x01, \x1F, a tab and DEL; the tab is removed like the others, although XML would allow
    // it.
    rows[0].name = QStringLiteral("张") + QChar(0) + QStringLiteral("三");
    rows[0].department = QStringLiteral("财\x01务\x1F部");
    rows[2].folder = QStringLiteral("/srv/\t年会\x7F/");
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("controls.xlsx"));
    QString error;
    // The old entry shows that the list is replaced, not added to.
    QStringList cleaned { QStringLiteral("left from before") };
    QVERIFY2(WinnersExport::WriteXlsx(target, rows, {}, &error, &cleaned), qPrintable(error));
    // One message for each row that lost characters, naming the row as the sheet numbers it
    // (rows[0] is row 2) and joining the columns concerned. Row 3 had none and is not mentioned.
    QCOMPARE(cleaned,
        (QStringList { QStringLiteral("第 2 行的姓名、部门含控制字符，已去掉"),
            QStringLiteral("第 4 行的照片目录含控制字符，已去掉") }));
    const TWorkbook book = TWorkbook::Read(target);
    QCOMPARE(book.cells.value({ 2, 2 }).text, QStringLiteral("张三"));
    QCOMPARE(book.cells.value({ 3, 2 }).text, QStringLiteral("财务部"));
    QCOMPARE(book.cells.value({ 5, 4 }).text, QStringLiteral("/srv/年会/"));
    QCOMPARE(book.cells.value({ 2, 3 }).text, rows[1].name);

    // Rows with no control characters must empty the list filled by the call before. A null error
    // pointer is accepted.
    QVERIFY(WinnersExport::WriteXlsx(target, SomeRows(), {}, nullptr, &cleaned));
    QCOMPARE(cleaned, QStringList());

    const QString csv = dir.filePath(QStringLiteral("controls.csv"));
    QVERIFY(WinnersExport::WriteCsv(csv, rows));
    QCOMPARE(WinnersCsv::Parse(TestFiles::Read(csv)).rows, rows);
}

// The export takes the rows the record reads, and a line torn by a crash is none of them.
void TestWinnersExport::tornLineIsNoRowOfTheExport()
{
    const QList<TWinnerRow> rows = SomeRows();
    // The line is kept up to and including its last comma, so its last field and line ending are
    // missing, as after a write that stopped halfway.
    const QByteArray torn = WinnersCsv::Line(rows[2]);
    const QByteArray record = WinnersCsv::Header() + WinnersCsv::Line(rows[0])
        + WinnersCsv::Line(rows[1]) + torn.left(torn.lastIndexOf(',') + 1);
    const QList<TWinnerRow> read = WinnersCsv::Parse(record).rows;
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("list.csv"));
    const QString xlsx = dir.filePath(QStringLiteral("list.xlsx"));
    QVERIFY(WinnersExport::WriteCsv(csv, read));
    QVERIFY(WinnersExport::WriteXlsx(xlsx, read, {}));
    QCOMPARE(TestFiles::Read(csv),
        WinnersCsv::Header() + WinnersCsv::Line(rows[0]) + WinnersCsv::Line(rows[1]));
    const TWorkbook book = TWorkbook::Read(xlsx);
    QCOMPARE(book.cells.value({ 2, 3 }).text, rows[1].name);
    // The torn line would have become the third row, in sheet row 4.
    QVERIFY(!book.cells.contains({ 0, 4 }));
}

void TestWinnersExport::finalWinners_data()
{
    QTest::addColumn<QStringList>("record"); // "status photo prize", oldest first
    QTest::addColumn<QStringList>("prizes");
    // The order is part of the expectation: the places are listed as the final winners must come
    // out, not sorted.
    QTest::addColumn<QList<int>>("kept"); // places in the record, from 1

    const QStringList prizes = { "一等奖", "二等奖", "三等奖" };
    QTest::newRow("nobody yet") << QStringList() << prizes << QList<int>();
    // Row 3 marks a absent for the prize won in row 1, so neither remains; rows 2 and 4 do.
    QTest::newRow("an absent winner and the absent row are left out")
        << QStringList { "中奖 a 一等奖", "中奖 b 一等奖", "缺席 a 一等奖", "中奖 c 一等奖" }
        << prizes << QList<int> { 2, 4 };
    // The first prize has rows 2 and 5, the second row 4, the third rows 1 and 3.
    QTest::newRow("in the prize list's order, the record's within a prize") << QStringList {
        "中奖 a 三等奖", "中奖 b 一等奖", "中奖 c 三等奖", "中奖 d 二等奖", "中奖 e 一等奖"
    } << prizes << QList<int> { 2, 5, 4, 1, 3 };
    // Only row 3 has a listed prize. Rows 1, 2 and 4 follow in one group, so a row without a prize
    // and one with an unlisted prize are not separated.
    QTest::newRow("no prize and prizes not in the list last, in record order")
        << QStringList { "中奖 a -", "中奖 b 特别奖", "中奖 c 二等奖", "中奖 d -" } << prizes
        << QList<int> { 3, 1, 2, 4 };
    QTest::newRow("without a prize list, the record's order") << QStringList { "中奖 a 二等奖",
        "中奖 b 一等奖", "中奖 c -" } << QStringList() << QList<int> { 1, 2, 3 };
    // Rows under the old name (2) and the new one (3) count as one prize, in record order, ahead
    // of row 1.
    QTest::newRow("a renamed prize's rows count for it")
        << QStringList { "中奖 a 二等奖", "中奖 b 一等奖", "中奖 c 头奖" }
        << QStringList { "头奖|一等奖", "二等奖" } << QList<int> { 2, 3, 1 };
    QTest::newRow("another prize's absent row marks nothing")
        << QStringList { "中奖 a 一等奖", "缺席 a 二等奖" } << prizes << QList<int> { 1 };
    QTest::newRow("another photo's absent row marks nothing")
        << QStringList { "中奖 a 一等奖", "缺席 b 一等奖" } << prizes << QList<int> { 1 };
    // An absent row takes back the win before it, not one that comes later: row 2 cancels row 1
    // and row 3 stays.
    QTest::newRow("a win after the absent row stands") << QStringList { "中奖 a 一等奖",
        "缺席 a 一等奖", "中奖 a 一等奖" } << prizes << QList<int> { 3 };
    QTest::newRow("an absent row before any win marks nothing")
        << QStringList { "缺席 a 一等奖", "中奖 a 一等奖" } << prizes << QList<int> { 2 };
    // A row needs the winning status to be kept. The "-" in the last line is a status here, since
    // only the third field is turned into an empty text.
    QTest::newRow("a row of another status is no winner")
        << QStringList { "作废 a 一等奖", "中奖 b 一等奖", "中奖 c 二等奖", "- d 二等奖" } << prizes
        << QList<int> { 2, 3 };
}

void TestWinnersExport::finalWinners()
{
    QFETCH(QStringList, record);
    QFETCH(QStringList, prizes);
    QFETCH(QList<int>, kept);

    const QList<TWinnerRow> rows = RecordRows(record);
    QList<TWinnerRow> expected;
    for (const int place : kept)
        expected << rows[place - 1];
    QCOMPARE(WinnersExport::FinalWinners(rows, PrizeList(prizes)), expected);
}

// The second sheet holds the final winners of the record as read: a torn last line marks nobody
// absent; the first sheet keeps every row.
void TestWinnersExport::finalSheet()
{
    // Row 3 takes back b's win in row 2. The torn line that follows names a; read as a row, it
    // would take back row 1 too.
    const QList<TWinnerRow> rows = RecordRows({ "中奖 a 三等奖", "中奖 b 一等奖", "缺席 b 一等奖",
        "中奖 c 一等奖", "中奖 d 三等奖", "中奖 e -" });
    const QByteArray torn = WinnersCsv::Line(RecordRows({ "缺席 a 三等奖" }).constFirst());
    QByteArray record = WinnersCsv::Header();
    for (const TWinnerRow &row : rows)
        record += WinnersCsv::Line(row);
    record += torn.left(torn.lastIndexOf(',') + 1);
    const QList<TWinnerRow> read = WinnersCsv::Parse(record).rows;
    // Checked first, so that a mistake in the sheets below cannot come from the reading of the
    // record.
    QCOMPARE(read, rows);

    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("final.xlsx"));
    QString error;
    QVERIFY2(
        WinnersExport::WriteXlsx(target, read, PrizeList({ "一等奖", "二等奖", "三等奖" }), &error),
        qPrintable(error));

    const TWorkbook all = TWorkbook::Read(target, 1);
    QCOMPARE(all.RowCount(), rows.size());
    for (int index = 0; index < rows.size(); ++index)
        QCOMPARE(all.Line(index + 2), Texts(rows[index]));

    const TWorkbook winners = TWorkbook::Read(target, 2);
    for (int column = 0; column < kHeader.size(); ++column) {
        const TCell cell = winners.cells.value({ column, 1 });
        QCOMPARE(cell.text, kHeader[column]);
        QVERIFY(winners.Bold(cell));
    }
    // First prize: row 4, as b is absent. Nobody has the second. Third prize: rows 1 and 5. Row 6,
    // without a prize, comes last.
    const QList<int> places = { 4, 1, 5, 6 };
    QCOMPARE(winners.RowCount(), places.size());
    for (int index = 0; index < places.size(); ++index)
        QCOMPARE(winners.Line(index + 2), Texts(rows[places[index] - 1]));
    QCOMPARE(winners.widths.size(), kHeader.size());
}

void TestWinnersExport::csvIsTheRecordsFormat_data()
{
    QTest::addColumn<QList<TWinnerRow>>("rows");
    QTest::newRow("three winners") << SomeRows();
    QTest::newRow("nobody yet") << QList<TWinnerRow>();
}

void TestWinnersExport::csvIsTheRecordsFormat()
{
    QFETCH(QList<TWinnerRow>, rows);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("中奖名单.csv"));
    QString error;
    QVERIFY2(WinnersExport::WriteCsv(target, rows, &error), qPrintable(error));

    const QByteArray bytes = TestFiles::Read(target);
    QByteArray expected = WinnersCsv::Header();
    for (const TWinnerRow &row : rows)
        expected += WinnersCsv::Line(row);
    QCOMPARE(bytes, expected);
    // and it reads back as the same rows, header first
    QVERIFY(bytes.startsWith(QByteArray("\xEF\xBB\xBF") + kHeader.join(u',').toUtf8() + "\r\n"));
    const WinnersCsv::TParsed parsed = WinnersCsv::Parse(bytes);
    QCOMPARE(parsed.rows, rows);
    QVERIFY(parsed.problems.isEmpty());
}

void TestWinnersExport::replacesAnOldExport_data()
{
    QTest::addColumn<bool>("workbook");
    QTest::newRow("xlsx") << true;
    QTest::newRow("csv") << false;
}

// The old file is replaced whole, and no temporary file is left beside it.
void TestWinnersExport::replacesAnOldExport()
{
    QFETCH(bool, workbook);
    QTemporaryDir dir;
    const QString target
        = dir.filePath(workbook ? QStringLiteral("list.xlsx") : QStringLiteral("list.csv"));
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Far longer than the new CSV file, so that writing over it in place without truncating would
    // leave some of these bytes at the end. The exported rows have no "x" of their own.
    old.write(QByteArray(100000, 'x'));
    old.close();

    const QList<TWinnerRow> rows = SomeRows();
    QVERIFY(workbook ? WinnersExport::WriteXlsx(target, rows, {})
                     : WinnersExport::WriteCsv(target, rows));
    // The target must be the only file in the folder, hidden ones included.
    QCOMPARE(Files(dir.path()), QStringList { QFileInfo(target).fileName() });
    if (workbook)
        QCOMPARE(TWorkbook::Read(target).cells.value({ 2, 4 }).text, QStringLiteral("=王五"));
    else
        QVERIFY(!TestFiles::Read(target).contains('x'));
}

void TestWinnersExport::unwritableTarget_data()
{
    QTest::addColumn<bool>("workbook");
    QTest::addColumn<QString>("place"); // in the test's folder, where "file" is a plain file

    // Three obstacles for each format: a parent that is a plain file, a parent that does not exist
    // and must not be silently created, and a target that is itself a folder.
    for (bool workbook : { true, false }) {
        const char *kind = workbook ? "xlsx" : "csv";
        QTest::addRow("%s under a file", kind) << workbook << "file/list";
        QTest::addRow("%s in a missing folder", kind) << workbook << "missing/list";
        QTest::addRow("%s over a folder", kind) << workbook << "folder";
    }
}

void TestWinnersExport::unwritableTarget()
{
    QFETCH(bool, workbook);
    QFETCH(QString, place);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("keep");
    file.close();
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));

    const QString target = dir.filePath(place);
    QString error;
    const bool written = workbook ? WinnersExport::WriteXlsx(target, SomeRows(), {}, &error)
                                  : WinnersExport::WriteCsv(target, SomeRows(), &error);
    QVERIFY(!written);
    // Both formats report the same message with the full target path, whatever the obstacle was.
    QCOMPARE(error, QStringLiteral("Unable to write to %1").arg(target));
    // nothing else was touched or left behind
    QCOMPARE(TestFiles::Read(dir.filePath(QStringLiteral("file"))), QByteArray("keep"));
    // Files() leaves folders out, so "folder" is not expected here; its content is checked on the
    // next line.
    QCOMPARE(Files(dir.path()), QStringList { QStringLiteral("file") });
    QVERIFY(QDir(dir.filePath(QStringLiteral("folder"))).isEmpty());
}

QTEST_MAIN(TestWinnersExport)
#include "tst_winnersexport.moc"
