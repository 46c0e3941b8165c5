#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include "core/versiontext.h"
#include "platform/elfversion.h"
#include "testsupport.h"

namespace
{

QString ProbePath(const QString &name)
{
    QString file = name;
    file.replace('.', '_');
    return QString::fromUtf8(TAVEL_VERSION_PROBES "/versionprobe_") + file
        + QString::fromUtf8(TAVEL_EXE_SUFFIX);
}

QString TextOf(const std::optional<TFileVersion> &version)
{
    return version ? FormatVersionText(*version) : QStringLiteral("<none>");
}

// A small ELF file written field by field, so each row can break exactly one thing the reader
// relies on. Layout: header, section name table, record, section header table
// (null, ".tavel_version", ".shstrtab").
struct TElfFixture {
    bool is64 = true;
    bool bigEndian = false;
    // The length is given because the text contains zero bytes. It is made of 1 zero, 14
    // characters and a zero, then 9 characters and a zero: 26 bytes, with the names starting at
    // offsets 1 and 16.
    QByteArray names = QByteArray("\0.tavel_version\0.shstrtab\0", 26);
    quint32 recordName = 1;
    quint32 recordType = 1; // PROGBITS
    quint32 words[13] = { 0xFEEF04BDu, 0x00010000u, 0x00020001u, 0x00030004u, 0x00020001u,
        0x00030004u, 0x3Fu, 0, 0, 1, 0, 0, 0 };
    // An empty field means that Build() fills in the correct value. A row sets one to write
    // something else there, without moving the real data.
    std::optional<quint64> recordOffset, recordSize, tableOffset, namesSize;
    std::optional<quint32> count, entrySize, namesIndex, firstSize, firstLink;

    QByteArray Build() const
    {
        const int headerSize = is64 ? 64 : 52;
        const int shdrSize = is64 ? 64 : 40;
        const int namesAt = headerSize;
        // The record is aligned to 4 bytes and the section table to 8. In the 64-bit file the
        // names end at 90, so the record starts at 92 and the table at 144; in the 32-bit file the
        // places are 80 and 136.
        const int recordAt = (namesAt + int(names.size()) + 3) & ~3;
        const int tableAt = (recordAt + 52 + 7) & ~7;
        QByteArray file(tableAt + 3 * shdrSize, '\0');

        // Writes the low bytes of value in the file's byte order. For 0x0102 in two bytes,
        // big-endian stores 01 then 02 and little-endian 02 then 01.
        auto put = [&](int at, int width, quint64 value) {
            for (int i = 0; i < width; ++i) {
                const int shift = bigEndian ? 8 * (width - 1 - i) : 8 * i;
                file[at + i] = char((value >> shift) & 0xFF);
            }
        };
        // Offsets and sizes are 8 bytes wide in ELF64 and 4 in ELF32, where put() drops the upper
        // half: the huge offset of the rows below becomes 0xFFFFFFF0.
        const int word = is64 ? 8 : 4;
        // The literal is split because E is a hexadecimal digit and would otherwise be read as
        // part of the \x7F escape.
        file.replace(0, 4,
            "\x7F"
            "ELF");
        // Byte 4 gives the class, 2 for 64-bit, and byte 5 the byte order, 2 for big-endian. The
        // reader needs both before it can make sense of any later field.
        file[4] = char(is64 ? 2 : 1);
        file[5] = char(bigEndian ? 2 : 1);
        file[6] = 1;
        put(16, 2, 2); // executable
        put(is64 ? 0x28 : 0x20, word, tableOffset.value_or(tableAt));
        put(is64 ? 0x3A : 0x2E, 2, entrySize.value_or(shdrSize));
        put(is64 ? 0x3C : 0x30, 2, count.value_or(3));
        put(is64 ? 0x3E : 0x32, 2, namesIndex.value_or(2));

        file.replace(namesAt, names.size(), names);
        for (int i = 0; i < 13; ++i)
            put(recordAt + 4 * i, 4, words[i]);

        // Fills in the fields that matter here; the rest of the section header stays zero from the
        // file's creation. The offsets differ between the classes because the address-sized fields
        // do.
        auto section = [&](int index, quint32 name, quint32 type, quint64 offset, quint64 size,
                           quint32 link) {
            const int at = tableAt + index * shdrSize;
            put(at, 4, name);
            put(at + 4, 4, type);
            put(at + (is64 ? 24 : 16), word, offset);
            put(at + (is64 ? 32 : 20), word, size);
            put(at + (is64 ? 40 : 24), 4, link);
        };
        // The first header is normally all zero. ELF uses its size and link for the section count
        // and the name table index when these do not fit in the file header.
        section(0, 0, 0, 0, firstSize.value_or(0), firstLink.value_or(0));
        section(
            1, recordName, recordType, recordOffset.value_or(recordAt), recordSize.value_or(52), 0);
        section(2, 16, 3, namesAt, namesSize.value_or(quint64(names.size())), 0);
        return file;
    }
};

} // namespace

