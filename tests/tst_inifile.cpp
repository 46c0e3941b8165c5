/*
 * Checks TIniFile against real files on disk: which value a read picks from odd or damaged text,
 * which exact bytes a write leaves behind, and how an object that stays open keeps up with changes
 * made elsewhere. A function whose name ends in _data fills a table, and the test of the same name
 * runs once per row, fetching the columns by name and type. Files are prepared and compared as raw
 * bytes through TestFiles, not through the class under test, so line ends, byte-order marks and
 * spacing count too.
 */
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include "core/errors.h"
#include "core/inifile.h"
#include "testsupport.h"

namespace
{

// Line end of lines added to a file that has none yet.
#ifdef Q_OS_WIN
const QByteArray NewEol = "\r\n";
#else
const QByteArray NewEol = "\n";
#endif

} // namespace

class TestIniFile : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void readString_data();
    void readString();
    void readInteger_data();
    void readInteger();
    void readFromFolderPathGivesDefault();

    void writeString_data();
    void writeString();
    void writesInOrderIntoNewFile();
    void failedWrite_data();
    void failedWrite();

    void readSeesOutsideEdits();
    void readSeesEditBetweenTwoReads_data();
    void readSeesEditBetweenTwoReads();
    void readSeesWriteOfAnotherObject();

private:
    // Owns the folder on disk: replacing it deletes the old folder with its contents, so a path
    // built from it holds for one test row only.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path; // in a folder with a Chinese name, as the program's folder may have
};

// Qt Test calls this by its name before each test function and before each data row, so no row
// sees files left by another.
void TestIniFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Must exist before a test writes through TIniFile, which fails on a missing folder instead of
    // creating it, as failedWrite() expects.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("抽奖 设置")));
    // Sets the path only. The file stays absent until a test writes it, which the rows with exists
    // set to false rely on.
    m_path = m_dir->filePath(QStringLiteral("抽奖 设置/OPTIONS.INI"));
}

void TestIniFile::readString_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const auto row = [](const char *name, const QByteArray &content, const QString &section,
                         const QString &key, const QString &expected) {
        QTest::newRow(name) << true << content << section << key << expected;
    };
    // Must match the default that readString() passes. A row expecting it says that the key was
    // not found, while an expected empty string says that it was found without a value.
    const QString def = QStringLiteral("<default>");
    QTest::newRow("missing file") << false << QByteArray() << "General"
                                  << "k" << def;
    row("empty file", "", "General", "k", def);
    row("missing section", "[Photo]\nk=1\n", "General", "k", def);
    row("missing key", "[General]\nother=1\n", "General", "k", def);
    row("key of another section", "[Photo]\nk=photo\n[General]\nj=1\n", "General", "k", def);
    row("key before any section", "k=1\n[General]\n", "General", "k", def);
    row("plain", "[General]\nk=value\n", "General", "k", "value");
    row("no final line break", "[General]\nk=value", "General", "k", "value");
    row("byte-order mark", "\xEF\xBB\xBF[General]\nk=v\n", "General", "k", "v");
    // Only the mark at the very start of the file is dropped; the same three bytes after '=' must
    // survive the trimming of blanks. The \xBF escape ends here because 'v' is not a hex digit; a
    // value starting with a to f would be read as part of the escape.
    row("U+FEFF starting a value is the value's own", "\xEF\xBB\xBF[General]\nk=\xEF\xBB\xBFv\n",
        "General", "k", QStringLiteral("\uFEFFv"));
    row("CRLF", "[General]\r\nk=v\r\nj=w\r\n", "General", "k", "v");
    // Asks for the second key, so a reader that took the whole text for a single line would fail.
    row("lone CR", "[General]\rk=v\rj=w\r", "General", "j", "w");
    row("blanks around names and '='", "  [ General ]  \n\t k \t=  two words \t\n", "General", "k",
        "two words");
    row("names ignore case", "[GENERAL]\nBolBkMusic=True\n", "general", "bolbkmusic", "True");
    row("value keeps its case", "[General]\nk=tRUE\n", "General", "k", "tRUE");
    row("Chinese value", QStringLiteral("[General]\nstrPhotosPath=D:\\年会\\照片\\\n").toUtf8(),
        "General", "strPhotosPath", QStringLiteral("D:\\年会\\照片\\"));
    row("empty value is not missing", "[General]\nk=\n", "General", "k", "");
    row("value holding '='", "[General]\nk=a=b\n", "General", "k", "a=b");
    row("quotes are part of the value", "[General]\nk=\"x\"\n", "General", "k", "\"x\"");
    row("comments are not keys", "[General]\n;k=1\n#k=2\n", "General", "k", def);
    row("first duplicate wins", "[General]\nk=1\nk=2\n", "General", "k", "1");
    // The search must go on past the first [General], which lacks k, skip the k of [Photo] and
    // resume at the second [General].
    row("repeated section header", "[General]\na=1\n[Photo]\nk=p\n[General]\nk=g\n", "General", "k",
        "g");
    // A header without its closing bracket and a line with nothing before '=' are passed over, and
    // the valid section after them is still found.
    row("junk lines", "garbage\n[General\n=x\n[General]\nk=1\n", "General", "k", "1");
    // The zero byte is added as a one-byte array because a string literal converted to QByteArray
    // ends at its first zero byte.
    row("binary junk", QByteArray(1, '\0') + "\xff\xfe[\n]\n=\n[General]\nk=1", "General", "k",
        "1");
}

