// The lists a party's draw works from: the names beside the photos, the prizes, the winners left
// out of the pool, and the draw's fairness over what is left.

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include "core/drawlogic.h"
#include "core/drawpool.h"
#include "core/nameslist.h"
#include "core/partyrows.h"
#include "core/prizes.h"
#include "core/winnersrecord.h"
#include "platform/files.h"
#include "testsupport.h"

namespace
{

// The converter is looked up by name because Qt's own encoding list has no entry for GB18030, so
// the rows built with this need a Qt whose converters know that name. encode() gives a lazy
// object; returning it as QByteArray is what runs the conversion.
QByteArray Gb18030(const QString &text)
{
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

// Takes a char16_t literal so that Chinese text can stand directly in the tables. fromUtf16 stops
// at the first null character, so data with zero bytes inside has to be built another way, as the
// UTF-16 row of namesParse_data is.
QByteArray Utf8(const char16_t *text)
{
    return QString::fromUtf16(text).toUtf8();
}

// The rows of a names list as "photo|name|department", and "|group;group" for a person in
// groups, sorted.
QStringList Rows(const TNamesList &list)
{
    QStringList rows;
    // An empty department still leaves its bar, so "a.jpg|张三||一组" is a person with a group and no
    // department, and cannot be mixed up with "a.jpg|张三|一组". Without groups the last bar is left
    // off too.
    for (auto it = list.byPhoto.constBegin(); it != list.byPhoto.constEnd(); ++it)
        rows << it.key() + u'|' + it->name + u'|' + it->department
                + (it->groups.isEmpty() ? QString() : u'|' + it->groups.join(u';'));
    rows.sort();
    return rows;
}

// The rows stay in list order, unlike those of Rows(), because the order of the prizes is the
// drawing order and part of what is checked. Groups, repeat, music and background are not in the
// text, so tests about them compare those fields themselves.
QStringList PrizeRows(const QList<TPrize> &prizes)
{
    QStringList rows;
    for (const TPrize &prize : prizes)
        rows << QStringLiteral("%1|%2|%3").arg(prize.name).arg(prize.count).arg(prize.perDraw)
                + (prize.formerNames.isEmpty()
                        ? QString()
                        : QStringLiteral("|was ") + prize.formerNames.join(u','));
    return rows;
}

// The upper 0.1 % point of the chi-square distribution with 8 degrees of freedom: a fair draw
// passes with probability 0.999, and the seeds are fixed, so the outcome never changes.
constexpr double kChiSquare8At001 = 26.124;
constexpr double kChiSquare9At001 = 27.877; // the same with 9

// Pearson's statistic against equal shares: for counts 8, 10 and 12 the expected count is 10 and
// the result is 0.4 + 0 + 0.4 = 0.8. The degrees of freedom are one less than the number of
// counts, so nine counts go with kChiSquare8At001 and ten with kChiSquare9At001. The list must not
// be empty and must not sum to zero, or the divisions have no meaning.
double ChiSquare(const QList<int> &counts)
{
    // A double, so that the division by the number of counts below keeps its fraction.
    double total = 0;
    for (int count : counts)
        total += count;
    const double expected = total / counts.size();
    double chi = 0;
    for (int count : counts)
        chi += (count - expected) * (count - expected) / expected;
    return chi;
}

// Whether the platform takes two file names that differ only in case for one file.
bool CaseBlindFileNames()
{
    // Asks the program's own path comparison, so the expected values of the names tests follow the
    // rule the program applies. photoKey_data takes its expectation from the build platform
    // instead, which keeps one check independent of this function.
    return Files::ComparablePath(QStringLiteral("A.jpg")) == Files::ComparablePath("a.jpg");
}

// Holds the text without a line number; the tables put "第 n 行：" in front, since the header may
// come after blank lines.
const QString kHeaderProblem
    = QStringLiteral("不是表头“照片,姓名,部门”（或“file,name,department”），名单未使用");

} // namespace

// Qt Test finds the tests through the meta-object: each private slot is a test, run in the order
// declared, and a slot named with _data fills the table for the slot of the same name, which then
// runs once per row. A test left out of this list is not run. The class has no fields, and tests
// that need files make their own temporary folder, so no test depends on what another left behind.
class TestWinnerLists : public QObject
{
    Q_OBJECT

private slots:
    void namesParse_data();
    void namesParse();
    void personFor_data();
    void personFor();
    void photosAndNames_data();
    void photosAndNames();
    void namesRead();
    void namesReadFailures();

    void prizesParse_data();
    void prizesParse();
    void prizesWriteThenRead();
    void prizesWriteKeeps_data();
    void prizesWriteKeeps();
    void prizesReadAndWriteFailures();
    void filled_data();
    void filled();
    void partyRows_data();
    void partyRows();
    void current_data();
    void current();
    void nextDrawSize_data();
    void nextDrawSize();
    void prizeLine_data();
    void prizeLine();
    void prizeRules_data();
    void prizeRules();
    void prizeFiles_data();
    void prizeFiles();
    void forPrize_data();
    void forPrize();
    void groupPrizeIsUniformOverItsMembers();

    void photoKey_data();
    void photoKey();
    void eligible_data();
    void eligible();
    void drawDistinct_data();
    void drawDistinct();
    void drawDistinctIsUniform();
    void winnersAreUniformOverTheEligible();
};

// Each row gives the raw bytes, the encoding the parser should report, the people as Rows() prints
// them, and the problems in the order reported. Line numbers in the problems count from 1 with the
// header and blank lines included, so they match what an editor shows. Rows with a problem are
// left out while the good ones around them stay.
void TestWinnerLists::namesParse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("problems");

    const QString chinese
        = QStringLiteral("照片,姓名,部门\na.jpg,张三,销售部\nb.jpg,李四,研发部\n");
    const QStringList chineseRows { "a.jpg|张三|销售部", "b.jpg|李四|研发部" };

