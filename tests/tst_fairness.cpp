// Whether the winners are spread over the departments as a fair draw spreads them: the chi-square
// tail against published critical values, the test over departments, and the PDF report for the
// organisers, written from a record and read back as its text and as a picture.

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "core/fairness.h"
#include "core/sealeddraw.h"
#include "draw/fairnessreport.h"
#include "draw/party.h"
#include "testsupport.h"

using Counts = QHash<QString, int>;

namespace
{

// The program run as an auditor runs it, with no display: its exit status and what it said on
// stderr.
std::pair<int, QString> RunReport(const QStringList &arguments)
{
    // The program runs as a child process, so its argument handling, exit status and messages are
    // checked as a user meets them. Both -1 results mean that there is no usable exit status; the
    // tests expect 0, 1 or 2, so neither can pass for an expected answer.
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without these two variables the child cannot take over the X display or the Qt platform
    // plugin chosen for the test run, and has to start with what it picks itself.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(TAVEL_DIST_DIR "/tavelmira"), arguments);
    // This is false as well when the program could not be started at all, for instance because it
    // is not in the folder, so that case also ends as "did not finish".
    if (!program.waitForFinished(60000))
        return { -1, QStringLiteral("did not finish") };
    // After a crash exitCode() has no meaning, so a crash becomes -1 before the code is looked at.
    return { program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
        QString::fromUtf8(program.readAllStandardError()) };
}

} // namespace

// Qt Test runs the private slots in this order; a slot ending in _data fills the table for the
// slot it is named after, which then runs once per row.
class TestFairness : public QObject
{
    Q_OBJECT
private slots:
    void chiSquareTail_data();
    void chiSquareTail();
    void byDepartment_data();
    void byDepartment();
    void reportFromARecord_data();
    void reportFromARecord();
    void reportRefusesWhatIsNoRecord();
    void reportCarriesTheSeal();
    void commandLineSaysWhatIsWrong_data();
    void commandLineSaysWhatIsWrong();
};

void TestFairness::chiSquareTail_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("degrees");
    QTest::addColumn<double>("p");
    // Critical values of the chi-square distribution, as statistics tables print them.
    QTest::newRow("1 degree, 5 %") << 3.841459 << 1 << 0.05;
    QTest::newRow("2 degrees, 5 %") << 5.991465 << 2 << 0.05;
    QTest::newRow("3 degrees, 1 %") << 11.344867 << 3 << 0.01;
    QTest::newRow("4 degrees, 95 %") << 0.710723 << 4 << 0.95;
    QTest::newRow("10 degrees, 1 %") << 23.209251 << 10 << 0.01;
    QTest::newRow("50 degrees, 1 %") << 76.153891 << 50 << 0.01;
    QTest::newRow("1 degree, 0.1 %") << 10.827566 << 1 << 0.001;
    // With no deviation at all, any draw is at least as far off, so the tail is the whole
    // distribution.
    QTest::newRow("nothing off") << 0.0 << 3 << 1.0;
    // For 2 degrees the tail is exp(-x/2), here exp(-100). Computed as 1 minus the lower part it
    // would come out as 0 in a double, so this row demands that the tail itself is computed.
    QTest::newRow("far off") << 200.0 << 2 << 3.720076e-44;
}

void TestFairness::chiSquareTail()
{
    QFETCH(double, x);
    QFETCH(int, degrees);
    QFETCH(double, p);
    const double got = Fairness::ChiSquareP(x, degrees);
    // The tolerance is relative to p: 0.000005 for p = 0.05, but about 3.7e-48 for the row far
    // off, where a fixed tolerance would accept 0.
    QVERIFY2(std::abs(got - p) <= 1e-4 * p,
        qPrintable(QStringLiteral("%1 instead of %2").arg(got).arg(p)));
}