void TestIniFile::readString()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    if (exists)
        TestFiles::Write(m_path, content);
    const TIniFile ini(m_path);
    QCOMPARE(ini.ReadString(section, key, QStringLiteral("<default>")), expected);
}

void TestIniFile::readInteger_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected");

    // The default is 800 in every row; a null value means the key is missing.
    const auto row = [](const char *name, const QByteArray &value, int expected) {
        QTest::newRow(name) << value << expected;
    };
    // QByteArray() is null, whereas the "" of the last but one row is empty but not null.
    // readInteger() tells them apart with isNull(): the first writes no Width line at all, the
    // other writes "Width=".
    row("missing", QByteArray(), 800);
    row("positive", "640", 640);
    row("negative", "-40", -40);
    row("plus sign", "+7", 7);
    row("leading zeros", "007", 7);
    row("zero", "0", 0);
    row("blanks around", "  12  ", 12);
    row("largest", "2147483647", 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
    // would not be an int expression.
    row("smallest", "-2147483648", -2147483647 - 1);
    // One past the largest int gives the default; it must neither wrap round to a negative number
    // nor stop at 2147483647.
    row("too large", "2147483648", 800);
    row("too small", "-2147483649", 800);
    row("huge", "99999999999999999999999", 800);
    row("letters", "abc", 800);
    row("trailing letters", "12px", 800);
    row("blank inside", "1 2", 800);
    row("fraction", "1.5", 800);
    row("hexadecimal", "0x10", 800);
    row("sign alone", "-", 800);
    row("empty", "", 800);
    // These are digits to Unicode but not ASCII ones, and only ASCII digits count as a number
    // here.
    row("full-width digits", QStringLiteral("１２").toUtf8(), 800);
}

void TestIniFile::readInteger()
{
    QFETCH(QByteArray, value);
    QFETCH(int, expected);

    TestFiles::Write(m_path, value.isNull() ? "[Photo]\n" : "[Photo]\nWidth=" + value + "\n");
    QCOMPARE(TIniFile(m_path).ReadInteger(QStringLiteral("Photo"), QStringLiteral("Width"), 800),
        expected);
}

void TestIniFile::readFromFolderPathGivesDefault()
{
    // The path exists but is a folder, so it cannot be read as a file. Reads must then fall back
    // to the default without throwing, unlike writes.
    const TIniFile ini(m_dir->path());
    QCOMPARE(ini.ReadString(QStringLiteral("General"), QStringLiteral("k"), QStringLiteral("d")),
        QStringLiteral("d"));
    QCOMPARE(ini.ReadInteger(QStringLiteral("General"), QStringLiteral("k"), 5), 5);
}