    QTest::newRow("UTF-8") << chinese.toUtf8() << "UTF-8" << chineseRows << QStringList();
    // Kept as a copy with Windows line ends; the GB18030 row below decodes it again to encode the
    // same text the other way.
    QByteArray crlf = chinese.toUtf8();
    crlf.replace("\n", "\r\n");
    // The mark must be gone before the header is compared, or the first cell would not equal 照片.
    QTest::newRow("UTF-8 with BOM and CRLF")
        << "\xEF\xBB\xBF" + crlf << "UTF-8" << chineseRows << QStringList();
    QTest::newRow("GB18030") << Gb18030(chinese) << "GB18030" << chineseRows << QStringList();
    QTest::newRow("GB18030 with CRLF")
        << Gb18030(QString::fromUtf8(crlf)) << "GB18030" << chineseRows << QStringList();
    // Case and surrounding blanks are ignored in the header, but the photo name keeps its capital:
    // the row is A.jpg.
    QTest::newRow("English header in any case, blanks around")
        << QByteArray(" File ,NAME,  Department \nA.jpg,Ann ,Sales\n") << "UTF-8"
        << QStringList { "A.jpg|Ann|Sales" } << QStringList();
    // Cells are found by the header's names, not by position, and columns with other names are
    // passed over without a problem.
    QTest::newRow("columns in another order, extra columns")
        << Utf8(u"工号,部门,姓名,备注,照片\n7,销售部,张三,x,a.jpg\n") << "UTF-8"
        << QStringList { "a.jpg|张三|销售部" } << QStringList();
    QTest::newRow("no department column") << Utf8(u"姓名,照片\n张三,a.jpg\n") << "UTF-8"
                                          << QStringList { "a.jpg|张三|" } << QStringList();
    // A row may be shorter than the header as long as it reaches the photo and name cells.
    QTest::newRow("department cell left off the end")
        << Utf8(u"照片,姓名,部门\na.jpg,张三\n") << "UTF-8" << QStringList { "a.jpg|张三|" }
        << QStringList();
    // For d.jpg the cell "；; ;" holds nothing but separators and blanks, so no group is left and
    // Rows() prints no third bar. For e.jpg the repeated 一组 is kept once, at its first place.
    // f.jpg ends before the group column, which counts as no groups.
    QTest::newRow("groups by either semicolon, blanks trimmed, empty and repeated ones dropped")
        << Utf8(u"照片,姓名,部门,分组\n"
                u"a.jpg,张三,销售部,一组；二组\n"
                u"b.jpg,李四,研发部, 二组 ; 三组 ;\n"
                u"c.jpg,王五,研发部,\n"
                u"d.jpg,赵六,,；; ;\n"
                u"e.jpg,孙七,,一组;一组；二组\n"
                u"f.jpg,周八,销售部\n")
        << "UTF-8"
        << QStringList { "a.jpg|张三|销售部|一组;二组", "b.jpg|李四|研发部|二组;三组",
               "c.jpg|王五|研发部", "d.jpg|赵六|", "e.jpg|孙七||一组;二组", "f.jpg|周八|销售部" }
        << QStringList();
    QTest::newRow("English group column in any case, before the others")
        << QByteArray("GROUP,file,name\n\"A;B\",a.jpg,Ann\nC,b.jpg,Bob\n") << "UTF-8"
        << QStringList { "a.jpg|Ann||A;B", "b.jpg|Bob||C" } << QStringList();
    QTest::newRow("groups in GB18030 with CRLF")
        << Gb18030(QStringLiteral("照片,姓名,分组\r\na.jpg,张三,一组；二组\r\n")) << "GB18030"
        << QStringList { "a.jpg|张三||一组;二组" } << QStringList();
    // The line break inside the quotes becomes a blank and does not split groups: the result is
    // the group "一组 二组" and the group "三组".
    QTest::newRow("a group cell with a line break inside")
        << Utf8(u"照片,姓名,分组\na.jpg,张三,\"一组\n二组;三组\"\n") << "UTF-8"
        << QStringList { "a.jpg|张三||一组 二组;三组" } << QStringList();
    // Both headings match once case is ignored; the later column is dropped without a problem.
    QTest::newRow("the first group column is the one read")
        << QByteArray("file,name,group,Group\na.jpg,Ann,A,B\n") << "UTF-8"
        << QStringList { "a.jpg|Ann||A" } << QStringList();
    // Inside quotes a doubled quote stands for one, so the cell written \"张\"\"三\"\"\" is read as
    // 张\"三\", and a comma there does not end the cell.
    QTest::newRow("quoted commas and quotes")
        << Utf8(u"照片,姓名,部门\n\"a,b.jpg\",\"张\"\"三\"\"\",\"销售部, 二组\"\n") << "UTF-8"
        << QStringList { "a,b.jpg|张\"三\"|销售部, 二组" } << QStringList();
    // Blanks between a closing quote and the comma or line end are harmless; other text there
    // makes the row bad, as a row further down shows.
    QTest::newRow("blank after a closing quote")
        << Utf8(u"照片,姓名\n\"a.jpg\"  ,\"张三\" \n") << "UTF-8" << QStringList { "a.jpg|张三|" }
        << QStringList();
    QTest::newRow("quoted field over two lines keeps the line count")
        << Utf8(u"照片,姓名,部门\r\na.jpg,张三,\"销售部\r\n二组\"\r\nb.jpg,,研发部\r\n") << "UTF-8"
        << QStringList { "a.jpg|张三|销售部 二组" } << QStringList { "第 4 行：姓名为空" };
    // Each CR counts as a line: the header is 1, a.jpg is 2, the blank line is 3 and b.jpg is 4.
    QTest::newRow("lone CR line ends")
        << QByteArray("file,name\ra.jpg,Ann\r\rb.jpg\r") << "UTF-8" << QStringList { "a.jpg|Ann|" }
        << QStringList { "第 4 行：只有 1 项，至少要 2 项" };
    QTest::newRow("blank lines and empty rows ignored")
        << Utf8(u"\n\n照片,姓名,部门\n\n,,\n  , ,\na.jpg,张三,\n\n") << "UTF-8"
        << QStringList { "a.jpg|张三|" } << QStringList();
    QTest::newRow("bad rows with their line numbers")
        << Utf8(u"照片,姓名,部门\n"
                u"a.jpg\n"
                u",张三,销售部\n"
                u"sub/b.jpg,李四,研发部\n"
                u"c.jpg,王五,研发部\n"
                u"c.jpg,赵六,销售部\n"
                u"d\\e.jpg,孙七,\n"
                u"f.jpg, ,销售部\n"
                u"g.jpg,周八,\n")
        << "UTF-8" << QStringList { "c.jpg|王五|研发部", "g.jpg|周八|" }
        << QStringList { "第 2 行：只有 1 项，至少要 2 项", "第 3 行：照片名为空",
               "第 4 行：照片名“sub/b.jpg”含有文件夹，只能写文件名",
               "第 6 行：照片“c.jpg”与第 5 行重复，用第 5 行",
               "第 7 行：照片名“d\\e.jpg”含有文件夹，只能写文件名", "第 8 行：姓名为空" };
    // Two photos on Linux, one file on Windows.
    if (CaseBlindFileNames())
        QTest::newRow("names differing in case")
            << QByteArray("file,name\nA.jpg,Alice\na.jpg,Bob\n") << "UTF-8"
            << QStringList { "A.jpg|Alice|" }
            << QStringList { "第 3 行：照片“a.jpg”与第 2 行重复，用第 2 行" };
    else
        QTest::newRow("names differing in case")
            << QByteArray("file,name\nA.jpg,Alice\na.jpg,Bob\n") << "UTF-8"
            << QStringList { "A.jpg|Alice|", "a.jpg|Bob|" } << QStringList();
    QByteArray junk = "file,name\n";
    QStringList junkProblems;
    for (int line = 2; line <= 103; ++line) {
        junk += "x\n";
        if (line <= 101)
            junkProblems << QStringLiteral("第 %1 行：只有 1 项，至少要 2 项").arg(line);
    }
    junkProblems << QStringLiteral("另有 2 行未使用");
    QTest::newRow("a hundred problems listed, the rest counted")
        << junk << "UTF-8" << QStringList() << junkProblems;
    // Cells beyond the header's columns carry nothing, so 5000 empty ones neither spoil the row
    // nor disturb the next.
    QTest::newRow("a row running on with empty cells")
        << "file,name\na.jpg,Ann" + QByteArray(5000, ',') + "\nb.jpg,Bob\n"
        << "UTF-8" << QStringList { "a.jpg|Ann|", "b.jpg|Bob|" } << QStringList();
    // The 999 commas make 999 empty cells, so file is the 1000th column and name the 1001st. The
    // photo column is still within the limit but the name column is not, so the header counts as
    // none.
    QTest::newRow("header columns past the thousandth are not read")
        << QByteArray(999, ',') + "file,name\na.jpg,Ann\n"
        << "UTF-8" << QStringList() << QStringList { "第 1 行：" + kHeaderProblem };
    // Filling a message with one arg() call after another would replace the %2 that came in with
    // the photo name; the expected text has it untouched.
    QTest::newRow("names taken as they are in the problem text")
        << QByteArray("file,name\na%2.jpg,Ann\na%2.jpg,Bob\n") << "UTF-8"
        << QStringList { "a%2.jpg|Ann|" }
        << QStringList { "第 3 行：照片“a%2.jpg”与第 2 行重复，用第 2 行" };
    QTest::newRow("an unpaired quote costs its row only")
        << Utf8(u"照片,姓名\na.jpg,\"张三\nb.jpg,李四\nc.jpg,王五\n") << "UTF-8"
        << QStringList { "b.jpg|李四|", "c.jpg|王五|" } << QStringList { "第 2 行：引号不成对" };
    QTest::newRow("a quote closed too early costs its row only")
        << Utf8(u"照片,姓名\na.jpg,\"张三\nb.jpg,\"李四\",x\nc.jpg,王五\n") << "UTF-8"
        << QStringList { "b.jpg|李四|", "c.jpg|王五|" } << QStringList { "第 2 行：引号不成对" };
    QTest::newRow("text after a closing quote")
        << Utf8(u"照片,姓名\n\"a.jpg\"x,张三\nb.jpg,李四\n") << "UTF-8"
        << QStringList { "b.jpg|李四|" } << QStringList { "第 2 行：引号不成对" };
    // With only the first mark removed, the second would stay as an invisible character at the
    // start of the first heading and the photo column would not be found.
    QTest::newRow("second byte-order mark before the header")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF") + Utf8(u"照片,姓名\na.jpg,张三\n") << "UTF-8"
        << QStringList { "a.jpg|张三|" } << QStringList();
    // The byte FF occurs in neither encoding. The text fails as UTF-8 and is read as GB18030; only
    // the row holding the unreadable characters is lost, and b.jpg is still read.
    QTest::newRow("bytes neither UTF-8 nor GB18030")
        << QByteArray("file,name\na.jpg,\xFF\xFF\nb.jpg,Bob\n") << "GB18030"
        << QStringList { "b.jpg|Bob|" }
        << QStringList { "第 2 行：有无法识别的文字，请把文件存为 UTF-8 编码" };
    QTest::newRow("no header") << Utf8(u"a.jpg,张三,销售部\nb.jpg,李四,研发部\n") << "UTF-8"
                               << QStringList() << QStringList { "第 1 行：" + kHeaderProblem };
    QTest::newRow("header without a name column, after blank lines")
        << Utf8(u"\r\n\r\n照片,部门\r\na.jpg,销售部\r\n") << "UTF-8" << QStringList()
        << QStringList { "第 3 行：" + kHeaderProblem };
    // In a data row an unpaired quote costs that row; in the header it costs the whole list, since
    // the columns are then unknown.
    QTest::newRow("header with an unpaired quote")
        << Utf8(u"\"照片,姓名\na.jpg,张三\n") << "UTF-8" << QStringList()
        << QStringList { "第 1 行：" + kHeaderProblem };
    QTest::newRow("empty file") << QByteArray() << "UTF-8" << QStringList()
                                << QStringList { "names.csv 是空的，名单未使用" };
    // Cells with nothing but blanks or commas around them are no header, so this gives the empty
    // file's message and not the one about a wrong header.
    QTest::newRow("blank lines only") << QByteArray("\r\n  \r\n,,\r\n") << "UTF-8" << QStringList()
                                      << QStringList { "names.csv 是空的，名单未使用" };
    // The length is given because the text has zero bytes, at which a plain literal would end: 2
    // bytes of mark and 4 characters of 2 bytes make 10. The literal is in two pieces because an f
    // right after \xFE would be read as one more hex digit. No encoding is reported, as the text
    // is not decoded.
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFE"
                                          "f\0i\0l\0e\0",
        10) << "" << QStringList()
                            << QStringList {
                                   "names.csv 是 UTF-16 编码，名单未使用：请另存为“CSV UTF-8”"
                               };
}

// Parse sets present even for empty or unusable bytes: whether a file exists is for Read to say.
// The problems are compared as a list, so their order counts too.
void TestWinnerLists::namesParse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, problems);

    const TNamesList list = NamesList::Parse(bytes);
    QVERIFY(list.present);
    QCOMPARE(list.encoding, encoding);
    QCOMPARE(Rows(list), rows);
    QCOMPARE(list.problems, problems);
}

// found is what Find says, while name and department are what PersonFor gives for the same photo.
// PersonFor has an answer without a row as well: the file name serves as the person's name.
void TestWinnerLists::personFor_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("photo");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("department");

    const bool caseBlind = CaseBlindFileNames();
    const QByteArray zhang = Utf8(u"照片,姓名,部门\nZhang.jpg,张三,销售部\n");
    QTest::newRow("as written") << zhang << "Zhang.jpg" << true << "张三"
                                << "销售部";
    QTest::newRow("case as the platform compares")
        << zhang << "ZHANG.JPG" << caseBlind << (caseBlind ? "张三" : "ZHANG") << "";
    // Only the last extension is cut off, so a dot inside the name stays: wang.wu.jpg gives
    // wang.wu.
    QTest::newRow("no row: the name without extension")
        << zhang << "wang.wu.jpg" << false << "wang.wu"
        << "";
    QTest::newRow("no row, no extension") << zhang << "li" << false << "li"
                                          << "";
    // Where case does not count, both rows mean one file, so the second is dropped as a repeat and
    // a.jpg finds Alice. Elsewhere each photo has its own row.
    const QByteArray twoCases = QByteArray("file,name,department\nA.jpg,Alice,HR\na.jpg,Bob,IT\n");
    QTest::newRow("A.jpg of two differing in case") << twoCases << "A.jpg" << true << "Alice"
                                                    << "HR";
    QTest::newRow("a.jpg of two differing in case")
        << twoCases << "a.jpg" << true << (caseBlind ? "Alice" : "Bob")
        << (caseBlind ? "HR" : "IT");
    // Where case counts, a.jpg has no row here and falls back to its own name, "a".
    const QByteArray upper = QByteArray("file,name\nA.jpg,Alice\n");
    QTest::newRow("a.jpg beside a row for A.jpg")
        << upper << "a.jpg" << caseBlind << (caseBlind ? "Alice" : "a") << "";
}

// The person is compared whole, with an empty group list, so a row's groups would show up here as
// a difference.
void TestWinnerLists::personFor()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, photo);
    QFETCH(bool, found);
    QFETCH(QString, name);
    QFETCH(QString, department);

    const TNamesList list = NamesList::Parse(csv);
    QCOMPARE(list.Find(photo).has_value(), found);
    QCOMPARE(NamesList::PersonFor(list, photo), (TPerson { name, department, {} }));
}