// The probes cover the whole way from a built executable to the text. The fixture images cover
// rules that a normal build would not break, and the last two tests cut and alter a real
// executable.
class TestVersion : public QObject
{
    Q_OBJECT
private slots:
    void versionText_data();
    void versionText();
    void executablesWithoutRecord_data();
    void executablesWithoutRecord();
    void nonAsciiPath();
    void elfLayouts_data();
    void elfLayouts();
    void truncatedExecutable();
    void damagedHeaders();
};

// The executables are built with these file versions by the same means as the program itself.
void TestVersion::versionText_data()
{
    QTest::addColumn<QString>("probe");
    QTest::addColumn<QString>("expected");
    // The release follows the minor number directly, the build never shows, and the numbers are
    // unsigned 16-bit ones.
    const std::pair<const char *, const char *> rows[] = {
        { "2.0.0.0", "2.00" },
        { "2.1.3.4", "2.13" },
        { "1.10.0.0", "1.100" },
        { "3.2.15.9", "3.215" },
        { "0.0.0.0", "0.00" },
        { "65535.65535.65535.65535", "65535.6553565535" },
    };
    // The version doubles as the row's name, so a failure says which probe it concerns.
    for (const auto &[probe, expected] : rows)
        QTest::newRow(probe) << QString::fromLatin1(probe) << QString::fromLatin1(expected);
}

void TestVersion::versionText()
{
    QFETCH(QString, probe);
    QFETCH(QString, expected);
    // Without this check a probe that was not built would look like an executable without a
    // record.
    QVERIFY2(QFile::exists(ProbePath(probe)), qPrintable(ProbePath(probe)));
    QCOMPARE(TextOf(ReadFileVersion(ProbePath(probe))), expected);
}

// With write set, the test creates the file with the given content; otherwise the path is used as
// it is found, which may be nowhere.
void TestVersion::executablesWithoutRecord_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("write");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("executable built without record") << ProbePath("none") << false << QByteArray();
    QTest::newRow("missing file") << "missing/tavelmira" << false << QByteArray();
    // Joined to the temporary folder, "." is that folder itself: it exists but cannot be read as a
    // file.
    QTest::newRow("folder") << "." << false << QByteArray();
    QTest::newRow("empty file") << "empty" << true << QByteArray();
    QTest::newRow("text file") << "readme.txt" << true << QByteArray("not a program\n");
    // The bare record outside any ELF section: only the section the build writes counts.
    QByteArray record(52, '\0');
    // The signature, the structure number and a version of 2.0 are all valid here, so the missing
    // section is the sole reason to refuse the record.
    qToLittleEndian<quint32>(0xFEEF04BDu, record.data());
    qToLittleEndian<quint32>(0x00010000u, record.data() + 4);
    qToLittleEndian<quint32>(0x00020000u, record.data() + 8);
    QTest::newRow("bare record") << "record.bin" << true << QByteArray("MZ\0\0", 4) + record;
#ifdef Q_OS_UNIX
    // The device delivers zeros without end, so reading it to the end would never finish.
    QTest::newRow("character device") << "/dev/zero" << false << QByteArray();
#endif
}

void TestVersion::executablesWithoutRecord()
{
    QFETCH(QString, path);
    QFETCH(bool, write);
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = QDir::isAbsolutePath(path) ? path : dir.filePath(path);
    if (write)
        TestFiles::Write(file, content);
    QCOMPARE(TextOf(ReadFileVersion(file)), QStringLiteral("<none>"));
}

void TestVersion::nonAsciiPath()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The folder name has Chinese characters and a blank, so a path that is converted wrongly on
    // the way to the file fails here.
    const QString copy = dir.filePath(QStringLiteral("抽奖 软件/tavelmira"));
    TestFiles::Write(copy, TestFiles::Read(ProbePath("3.2.15.9")));
    QCOMPARE(TextOf(ReadFileVersion(copy)), QStringLiteral("3.215"));
}