void TestIniFile::writeString_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("readBack");

    // Rows write value to key and expect the file to hold exactly after.
    const auto row = [](const char *name, const QByteArray &before, const QString &section,
                         const QString &key, const QString &value, const QByteArray &after) {
        // The value doubles as readBack, so this helper suits only values that are stored
        // unchanged. Rows whose value is altered on the way to the file are added by hand at the
        // end.
        QTest::newRow(name) << true << before << section << key << value << after << value;
    };
    QTest::newRow("creates the file")
        << false << QByteArray() << "General"
        << "bolBkMusic"
        << "True"
        << "[General]" + NewEol + "bolBkMusic=True" + NewEol << "True";
    row("fills an empty file", "", "General", "bolBkMusic", "True",
        "[General]" + NewEol + "bolBkMusic=True" + NewEol);
    // Only the five letters of False change: the indent, the blanks around '=' and after the
    // value, the comments and the key of the same name in [Photo] stay.
    row("replaces in place, keeps every other byte",
        "; options\n[General]\n\nfoo=1\n  bolBkMusic = False  \nunknown=x\n\n# end\n"
        "[Photo]\nbolBkMusic=photo\n",
        "General", "bolBkMusic", "True",
        "; options\n[General]\n\nfoo=1\n  bolBkMusic = True  \nunknown=x\n\n# end\n"
        "[Photo]\nbolBkMusic=photo\n");
    row("replaces an empty value", "[General]\nk=\nj=1\n", "General", "k", "50",
        "[General]\nk=50\nj=1\n");
    // Reads take the first duplicate, so changing the second one instead would leave the old value
    // in force.
    row("replaces the first duplicate", "[General]\nk=1\nk=2\n", "General", "k", "3",
        "[General]\nk=3\nk=2\n");
    row("matches names ignoring case, keeps their spelling", "[general]\nBOLBKMUSIC=False\n",
        "General", "bolBkMusic", "True", "[general]\nBOLBKMUSIC=True\n");
    // The new line goes straight after a=1, not before the next header, so the blank line and the
    // comment stay next to [Photo].
    row("appends after the section's last key", "[General]\na=1\n\n; the frame\n[Photo]\nTop=1\n",
        "General", "b", "2", "[General]\na=1\nb=2\n\n; the frame\n[Photo]\nTop=1\n");
    row("appends right after a header without keys", "[General]\n\n[Photo]\nTop=1\n", "General",
        "b", "2", "[General]\nb=2\n\n[Photo]\nTop=1\n");
    // The line break goes in front of the new line, and the file still ends without one. A new
    // section, as in the row after next, does end with a break.
    row("appends to a last line without a line break", "[General]\na=1", "General", "b", "2",
        "[General]\na=1\nb=2");
    row("appends a new section at the end", "[General]\na=1\n\n", "Photo", "Top", "200",
        "[General]\na=1\n\n[Photo]\nTop=200\n");
    row("new section after a last line without a line break", "[General]\na=1", "Photo", "Top",
        "200", "[General]\na=1\n[Photo]\nTop=200\n");
    row("CRLF stays CRLF", "[General]\r\na=1\r\n", "Photo", "Top", "200",
        "[General]\r\na=1\r\n[Photo]\r\nTop=200\r\n");
    row("CRLF append inside a section", "[General]\r\na=1\r\n[Photo]\r\n", "General", "b", "2",
        "[General]\r\na=1\r\nb=2\r\n[Photo]\r\n");
    row("byte-order mark kept", "\xEF\xBB\xBF[General]\r\na=1\r\n", "General", "a", "2",
        "\xEF\xBB\xBF[General]\r\na=2\r\n");
    // The mark is all the file holds, so there is no line end to copy and NewEol is used. The
    // section must follow the mark, which only counts at the start.
    row("byte-order mark alone", "\xEF\xBB\xBF", "General", "a", "2",
        "\xEF\xBB\xBF[General]" + NewEol + "a=2" + NewEol);
    row("Chinese value in UTF-8", "[General]\nstrPhotosPath=old\n", "General", "strPhotosPath",
        QStringLiteral("D:\\年会\\照片"),
        QStringLiteral("[General]\nstrPhotosPath=D:\\年会\\照片\n").toUtf8());
    // The blanks in the file and those in the value are treated differently: "k = 1 " keeps its
    // own blanks around the replaced 1, while those around the new value are dropped.
    QTest::newRow("blanks around a value are not stored")
        << true << QByteArray("[General]\nk = 1 \n") << "General"
        << "k"
        << " \tnew value  " << QByteArray("[General]\nk = new value \n") << "new value";
    // Each CR and LF is taken out, so the text stays on the line of k. Left in, they would make
    // [Evil] a section of its own on the next read.
    QTest::newRow("line breaks in a value cannot add keys")
        << true << QByteArray("[General]\nk=1\n") << "General"
        << "k"
        << "C:\\a\r\n[Evil]\r\nx=1\ny=2" << QByteArray("[General]\nk=C:\\a[Evil]x=1y=2\n")
        << "C:\\a[Evil]x=1y=2";
}