// withoutName lists photos that have no row, withoutPhoto lists rows whose photo is not in the
// folder. Both come back sorted, whatever the order of the photos or of the file.
void TestWinnerLists::photosAndNames_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("photos");
    QTest::addColumn<QStringList>("withoutName");
    QTest::addColumn<QStringList>("withoutPhoto");

    const bool caseBlind = CaseBlindFileNames();
    QTest::newRow("all matched") << QByteArray("file,name\na.jpg,A\nB.JPG,B\n")
                                 << QStringList { "a.jpg", "B.JPG" } << QStringList()
                                 << QStringList();
    QTest::newRow("case as the platform compares")
        << QByteArray("file,name\na.jpg,A\nB.JPG,B\n") << QStringList { "A.jpg", "b.jpg" }
        << (caseBlind ? QStringList() : QStringList { "A.jpg", "b.jpg" })
        << (caseBlind ? QStringList() : QStringList { "a.jpg", "B.JPG" });
    // The one row serves both photos where case does not count. Where it does, it belongs to A.jpg
    // alone and a.jpg is left without a name.
    QTest::newRow("two photos differing in case, one row")
        << QByteArray("file,name\nA.jpg,Alice\n") << QStringList { "a.jpg", "A.jpg" }
        << (caseBlind ? QStringList() : QStringList { "a.jpg" }) << QStringList();
    // m.jpg has both a row and a photo and so is in neither list. X.jpg stands between a.jpg and
    // z.jpg: the sorting ignores case, as by character code the capital would come first.
    QTest::newRow("both sides, sorted")
        << QByteArray("file,name\nz.jpg,Z\na.jpg,A\nX.jpg,X\nm.jpg,M\n")
        << QStringList { "m.jpg", "q.jpg", "b.jpg" } << QStringList { "b.jpg", "q.jpg" }
        << QStringList { "a.jpg", "X.jpg", "z.jpg" };
    // Empty bytes give a list without people, so every photo lacks a name and no name lacks a
    // photo.
    QTest::newRow("no list") << QByteArray() << QStringList { "b.jpg", "a.jpg" }
                             << QStringList { "a.jpg", "b.jpg" } << QStringList();
}

void TestWinnerLists::photosAndNames()
{
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, photos);
    QFETCH(QStringList, withoutName);
    QFETCH(QStringList, withoutPhoto);

    const TNamesList list = NamesList::Parse(csv);
    QCOMPARE(NamesList::PhotosWithoutName(list, photos), withoutName);
    QCOMPARE(NamesList::NamesWithoutPhoto(list, photos), withoutPhoto);
}

// Read takes the folder, not the file, and has to find names.csv in it. The folder's name has
// Chinese characters and a blank to show that such paths work.
void TestWinnerLists::namesRead()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("照片 库"));
    QVERIFY(QDir().mkpath(folder));

    // No file: an empty list, nothing to report.
    TNamesList list = NamesList::Read(folder);
    // A missing file is told apart from an empty one by present alone: it is no problem to report,
    // while an empty names.csv is.
    QVERIFY(!list.present);
    QVERIFY(list.byPhoto.isEmpty());
    QVERIFY(list.problems.isEmpty());

    const QByteArray csv = Gb18030(QStringLiteral("照片,姓名,部门\r\na.jpg,张三,销售部\r\n"));
    // Where file names are case-sensitive, a file saved as NAMES.CSV is found only if the search
    // ignores case; these spellings check that on such a system.
    const QStringList spellings { "names.csv", "NAMES.CSV", "Names.csv" };
    for (const QString &fileName : spellings) {
        TestFiles::Write(folder + u'/' + fileName, csv);
        // The folder is given with and without a slash at its end, and both must lead to the same
        // file.
        for (const QString &path : { folder, folder + u'/' }) {
            list = NamesList::Read(path);
            QVERIFY2(list.present, qPrintable(fileName + " in " + path));
            QCOMPARE(list.encoding, QStringLiteral("GB18030"));
            QCOMPARE(Rows(list), QStringList { "a.jpg|张三|销售部" });
            QVERIFY(list.problems.isEmpty());
        }
        // Removed before the next spelling is tried; otherwise several files could lie side by
        // side and the test would not show which one was read.
        QVERIFY(QFile::remove(folder + u'/' + fileName));
    }
}

// Each failure still gives present, with no people and one problem, so a caller can tell a list
// that could not be used from a party that has none.
void TestWinnerLists::namesReadFailures()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("names.csv"));

    // Past the limit: the file is not read, and says why.
    {
        // The block closes the file before Read opens it.
        QFile big(path);
        QVERIFY(big.open(QIODevice::WriteOnly));
        // resize() sets the length without writing the content: one byte more than 16 MB, the
        // smallest size that must be turned away.
        QVERIFY(big.resize(16 * 1024 * 1024 + 1));
    }
    TNamesList list = NamesList::Read(dir.path());
    QVERIFY(list.present);
    QVERIFY(list.byPhoto.isEmpty());
    QCOMPARE(list.problems, QStringList { "names.csv 太大（超过 16 MB），名单未使用" });

    // At the limit it is read (here: a header and blanks).
    QByteArray exact = "file,name\n";
    // The header takes 10 bytes and blanks fill the rest up to exactly 16,777,216. They form one
    // blank line, which is skipped, so no problem may come up.
    exact.append(16 * 1024 * 1024 - exact.size(), ' ');
    TestFiles::Write(path, exact);
    list = NamesList::Read(dir.path());
    QCOMPARE(list.problems, QStringList());

    // QSKIP leaves the function at once, so this part has to stay last or checks after it would be
    // lost for root.
    if (RunsAsRoot())
        QSKIP("root reads any file");
    TestFiles::Write(path, "file,name\na.jpg,Ann\n");
    // The owner may now write but not read, so the file is there and opening it for reading fails.
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    list = NamesList::Read(dir.path());
    // Put back before the first check, because a failed check returns from the function
    // immediately.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QVERIFY(list.present);
    QVERIFY(list.byPhoto.isEmpty());
    // The size is checked first because the next line takes the first entry, which must exist.
    QCOMPARE(list.problems.size(), 1);
    QVERIFY2(list.problems[0].startsWith("无法读取 names.csv："), qPrintable(list.problems[0]));
}

// The prizes come out in the order of their section numbers, which is the order they are drawn in.
// A section with a fault is left out whole and reported; the others stay.
void TestWinnerLists::prizesParse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("prizes"); // name|count|perDraw, in drawing order
    QTest::addColumn<QStringList>("problems");

    // The sections are out of order on purpose: 3, 1, 2 must come back as 1, 2, 3. 一等奖 has no
    // PerDraw and gets 1.
    const QString good = QStringLiteral("; 抽奖顺序\n"
                                        "[3]\nName=一等奖\nCount=1\n\n"
                                        "[1]\nName=三等奖\nCount=10\nPerDraw=5\n\n"
                                        "[2]\nName=二等奖\nCount=3\nPerDraw=1\n");
    const QStringList goodPrizes { "三等奖|10|5", "二等奖|3|1", "一等奖|1|1" };
    QTest::newRow("ordered by number") << good.toUtf8() << goodPrizes << QStringList();
    QByteArray crlf = "\xEF\xBB\xBF" + good.toUtf8();
    crlf.replace("\n", "\r\n");
    QTest::newRow("BOM and CRLF") << crlf << goodPrizes << QStringList();
    QTest::newRow("GB18030 from Notepad") << Gb18030(good) << goodPrizes << QStringList();
    // The Name before any section and the unknown Colour are passed over in silence. \"[ 1 ] ;
    // first\" is section 1 with a comment behind it, and \"# Count=9\" is a comment, so the count
    // is 2. Of two Name lines the first holds. \"[+2]\" is number 2, and an empty PerDraw means 1.
    QTest::newRow("names in any case, blanks, comments, unknown keys")
        << Utf8(u"Name=outside any section\n"
                u" [ 1 ] ; first\n"
                u"  name =  特等奖 大奖  \n"
                u"# Count=9\n"
                u"COUNT= 2\n"
                u"Colour=red\n"
                u"Name=second name ignored\n"
                u"[+2]\nName=x\nCount=1\nPerDraw=\n")
        << QStringList { "特等奖 大奖|2|1", "x|1|1" } << QStringList();
    // The largest values accepted; 100001 and 501 are turned away in the table's next rows.
    QTest::newRow("limits reached") << QByteArray("[1]\nName=a\nCount=100000\nPerDraw=500\n")
                                    << QStringList { "a|100000|500" } << QStringList();
    // An empty prize file is a valid list of no prizes and reports nothing, unlike an empty
    // names.csv.
    QTest::newRow("empty file") << QByteArray() << QStringList() << QStringList();

    // [01] is the number 1 again and so a repeat. [9] does not fit in 32 bits but is still
    // reported as over the limit, not as a bad number. A Count that is empty differs from one that
    // is missing, and [14] reports its three faults in one line. The message for [13] comes after
    // that for [15], because names are compared only once all sections have been read.
    QTest::newRow("every kind of bad section")
        << Utf8(u"[1]\nName=好\nCount=2\n"
                u"[abc]\nName=a\nCount=1\n"
                u"[0]\nName=b\nCount=1\n"
                u"[-4]\nName=c\nCount=1\n"
                u"[]\nName=d\nCount=1\n"
                u"[01]\nName=e\nCount=1\n"
                u"[2]\nCount=1\n"
                u"[3]\nName=  \nCount=1\n"
                u"[4]\nName=f\n"
                u"[5]\nName=g\nCount=0\n"
                u"[6]\nName=h\nCount=两个\n"
                u"[7]\nName=i\nCount=-3\n"
                u"[8]\nName=j\nCount=100001\n"
                u"[9]\nName=k\nCount=99999999999\n"
                u"[10]\nName=l\nCount=1\nPerDraw=0\n"
                u"[11]\nName=m\nCount=1\nPerDraw=501\n"
                u"[12]\nName=n\nCount=1\nPerDraw=1.5\n"
                u"[13]\nName=好\nCount=1\n"
                u"[14]\nCount=\nPerDraw=999\n"
                u"[15]\nName=o\nCount=4\n"
                u"[15]\nName=p\nCount=5\n")
        << QStringList { "好|2|1", "o|4|1" }
        << QStringList { "[abc]：节名不是 1 以上的整数", "[0]：节名不是 1 以上的整数",
               "[-4]：节名不是 1 以上的整数", "[]：节名不是 1 以上的整数",
               "[01]：与前面的 [1] 重复，只用前面的", "[2]：没有 Name", "[3]：没有 Name",
               "[4]：没有 Count", "[5]：Count 不是 1 以上的整数", "[6]：Count 不是 1 以上的整数",
               "[7]：Count 不是 1 以上的整数", "[8]：Count 超过 100000", "[9]：Count 超过 100000",
               "[10]：PerDraw 不是 1 以上的整数", "[11]：PerDraw 超过 500",
               "[12]：PerDraw 不是 1 以上的整数",
               "[14]：没有 Name；Count 不是 1 以上的整数；PerDraw 超过 500",
               "[15]：与前面的 [15] 重复，只用前面的", "[13]：Name 与 [1] 相同" };
    // First means the lower number, not the earlier place in the file, so the sections must be in
    // drawing order before names are compared.
    QTest::newRow("same name: the prize drawn first keeps it")
        << QByteArray("[2]\nName=x\nCount=1\n[1]\nName=x\nCount=2\n") << QStringList { "x|2|1" }
        << QStringList { "[2]：Name 与 [1] 相同" };
    // The first [1] takes the number even though it has no Count. The second is not used in its
    // place, so neither becomes a prize.
    QTest::newRow("a repeated section is left out even when the first is bad")
        << QByteArray("[1]\nName=x\n[1]\nName=y\nCount=2\n") << QStringList()
        << QStringList { "[1]：没有 Count", "[1]：与前面的 [1] 重复，只用前面的" };
    // Unreadable bytes cost the whole prize file here, where a names list loses just the row they
    // are in.
    QTest::newRow("neither UTF-8 nor GB18030")
        << QByteArray("[1]\nName=\xFF\xFF\nCount=1\n") << QStringList()
        << QStringList { "PRIZES.INI 不是 UTF-8 或 GB18030 编码的文本，奖项未使用" };
}