void TestVersion::elfLayouts_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<QString>("expected");

    for (const bool is64 : { true, false })
        for (const bool bigEndian : { false, true }) {
            TElfFixture f;
            f.is64 = is64;
            f.bigEndian = bigEndian;
            const QByteArray name = QByteArray(is64 ? "ELF64" : "ELF32")
                + (bigEndian ? " big-endian" : " little-endian");
            QTest::newRow(name.constData()) << f.Build() << "2.13";
        }

    // Applies one change to a fresh fixture of each class, so both field layouts are tested. The
    // row name ends in 64 or 32 to tell them apart.
    auto row = [](const char *name, const QString &expected,
                   const std::function<void(TElfFixture &)> &change) {
        for (const bool is64 : { true, false }) {
            TElfFixture f;
            f.is64 = is64;
            change(f);
            QTest::newRow(qPrintable(QString::fromLatin1(name) + (is64 ? " 64" : " 32")))
                << f.Build() << expected;
        }
    };
    const QString none = QStringLiteral("<none>");
    // Sixteen below 2^64: adding a 64-byte header wraps round to 48, so a bounds check made on the
    // plain sum would let it through.
    const quint64 huge = 0xFFFFFFFFFFFFFFF0ull;
    // A count of 0 in the file header means that the real one, 3, is in the first section header's
    // size.
    row("section count kept in the first header", "2.13", [](TElfFixture &f) {
        f.count = 0;
        f.firstSize = 3;
    });
    // The index 0xFFFF is ELF's sign that the real one is in the first section header's link.
    row("name table index kept in the first header", "2.13", [](TElfFixture &f) {
        f.namesIndex = 0xFFFF;
        f.firstLink = 2;
    });
    // Changing the leading dot gives "Xtavel_version", a name of the same length that must not
    // match.
    row("no version section", none, [](TElfFixture &f) { f.names[1] = 'X'; });
    // Index 14 is the closing n, so the name ends early as ".tavel_versio"; a mere beginning of
    // the right name is not enough.
    row("similar section name", none, [](TElfFixture &f) { f.names[14] = '\0'; });
    row("section table past the end", none, [](TElfFixture &f) { f.tableOffset = 1u << 20; });
    row("section table at an overflowing offset", none,
        [&](TElfFixture &f) { f.tableOffset = huge; });
    row("no section table", none, [](TElfFixture &f) { f.tableOffset = 0; });
    // 0xFEFF is the largest count that ELF allows in the file header itself; so many section
    // headers go far beyond the end of this small image.
    row("section count past the end", none, [](TElfFixture &f) { f.count = 0xFEFF; });
    row("extended section count past the end", none, [](TElfFixture &f) {
        f.count = 0;
        f.firstSize = 0xFFFFFFFFu;
    });
    // Here the first header's size is 0 as well, so no larger count is hidden there.
    row("no sections", none, [](TElfFixture &f) { f.count = 0; });
    row("section header too small", none, [](TElfFixture &f) { f.entrySize = 8; });
    row("name table index out of range", none, [](TElfFixture &f) { f.namesIndex = 7; });
    row("name past the name table", none, [](TElfFixture &f) { f.recordName = 0xFFFFFFF0u; });
    // The table ends at offset 10 while the name runs from 1 to 14, so the rest of it lies
    // outside, although the bytes are there in the file.
    row("name runs past the name table", none, [](TElfFixture &f) { f.namesSize = 10; });
    row("record past the end", none, [](TElfFixture &f) { f.recordOffset = 1u << 20; });
    row("record at an overflowing offset", none, [&](TElfFixture &f) { f.recordOffset = huge; });
    row("record size overflows", none, [&](TElfFixture &f) { f.recordSize = huge; });
    // One byte short of the 52 that the record needs.
    row("record section too small", none, [](TElfFixture &f) { f.recordSize = 51; });
    // Type 8 is a section that takes no bytes in the file, so whatever lies at its offset is not
    // its content.
    row("record section takes no room", none, [](TElfFixture &f) { f.recordType = 8; });
    // The signature with its four bytes reversed, as it would look if read in the wrong byte
    // order.
    row("wrong signature", none, [](TElfFixture &f) { f.words[0] = 0xBD04EFFEu; });
    row("unknown record structure", none, [](TElfFixture &f) { f.words[1] = 0x00020000u; });

    QByteArray badClass = TElfFixture().Build();
    // ELF knows the classes 1 and 2, and the byte orders 1 and 2 in the next byte. Any other value
    // leaves the layout unknown.
    badClass[4] = 3;
    QTest::newRow("unknown ELF class") << badClass << none;
    QByteArray badOrder = TElfFixture().Build();
    badOrder[5] = 0;
    QTest::newRow("unknown byte order") << badOrder << none;
    QTest::newRow("ELF magic alone") << QByteArray("\x7F"
                                                   "ELF")
                                     << "<none>";
    QTest::newRow("nothing") << QByteArray() << none;
}