void TestFairness::byDepartment_data()
{
    QTest::addColumn<Counts>("headcount");
    QTest::addColumn<Counts>("wins");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<int>("degrees");

    QTest::newRow("as many wins as people")
        << Counts { { "研发部", 50 }, { "销售部", 50 } }
        << Counts { { "研发部", 10 }, { "销售部", 10 } } << "与随机抽取相符" << 1;
    // 20 winners among 120 people make the expected wins 15, 1.67 and 3.33. The squared deviations
    // over these add up to about 1.17, which is ordinary for 2 degrees. People without a
    // department count as a group of their own, hence 2 degrees and not 1.
    QTest::newRow("a small department lucky within chance")
        << Counts { { "研发部", 90 }, { "财务部", 10 }, { "", 20 } }
        << Counts { { "研发部", 14 }, { "财务部", 3 }, { "", 3 } } << "与随机抽取相符" << 2;
    // A department missing from the wins has won 0 times and still counts: 10 wins are expected
    // for each, so the statistic is 100/10 + 100/10 = 20, far above the 10.83 that chance exceeds
    // once in a thousand draws.
    QTest::newRow("every win to one half")
        << Counts { { "研发部", 50 }, { "销售部", 50 } } << Counts { { "研发部", 20 } }
        << "偏离随机，需核查" << 1;
    // From here on the rows cannot be tested; they expect 0 degrees and a verdict that gives the
    // reason, not a probability.
    QTest::newRow("no winner yet") << Counts { { "研发部", 50 }, { "销售部", 50 } } << Counts()
                                   << "还没有中奖者，无法检验" << 0;
    QTest::newRow("one department") << Counts { { "研发部", 50 } } << Counts { { "研发部", 5 } }
                                    << "名单中不足两个部门，无法检验" << 0;
    // No headcount means no expected wins for this department, so its win cannot be weighed
    // against chance.
    QTest::newRow("a winner of no listed department")
        << Counts { { "研发部", 50 }, { "销售部", 50 } }
        << Counts { { "研发部", 5 }, { "后勤部", 1 } } << "有中奖者不在名单的部门中，无法检验" << 0;
}

void TestFairness::byDepartment()
{
    // The alias Counts is needed here: the comma in QHash<QString, int> would split the macro's
    // arguments.
    QFETCH(Counts, headcount);
    QFETCH(Counts, wins);
    QFETCH(QString, verdict);
    QFETCH(int, degrees);
    const Fairness::TTest test = Fairness::ByDepartment(headcount, wins);
    QCOMPARE(test.verdict, verdict);
    QCOMPARE(test.degrees, degrees);
    int winners = 0;
    for (const Fairness::TDepartment &department : test.departments) {
        // These checks hold for the untestable rows too: the departments' wins must add up to the
        // total, and the expected wins must lie within the range given for chance.
        winners += department.wins;
        QVERIFY(department.low <= department.expected && department.expected <= department.high);
    }
    QCOMPARE(winners, test.winners);
    // The expected wins share out the winners by headcount.
    double expected = 0;
    for (const Fairness::TDepartment &department : test.departments)
        expected += department.expected;
    // The sum is compared for real tests alone, marked by degrees above 0. The shares are
    // fractions, such as 1.67 and 3.33 above, so a rounding error is allowed.
    if (test.degrees > 0)
        QVERIFY(std::abs(expected - test.winners) < 1e-9);
}

void TestFairness::reportFromARecord_data()
{
    QTest::addColumn<int>("sales"); // wins of 销售部; 研发部 wins the rest of 20
    QTest::addColumn<QString>("verdict");
    QTest::newRow("even") << 10 << "与随机抽取相符";
    QTest::newRow("biased") << 0 << "偏离随机，需核查";
}