// PrizeRows keeps the list's order, so this checks the drawing order as well as the values.
void TestWinnerLists::prizesParse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, prizes);
    QFETCH(QStringList, problems);

    const TPrizeList list = Prizes::Parse(bytes);
    QVERIFY(list.present);
    QCOMPARE(PrizeRows(list.prizes), prizes);
    QCOMPARE(list.problems, problems);
}

// Writes a list to a path without a file, reads it back and compares, then writes shorter lists
// over it.
void TestWinnerLists::prizesWriteThenRead()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("设置/PRIZES.INI"));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("设置"))));

    // The names hold signs the file format uses itself: an equals sign, square brackets and a
    // leading semicolon. Each must come back as part of the name.
    const QList<TPrize> prizes { { QStringLiteral("特等奖 = 大奖"), 1, 1 },
        { QStringLiteral("[二等奖]"), 20, 5 }, { QStringLiteral("; 三等奖 %1"), 100000, 50 } };
    QString error;
    QVERIFY(Prizes::Write(path, prizes, &error));
    QVERIFY(error.isEmpty());

    const QByteArray written = TestFiles::Read(path);
    // A new file starts with the UTF-8 mark and has the platform's line ends.
    QVERIFY(written.startsWith("\xEF\xBB\xBF[1]" + Files::NewLine() + "Name="));
    // Three sections of four lines (number, Name, Count, PerDraw) and two blank lines between them
    // make 14.
    QCOMPARE(written.count(Files::NewLine()), 3 * 4 + 2);
    const TPrizeList read = Prizes::Read(path);
    QVERIFY(read.present);
    QCOMPARE(PrizeRows(read.prizes), PrizeRows(prizes));
    QVERIFY(read.problems.isEmpty());

    // A shorter list replaces the file whole: no section of the old one is left.
    QVERIFY(Prizes::Write(path, { { QStringLiteral("纪念奖"), 3, 2 } }));
    QCOMPARE(PrizeRows(Prizes::Read(path).prizes), QStringList { "纪念奖|3|2" });
    QVERIFY(Prizes::Write(path, {}));
    // With no prizes left the file stays, holding the mark alone, and is read as an empty list.
    QCOMPARE(TestFiles::Read(path), QByteArray("\xEF\xBB\xBF"));
    QVERIFY(Prizes::Read(path).prizes.isEmpty());
    // PRIZES.INI must be the one file in the folder after four writes, so nothing used while
    // saving may be left beside it.
    QCOMPARE(QDir(dir.filePath(QStringLiteral("设置"))).entryList(QDir::Files),
        QStringList { "PRIZES.INI" });
}

// Write does not simply replace an existing file: it fits the new list into the text already
// there. These rows fix what must survive (comments, unknown keys, sections that are no valid
// prize, the line ends) and when saving is refused. The edits use indexes from 0 into the list
// read, while the sections count from 1.
void TestWinnerLists::prizesWriteKeeps_data()
{
    QTest::addColumn<QByteArray>("before");
    // What the winners page does to the list read: "add name", "rename index name",
    // "forget index former-name", "remove index", "move index to", "count index n".
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<QByteArray>("after"); // empty: refused, the file left as it was
    QTest::addColumn<QString>("error"); // part of the error, when refused

    // Expected at the start of every saved file, including those that had no mark before.
    const QByteArray bom("\xEF\xBB\xBF");
    // Index 1 is the second prize, so only the Count in [2] differs afterwards.
    QTest::newRow("a file the page wrote: only the value changes")
        << bom + "[1]\nName=a\nCount=1\nPerDraw=1\n\n[2]\nName=b\nCount=2\nPerDraw=1\n"
        << QStringList { "count 1 5" }
        << bom + "[1]\nName=a\nCount=1\nPerDraw=1\n\n[2]\nName=b\nCount=5\nPerDraw=1\n"
        << QString();
    // The bad section [3] is not in the list read but keeps its text and its number, so the added
    // prize becomes [4]. The two good sections gain the PerDraw=1 they were read with, and a blank
    // line now stands before the new section.
    QTest::newRow("comment, unknown key and a bad section kept; a prize added")
        << Utf8(u"; 年会奖项\n[1]\nName=一等奖\nCount=1\nSponsor=某公司\n\n"
                u"[2]\nName=二等奖\nCount=2\n\n[3]\nName=三等奖\nCount=待定\n")
        << QStringList { "add 新奖项" }
        << bom
            + Utf8(u"; 年会奖项\n[1]\nName=一等奖\nCount=1\nSponsor=某公司\nPerDraw=1\n\n"
                   u"[2]\nName=二等奖\nCount=2\nPerDraw=1\n\n[3]\nName=三等奖\nCount=待定\n\n"
                   u"[4]\nName=新奖项\nCount=1\nPerDraw=1\n")
        << QString();
    // The list a, b, c becomes b, c, a. Number 3 is held by the bad section, so the prizes get 1,
    // 2 and 4. The comment \"; gold\" belongs to a's section and moves to [4] with it.
    QTest::newRow("moved: renumbered around the bad section, comments go along") << QByteArray(
        "[1]\n; gold\nName=a\nCount=1\n[2]\nName=b\nCount=1\n[3]\nCount=x\n"
        "[4]\nName=c\nCount=1\n") << QStringList { "move 0 2" }
                                                                                 << bom
            + "[1]\nName=b\nCount=1\nPerDraw=1\n\n[2]\nName=c\nCount=1\nPerDraw=1\n\n"
              "[3]\nCount=x\n\n[4]\n; gold\nName=a\nCount=1\nPerDraw=1\n" << QString();
    QTest::newRow("renamed: the former name written")
        << bom + Utf8(u"[1]\nName=一等奖\nCount=1\nPerDraw=1\n")
        << QStringList { "rename 0 iPhone" }
        << bom + Utf8(u"[1]\nName=iPhone\nCount=1\nPerDraw=1\nOldName1=一等奖\n") << QString();
    // The former names a, x get the present name b added and lose a, leaving x, b. The two OldName
    // lines are filled again in their places, and PerDraw, which was missing, goes to the end.
    QTest::newRow("renamed back to a former name")
        << QByteArray("[1]\nName=b\nCount=1\nOldName1=a\nOldName2=x\n")
        << QStringList { "rename 0 a" }
        << bom + "[1]\nName=a\nCount=1\nOldName1=x\nOldName2=b\nPerDraw=1\n"
        << QString();
    // One former name is left for two OldName lines. The second is emptied; left as it was, it
    // would give x a second time.
    QTest::newRow("a former name dropped: none is left over")
        << QByteArray("[1]\nName=b\nCount=1\nOldName1=a\nOldName2=x\n")
        << QStringList { "forget 0 a" }
        << bom + "[1]\nName=b\nCount=1\nOldName1=x\nOldName2=\nPerDraw=1\n"
        << QString();
    // The second [2] is no prize but a repeat of b's section. It goes along with b and takes its
    // new number 1, so it is still a repeat on the next read. It gets no PerDraw, as no prize of
    // the list stands behind it.
    QTest::newRow("a repeated section follows its prize")
        << QByteArray("[1]\nName=a\nCount=1\n[2]\nName=b\nCount=1\n[2]\nName=c\nCount=1\n")
        << QStringList { "move 1 0" }
        << bom
            + "[1]\nName=b\nCount=1\nPerDraw=1\n\n[1]\nName=c\nCount=1\n\n"
              "[2]\nName=a\nCount=1\nPerDraw=1\n"
        << QString();
    // [x] cannot take part in the numbering, so it is kept unchanged behind the numbered sections.
    QTest::newRow("a section with no number goes last")
        << QByteArray("[x]\nName=q\n[1]\nName=a\nCount=1\n") << QStringList { "count 0 2" }
        << bom + "[1]\nName=a\nCount=2\nPerDraw=1\n\n[x]\nName=q\n"
        << QString();
    // The comment \"; old\" goes with the removed prize, b moves up to [1] and c takes [2]. The
    // added section has the file's CRLF too, whatever the platform's own line end is.
    QTest::newRow("removed with its comments; CRLF kept")
        << QByteArray("[1]\r\n; old\r\nName=a\r\nCount=1\r\n[2]\r\nName=b\r\nCount=1\r\n")
        << QStringList { "remove 0", "add c" }
        << bom
            + "[1]\r\nName=b\r\nCount=1\r\nPerDraw=1\r\n\r\n[2]\r\nName=c\r\nCount=1\r\nPerDraw="
              "1\r\n"
        << QString();
    // The old bytes cannot simply be copied into the new file: the comment has to be decoded and
    // encoded again, or it would be unreadable beside the UTF-8 text.
    QTest::newRow("GB18030 written as UTF-8, its comment kept")
        << Gb18030(QStringLiteral("; 奖项\n[1]\nName=一等奖\nCount=1\n"))
        << QStringList { "count 0 2" }
        << bom + Utf8(u"; 奖项\n[1]\nName=一等奖\nCount=2\nPerDraw=1\n") << QString();
    // [2] is left out because its name equals that of [1]. Once that prize is called b, the name a
    // would be free and [2] would turn into a prize nobody added. The error names that section.
    QTest::newRow("refused: a section left out for its name would become a prize")
        << QByteArray("[1]\nName=a\nCount=1\n[2]\nName=a\nCount=3\n")
        << QStringList { "rename 0 b" } << QByteArray() << "[2]：Name 与 [1] 相同";
    // With the first [1] gone, the second would no longer be a repeat and b would appear in the
    // list by itself.
    QTest::newRow("refused: the repeat of a removed prize would take its place")
        << QByteArray("[1]\nName=a\nCount=1\n[1]\nName=b\nCount=1\n") << QStringList { "remove 0" }
        << QByteArray() << "[1]：与前面的 [1] 重复，只用前面的";
    // Text that cannot be decoded cannot be kept either, so the file stays untouched, although the
    // list read from it is empty and the new one has a prize.
    QTest::newRow("refused: neither UTF-8 nor GB18030")
        << QByteArray("; \xFF\xFF\n[1]\nName=a\nCount=1\n") << QStringList { "add b" }
        << QByteArray() << "不是 UTF-8 或 GB18030 编码的文本，奖项没有保存";
}