void TestVersion::elfLayouts()
{
    QFETCH(QByteArray, image);
    QFETCH(QString, expected);
    QCOMPARE(TextOf(FindElfFileVersion(image)), expected);
}

// The section headers are at the end of an executable, so every cut-off copy has lost part of
// them: none may be read, nor read past its end.
void TestVersion::truncatedExecutable()
{
    const QByteArray whole = TestFiles::Read(ProbePath("2.1.3.4"));
    QVERIFY(!whole.isEmpty());
    // The whole file must give its version first; otherwise the loop below would pass on a file
    // that holds no record at all.
    QCOMPARE(TextOf(FindElfFileVersion(whole)), QStringLiteral("2.13"));
    // The loop starts at length 0, so the empty input is covered, and stops one byte short of the
    // whole file.
    for (qsizetype length = 0; length < whole.size(); ++length) {
        // A copy of exactly the prefix, so a read past it lands outside the buffer.
        const QByteArray prefix(whole.constData(), length);
        if (FindElfFileVersion(prefix))
            QFAIL(qPrintable(QStringLiteral("a record read from the first %1 bytes").arg(length)));
    }

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString cut = dir.filePath("tavelmira");
    // The same cut is tried once through the path-taking function, on a file that ends halfway.
    TestFiles::Write(cut, whole.left(whole.size() / 2));
    QCOMPARE(TextOf(ReadFileVersion(cut)), QStringLiteral("<none>"));
}

// Every byte of the file header and the section header table set to a few values in turn. The
// executable holds one record, so whatever is found can only be that one.
void TestVersion::damagedHeaders()
{
    const QByteArray whole = TestFiles::Read(ProbePath("3.2.15.9"));
    // The offset 0x28 read below holds the section table's position in the 64-bit layout alone, so
    // the class is checked first.
    QVERIFY(whole.size() > 64 && whole[4] == 2); // the build makes 64-bit executables here
    // The offset is stored in the file's own byte order, which need not be that of the machine
    // running the test.
    const quint64 tableOffset = whole[5] == 2
        ? qFromBigEndian<quint64>(whole.constData() + 0x28)
        : qFromLittleEndian<quint64>(whole.constData() + 0x28);
    QVERIFY(tableOffset > 0 && tableOffset < quint64(whole.size()));

    QList<qsizetype> positions;
    for (qsizetype i = 0; i < 64; ++i)
        positions << i;
    // Runs to the end of the file, which covers the section table and whatever may follow it.
    for (qsizetype i = qsizetype(tableOffset); i < whole.size(); ++i)
        positions << i;

    // Counts the altered copies that still read correctly. There are four tries for each position
    // and more than a quarter of them must succeed, so a reader that refused everything would fail
    // the test.
    int found = 0;
    for (const qsizetype at : std::as_const(positions))
        for (const char value : { '\0', '\x01', '\x7F', '\xFF' }) {
            QByteArray damaged = whole;
            // Where the byte already has this value the copy is unchanged and simply counts as
            // found.
            damaged[at] = value;
            const QString text = TextOf(FindElfFileVersion(damaged));
            // Two results are accepted, the true version or none. Any other text means that the
            // reader took other bytes for the record.
            if (text == QLatin1String("3.215"))
                ++found;
            else if (text != QLatin1String("<none>"))
                QFAIL(qPrintable(QStringLiteral("byte %1 set to %2 gave %3")
                                     .arg(at)
                                     .arg(int(uchar(value)))
                                     .arg(text)));
        }
    // Most bytes (addresses, flags, other sections' fields) do not matter to the reader.
    QVERIFY(found > positions.size());
}

// This main function creates no GUI application, so these tests run without a display.
QTEST_GUILESS_MAIN(TestVersion)
#include "tst_version.moc"
