/*
 * Checks the file helpers against real temporary folders: which photos a folder listing finds, the
 * text of its errors, splitting paths, trimming text and creating folders. The listing tests
 * describe a folder as short strings, which MakeEntries turns into files, links and pipes before
 * both result lists are compared, order included. No state is shared: a test that needs files
 * makes its own temporary folder, so each can run alone. Listing is tested on Unix and its error
 * texts on Linux, where the numbers hold; path splitting has a table for Windows and one for the
 * rest.
 */
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include "core/errors.h"
#include "platform/files.h"
#include "testsupport.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

class TestFilesHelpers : public QObject
{
    Q_OBJECT

private slots:
    void listPhotoFolder_data();
    void listPhotoFolder();
    void listingErrors_data();
    void listingErrors();

    void extractFilePath_data();
    void extractFilePath();
    void trim_data();
    void trim();
    void executablePath();
    void createDir();
};

// Each entry of a fixture is "kind:name": file, dir, readonly, link (to a file), dirlink,
// danglinglink, fifo, latin1 (a file whose name is stored in Latin-1, which is not valid UTF-8).
static void MakeEntries(const QString &folder, const QStringList &entries)
{
    const QDir dir(folder);
    for (const QString &entry : entries) {
        // The name is everything after the first colon, so it may contain colons itself.
        const QString kind = entry.section(u':', 0, 0);
        const QString path = dir.filePath(entry.section(u':', 1));
        if (kind == "file" || kind == "readonly") {
            // One letter is no JPEG, yet such files are expected among the photos: the listing
            // goes by the name and does not look at the content.
            TestFiles::Write(path, "x");
            // The permission to write is taken away after the content is in place; the other way
            // round the writing would fail.
            if (kind == "readonly")
                QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser);
        } else if (kind == "dir") {
            // A failed check leaves this function and marks the test as failed, but does not by
            // itself end the test that called it.
            QVERIFY(dir.mkpath(path));
        } else if (kind == "link") {
            // The target lies in the listed folder too, so a row with a link must expect
            // target.bin among the skipped files.
            TestFiles::Write(dir.filePath("target.bin"), "x");
            QVERIFY(QFile::link(dir.filePath("target.bin"), path));
        } else if (kind == "dirlink") {
            // This target is a folder and therefore appears in neither list.
            QVERIFY(dir.mkpath("target-folder"));
            QVERIFY(QFile::link(dir.filePath("target-folder"), path));
        } else if (kind == "danglinglink") {
            QVERIFY(QFile::link(dir.filePath("nowhere"), path));
        } else if (kind == "latin1") {
#ifdef Q_OS_UNIX
            // The raw bytes: a file class would encode the name in UTF-8.
            const QByteArray raw
                = QFile::encodeName(folder) + '/' + entry.section(u':', 1).toLatin1();
            const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0644);
            QVERIFY(fd >= 0);
            ::close(fd);
#endif
        } else if (kind == "fifo") {
#ifdef Q_OS_UNIX
            // Opening a pipe for reading waits until someone writes to it, so a listing that
            // opened its entries would hang here.
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0644), 0);
#endif
        } else {
            // A misspelt kind stops the test; otherwise the entry would be missing from the folder
            // without a word.
            QFAIL(qPrintable("unknown fixture kind " + kind));
        }
    }
}