// Reads the file, applies the edits to the list in memory as the page would, writes it once, and
// then compares the file's bytes and what a new read gives.
void TestWinnerLists::prizesWriteKeeps()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, edits);
    QFETCH(QByteArray, after);
    QFETCH(QString, error);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PRIZES.INI"));
    TestFiles::Write(path, before);
    // The indexes in the edits count the prizes Read accepted, in drawing order, not the sections
    // in the file.
    QList<TPrize> prizes = Prizes::Read(path).prizes;
    for (const QString &edit : edits) {
        // The edits are cut at blanks, so names used in them cannot contain one.
        const QStringList word = edit.split(u' ');
        if (word[0] == QLatin1String("add")) {
            prizes.append({ word[1], 1, 1 });
        } else if (word[0] == QLatin1String("rename")) {
            TPrize &prize = prizes[word[1].toInt()];
            // The present name is saved before it is replaced, and the new name is then taken out
            // of the former ones, so that a prize is not listed as its own predecessor.
            prize.formerNames.append(prize.name);
            prize.formerNames.removeAll(word[2]);
            prize.name = word[2];
        } else if (word[0] == QLatin1String("forget")) {
            prizes[word[1].toInt()].formerNames.removeAll(word[2]);
        } else if (word[0] == QLatin1String("remove")) {
            prizes.removeAt(word[1].toInt());
        } else if (word[0] == QLatin1String("move")) {
            prizes.move(word[1].toInt(), word[2].toInt());
        } else {
            // Any other word counts as \"count\", the one edit left.
            prizes[word[1].toInt()].count = word[2].toInt();
        }
    }

    QString written;
    // The string receives Write's error text, not the file. A row without an expected error must
    // succeed, and one with an error must fail.
    QCOMPARE(Prizes::Write(path, prizes, &written), error.isEmpty());
    if (error.isEmpty()) {
        QCOMPARE(TestFiles::Read(path), after);
        // The bytes alone do not show that the result is understood again, so the list read back,
        // former names included, is compared with the one handed to Write.
        QCOMPARE(PrizeRows(Prizes::Read(path).prizes), PrizeRows(prizes));
    } else {
        QVERIFY2(written.contains(error), qPrintable(written));
        // A refusal must leave the old file byte for byte, not cut short or half written.
        QCOMPARE(TestFiles::Read(path), before);
    }
}

void TestWinnerLists::prizesReadAndWriteFailures()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    // No file means no prize list and nothing to report; present is what tells it from an empty
    // list.
    const TPrizeList missing = Prizes::Read(dir.filePath(QStringLiteral("PRIZES.INI")));
    QVERIFY(!missing.present);
    QVERIFY(missing.prizes.isEmpty());
    QVERIFY(missing.problems.isEmpty());

    // Write does not make the missing folder; it fails and names the full path.
    const QString inMissingFolder = dir.filePath(QStringLiteral("none/PRIZES.INI"));
    QString error;
    QVERIFY(!Prizes::Write(inMissingFolder, { { QStringLiteral("a"), 1, 1 } }, &error));
    QCOMPARE(error, "Unable to write to " + inMissingFolder);

    const QString big = dir.filePath(QStringLiteral("big.ini"));
    {
        QFile file(big);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[1]\nName=a\nCount=1\n");
        // The file begins with a valid prize and is stretched to one byte over 1 MB, so its size
        // alone decides that the prize is not used.
        QVERIFY(file.resize(1024 * 1024 + 1));
    }
    const TPrizeList tooBig = Prizes::Read(big);
    QVERIFY(tooBig.present);
    QVERIFY(tooBig.prizes.isEmpty());
    QCOMPARE(tooBig.problems, QStringList { big + " 太大（超过 1 MB），奖项未使用" });
}

// A prize's filled slots are its winning rows less its absent and void rows, and at least 0. A row
// under a former name counts for the prize that had it, unless another prize bears that name now.
// Prizes without rows do not appear in the result.
void TestWinnerLists::filled_data()
{
    using RecordRows = QList<std::pair<QString, QString>>;
    QTest::addColumn<QStringList>("prizes"); // name, then its former names, by '|'
    QTest::addColumn<RecordRows>("rows");
    QTest::addColumn<QStringList>("filled"); // prize=count, sorted

    QTest::newRow("none") << QStringList() << RecordRows() << QStringList();
    QTest::newRow("winners by prize")
        << QStringList { "一等奖", "二等奖" }
        << RecordRows { { "一等奖", kWon }, { "二等奖", kWon }, { "二等奖", kWon } }
        << QStringList { "一等奖=1", "二等奖=2" };
    // Won, won, absent, won: 1, 2, 1, 2.
    QTest::newRow("an absent row gives a slot back")
        << QStringList { "二等奖" }
        << RecordRows { { "二等奖", kWon }, { "二等奖", kWon }, { "二等奖", kAbsent },
               { "二等奖", kWon } }
        << QStringList { "二等奖=2" };
    QTest::newRow("a void row gives a slot back")
        << QStringList { "二等奖" }
        << RecordRows { { "二等奖", kWon }, { "二等奖", kWon }, { "二等奖", kVoid } }
        << QStringList { "二等奖=1" };
    // Rows drawn without a prize list have an empty prize name and are counted under it.
    QTest::newRow("no prize list")
        << QStringList() << RecordRows { { "", kWon }, { "", kWon } } << QStringList { "=2" };
    // The floor applies to the total: 1 won less 2 absent is -1, raised to 0. Stopping at 0 after
    // every row would give 0, 0, 1 and so a wrong result of 1.
    QTest::newRow("more absent than won never goes below none")
        << QStringList { "a" } << RecordRows { { "a", kAbsent }, { "a", kAbsent }, { "a", kWon } }
        << QStringList { "a=0" };
    QTest::newRow("other status ignored")
        << QStringList { "a" } << RecordRows { { "a", kWon }, { "a", "其他" } }
        << QStringList { "a=1" };
    QTest::newRow("a row of a prize not in the list counts under its own name")
        << QStringList { "a" } << RecordRows { { "gone", kWon } } << QStringList { "gone=1" };
    QTest::newRow("rows under a former name count for the renamed prize")
        << QStringList { "iPhone|一等奖" } << RecordRows { { "一等奖", kWon }, { "iPhone", kWon } }
        << QStringList { "iPhone=2" };
    // Name a gives 1 - 1 = 0, b gives 1 and c gives 1, together 2. The absent row frees a slot
    // although the prize now has another name.
    QTest::newRow("renamed twice, an absent row under the first name")
        << QStringList { "c|a|b" }
        << RecordRows { { "a", kWon }, { "b", kWon }, { "a", kAbsent }, { "c", kWon } }
        << QStringList { "c=2" };
    // A present name goes before a former one, so the row is not counted for x, which does not
    // even appear.
    QTest::newRow("a former name another prize has now counts for that one")
        << QStringList { "x|一等奖", "一等奖" } << RecordRows { { "一等奖", kWon } }
        << QStringList { "一等奖=1" };
    QTest::newRow("a former name of two prizes counts for the first") << QStringList { "x|old",
        "y|old" } << RecordRows { { "old", kWon } } << QStringList { "x=1" };
}

// Checks two ways to the same numbers: from all rows at once, and from the running counts a party
// keeps.
void TestWinnerLists::filled()
{
    using RecordRows = QList<std::pair<QString, QString>>;
    QFETCH(QStringList, prizes);
    // The type needs its alias because QFETCH is a macro, and the comma inside the pair would
    // split its arguments.
    QFETCH(RecordRows, rows);
    QFETCH(QStringList, filled);

    QList<TPrize> list;
    for (const QString &prize : prizes) {
        QStringList names = prize.split(u'|');
        // Braces evaluate their items from left to right, so the present name is taken off before
        // the rest of the list is passed as the former names.
        list.append({ names.takeFirst(), 1, 1, names });
    }
    // A hash has no fixed order, so the lines are sorted before they are compared.
    auto text = [](const QHash<QString, int> &counts) {
        QStringList lines;
        for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
            lines << it.key() + u'=' + QString::number(it.value());
        lines.sort();
        return lines;
    };
    QCOMPARE(text(Prizes::Filled(list, rows)), filled);

    // The party's rows count the same as they come, a draw at a time.
    QList<TWinnerRow> recordRows;
    for (const auto &[prize, status] : rows) {
        TWinnerRow row;
        row.prize = prize;
        row.status = status;
        recordRows.append(row);
    }
    TPartyRows party;
    // The first half arrives as the stored record, the rest as a later draw; three rows split into
    // 1 and 2. The counts must not depend on where the cut falls.
    party.Reset(recordRows.first(recordRows.size() / 2));
    party.Append(recordRows.sliced(recordRows.size() / 2));
    // The party counts by the name in each row. Former names are resolved only here, against the
    // list as it is now, so a rename needs no recount.
    QCOMPARE(text(Prizes::FilledFromCounts(list, party.PrizeCounts())), filled);
}

// The status words are 中奖 for won, 缺席 for absent and 作废 for void. Rows only ever get added:
// absence and voiding are later rows that refer back to an earlier win, and this table fixes which
// win they mark.
void TestWinnerLists::partyRows_data()
{
    // "status photo prize", oldest first; a draw's rows appended together, draws split by '/'.
    QTest::addColumn<QStringList>("draws");
    // per winning row, oldest first: 'a' absent, 'v' voided, '.' neither
    QTest::addColumn<QString>("absent");
    QTest::addColumn<QStringList>("winners"); // photos with a winning row, sorted

    QTest::newRow("none") << QStringList() << "" << QStringList();
    // p1 is marked absent but stays among the winners, so absence alone does not bring a photo
    // back into the pool.
    QTest::newRow("a later row marks the same photo and prize absent")
        << QStringList { "中奖 p1 A", "中奖 p2 A/缺席 p1 A" } << "a." << QStringList { "p1", "p2" };
    QTest::newRow("another prize's absent row marks nothing")
        << QStringList { "中奖 p1 A", "缺席 p1 B" } << "." << QStringList { "p1" };
    // An absent row reaches back, not forward: the third row is a new win and has no mark.
    QTest::newRow("a win after the absent row is not absent")
        << QStringList { "中奖 p1 A", "缺席 p1 A", "中奖 p1 A" } << "a." << QStringList { "p1" };
    QTest::newRow("an absent row before any win marks nothing")
        << QStringList { "缺席 p1 A", "中奖 p1 A" } << "." << QStringList { "p1" };
    QTest::newRow("a grid's rows together") << QStringList { "中奖 p1 A/中奖 p2 A/中奖 p3 A",
        "缺席 p2 A" } << ".a." << QStringList { "p1", "p2", "p3" };
    // Both first wins are taken back, so p1 is no longer a winner. p2 is one again through its
    // third, unmarked win.
    QTest::newRow("a voided draw's photos may win again") << QStringList { "中奖 p1 A/中奖 p2 A",
        "作废 p1 A/作废 p2 A", "中奖 p2 A" } << "vv." << QStringList { "p2" };
    // Of the two wins for prize A the later one is voided. The wins before it still hold, so p1
    // remains a winner.
    QTest::newRow("a void takes back only the newest win of its photo and prize")
        << QStringList { "中奖 p1 A", "中奖 p1 B", "中奖 p1 A", "作废 p1 A" } << "..v"
        << QStringList { "p1" };
    QTest::newRow("a void with nothing won to take back marks nothing")
        << QStringList { "作废 p1 A", "中奖 p1 A", "作废 p1 B" } << "." << QStringList { "p1" };
    // The win is absent first and void afterwards, and void is what shows. The second void row
    // finds no win left to take back.
    QTest::newRow("a voided absent winner comes back, once") << QStringList { "中奖 p1 A",
        "缺席 p1 A", "作废 p1 A", "作废 p1 A" } << "v" << QStringList {};
    QTest::newRow("an unknown status counts for nothing")
        << QStringList { "中奖 p1 A", "退回 p1 A" } << "." << QStringList { "p1" };
}