// A party of 20 winners from a folder of 40 people in two departments of 20.
void TestFairness::reportFromARecord()
{
    QFETCH(int, sales);
    QFETCH(QString, verdict);
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    // A missing tool fails the test, so a run that never looked into the PDF cannot count as
    // passed.
    if (pdftotext.isEmpty() || pdftoppm.isEmpty())
        QFAIL("poppler-utils (pdftotext, pdftoppm) are not installed: scripts/setup installs them");

    QTemporaryDir dir;
    const QString photos = dir.filePath(QStringLiteral("photos"));
    // The record holds winners alone, so this list is where the departments of the people who did
    // not win are written down; without them there is no headcount to test against.
    QByteArray names = "照片,姓名,部门\r\n";
    QByteArray record = WinnersCsv::Header();
    for (int i = 0; i < 40; ++i) {
        const QString photo = QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        const QString department = i % 2 ? QStringLiteral("销售部") : QStringLiteral("研发部");
        TestFiles::WriteJpeg(photos + u'/' + photo, 8, 8, Qt::red);
        names += QStringLiteral("%1,员工%2,%3\r\n").arg(photo).arg(i).arg(department).toUtf8();
        // 研发部 are the even photos, 销售部 the odd ones.
        const bool wins = i % 2 ? i / 2 < sales : i / 2 < 20 - sales;
        // i / 2 numbers the people within their department. With sales = 10 the photos p00 to p19
        // win, ten from each department; with sales = 0 all the even ones win, p00 to p38. Both
        // make 20 winners. The last value of the row, 40, is the pool size that the report has to
        // print below.
        if (wins)
            record += WinnersCsv::Line(
                { QStringLiteral("2026-12-18T20:00:00+08:00"), QStringLiteral("三等奖"),
                    QStringLiteral("员工%1").arg(i), department, photo, photos, kWon, 40 });
    }
    TestFiles::Write(photos + QStringLiteral("/names.csv"), names);
    // The command is given no path but the record's, so the settings written below lie in a folder
    // next to Records, where they can be found from it.
    const QString recordFile = dir.filePath(QStringLiteral("Records/winners.csv"));
    TestFiles::Write(recordFile, record);
    TestFiles::Write(dir.filePath(QStringLiteral("Setting/PRIZES.INI")),
        QStringLiteral("[1]\nName=三等奖\nCount=20\nPerDraw=20\n").toUtf8());

    // From the command line, with no display, as an auditor runs it.
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    const auto [status, said]
        = RunReport({ QStringLiteral("--report"), recordFile, QStringLiteral("-o"), pdf });
    // The biased record must give 0 as well: the status tells whether the report could be made
    // from the record, while the verdict on fairness stands in the report.
    QVERIFY2(status == 0, qPrintable(said));

    QProcess text;
    // The "-" sends the text to standard output, so no second file has to be read.
    text.start(pdftotext, { pdf, QStringLiteral("-") });
    QVERIFY(text.waitForFinished(60000));
    const QString words = QString::fromUtf8(text.readAllStandardOutput());
    // The verdict is looked for together with its label, so the same words elsewhere in the report
    // would not do.
    QVERIFY2(words.contains(QStringLiteral("结论：") + verdict), qPrintable(words));
    QVERIFY(words.contains(QStringLiteral("卡方检验")));
    QVERIFY(words.contains(QStringLiteral("三等奖：20 人中奖，各轮候选人数 40")));

    // The text of a PDF can be extracted even if its letters are not visible on the page, so the
    // page is also drawn and looked at.
    QProcess picture;
    // With -singlefile the tool draws one page and adds just the suffix to the name given, which
    // makes page.png; otherwise a page number would be part of the name.
    picture.start(pdftoppm,
        { QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"),
            QStringLiteral("-singlefile"), pdf, dir.filePath("page") });
    QVERIFY(picture.waitForFinished(60000));
    const QImage page(dir.filePath(QStringLiteral("page.png")));
    QVERIFY(!page.isNull());
    // Each pixel darker than middle grey adds 1.
    int ink = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            ink += qGray(page.pixel(x, y)) < 128;
    QVERIFY2(ink > 500, qPrintable(QString::number(ink))); // letters on the page, not a blank one
}

void TestFairness::reportRefusesWhatIsNoRecord()
{
    QTemporaryDir dir;
    FairnessReport::TInput input;
    QString error;
    QVERIFY(!FairnessReport::FromRecord(dir.filePath(QStringLiteral("none.csv")), &input, &error));
    QVERIFY(error.contains(QStringLiteral("无法读取")));
    // Far more than any party: refused before it is read.
    QFile huge(dir.filePath(QStringLiteral("huge.csv")));
    // One byte over the limit is the smallest size that must be refused. resize() sets the length
    // without any data being written here.
    QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(FairnessReport::kMaxRecordBytes + 1));
    huge.close();
    QVERIFY(!FairnessReport::FromRecord(huge.fileName(), &input, &error));
    QVERIFY(error.contains(QStringLiteral("MB")));
    // A file of garbage reads as a record of no rows: the report says there is no winner.
    TestFiles::Write(dir.filePath(QStringLiteral("noise.csv")), QByteArray(4096, '\xFF'));
    QVERIFY(FairnessReport::FromRecord(dir.filePath(QStringLiteral("noise.csv")), &input, &error));
    QVERIFY(input.rows.isEmpty());
    QVERIFY(FairnessReport::Write(dir.filePath(QStringLiteral("r.pdf")), input, &error));
    // A report where it cannot be written says so.
    QVERIFY(!FairnessReport::Write(
        dir.filePath(QStringLiteral("missing/folder/r.pdf")), input, &error));
    // The error must come from the failed writing; input is still the usable, empty record read
    // above.
    QVERIFY(error.startsWith(QStringLiteral("Unable to write to")));
}