void TestFilesHelpers::listPhotoFolder_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("photos");
    QTest::addColumn<QStringList>("skipped");

    // The lambda's parameter types let the rows give their lists in plain braces, which the <<
    // operator would not accept.
    const auto row
        = [](const char *name, const QStringList &entries, const QStringList &photos,
              const QStringList &skipped) { QTest::newRow(name) << entries << photos << skipped; };
    // Hidden files and folders appear in neither list, even with a photo's extension; skipped
    // holds the visible files that are no photos.
    row("JPEG extensions in any case; other files left out",
        { "file:a.jpg", "file:B.JPEG", "file:c.Jpe", "file:d.png", "file:e.heic",
            "file:.hidden.jpg", "dir:f.jpg", "file:g.webp", "file:h.JPG" },
        { "a.jpg", "B.JPEG", "c.Jpe", "h.JPG" }, { "d.png", "e.heic", "g.webp" });
    // Just the last extension counts, and it must match whole. The name .jpg is a hidden file
    // without an extension, so it is not even skipped.
    row("near misses",
        { "file:x.jpg.png", "file:xjpg", "file:jpg", "file:y.jpgx", "file:z.JpG", "file:.jpg",
            "file:w.jpeg2", "file:v.jp", "file:t.jpg.", "file:s.jfif" },
        { "z.JpG" },
        { "jpg", "s.jfif", "t.jpg.", "v.jp", "w.jpeg2", "x.jpg.png", "xjpg", "y.jpgx" });
    // A link counts as what it leads to: h.jpg is a photo and l.png a skipped file, while links to
    // folders or to nothing are left out of both lists, as is the pipe.
    row("links, read-only files and Chinese names",
        { "link:h.jpg", "dirlink:g.jpg", "danglinglink:i.jpg", "readonly:j.jpg", "file:照片.JPG",
            "fifo:k.jpg", "file:年会 合影.jpeg", "link:l.png", "dirlink:m", "danglinglink:n.png" },
        { "h.jpg", "j.jpg", "年会 合影.jpeg", "照片.JPG" }, { "l.png", "target.bin" });
    // Names compare letter by letter, so 10 comes before 9. The underscore sorts before the
    // letters because they are compared as small ones; it would come after capitals. A.txt and
    // a.txt are equal but for case, and then the capital goes first.
    row("sorted ignoring case, case breaks ties",
        { "file:b.jpg", "file:C.jpe", "file:a.jpg", "file:A.jpeg", "file:_x.jpg", "file:10.jpg",
            "file:9.jpg", "file:b.png", "file:A.txt", "file:a.txt" },
        { "10.jpg", "9.jpg", "_x.jpg", "A.jpeg", "a.jpg", "b.jpg", "C.jpe" },
        { "A.txt", "a.txt", "b.png" });
    // Decoding the byte E9 as UTF-8 loses it, so the decoded name no longer leads to the file. It
    // is reported as skipped despite its extension, since a photo listed under that name could not
    // be opened.
    row("a name the file-name encoding cannot give back", { "latin1:caf\u00e9.jpg", "file:ok.jpg" },
        { "ok.jpg" }, { QFile::decodeName(QByteArray("caf\xe9.jpg")) });
    row("folder without photos", { "file:readme.txt" }, {}, { "readme.txt" });
    row("only folders and hidden files", { "dir:a.jpg", "file:.b.png", "dir:.c" }, {}, {});
    // A folder with nothing in it gives two empty lists and is no error.
    row("empty folder", {}, {}, {});
}

void TestFilesHelpers::listPhotoFolder()
{
#ifndef Q_OS_UNIX
    QSKIP("the fixtures make hidden files and links the Unix way");
#endif
    QFETCH(QStringList, entries);
    QFETCH(QStringList, photos);
    QFETCH(QStringList, skipped);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    MakeEntries(dir.path(), entries);
    const Files::TFolderListing listing = Files::ListPhotoFolder(dir.path());
    QCOMPARE(listing.photos, photos);
    QCOMPARE(listing.skipped, skipped);
    // A trailing separator names the same folder.
    const Files::TFolderListing again = Files::ListPhotoFolder(dir.path() + Files::PathDelim());
    QCOMPARE(again.photos, photos);
    QCOMPARE(again.skipped, skipped);
}

void TestFilesHelpers::listingErrors_data()
{
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<QString>("expected"); // %1 is the folder as passed in

    const auto row = [](const char *name, const QString &relativePath, const QString &expected) {
        QTest::newRow(name) << relativePath << expected;
    };
    row("missing folder", "missing", "I/O error 2: the folder \"%1\" does not exist");
    row("missing parent", "missing/photos", "I/O error 2: the folder \"%1\" does not exist");
    // The numbers are those of Linux: 2 for no such entry, 20 for not a folder, 13 for permission
    // denied.
    row("a file, not a folder", "plain.jpg", "I/O error 20: \"%1\" is not a folder");
    row("unreadable folder", "locked", "I/O error 13: access to the folder \"%1\" is denied");
}