// Appends the rows draw by draw, so the marks are the ones kept up while a party runs, not ones
// worked out from the whole record at the end.
void TestWinnerLists::partyRows()
{
    QFETCH(QStringList, draws);
    QFETCH(QString, absent);
    QFETCH(QStringList, winners);

    TPartyRows party;
    party.Reset({});
    for (const QString &draw : draws) {
        QList<TWinnerRow> rows;
        for (const QString &line : draw.split(u'/')) {
            const QStringList fields = line.split(u' ');
            TWinnerRow row;
            row.status = fields[0];
            row.photo = fields[1] + QStringLiteral(".jpg");
            row.prize = fields[2];
            row.folder = QStringLiteral("/photos");
            rows.append(row);
        }
        party.Append(rows);
    }
    QString marks;
    // Won() gives the indexes of winning rows, and Voided and Absent are asked with the same
    // indexes. Voided comes first because a win can have been both.
    for (const qsizetype index : party.Won())
        marks += party.Voided(index) ? u'v' : party.Absent(index) ? u'a' : u'.';
    QCOMPARE(marks, absent);
    QStringList keys;
    for (const QString &photo : winners)
        keys << DrawPool::PhotoKey(QStringLiteral("/photos"), photo + QStringLiteral(".jpg"));
    // Compared as sets: a photo with several wins has one key, and the order does not matter.
    QCOMPARE(QSet<QString>(keys.cbegin(), keys.cend()), party.WinnerKeys());
}

// The result is the index of the first prize in drawing order that still has a free slot. The
// three prizes of the test have 4, 2 and 1.
void TestWinnerLists::current_data()
{
    using Filled = QHash<QString, int>;
    QTest::addColumn<Filled>("filled");
    QTest::addColumn<int>("current"); // -1 for none

    QTest::newRow("nothing drawn") << Filled() << 0;
    QTest::newRow("first partly filled") << Filled { { "三等奖", 3 } } << 0;
    QTest::newRow("first filled") << Filled { { "三等奖", 4 } } << 1;
    // More winners than slots also counts as filled, so 5 of 4 moves on.
    QTest::newRow("first over-filled, second filled")
        << Filled { { "三等奖", 5 }, { "二等奖", 2 } } << 2;
    // With 3 of 4 the first prize is current again, although both later ones are full.
    QTest::newRow("an absent winner reopens an earlier prize")
        << Filled { { "三等奖", 3 }, { "二等奖", 2 }, { "一等奖", 1 } } << 0;
    QTest::newRow("all filled") << Filled { { "三等奖", 4 }, { "二等奖", 2 }, { "一等奖", 1 } }
                                << -1;
}

void TestWinnerLists::current()
{
    using Filled = QHash<QString, int>;
    QFETCH(Filled, filled);
    QFETCH(int, current);

    const QList<TPrize> prizes { { QStringLiteral("三等奖"), 4, 2 },
        { QStringLiteral("二等奖"), 2, 1 }, { QStringLiteral("一等奖"), 1, 1 } };
    const std::optional<int> actual = Prizes::Current(prizes, filled);
    // No current prize is an empty optional, written as -1 in the table because a real index is at
    // least 0.
    QCOMPARE(actual.value_or(-1), current);
    QVERIFY(!Prizes::Current({}, filled).has_value());
}

// The size is the smaller of PerDraw and the free slots, but at least 1.
void TestWinnerLists::nextDrawSize_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("perDraw");
    QTest::addColumn<int>("filled");
    QTest::addColumn<int>("size");

    QTest::newRow("one at a time") << 5 << 1 << 0 << 1;
    QTest::newRow("per draw") << 10 << 4 << 0 << 4;
    // 10 - 8 leaves 2 slots, fewer than the 4 per draw.
    QTest::newRow("last draw takes the slots left") << 10 << 4 << 8 << 2;
    QTest::newRow("exactly the slots left") << 10 << 4 << 6 << 4;
    QTest::newRow("more per draw than the count") << 3 << 5 << 0 << 3;
    QTest::newRow("a slot given back") << 10 << 4 << 9 << 1;
    // No slot is free, yet the answer is 1 and not 0, so a filled prize can still be drawn once
    // more by choice.
    QTest::newRow("filled: still one") << 10 << 4 << 10 << 1;
    QTest::newRow("over-filled: still one") << 10 << 4 << 12 << 1;
}

void TestWinnerLists::nextDrawSize()
{
    QFETCH(int, count);
    QFETCH(int, perDraw);
    QFETCH(int, filled);
    QFETCH(int, size);

    QCOMPARE(Prizes::NextDrawSize({ QStringLiteral("奖"), count, perDraw }, filled), size);
}

// The line reads \"name  filled / count\". While winners are at rest it shows their prize,
// otherwise the next one, and once nothing is next it says that all prizes have been drawn.
void TestWinnerLists::prizeLine_data()
{
    using Filled = QHash<QString, int>;
    QTest::addColumn<Filled>("filled");
    QTest::addColumn<int>("current"); // -1: none
    QTest::addColumn<QString>("drawn"); // the prize of the winners at rest; empty: none
    QTest::addColumn<QString>("line");

    QTest::newRow("before the first draw: the next prize")
        << Filled {} << 0 << QString() << QStringLiteral("三等奖  0 / 4");
    // The current prize is already the second, but the winners on show belong to the first, so its
    // 4 / 4 stays up.
    QTest::newRow("at rest: the prize just drawn, not the next")
        << Filled { { "三等奖", 4 } } << 1 << QStringLiteral("三等奖")
        << QStringLiteral("三等奖  4 / 4");
    QTest::newRow("at rest on a chosen prize, the list's order back for the next")
        << Filled { { "一等奖", 1 } } << 0 << QStringLiteral("一等奖")
        << QStringLiteral("一等奖  1 / 1");
    QTest::newRow("the next draw started: the next prize")
        << Filled { { "三等奖", 4 } } << 1 << QString() << QStringLiteral("二等奖  0 / 2");
    QTest::newRow("the last prize at rest, every prize filled")
        << Filled { { "三等奖", 4 }, { "二等奖", 2 }, { "一等奖", 1 } } << -1
        << QStringLiteral("一等奖") << QStringLiteral("一等奖  1 / 1");
    QTest::newRow("every prize filled, nothing at rest")
        << Filled { { "三等奖", 4 }, { "二等奖", 2 }, { "一等奖", 1 } } << -1 << QString()
        << QStringLiteral("所有奖项已抽完");
    // 平板 is a former name of 二等奖, so the line finds that prize and shows its present name.
    QTest::newRow("drawn under a former name: the name it has now")
        << Filled { { "二等奖", 1 } } << 1 << QStringLiteral("平板")
        << QStringLiteral("二等奖  1 / 2");
    // A name that matches no present or former one is passed over as if nothing were at rest.
    QTest::newRow("drawn prize gone from the list: the next")
        << Filled {} << 0 << QStringLiteral("特别奖") << QStringLiteral("三等奖  0 / 4");
}

void TestWinnerLists::prizeLine()
{
    using Filled = QHash<QString, int>;
    QFETCH(Filled, filled);
    QFETCH(int, current);
    QFETCH(QString, drawn);
    QFETCH(QString, line);

    const QList<TPrize> prizes { { QStringLiteral("三等奖"), 4, 2 },
        { QStringLiteral("二等奖"), 2, 1, { QStringLiteral("平板") } },
        { QStringLiteral("一等奖"), 1, 1 } };
    // Turns the table's -1 back into the empty optional that LineText expects.
    const std::optional<int> next = current < 0 ? std::nullopt : std::optional<int>(current);
    QCOMPARE(Prizes::LineText(prizes, filled, next, drawn), line);
    // Without a prize list the stage has no prize line.
    QCOMPARE(Prizes::LineText({}, filled, std::nullopt, drawn), QString());
}

// Groups= limits a prize to some departments or groups, and Repeat= opens it to earlier winners.
// Without them a prize is for all and leaves earlier winners to the general setting.
void TestWinnerLists::prizeRules_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("prizes"); // name|groups|repeat
    QTest::addColumn<QStringList>("problems");

    // Both kinds of semicolon separate, blanks are trimmed, and empty or repeated entries go, with
    // the first order kept, as in the names list.
    QTest::newRow("groups and repeat")
        << Utf8(u"[1]\nName=a\nCount=1\nGroups= 研发部 ；销售部;;研发部\nRepeat=true\n")
        << QStringList { "a|研发部;销售部|1" } << QStringList();
    QTest::newRow("neither") << QByteArray("[1]\nName=a\nCount=1\n") << QStringList { "a||0" }
                             << QStringList();
    QTest::newRow("empty values mean neither")
        << QByteArray("[1]\nName=a\nCount=1\nGroups= ; \nRepeat=\n") << QStringList { "a||0" }
        << QStringList();
    QTest::newRow("Repeat=False") << QByteArray("[1]\nName=a\nCount=1\nRepeat=FALSE\n")
                                  << QStringList { "a||0" } << QStringList();
    // A value that is neither word is not taken as False: the prize is left out and reported, so
    // no draw runs under a rule nobody chose.
    QTest::newRow("a repeat rule that is no rule leaves the prize out")
        << Utf8(u"[1]\nName=a\nCount=1\nRepeat=是\n[2]\nName=b\nCount=1\n")
        << QStringList { "b||0" }
        << QStringList { QStringLiteral("[1]：Repeat 不是 True 或 False") };
}