// A sealed party's report: the commitment always, the seed only once revealed, the check of every
// draw.
void TestFairness::reportCarriesTheSeal()
{
    QTemporaryDir dir;
    const TInstallation installation(dir.filePath(QStringLiteral("tavelmira")));
    const QString photos = dir.filePath(QStringLiteral("photos"));
    for (const char *name : { "a.jpg", "b.jpg", "c.jpg" })
        TestFiles::WriteJpeg(photos + u'/' + QLatin1String(name), 8, 8, Qt::red);
    TParty party(installation);
    party.Read();
    TSeal seal;
    QString error;
    // The draw has to be sealed before its winner is known: the seed, the draw number and the pool
    // in seal decide who wins.
    QVERIFY2(party.SealNextDraw({ "a.jpg", "b.jpg", "c.jpg" }, &seal, &error), qPrintable(error));
    TWinnerRow row;
    row.time = QStringLiteral("2026-12-18T20:00:00+08:00");
    // The position counts within seal.pool, the list that the digest below is taken from, so the
    // photo is looked up there and not in the list passed in.
    row.photo = row.name
        = seal.pool.at(SealedDraw::Winners(seal.seed, seal.draw, int(seal.pool.size()), 1).first());
    row.folder = photos;
    row.status = kWon;
    row.poolSize = 3;
    // The number and the digest tie the row to its sealed pool; the check of the draws compares
    // them, so they must come from the same seal as the winner.
    row.draw = seal.draw;
    row.poolDigest = SealedDraw::PoolDigest(seal.pool);
    QVERIFY(party.Write({ row }));

    FairnessReport::TInput input;
    QVERIFY(FairnessReport::FromRecord(party.FileName(), &input, &error));
    QCOMPARE(input.commitment, SealedDraw::Commitment(seal.seed));
    // The draw is already checked with OK at this point, yet the seed itself stays out of the
    // report until it is revealed.
    QVERIFY(input.seed.isEmpty());
    QVERIFY2(input.checked.contains(QStringLiteral("第 1 轮：OK")),
        qPrintable(input.checked.join('\n')));
    QVERIFY(party.RevealSeed(&error));
    // The same input is filled again from the same record, so the revealing alone accounts for the
    // seed that now appears.
    QVERIFY(FairnessReport::FromRecord(party.FileName(), &input, &error));
    QCOMPARE(input.seed, SealedDraw::SeedText(seal.seed));
}

void TestFairness::commandLineSaysWhatIsWrong_data()
{
    QTest::addColumn<QByteArray>("record"); // "-": no record file at all
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");
    QTest::addColumn<bool>("written"); // the report is there all the same
    // The row names a photo folder that does not exist, and the clean record below must still give
    // status 0.
    const QByteArray row = WinnersCsv::Line({ QStringLiteral("2026-12-18T20:00:00+08:00"),
        QStringLiteral("三等奖"), QStringLiteral("张三"), QStringLiteral("研发部"),
        QStringLiteral("p1.jpg"), QStringLiteral("/nowhere"), kWon, 3 });
    // Every text contains the empty string, so this row makes no demand on stderr.
    QTest::newRow("clean") << WinnersCsv::Header() + row << 0 << QString() << true;
    // The first 20 bytes of a row are no complete row. The good row before them still goes into a
    // report, and status 1 warns that something was left out.
    QTest::newRow("a torn last line") << WinnersCsv::Header() + row + row.first(20) << 1
                                      << QStringLiteral("不能使用的行") << true;
    QTest::newRow("noise") << QByteArray(4096, '\x01') << 1 << QStringLiteral("没有一行可用")
                           << true;
    QTest::newRow("no record") << QByteArray("-") << 1 << QStringLiteral("无法读取") << false;
}

// Whatever the record, a clear line and a status that says whether the report can be trusted.
void TestFairness::commandLineSaysWhatIsWrong()
{
    QFETCH(QByteArray, record);
    QFETCH(int, status);
    QFETCH(QString, said);
    QFETCH(bool, written);
    QTemporaryDir dir;
    const QString recordFile = dir.filePath(QStringLiteral("Records/winners.csv"));
    // For "-" not even the Records folder is made.
    if (record != "-")
        TestFiles::Write(recordFile, record);
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    const auto [exit, stderrText]
        = RunReport({ QStringLiteral("--report"), recordFile, QStringLiteral("-o"), pdf });
    QCOMPARE(exit, status);
    QVERIFY2(stderrText.contains(said), qPrintable(stderrText));
    // Status 1 stands both for a report with reservations and for no report at all, so the file is
    // checked separately.
    QCOMPARE(QFileInfo::exists(pdf), written);
    // A wrong call has its own status, 2, whatever state the record is in.
    QCOMPARE(RunReport({ QStringLiteral("--report"), recordFile }).first, 2); // no -o
}

// A GUI application is needed although the program runs on its own: reportRefusesWhatIsNoRecord
// writes a PDF inside this process, and Qt needs one for the fonts.
QTEST_MAIN(TestFairness)
#include "tst_fairness.moc"
