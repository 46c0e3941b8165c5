// The photo library with no window: a folder's listing and the files it leaves out, its names
// list, and the folder followed on disk: a change taken once the folder has settled, held while
// the owner says no (a draw runs) and taken when it is at rest again, a folder deleted and put
// back watched again.

#include <QDateTime>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "core/errors.h"
#include "core/namesxlsx.h"
#include "draw/photolibrary.h"
#include "testsupport.h"

namespace
{

constexpr int kWaitMs = 20000; // a watched folder's news on a busy machine

// A folder with photos, loaded into a library whose owner may say a change must wait.
struct TLibraryBench {
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("photos"));
    TPhotoLibrary library;
    bool drawing = false;
    int changes = 0;

    explicit TLibraryBench(const QStringList &photos)
    {
        QDir().mkpath(folder);
        for (const QString &photo : photos)
            AddPhoto(photo);
        library.SetMayReload([this] { return !drawing; });
        QObject::connect(&library, &TPhotoLibrary::Changed, [this] { ++changes; });
        library.Load(folder);
    }

    void AddPhoto(const QString &name) { TestFiles::WriteJpeg(folder + u'/' + name, 64, 48); }
};

} // namespace

class TestPhotoLibrary : public QObject
{
    Q_OBJECT
private slots:
    void listingLeavesOutWhatIsNoPhoto_data();
    void listingLeavesOutWhatIsNoPhoto();
    void missingFolderLeavesTheLibraryAsItWas();
    void namesListReadAgainWhenItChanges();
    void changeOnDiskIsTakenOnceSettled();
    void changeDuringADrawWaitsUntilItMayBeTaken();
    void folderDeletedAndPutBackIsWatchedAgain();
};

void TestPhotoLibrary::listingLeavesOutWhatIsNoPhoto_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("photos");
    QTest::addColumn<QStringList>("skipped");
    QTest::newRow("photos only") << QStringList { "b.jpg", "a.JPEG", "c.jpe" }
                                 << QStringList { "a.JPEG", "b.jpg", "c.jpe" } << QStringList {};
    QTest::newRow("other files") << QStringList { "a.jpg", "notes.txt", "b.png" }
                                 << QStringList { "a.jpg" } << QStringList { "b.png", "notes.txt" };
    QTest::newRow("the names list is no skipped file")
        << QStringList { "a.jpg", "names.csv" } << QStringList { "a.jpg" } << QStringList {};
    QTest::newRow("nor is the workbook of names, in any case") << QStringList { "a.jpg",
        "NAMES.XLSX", "names.xls" } << QStringList { "a.jpg" } << QStringList { "names.xls" };
    QTest::newRow("a line break in a photo's name")
        << QStringList { "a.jpg", "two\nlines.jpg" } << QStringList { "a.jpg" }
        << QStringList { "two\\nlines.jpg" };
}

void TestPhotoLibrary::listingLeavesOutWhatIsNoPhoto()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, photos);
    QFETCH(QStringList, skipped);
    QTemporaryDir dir;
    for (const QString &file : files)
        TestFiles::Write(dir.filePath(file), "x");
    QDir().mkpath(dir.filePath(QStringLiteral("folder.jpg"))); // a folder is no file at all
    TPhotoLibrary library;
    QSignalSpy changed(&library, &TPhotoLibrary::Changed);
    library.Load(dir.path() + u'/');
    QCOMPARE(changed.size(), 1);
    QCOMPARE(library.Folder(), dir.path());
    QCOMPARE(library.Photos(), photos);
    QCOMPARE(library.Skipped(), skipped);
    QCOMPARE(library.PathOf(QStringLiteral("a.jpg")), dir.path() + QStringLiteral("/a.jpg"));
    QVERIFY(library.Watched());
}

void TestPhotoLibrary::missingFolderLeavesTheLibraryAsItWas()
{
    TLibraryBench bench({ "a.jpg", "b.jpg" });
    QVERIFY_THROWS_EXCEPTION(EInOutError, bench.library.Load(bench.dir.filePath("missing")));
    QCOMPARE(bench.library.Folder(), bench.folder);
    QCOMPARE(bench.library.Photos(), QStringList({ "a.jpg", "b.jpg" }));
    QCOMPARE(bench.changes, 1);
}