// Checks the rules as parsed, after a write over the same file, and in a file made new.
void TestWinnerLists::prizeRules()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, prizes);
    QFETCH(QStringList, problems);

    const TPrizeList list = Prizes::Parse(bytes);
    QStringList rules;
    for (const TPrize &prize : list.prizes)
        rules << QStringLiteral("%1|%2|%3")
                     .arg(prize.name, Prizes::GroupsText(prize.groups))
                     .arg(int(prize.repeat));
    QCOMPARE(rules, prizes);
    QCOMPARE(list.problems, problems);

    // What is read is written back as it was meant, and read again the same.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PRIZES.INI"));
    TestFiles::Write(path, bytes);
    // In the row with the bad Repeat the list has only b. The bad section stays in the file and is
    // left out again on reading, so the sizes below still agree.
    QVERIFY(Prizes::Write(path, list.prizes));
    const QList<TPrize> again = Prizes::Read(path).prizes;
    // Must hold before the loop, which uses one index for both lists.
    QCOMPARE(again.size(), list.prizes.size());
    for (qsizetype i = 0; i < again.size(); ++i) {
        QCOMPARE(again[i].groups, list.prizes[i].groups);
        QCOMPARE(again[i].repeat, list.prizes[i].repeat);
    }
    // A prize given the rules on the page has them in the file; one without gets no keys.
    QList<TPrize> fresh { { QStringLiteral("x"), 1, 1 }, { QStringLiteral("y"), 2, 1 } };
    fresh[0].groups = { QStringLiteral("研发部"), QStringLiteral("销售部") };
    fresh[0].repeat = true;
    const QString other = dir.filePath(QStringLiteral("NEW.INI"));
    QVERIFY(Prizes::Write(other, fresh));
    const QString text = QString::fromUtf8(TestFiles::Read(other));
    QVERIFY(text.contains(QStringLiteral("Groups=研发部;销售部")));
    QCOMPARE(text.count(QStringLiteral("Groups=")), 1);
    QCOMPARE(text.count(QStringLiteral("Repeat=True")), 1);
    // One \"Repeat\" in the whole file shows that y did not get a Repeat=False either.
    QCOMPARE(text.count(QStringLiteral("Repeat")), 1);
}

// The lines are put into the first of two sections; the second has neither key.
void TestWinnerLists::prizeFiles_data()
{
    QTest::addColumn<QByteArray>("lines"); // of the prize's section, after Name= and Count=
    QTest::addColumn<QString>("music");
    QTest::addColumn<QString>("background");

    QTest::newRow("both") << Utf8(u"Music=Sounds/一等奖.wav\nBackground=Background/金色.png\n")
                          << QStringLiteral("Sounds/一等奖.wav")
                          << QStringLiteral("Background/金色.png");
    QTest::newRow("neither") << QByteArray() << QString() << QString();
    QTest::newRow("empty values mean neither")
        << QByteArray("Music=\nBackground=   \n") << QString() << QString();
    // The blanks and the tab at the ends are trimmed, the blank inside \"my music\" stays, and the
    // keys match in any case.
    QTest::newRow("blanks around go, blanks inside stay")
        << QByteArray("music =  my music/a b.wav  \nBACKGROUND=\t x.bmp\n")
        << QStringLiteral("my music/a b.wav") << QStringLiteral("x.bmp");
    // Inside a value, semicolon, hash, brackets, backslash and a second equals sign are plain
    // characters: the value runs from the first equals sign to the line's end.
    QTest::newRow("signs the file uses itself")
        << QByteArray("Music=C:\\Party\\[1];a#b=c.wav\nBackground=/srv/party/;bg.png\n")
        << QStringLiteral("C:\\Party\\[1];a#b=c.wav") << QStringLiteral("/srv/party/;bg.png");
    QTest::newRow("a folder's name is still a name")
        << QByteArray("Background=Background/\n") << QString() << QStringLiteral("Background/");
    QTest::newRow("the first of a repeated key")
        << QByteArray("Music=a.wav\nMusic=b.wav\n") << QStringLiteral("a.wav") << QString();
    // 100,000 characters of 3 bytes each are about 300 KB, far more than a usual path but below
    // the 1 MB at which Read turns a file away.
    const QString longName = QString(100000, u'长') + QStringLiteral(".wav");
    QTest::newRow("very long") << "Music=" + longName.toUtf8() + "\n" << longName << QString();
}

// Music= and Background= are read as written (whether the files serve is asked when the draws
// need them), written back as they were, and written only for a prize that has them.
void TestWinnerLists::prizeFiles()
{
    QFETCH(QByteArray, lines);
    QFETCH(QString, music);
    QFETCH(QString, background);

    // The second prize is there to show that a value does not reach the neighbouring section.
    const QByteArray bytes = "[1]\nName=a\nCount=1\n" + lines + "[2]\nName=b\nCount=1\n";
    const TPrizeList list = Prizes::Parse(bytes);
    QVERIFY(list.problems.isEmpty());
    QCOMPARE(list.prizes.size(), 2);
    QCOMPARE(list.prizes[0].music, music);
    QCOMPARE(list.prizes[0].background, background);
    QVERIFY(list.prizes[1].music.isEmpty() && list.prizes[1].background.isEmpty());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PRIZES.INI"));
    TestFiles::Write(path, bytes);
    QList<TPrize> prizes = list.prizes;
    std::swap(prizes[0], prizes[1]); // the keys go with their prize
    QVERIFY(Prizes::Write(path, prizes));
    QList<TPrize> again = Prizes::Read(path).prizes;
    QCOMPARE(again.size(), 2);
    QCOMPARE(again[1].music, music);
    QCOMPARE(again[1].background, background);
    QVERIFY(again[0].music.isEmpty() && again[0].background.isEmpty());
    // Only a section that had them has the keys: the other one gets none.
    const QByteArray written = TestFiles::Read(path);
    // The section keeps its lines as they were spelled. The count is case-sensitive, so for
    // \"music =\" both sides are 0: no second line in the usual spelling may be added. With a
    // repeated key both lines stay and both sides are 2.
    QCOMPARE(written.count("\nMusic="), lines.count("Music="));
    QCOMPARE(written.count("\nBackground="), lines.count("Background="));

    // Taken away on the page: none again.
    again[1].music.clear();
    again[1].background.clear();
    QVERIFY(Prizes::Write(path, again));
    for (const TPrize &prize : Prizes::Read(path).prizes)
        QVERIFY(prize.music.isEmpty() && prize.background.isEmpty());

    // A new list has the keys for the prizes that have them, and no others.
    QList<TPrize> fresh { { QStringLiteral("x"), 1, 1 }, { QStringLiteral("y"), 1, 1 } };
    fresh[0].music = music;
    fresh[0].background = background;
    const QString other = dir.filePath(QStringLiteral("NEW.INI"));
    QVERIFY(Prizes::Write(other, fresh));
    const QByteArray made = TestFiles::Read(other);
    // With no old text to keep, a key is written only when it has a value, so an empty one gives
    // no line.
    QCOMPARE(made.count("Music="), qsizetype(music.isEmpty() ? 0 : 1));
    QCOMPARE(made.count("Background="), qsizetype(background.isEmpty() ? 0 : 1));
    const QList<TPrize> read = Prizes::Read(other).prizes;
    QCOMPARE(read.size(), 2);
    QCOMPARE(read[0].music, music);
    QCOMPARE(read[0].background, background);
}

// The pool holds indexes into the photos a, b, c, d. exclude is the general setting that leaves
// winners out, and a prize's repeat overrides it. A person belongs if the department or one of the
// groups is among the prize's.
void TestWinnerLists::forPrize_data()
{
    QTest::addColumn<QString>("groups"); // the prize's Groups=; "-": no prize list
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<bool>("exclude");
    QTest::addColumn<QList<int>>("pool");

    // a: 研发部 and the group 抽奖组; b: 销售部; c: no row in the names list; d: 研发部, has won.
    QTest::newRow("no prize list") << "-" << false << false << QList<int> { 0, 1, 2, 3 };
    QTest::newRow("no prize list, winners left out")
        << "-" << false << true << QList<int> { 0, 1, 2 };
    QTest::newRow("a prize for all, winners left out")
        << "" << false << true << QList<int> { 0, 1, 2 };
    // The department has a and d; d has won, so only a is left.
    QTest::newRow("a department, winners left out")
        << "研发部" << false << true << QList<int> { 0 };
    QTest::newRow("a department, winners draw again")
        << "研发部" << false << false << QList<int> { 0, 3 };
    // exclude is on, but the prize is open to earlier winners, so d is back in.
    QTest::newRow("a department open to earlier winners")
        << "研发部" << true << true << QList<int> { 0, 3 };
    QTest::newRow("a group of the names list") << "抽奖组" << false << true << QList<int> { 0 };
    QTest::newRow("a department or a group")
        << "销售部;抽奖组" << false << true << QList<int> { 0, 1 };
    QTest::newRow("open to earlier winners, for all")
        << "" << true << true << QList<int> { 0, 1, 2, 3 };
    // An empty pool is a proper result. c, who has no row, is in no group either and can win only
    // prizes that are for all.
    QTest::newRow("nobody in the groups") << "财务部" << false << false << QList<int> {};
}

void TestWinnerLists::forPrize()
{
    QFETCH(QString, groups);
    QFETCH(bool, repeat);
    QFETCH(bool, exclude);
    QFETCH(QList<int>, pool);

    const QString folder = QStringLiteral("/party/照片");
    const QStringList photos { "a.jpg", "b.jpg", "c.jpg", "d.jpg" };
    TNamesList names;
    names.present = true;
    names.byPhoto.insert("a.jpg", { "张三", "研发部", { "抽奖组" } });
    names.byPhoto.insert("b.jpg", { "李四", "销售部", {} });
    names.byPhoto.insert("d.jpg", { "王五", "研发部", {} });
    const QSet<QString> winners { DrawPool::PhotoKey(folder, "d.jpg") };
    TPrize prize { QStringLiteral("奖"), 3, 1 };
    prize.groups = Prizes::SplitGroups(groups);
    prize.repeat = repeat;
    // A null prize stands for a party without a prize list: no groups and no repeat rule apply,
    // and only exclude counts.
    QCOMPARE(DrawPool::ForPrize(
                 folder, photos, winners, exclude, groups == "-" ? nullptr : &prize, names),
        pool);
}

// A prize for one department: only its people win, each as often as the others.
void TestWinnerLists::groupPrizeIsUniformOverItsMembers()
{
    const QString folder = QStringLiteral("/party");
    QStringList photos;
    TNamesList names;
    names.present = true;
    // Every third person, 0, 3 and so on to 27, is in 研发部: 10 of the 30.
    for (int i = 0; i < 30; ++i) {
        photos << QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        names.byPhoto.insert(photos.last(),
            { QStringLiteral("人%1").arg(i),
                i % 3 == 0 ? QStringLiteral("研发部") : QStringLiteral("销售部"), {} });
    }
    TPrize prize { QStringLiteral("研发奖"), 1, 1 };
    prize.groups = { QStringLiteral("研发部") };
    const QList<int> pool = DrawPool::ForPrize(folder, photos, {}, true, &prize, names);
    QCOMPARE(pool.size(), 10);

    // The fixed seed makes each run draw the same winners, so the check gives the same result
    // every time.
    QRandomGenerator random(20261218);
    QList<int> wins(photos.size(), 0);
    // DrawDistinct gives positions in the pool, which pool[position] turns into photo indexes. -1
    // avoids nobody. 30,000 draws of three make 90,000 wins, 9,000 expected for each of the ten.
    for (int draw = 0; draw < 30000; ++draw)
        for (const int position : DrawPool::DrawDistinct(int(pool.size()), 3, -1, random))
            ++wins[pool[position]];
    QList<int> memberWins;
    for (int i = 0; i < photos.size(); ++i) {
        if (i % 3 == 0)
            memberWins << wins[i];
        else
            QCOMPARE(wins[i], 0);
    }
    // Ten counts, so 9 degrees of freedom. Only members are passed: the zeros of the other twenty
    // would ruin the statistic.
    const double chi = ChiSquare(memberWins);
    QVERIFY2(chi < kChiSquare9At001, qPrintable(QStringLiteral("chi-square %1").arg(chi)));
}

