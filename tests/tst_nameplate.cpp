// The name plate's text set in its box: smaller letters down to a floor, then the name over the
// department, and only then a cut; by a measure of whole letters, and by the plate's own font on
// every stage from 1024x768 to 3840x2160.

#include <QFontDatabase>
#include <QFontMetrics>
#include <QTest>

#include <cmath>

#include "core/framing.h"
#include "core/platetext.h"
#include "widgets/nameplate.h"

Q_DECLARE_METATYPE(TPlateText)

namespace
{

// Every letter one em wide, a space half of one, the isolates nothing; a line 5/4 of the letters
// high.
TTextMeasure Ems()
{
    return {
        [](const QString &line, int pixels) {
            double ems = 0;
            for (const QChar c : line)
                ems += c == QChar(0x2068) || c == QChar(0x2069) ? 0 : c == u' ' ? 0.5 : 1;
            return int(std::ceil(ems * pixels));
        },
        [](int pixels) { return pixels * 5 / 4; },
    };
}

// The people of the trial: short names, long departments, a long name, a name alone, Latin.
const QList<TPlateText> kPeople = {
    { QStringLiteral("张伟"), QStringLiteral("人力资源部") },
    { QStringLiteral("欧阳建国"), QStringLiteral("市场营销与品牌部") },
    { QStringLiteral("李娜"), QStringLiteral("信息技术中心") },
    { QStringLiteral("阿卜杜热合曼·买买提"), QStringLiteral("人力资源部") },
    { QStringLiteral("王芳"), QString() },
    { QStringLiteral("Alexandra Papadopoulou"), QStringLiteral("Finance") },
};

const QList<QSize> kStages = { QSize(1024, 768), QSize(1280, 720), QSize(1366, 768),
    QSize(1280, 1024), QSize(1690, 1013), QSize(1920, 1080), QSize(2560, 1440), QSize(3840, 2160) };

} // namespace

class TestNamePlate : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void linesIsolateEachField();
    void fitByTheRule_data();
    void fitByTheRule();
    void fitsEveryStage_data();
    void fitsEveryStage();
};

void TestNamePlate::initTestCase()
{
    // The stage's Chinese letters come from the CJK font scripts/setup installs.
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("WenQuanYi Micro Hei")));
}

// The name and the department each in an isolate, on one line or on two; a name alone is one.
void TestNamePlate::linesIsolateEachField()
{
    const QString fsi(QChar(0x2068)), pdi(QChar(0x2069));
    const TPlateText person { QStringLiteral("A\u202EBC"), QStringLiteral("研发部") };
    QCOMPARE(PlateText::Lines(person, false),
        QStringList { fsi + person.name + pdi + "  " + fsi + person.department + pdi });
    QCOMPARE(PlateText::Lines(person, true),
        QStringList({ fsi + person.name + pdi, fsi + person.department + pdi }));
    const TPlateText alone { QStringLiteral("王芳"), QString() };
    QCOMPARE(PlateText::Lines(alone, true), QStringList { fsi + alone.name + pdi });
}

void TestNamePlate::fitByTheRule_data()
{
    // Letters designed at 40 pixels (floor 24) in a plate 60 high, by the em measure: "张伟 研发部"
    // is 6 ems wide, the padding one letter.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("department");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("cut");
    const QString name = QStringLiteral("张伟"), department = QStringLiteral("研发部");
    const QString longName = QStringLiteral("阿卜杜热合曼买买提甲");
    QTest::newRow("room to spare: as designed")
        << name << department << QSize(400, 60) << 40 << 1 << false;
    QTest::newRow("exactly as wide: as designed")
        << name << department << QSize(280, 60) << 40 << 1 << false;
    QTest::newRow("a little narrow: smaller")
        << name << department << QSize(250, 60) << 35 << 1 << false;
    QTest::newRow("down to the floor on one line")
        << name << department << QSize(168, 60) << 24 << 1 << false;
    QTest::newRow("below it: two lines")
        << name << department << QSize(167, 60) << 24 << 2 << false;
    QTest::newRow("two lines, larger letters where the plate is high")
        << name << department << QSize(167, 90) << 36 << 2 << false;
    QTest::newRow("a name alone shrinks, then is cut")
        << longName << QString() << QSize(263, 60) << 24 << 1 << true;
    QTest::newRow("a name alone at the floor")
        << longName << QString() << QSize(264, 60) << 24 << 1 << false;
    QTest::newRow("two lines still too wide: cut on two")
        << longName << department << QSize(200, 60) << 24 << 2 << true;
    QTest::newRow("a plate too low for two lines: cut on one")
        << name << department << QSize(150, 40) << 24 << 1 << true;
}