void TestPhotoLibrary::namesListReadAgainWhenItChanges()
{
    TLibraryBench bench({ "a.jpg" });
    QVERIFY(!bench.library.Names().present);
    QVERIFY(!bench.library.ReadNamesIfChanged());
    const QString names = bench.folder + QStringLiteral("/names.csv");
    TestFiles::Write(names, QStringLiteral("照片,姓名,部门\na.jpg,张三,财务部\n").toUtf8());
    QVERIFY(bench.library.ReadNamesIfChanged());
    QVERIFY(bench.library.Names().present);
    QCOMPARE(bench.library.Names().Find(QStringLiteral("a.jpg"))->name, QStringLiteral("张三"));
    QVERIFY(!bench.library.ReadNamesIfChanged());

    // A workbook added beside it: the CSV is still the list, and the report says why.
    const QString workbook = bench.folder + QStringLiteral("/Names.xlsx");
    QVERIFY(
        QFile::copy(QStringLiteral(TAVEL_TEST_DATA "/names/saved-by-libreoffice.xlsx"), workbook));
    QVERIFY(bench.library.ReadNamesIfChanged());
    QCOMPARE(
        bench.library.Names().Find(QStringLiteral("a.jpg"))->department, QStringLiteral("财务部"));
    QCOMPARE(bench.library.Names().problems.value(0),
        QStringLiteral("names.csv 与 names.xlsx 都在：使用 names.csv"));
    QVERIFY(!bench.library.ReadNamesIfChanged());

    // The CSV taken away: the workbook is the list (or, built without its reader, says so).
    QVERIFY(QFile::remove(names));
    QVERIFY(bench.library.ReadNamesIfChanged());
    QVERIFY(bench.library.Names().present);
    if (NamesXlsx::Supported())
        QCOMPARE(bench.library.Names().Find(QStringLiteral("a.jpg"))->department,
            QStringLiteral("销售部"));
    else
        QCOMPARE(bench.library.Names().problems,
            QStringList { "此版本不能读取 names.xlsx，请另存为 names.csv" });
    QVERIFY(!bench.library.ReadNamesIfChanged());

    // And taken away too: no list.
    QVERIFY(QFile::remove(workbook));
    QVERIFY(bench.library.ReadNamesIfChanged());
    QVERIFY(!bench.library.Names().present);
}

void TestPhotoLibrary::changeOnDiskIsTakenOnceSettled()
{
    TLibraryBench bench({ "a.jpg", "b.jpg", "c.jpg" });
    // A photo found unreadable is told once, and the new listing starts without it.
    const QString broken = bench.library.PathOf(QStringLiteral("c.jpg"));
    QVERIFY(bench.library.MarkUnreadable(broken));
    QVERIFY(!bench.library.MarkUnreadable(broken));
    QCOMPARE(bench.library.Unreadable(), QStringList({ broken }));
    QVERIFY(QFile::remove(bench.folder + QStringLiteral("/a.jpg")));
    QVERIFY(QFile::rename(
        bench.folder + QStringLiteral("/b.jpg"), bench.folder + QStringLiteral("/renamed.jpg")));
    bench.AddPhoto(QStringLiteral("late.jpg"));
    TestFiles::Write(bench.folder + QStringLiteral("/readme.txt"), "x");
    QTRY_COMPARE_WITH_TIMEOUT(
        bench.library.Photos(), QStringList({ "c.jpg", "late.jpg", "renamed.jpg" }), kWaitMs);
    QCOMPARE(bench.library.Skipped(), QStringList({ "readme.txt" }));
    QVERIFY(bench.library.Unreadable().isEmpty());
    QVERIFY(!bench.library.ChangeWaiting());
    QVERIFY(bench.changes >= 2);
}

void TestPhotoLibrary::changeDuringADrawWaitsUntilItMayBeTaken()
{
    TLibraryBench bench({ "a.jpg", "b.jpg" });
    bench.drawing = true;
    bench.AddPhoto(QStringLiteral("late.jpg"));
    QTRY_VERIFY_WITH_TIMEOUT(bench.library.ChangeWaiting(), kWaitMs);
    QCOMPARE(bench.library.Photos(), QStringList({ "a.jpg", "b.jpg" }));
    QCOMPARE(bench.changes, 1);
    // Still the draw: catching up takes nothing yet.
    bench.library.CatchUp();
    QVERIFY(bench.library.ChangeWaiting());
    QCOMPARE(bench.changes, 1);

    bench.drawing = false;
    bench.library.CatchUp();
    QTRY_COMPARE_WITH_TIMEOUT(
        bench.library.Photos(), QStringList({ "a.jpg", "b.jpg", "late.jpg" }), kWaitMs);
    QVERIFY(!bench.library.ChangeWaiting());
}

void TestPhotoLibrary::folderDeletedAndPutBackIsWatchedAgain()
{
    TLibraryBench bench({ "a.jpg", "b.jpg" });
    QVERIFY(QDir(bench.folder).removeRecursively());
    QTRY_VERIFY_WITH_TIMEOUT(!bench.library.Watched(), kWaitMs);
    // A drive plugged in again, with photos of its own.
    QDir().mkpath(bench.folder);
    bench.AddPhoto(QStringLiteral("c.jpg"));
    bench.library.CatchUp();
    QVERIFY(bench.library.Watched());
    QTRY_COMPARE_WITH_TIMEOUT(bench.library.Photos(), QStringList({ "c.jpg" }), kWaitMs);
    // Watched from now on: a photo copied in is taken without being asked.
    bench.AddPhoto(QStringLiteral("d.jpg"));
    QTRY_COMPARE_WITH_TIMEOUT(bench.library.Photos(), QStringList({ "c.jpg", "d.jpg" }), kWaitMs);
}

QTEST_MAIN(TestPhotoLibrary)
#include "tst_photolibrary.moc"