void TestIniFile::writeString()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    QFETCH(QString, readBack);

    if (exists)
        TestFiles::Write(m_path, before);
    TIniFile ini(m_path);
    ini.WriteString(section, key, value);

    QCOMPARE(TestFiles::Read(m_path), after);
    // Reads through the object that has just written, so text it kept from before the write would
    // show up here.
    QCOMPARE(ini.ReadString(section, key, QStringLiteral("<default>")), readBack);
    // The temporary file of the replace is gone.
    QCOMPARE(QDir(QFileInfo(m_path).path()).entryList(QDir::Files | QDir::Hidden),
        QStringList { QStringLiteral("OPTIONS.INI") });
}

void TestIniFile::writesInOrderIntoNewFile()
{
    TIniFile ini(m_path);
    ini.WriteInteger(QStringLiteral("Photo"), QStringLiteral("Top"), 200);
    ini.WriteInteger(QStringLiteral("Photo"), QStringLiteral("Left"), -40);
    ini.WriteInteger(QStringLiteral("Photo"), QStringLiteral("Width"), 800);
    ini.WriteInteger(QStringLiteral("Photo"), QStringLiteral("Height"), 600);
    // The first write creates file and section and the next three append. This one replaces the
    // first line where it stands, so Top stays ahead of Left, and its value is the smallest int.
    ini.WriteInteger(QStringLiteral("Photo"), QStringLiteral("Top"), -2147483647 - 1);

    QCOMPARE(TestFiles::Read(m_path),
        "[Photo]" + NewEol + "Top=-2147483648" + NewEol + "Left=-40" + NewEol + "Width=800" + NewEol
            + "Height=600" + NewEol);
    QCOMPARE(ini.ReadInteger(QStringLiteral("Photo"), QStringLiteral("Left"), 0), -40);
    QCOMPARE(ini.ReadInteger(QStringLiteral("Photo"), QStringLiteral("Top"), 0), -2147483647 - 1);
}