void TestNamePlate::fitByTheRule()
{
    QFETCH(QString, name);
    QFETCH(QString, department);
    QFETCH(QSize, box);
    QFETCH(int, pixels);
    QFETCH(int, lines);
    QFETCH(bool, cut);
    const TPlateText text { name, department };
    const TPlateFit fit = PlateText::Fit(text, box, 40, Ems());
    QCOMPARE(fit.textPixels, pixels);
    QCOMPARE(fit.lines, PlateText::Lines(text, lines == 2));
    QCOMPARE(fit.cut, cut);
    QCOMPARE(PlateText::Fits(fit.lines, fit.textPixels, box, Ems()), !cut);
}

void TestNamePlate::fitsEveryStage_data()
{
    QTest::addColumn<QSize>("stage");
    QTest::addColumn<TPlateText>("person");
    for (const QSize &stage : kStages)
        for (const TPlateText &person : kPeople)
            QTest::addRow("%dx%d %s", stage.width(), stage.height(), qPrintable(person.name))
                << stage << person;
}

// Each person on the single winner's plate and on the plates of grids of 5, 10 and 20, with the
// plate's own font: letters between the floor and the design, set by the rule, and whole
// wherever the floor on two lines allows; never smaller on the single plate than in a grid.
void TestNamePlate::fitsEveryStage()
{
    QFETCH(QSize, stage);
    QFETCH(TPlateText, person);
    const QFont base = QApplication::font();
    const TTextMeasure measure = NamePlate::Measure(base);
    const int target = Framing::NamePlateTextPixels(stage);
    const int floor = PlateText::FloorPixels(target);
    const int plateHeight = Framing::NamePlateHeight(stage);
    const TPlateFit single
        = PlateText::Fit(person, QSize(stage.width(), plateHeight), target, measure);
    for (const int count : { 1, 5, 10, 20 }) {
        const QSize box = count == 1
            ? QSize(stage.width(), plateHeight)
            : Framing::GridCells(stage, stage.height() / 10, count, QSize(4, 3), plateHeight)
                  .first()
                  .plate.size();
        const TPlateFit fit = PlateText::Fit(person, box, target, measure);
        const QByteArray where = QByteArray::number(count) + " on the stage";
        QVERIFY2(fit.textPixels >= floor && fit.textPixels <= target, where);
        QVERIFY2(single.textPixels >= fit.textPixels, where);
        const QStringList one = PlateText::Lines(person, false);
        const QStringList two = PlateText::Lines(person, true);
        // One line as large as it goes; two only when one line at the floor is too wide; a cut
        // only when two lines at the floor are too.
        if (fit.lines == one && fit.textPixels < target && !fit.cut)
            QVERIFY2(!PlateText::Fits(one, fit.textPixels + 1, box, measure), where);
        if (fit.lines.size() == 2)
            QVERIFY2(!PlateText::Fits(one, floor, box, measure), where);
        QCOMPARE(fit.cut,
            !PlateText::Fits(one, floor, box, measure)
                && !PlateText::Fits(two, floor, box, measure));
        if (fit.cut)
            continue;
        // Whole as the painter sets it: no line it would end with "…", all lines in the plate.
        const QFontMetrics metrics(NamePlate::Font(base, fit.textPixels));
        const int room = box.width() - 2 * PlateText::PaddingPixels(fit.textPixels);
        for (const QString &line : fit.lines)
            QVERIFY2(metrics.elidedText(line, Qt::ElideRight, room) == line, where);
        QVERIFY2(int(fit.lines.size()) * metrics.height() <= box.height(), where);
    }
    // The trial's plates: a name of up to ten letters on a grid of 5, and a department beside a
    // short name on a grid of 10 from 1280x1024 up, are whole.
    const QSize five = Framing::GridCells(stage, stage.height() / 10, 5, QSize(4, 3), plateHeight)
                           .first()
                           .plate.size();
    if (person.name.size() <= 10)
        QVERIFY(!PlateText::Fit(person, five, target, measure).cut);
    if (stage.width() >= 1280 && person.name.size() <= 4 && !person.department.isEmpty()) {
        const QSize ten
            = Framing::GridCells(stage, stage.height() / 10, 10, QSize(4, 3), plateHeight)
                  .first()
                  .plate.size();
        QVERIFY(!PlateText::Fit(person, ten, target, measure).cut);
    }
}

QTEST_MAIN(TestNamePlate)
#include "tst_nameplate.moc"