void TestFilesHelpers::listingErrors()
{
#ifndef Q_OS_LINUX
    QSKIP("the texts carry Linux error numbers");
#else
    QFETCH(QString, relativePath);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TestFiles::Write(dir.filePath("plain.jpg"), "x");
    TestFiles::Write(dir.filePath("locked/a.jpg"), "x");
    // The photo inside is written first, because nothing can be created in the folder once its
    // permissions are gone.
    QVERIFY(QFile::setPermissions(dir.filePath("locked"), {}));
    // The temporary folder cannot be cleared while a folder in it is locked. The guard is declared
    // after dir, so it runs before dir is removed, also when a skip or a failed check leaves the
    // test early.
    const auto unlock = qScopeGuard([&] {
        QFile::setPermissions(
            dir.filePath("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    if (relativePath == "locked" && geteuid() == 0)
        QSKIP("permissions do not stop the superuser from reading");

    const QString folder = dir.filePath(relativePath);
    try {
        Files::ListPhotoFolder(folder);
        QFAIL("listing did not fail");
    } catch (const EInOutError &e) {
        // The message must repeat the path exactly as it was passed in.
        QCOMPARE(e.Message(), expected.arg(folder));
    }
#endif
}

void TestFilesHelpers::extractFilePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    const auto row = [](const char *name, const QString &path, const QString &expected) {
        QTest::newRow(name) << path << expected;
    };
    row("empty", "", "");
    // Without a separator there is no folder part, and the result is empty rather than "." or the
    // current folder.
    row("name only", "tavelmira", "");
#ifdef Q_OS_WIN
    row("file", "C:\\Lottery\\tavelmira.exe", "C:\\Lottery\\");
    row("folder with separator", "C:\\Lottery\\", "C:\\Lottery\\");
    row("forward slashes", "C:/Lottery/tavelmira.exe", "C:/Lottery/");
    row("mixed", "C:/Lottery\\bin/x.exe", "C:/Lottery\\bin/");
    // On Windows the colon of a drive ends the folder part too.
    row("drive only", "C:tavelmira.exe", "C:");
    row("network share", "\\\\server\\share\\x.exe", "\\\\server\\share\\");
#else
    row("file", "/opt/lottery/tavelmira", "/opt/lottery/");
    // The separator is kept, so a path that already ends in one comes back unchanged and a file
    // name can be appended directly.
    row("folder with separator", "/opt/lottery/", "/opt/lottery/");
    row("root", "/tavelmira", "/");
    row("Chinese folder", "/home/年会/照片/a.jpg", "/home/年会/照片/");
    row("backslash is a name character", "/opt/a\\b", "/opt/");
    row("colon is a name character", "c:tavelmira", "");
#endif
}

void TestFilesHelpers::extractFilePath()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(Files::ExtractFilePath(path), expected);
}

void TestFilesHelpers::trim_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const auto row = [](const char *name, const QString &text, const QString &expected) {
        QTest::newRow(name) << text << expected;
    };
    row("empty", "", "");
    row("blanks only", "   ", "");
    row("blanks around, kept inside", "  50 ms  ", "50 ms");
    // Everything up to the blank, U+0020, is cut from both ends. At the end the last \x1f goes,
    // but \x7f lies above the blank and stops the cutting, so the \x1f before it stays.
    row("control characters", "\t\r\n\x01 x\x1f\x7f\x1f", "x\x1f\x7f");
    // The text is put together from single characters because a NUL would end a plain literal.
    row("NUL", QString(QChar(0)) + "x" + QChar(0), "x");
    // QString::trimmed() would remove both of these blanks, so it cannot stand in for Trim.
    row("wide blanks are not trimmed", QStringLiteral("\u3000照片\u00a0"),
        QStringLiteral("\u3000照片\u00a0"));
    row("nothing to trim", "True", "True");
}

void TestFilesHelpers::trim()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(Trim(text), expected);
}

void TestFilesHelpers::executablePath()
{
    const QString exe = Files::ExecutablePath();
    QVERIFY(Files::FileExists(exe));
    // The base name leaves out the suffix, so the check also holds where the program is called
    // tst_files.exe.
    QCOMPARE(QFileInfo(exe).completeBaseName(), QStringLiteral("tst_files"));
    const QString folder = Files::ExtractFilePath(exe);
    QVERIFY(folder.endsWith(Files::PathDelim()));
    // The folder is passed with its separator at the end, which must not keep it from being found.
    QVERIFY(Files::DirectoryExists(folder));
}

void TestFilesHelpers::createDir()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString photos = dir.filePath("photos");
    TestFiles::Write(dir.filePath("bg.bmp"), "x");

    QVERIFY(!Files::DirectoryExists(photos));
    QVERIFY(Files::CreateDir(photos));
    QVERIFY(Files::DirectoryExists(photos));
    // The two checks exclude each other: a folder is no file here, and bg.bmp below is no folder.
    QVERIFY(!Files::FileExists(photos));
    QVERIFY2(!Files::CreateDir(photos), "an existing folder is not created again");
    QVERIFY2(!Files::CreateDir(dir.filePath("a/b")), "one level only");
    // The refused call must not leave the missing parent behind as half of the path.
    QVERIFY(!Files::DirectoryExists(dir.filePath("a")));
    QVERIFY(!Files::CreateDir(QString()));

    QVERIFY(Files::FileExists(dir.filePath("bg.bmp")));
    QVERIFY(!Files::DirectoryExists(dir.filePath("bg.bmp")));
    QVERIFY(!Files::FileExists(dir.filePath("none.bmp")));
    QVERIFY(!Files::FileExists(QString()));
    QVERIFY(!Files::DirectoryExists(QString()));
}

// No images or fonts are used here, so the tests run without a GUI application or a display.
QTEST_GUILESS_MAIN(TestFilesHelpers)
#include "tst_files.moc"