// A key stands for a folder and a file name together, so the same file name in another folder is
// another photo.
void TestWinnerLists::photoKey_data()
{
    QTest::addColumn<QString>("folderA");
    QTest::addColumn<QString>("fileA");
    QTest::addColumn<QString>("folderB");
    QTest::addColumn<QString>("fileB");
    QTest::addColumn<bool>("same");

#ifdef Q_OS_WIN
    // Taken from the build platform and not from the program's comparison, so a change in that
    // comparison shows up here.
    const bool caseBlind = true;
#else
    const bool caseBlind = false;
#endif
    QTest::newRow("trailing separator") << "/p/照片/"
                                        << "a.jpg"
                                        << "/p/照片"
                                        << "a.jpg" << true;
    QTest::newRow("trailing separators") << "/p/photos//"
                                         << "a.jpg"
                                         << "/p/photos"
                                         << "a.jpg" << true;
    QTest::newRow("other file") << "/p/photos"
                                << "a.jpg"
                                << "/p/photos"
                                << "b.jpg" << false;
    // One folder's name begins with the other's, so comparing beginnings would not be enough.
    QTest::newRow("other folder") << "/p/photos"
                                  << "a.jpg"
                                  << "/p/photos2"
                                  << "a.jpg" << false;
    // Joined without a separator, both would read /p/ab.jpg; the keys must keep the two parts
    // distinct.
    QTest::newRow("folder and name split elsewhere") << "/p/a"
                                                     << "b.jpg"
                                                     << "/p"
                                                     << "ab.jpg" << false;
    QTest::newRow("file name case") << "/p/photos"
                                    << "A.JPG"
                                    << "/p/photos"
                                    << "a.jpg" << caseBlind;
    QTest::newRow("folder case") << "/p/Photos"
                                 << "a.jpg"
                                 << "/p/photos/"
                                 << "a.jpg" << caseBlind;
}

// Only whether the keys are equal is checked, which leaves their form open.
void TestWinnerLists::photoKey()
{
    QFETCH(QString, folderA);
    QFETCH(QString, fileA);
    QFETCH(QString, folderB);
    QFETCH(QString, fileB);
    QFETCH(bool, same);

    QCOMPARE(DrawPool::PhotoKey(folderA, fileA) == DrawPool::PhotoKey(folderB, fileB), same);
}

// The result is a list of indexes into the photos, in their order; the draw works with positions
// in that list.
void TestWinnerLists::eligible_data()
{
    QTest::addColumn<QStringList>("excluded"); // file names in the library's folder
    QTest::addColumn<QString>("otherFolder"); // one more excluded key, of that folder
    QTest::addColumn<QList<int>>("eligible");

    QTest::newRow("none left out") << QStringList() << QString() << QList<int> { 0, 1, 2, 3 };
    QTest::newRow("some left out")
        << QStringList { "b.jpg", "d.jpg" } << QString() << QList<int> { 0, 2 };
    // The excluded key is for a.jpg in another folder, so the library's own a.jpg stays in the
    // pool.
    QTest::newRow("winners of another folder stay in")
        << QStringList() << "/party/其他" << QList<int> { 0, 1, 2, 3 };
    QTest::newRow("all left out") << QStringList { "a.jpg", "b.jpg", "c.jpg", "d.jpg" } << QString()
                                  << QList<int>();
}

void TestWinnerLists::eligible()
{
    QFETCH(QStringList, excluded);
    QFETCH(QString, otherFolder);
    QFETCH(QList<int>, eligible);

    // The folder has a slash at its end here, while the excluded keys are made without one; the
    // photos must be recognised all the same.
    const QString folder = QStringLiteral("/party/照片/");
    QSet<QString> keys;
    for (const QString &name : excluded)
        keys.insert(DrawPool::PhotoKey(QStringLiteral("/party/照片"), name));
    if (!otherFolder.isEmpty())
        keys.insert(DrawPool::PhotoKey(otherFolder, QStringLiteral("a.jpg")));
    const QStringList photos { "a.jpg", "b.jpg", "c.jpg", "d.jpg" };
    QCOMPARE(DrawPool::Eligible(folder, photos, keys), eligible);
}

// avoid is a position in the pool, usually the one on show, or -1 for none.
void TestWinnerLists::drawDistinct_data()
{
    QTest::addColumn<int>("poolSize");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("avoid");

    QTest::newRow("one of many") << 12 << 1 << 5;
    QTest::newRow("several") << 12 << 5 << 0;
    // Five asked from six with one avoided takes exactly the other five.
    QTest::newRow("all but the one avoided") << 6 << 5 << 5;
    QTest::newRow("all: the one avoided comes last") << 6 << 6 << 2;
    QTest::newRow("more than the pool") << 4 << 9 << 1;
    QTest::newRow("nothing avoided") << 5 << 5 << -1;
    QTest::newRow("avoid past the pool") << 5 << 3 << 7;
    // With a single entry there is nothing else to choose, so the avoided one must be drawn;
    // avoiding may not leave the result empty.
    QTest::newRow("pool of one") << 1 << 3 << 0;
    QTest::newRow("empty pool") << 0 << 3 << -1;
    QTest::newRow("none asked") << 5 << 0 << 1;
    QTest::newRow("a few of a large pool") << 100000 << 50 << 99999;
}

void TestWinnerLists::drawDistinct()
{
    QFETCH(int, poolSize);
    QFETCH(int, count);
    QFETCH(int, avoid);

    const int expected = std::max(0, std::min(count, poolSize));
    // Avoiding has a meaning only for a position inside the pool and when there is another one to
    // take instead.
    const bool avoidable = avoid >= 0 && avoid < poolSize && poolSize > 1;
    QRandomGenerator random(42);
    // The generator goes on from run to run, so the 300 runs try different picks while the whole
    // test stays repeatable.
    for (int run = 0; run < 300; ++run) {
        const QList<int> drawn = DrawPool::DrawDistinct(poolSize, count, avoid, random);
        QCOMPARE(drawn.size(), expected);
        QSet<int> seen;
        for (int i = 0; i < drawn.size(); ++i) {
            QVERIFY2(drawn[i] >= 0 && drawn[i] < poolSize, qPrintable(QString::number(drawn[i])));
            QVERIFY(!seen.contains(drawn[i]));
            seen.insert(drawn[i]);
            // The avoided one only when nothing else is left: last, and only then.
            if (avoidable && drawn[i] == avoid)
                QCOMPARE(i, poolSize - 1);
        }
    }
}

// Also shows that the order within a draw is fair: a method that favours some positions for the
// first place could still be even over all three.
void TestWinnerLists::drawDistinctIsUniform()
{
    // Three winners from ten with the one shown last avoided: at each of the three places every
    // one of the other nine is equally likely.
    constexpr int kPool = 10, kAvoid = 4, kCount = 3, kDraws = 27000;
    QRandomGenerator random(2026);
    QList<QList<int>> byPlace(kCount, QList<int>(kPool, 0));
    for (int draw = 0; draw < kDraws; ++draw) {
        const QList<int> drawn = DrawPool::DrawDistinct(kPool, kCount, kAvoid, random);
        QCOMPARE(drawn.size(), kCount);
        for (int place = 0; place < kCount; ++place)
            ++byPlace[place][drawn[place]];
    }
    for (int place = 0; place < kCount; ++place) {
        // Three from ten leaves enough others, so the avoided position may not come up even once.
        QCOMPARE(byPlace[place][kAvoid], 0);
        QList<int> others = byPlace[place];
        // Without it nine counts remain, which is 8 degrees of freedom. Its zero would otherwise
        // count as a huge deviation.
        others.removeAt(kAvoid);
        const double chi = ChiSquare(others);
        QVERIFY2(chi < kChiSquare8At001,
            qPrintable(QStringLiteral("place %1: chi-square %2").arg(place).arg(chi)));
    }
}

// Checks the whole way from the excluded winners through the pool to the ticking draw, where
// DrawIndex is called once per tick.
void TestWinnerLists::winnersAreUniformOverTheEligible()
{
    // The draw as the window runs it: every tick picks uniformly from the pool, never the photo
    // on show; the photo on show when the draw stops wins, and stays on show for the next draw.
    const QString folder = QStringLiteral("/party/照片/");
    QStringList photos;
    for (int i = 1; i <= 12; ++i)
        photos << QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
    // Three of the twelve photos are left out, so nine are in the pool. The gaps at 2, 6 and 11
    // make pool positions differ from photo indexes, and a mix-up of the two would show.
    const QList<int> excludedIndexes { 2, 6, 11 };
    QSet<QString> excluded;
    for (int i : excludedIndexes)
        excluded.insert(DrawPool::PhotoKey(folder, photos[i]));
    const QList<int> pool = DrawPool::Eligible(folder, photos, excluded);
    QCOMPARE(pool.size(), 9);

    QRandomGenerator random(20261217);
    QList<int> wins(photos.size(), 0);
    // A position in the pool, or -1 while nothing is on show. It lives outside the loop because
    // each draw starts from the last winner.
    int last = -1;
    for (int draw = 0; draw < 60000; ++draw) {
        // The upper bound is excluded: 5 to 60 ticks. At least one tick is needed or last could
        // still be -1 as an index. As a tick cannot repeat the photo on show, the start affects
        // the result, but that influence shrinks to an eighth with each tick and is about 1 in
        // 33,000 after five.
        const int ticks = random.bounded(5, 61);
        for (int tick = 0; tick < ticks; ++tick)
            last = DrawLogic::DrawIndex(int(pool.size()), last, random);
        ++wins[pool[last]];
    }

    QList<int> eligibleWins;
    for (int i = 0; i < photos.size(); ++i) {
        if (excludedIndexes.contains(i))
            QCOMPARE(wins[i], 0);
        else
            eligibleWins << wins[i];
    }
    // 60,000 wins over nine photos are about 6,667 each, and nine counts mean 8 degrees of
    // freedom.
    const double chi = ChiSquare(eligibleWins);
    QVERIFY2(chi < kChiSquare8At001, qPrintable(QStringLiteral("chi-square %1").arg(chi)));
}

// Runs the tests with a core application only, so no display is needed. The moc file has to be
// included below because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestWinnerLists)
#include "tst_winnerlists.moc"