void TestIniFile::failedWrite_data()
{
    QTest::addColumn<QString>("relativePath"); // inside the test folder
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("blockedByPermissions");

    const auto row = [](const char *name, const QString &relativePath, const QString &key,
                         bool blockedByPermissions) {
        QTest::newRow(name) << relativePath << key << blockedByPermissions;
    };
    row("folder missing", "missing/OPTIONS.INI", "k", false);
    // failedWrite() creates plain.txt as an ordinary file, so no folder of that name can be there
    // to hold the ini file.
    row("parent is a file", "plain.txt/OPTIONS.INI", "k", false);
    row("path is a folder", "抽奖 设置", "k", false);
    // The line would be "a=b=new", and since reads split at the first '=', it would come back as
    // key a with the value "b=new".
    row("key that would read back as another", "抽奖 设置/OPTIONS.INI", "a=b", false);
    row("empty key", "抽奖 设置/OPTIONS.INI", " ", false);
    // Replacing a file through a rename needs rights on its folder only on POSIX systems, so the
    // file's own read-only state has to be respected separately.
    row("read-only file", "readonly/OPTIONS.INI", "k", true);
    row("read-only folder", "locked/OPTIONS.INI", "k", true);
}

void TestIniFile::failedWrite()
{
    QFETCH(QString, relativePath);
    QFETCH(QString, key);
    QFETCH(bool, blockedByPermissions);

    if (blockedByPermissions && RunsAsRoot())
        QSKIP("permissions do not stop the superuser from writing");

    const QByteArray original = "[General]\nk=old\n";
    const QString readOnlyFile = m_dir->filePath(QStringLiteral("readonly/OPTIONS.INI"));
    const QString lockedFolder = m_dir->filePath(QStringLiteral("locked"));
    // All four files are made for every row, whichever path it uses, so that the checks at the end
    // can show that a failed write left the others alone too. Permissions are taken away only
    // after the files are in place.
    TestFiles::Write(m_path, original);
    TestFiles::Write(m_dir->filePath(QStringLiteral("plain.txt")), "text");
    TestFiles::Write(readOnlyFile, original);
    TestFiles::Write(lockedFolder + QStringLiteral("/OPTIONS.INI"), original);
    QVERIFY(QFile::setPermissions(readOnlyFile, QFile::ReadOwner | QFile::ReadUser));
    QVERIFY(QFile::setPermissions(
        lockedFolder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser));
    // The folder must be writable again before its QTemporaryDir goes, or the file inside could
    // not be deleted. A guard does this because a failing QCOMPARE or QFAIL leaves the function
    // early.
    const auto unlock = qScopeGuard([&] {
        QFile::setPermissions(lockedFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });

    const QString path = m_dir->filePath(relativePath);
    TIniFile ini(path);
    try {
        ini.WriteString(QStringLiteral("General"), key, QStringLiteral("new"));
        QFAIL("the write did not fail");
    } catch (const EIniFileException &e) {
        QCOMPARE(e.Message(), QStringLiteral("Unable to write to ") + path);
    }
    for (const QString &existing : { m_path, readOnlyFile, lockedFolder + "/OPTIONS.INI" })
        QCOMPARE(TestFiles::Read(existing), original);
    // A write that fails must not leave a temporary file next to the target.
    QCOMPARE(QDir(lockedFolder).entryList(QDir::Files | QDir::Hidden),
        QStringList { QStringLiteral("OPTIONS.INI") });
}

void TestIniFile::readSeesOutsideEdits()
{
    const QString folder = m_dir->filePath(QStringLiteral("later"));
    const QString path = folder + QStringLiteral("/FEATURE.INI");
    TIniFile ini(path);
    QVERIFY2(!QFileInfo::exists(folder), "opening must not touch the disk");
    QCOMPARE(ini.ReadInteger(QStringLiteral("Photo"), QStringLiteral("Width"), 800), 800);

    TestFiles::Write(path, "[Photo]\nWidth=640\n");
    QCOMPARE(ini.ReadInteger(QStringLiteral("Photo"), QStringLiteral("Width"), 800), 640);

    // This write goes through the object and the next edit goes round it. The reads after both
    // must give 1024 and 480, so neither change may hide the other.
    ini.WriteInteger(QStringLiteral("Photo"), QStringLiteral("Height"), 480);
    TestFiles::Write(path, TestFiles::Read(path).replace("Width=640", "Width=1024"));
    QCOMPARE(ini.ReadInteger(QStringLiteral("Photo"), QStringLiteral("Width"), 800), 1024);
    QCOMPARE(ini.ReadInteger(QStringLiteral("Photo"), QStringLiteral("Height"), 600), 480);

    // Once the file is gone the default applies again, not the 1024 last read.
    QVERIFY(QFile::remove(path));
    QCOMPARE(ini.ReadInteger(QStringLiteral("Photo"), QStringLiteral("Width"), 800), 800);
}

void TestIniFile::readSeesEditBetweenTwoReads_data()
{
    QTest::addColumn<int>("settleMs"); // 0: the first read's stamp is trusted at once
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after"); // empty: the file is removed
    QTest::addColumn<QString>("expected");

    // An edit in the same time step as the file's last change, keeping its size, keeps its stamp.
    QTest::newRow("same size") << 2000 << QByteArray("[General]\nk=abc\n")
                               << QByteArray("[General]\nk=xyz\n") << "xyz";
    QTest::newRow("same size, other key") << 2000 << QByteArray("[General]\nk=abc\nj=1\n")
                                          << QByteArray("[General]\nk=abd\nj=1\n") << "abd";
    QTest::newRow("longer") << 2000 << QByteArray("[General]\nk=abc\n")
                            << QByteArray("[General]\nk=abcdef\n") << "abcdef";
    // With a settle time of 0 the edit has to show in the stamp itself: here the file grows from
    // 16 to 19 bytes. A same-size edit could go unseen, so the rows for that use 2000.
    QTest::newRow("longer, stamp trusted")
        << 0 << QByteArray("[General]\nk=abc\n") << QByteArray("[General]\nk=abcdef\n") << "abcdef";
    QTest::newRow("key taken out, stamp trusted")
        << 0 << QByteArray("[General]\nk=abc\n") << QByteArray("[General]\n") << "<default>";
    QTest::newRow("file removed, stamp trusted")
        << 0 << QByteArray("[General]\nk=abc\n") << QByteArray() << "<default>";
}

void TestIniFile::readSeesEditBetweenTwoReads()
{
    QFETCH(int, settleMs);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QString, expected);

    TestFiles::Write(m_path, before);
    const TIniFile ini(m_path, std::chrono::milliseconds(settleMs));
    const auto read = [&] {
        return ini.ReadString(QStringLiteral("General"), QStringLiteral("k"), "<default>");
    };
    // This first read gives the object something that can go stale; without it the later reads
    // would simply meet the new file for the first time.
    QCOMPARE(read(), IniText::Lookup(before, "General", "k").value());
    if (after.isEmpty())
        QVERIFY(QFile::remove(m_path));
    else
        TestFiles::Write(m_path, after);
    QCOMPARE(read(), expected);
    // The file has not changed since the read just before, so this checks that the object did not
    // go back to the earlier text.
    QCOMPARE(read(), expected);
}

void TestIniFile::readSeesWriteOfAnotherObject()
{
    TestFiles::Write(m_path, "[Photo]\nWidth=640\n");
    TIniFile reader(m_path);
    QCOMPARE(reader.ReadInteger(QStringLiteral("Photo"), QStringLiteral("Width"), 0), 640);

    // Width=480 is as long as Width=640, so the file size does not tell the reader that another
    // object has written.
    TIniFile(m_path).WriteInteger(QStringLiteral("Photo"), QStringLiteral("Width"), 480);
    QCOMPARE(reader.ReadInteger(QStringLiteral("Photo"), QStringLiteral("Width"), 0), 480);

    reader.WriteInteger(QStringLiteral("Photo"), QStringLiteral("Width"), 800);
    QCOMPARE(reader.ReadInteger(QStringLiteral("Photo"), QStringLiteral("Width"), 0), 800);
    // A new object has nothing but the file to go by, so this shows that the 800 reached the disk.
    QCOMPARE(
        TIniFile(m_path).ReadInteger(QStringLiteral("Photo"), QStringLiteral("Width"), 0), 800);
}

// No widgets are used, so the test runs on a QCoreApplication and needs no display.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
