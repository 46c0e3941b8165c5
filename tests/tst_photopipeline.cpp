// The photo pipeline on its own: the bounded cache and the work a tick waits for.

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "media/photopipeline.h"
#include "testsupport.h"

class TestPhotoPipeline : public QObject
{
    Q_OBJECT
private slots:
    void cacheStaysWithinItsBudget();
    void workDroppedWhileATickWaitsForItIsStillDelivered();
    void storeAnswersBeforeTheDecoder();
    void picturesWaitingToBeWrittenAreBounded();
    void passPreparesIntoTheStoreOnly();
    void specialFilesNeverBlock_data();
    void specialFilesNeverBlock();
    void forgedEntryShowsTheOriginal_data();
    void forgedEntryShowsTheOriginal();
};

namespace
{

TDecodeRequest RequestOf(const QString &fileName, QSize size)
{
    TDecodeRequest request;
    request.fileName = fileName;
    request.drawSize = size;
    return request;
}

// Waits for done. Were a reader waiting for the FIFO's writer (a regression), the FIFO is opened
// for writing and closed again and again, which lets each such reader go on to an empty file, so
// that the test fails instead of hanging. false when done came only that way, or not at all.
bool DoneWithoutWaitingOnTheFile(const std::function<bool()> &done, const QString &fifo)
{
    if (QTest::qWaitFor(done, 10000))
        return true;
    const QByteArray path = QFile::encodeName(fifo);
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired()) {
        if (const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK); fd >= 0)
            ::close(fd);
        QTest::qWait(20);
    }
    return false;
}

QString EntryPath(const TPreparedStore &store, const TDecodeRequest &request)
{
    return store.PathOf(PreparedEntry::FileName(PreparedEntry::KeyOf(request)));
}

// Prepares each request through a pipeline on the store in cache, and waits until the pictures are
// kept there.
void PrepareInto(const QString &cache, const QList<TDecodeRequest> &requests)
{
    TPhotoPipeline pipeline;
    pipeline.OpenStore(cache);
    for (const TDecodeRequest &request : requests)
        pipeline.Request(request, true);
    for (const TDecodeRequest &request : requests)
        QTRY_VERIFY_WITH_TIMEOUT(pipeline.Prepared(request), 10000);
    pipeline.WaitForIdle();
    for (const TDecodeRequest &request : requests)
        QVERIFY(QFileInfo(EntryPath(*pipeline.Store(), request)).isFile());
}

} // namespace

void TestPhotoPipeline::cacheStaysWithinItsBudget()
{
    QTemporaryDir dir;
    // Each picture drawn at 200x200 costs about 156 KiB; the budget holds three of them.
    TPhotoPipeline pipeline(nullptr, 500 * 1024);
    QSignalSpy ready(&pipeline, &TPhotoPipeline::Ready);
    QList<TDecodeRequest> requests;
    for (int i = 0; i < 8; ++i) {
        const QString path = dir.filePath(QStringLiteral("p%1.jpg").arg(i));
        TestFiles::WriteJpeg(path, 64, 48, i % 2 ? Qt::red : Qt::blue);
        requests << RequestOf(path, QSize(200, 200));
        pipeline.Request(requests.last(), false);
    }
    QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 8, 10000);
    QVERIFY(pipeline.CacheBytes() > 0);
    QVERIFY2(
        pipeline.CacheBytes() <= 500 * 1024, qPrintable(QString::number(pipeline.CacheBytes())));
    int kept = 0;
    for (const TDecodeRequest &request : requests)
        kept += pipeline.Prepared(request) ? 1 : 0;
    QCOMPARE(kept, 3);
}

void TestPhotoPipeline::workDroppedWhileATickWaitsForItIsStillDelivered()
{
    // Work ahead queued for a library that has since been replaced is skipped, unless a tick
    // asked for the same picture meanwhile: then it must arrive, or the draw waits for ever.
    QTemporaryDir dir;
    TPhotoPipeline pipeline;
    QSignalSpy ready(&pipeline, &TPhotoPipeline::Ready);
    QList<TDecodeRequest> requests;
    for (int i = 0; i < 40; ++i) {
        const QString path = dir.filePath(QStringLiteral("p%1.jpg").arg(i));
        TestFiles::WriteJpeg(path, 320, 240, Qt::green);
        requests << RequestOf(path, QSize(320, 240));
    }
    for (const TDecodeRequest &request : requests)
        pipeline.Request(request, false);
    pipeline.DropQueued();
    pipeline.Request(requests.last(), true); // still queued behind the others
    const QString wanted = TPhotoPipeline::KeyOf(requests.last());
    QTRY_VERIFY_WITH_TIMEOUT(
        std::any_of(ready.cbegin(), ready.cend(),
            [&](const QList<QVariant> &args) { return args.at(0).toString() == wanted; }),
        10000);
    QVERIFY(pipeline.Prepared(requests.last()));
}

// A cold draw decodes faster than the lowest-priority workers write what it decoded; past the
// bound a picture is shown and not written, rather than held in memory for as long as the draw
// runs. With room for none, the next start decodes every photo again; with the usual room, none.
void TestPhotoPipeline::picturesWaitingToBeWrittenAreBounded()
{
    QTemporaryDir dir;
    QList<TDecodeRequest> requests;
    for (int i = 0; i < 12; ++i) {
        const QString path = dir.filePath(QStringLiteral("p%1.jpg").arg(i));
        TestFiles::WriteJpeg(path, 320, 240, i % 2 ? Qt::red : Qt::blue);
        requests << RequestOf(path, QSize(160, 120));
    }
    auto draw = [&](const QString &cache, qint64 bound, qint64 *decodes) {
        TPhotoPipeline pipeline;
        pipeline.OpenStore(cache);
        pipeline.SetKeepingBound(bound);
        for (const TDecodeRequest &request : requests)
            pipeline.Request(request, true);
        for (const TDecodeRequest &request : requests)
            QTRY_VERIFY_WITH_TIMEOUT(pipeline.Prepared(request), 10000);
        pipeline.WaitForIdle();
        QCOMPARE(pipeline.KeepingBytes(), qint64(0));
        *decodes = pipeline.Decodes();
    };
    for (const qint64 bound : { qint64(0), TPhotoPipeline::kDefaultKeepingBytes }) {
        const QString cache = dir.filePath(QStringLiteral("cache-%1").arg(bound));
        qint64 decodes = -1;
        draw(cache, bound, &decodes);
        QCOMPARE(decodes, qint64(requests.size()));
        draw(cache, bound, &decodes); // the next start
        QCOMPARE(decodes, bound == 0 ? qint64(requests.size()) : qint64(0));
    }
}

void TestPhotoPipeline::storeAnswersBeforeTheDecoder()
{
    QTemporaryDir dir;
    const QString cache = dir.filePath(QStringLiteral("cache"));
    const QString photo = dir.filePath(QStringLiteral("p.jpg"));
    TestFiles::WriteJpeg(photo, 320, 240, Qt::red);
    const TDecodeRequest request = RequestOf(photo, QSize(160, 120));
    // A new pipeline on the cache folder, as at a start: the photo's picture for the request,
    // and what its workers did for it.
    auto prepare = [&](QColor *colour, qint64 *decodes) {
        TPhotoPipeline pipeline;
        pipeline.OpenStore(cache);
        pipeline.Request(request, true);
        QTRY_VERIFY_WITH_TIMEOUT(pipeline.Prepared(request), 10000);
        *colour = pipeline.Prepared(request)->image.pixelColor(80, 60);
        *decodes = pipeline.Decodes();
        QCOMPARE(pipeline.StoreHits(), 1 - pipeline.Decodes());
    };
    QColor colour;
    qint64 decodes = -1;
    prepare(&colour, &decodes);
    QCOMPARE(decodes, qint64(1));
    QVERIFY(colour.red() > 200 && colour.blue() < 60);
    prepare(&colour, &decodes); // the next start
    QCOMPARE(decodes, qint64(0));
    QVERIFY(colour.red() > 200 && colour.blue() < 60);

    // Another photo under the same name and size: decoded, never the picture kept for the first.
    TestFiles::WriteJpeg(photo, 320, 240, Qt::blue);
    prepare(&colour, &decodes);
    QCOMPARE(decodes, qint64(1));
    QVERIFY(colour.blue() > 200 && colour.red() < 60);
}

void TestPhotoPipeline::passPreparesIntoTheStoreOnly()
{
    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < 8; ++i) {
        files << dir.filePath(QStringLiteral("p%1.jpg").arg(i));
        TestFiles::WriteJpeg(files.last(), 300 + i, 200, i % 2 ? Qt::red : Qt::blue);
    }
    files << dir.filePath(QStringLiteral("broken.jpg"));
    TestFiles::Write(files.last(), "not a photo");
    const auto rule = [](const QString &fileName, const TJpegHeader &header) {
        return RequestOf(fileName, header.uprightSize / 2);
    };
    TPhotoPipeline pipeline;
    pipeline.OpenStore(dir.filePath(QStringLiteral("cache")));
    QSignalSpy progress(&pipeline, &TPhotoPipeline::PassProgress);
    QSignalSpy unreadable(&pipeline, &TPhotoPipeline::PassUnreadable);
    pipeline.StartPass(files, rule);
    QTRY_VERIFY_WITH_TIMEOUT(!pipeline.PassRunning(), 10000);
    QCOMPARE(progress.size(), files.size() + 1); // 0 of 9 first
    QCOMPARE(progress.last().at(0).toInt(), int(files.size()));
    QCOMPARE(unreadable.size(), 1);
    QCOMPARE(unreadable.first().at(0).toString(), files.last());
    QCOMPARE(pipeline.Decodes(), qint64(8));
    // Into the store, not into the memory that holds the next ticks' pictures.
    QCOMPARE(pipeline.CacheBytes(), qint64(0));
    QVERIFY(pipeline.Store()->Bytes() > 0);

    // A pass over the same photos finds them kept; one the tick asks for comes from the store.
    pipeline.StartPass(files, rule);
    QTRY_VERIFY_WITH_TIMEOUT(!pipeline.PassRunning(), 10000);
    QCOMPARE(pipeline.Decodes(), qint64(8));
    const TDecodeRequest request = rule(files.first(), ReadJpegHeader(files.first()));
    pipeline.Request(request, true);
    QTRY_VERIFY_WITH_TIMEOUT(pipeline.Prepared(request), 10000);
    QCOMPARE(pipeline.Decodes(), qint64(8));
    QCOMPARE(pipeline.StoreHits(), qint64(1));

    // Paused, it finishes what it began and begins nothing more until it resumes. It begins as
    // many photos as it has workers: more new photos than that, whatever the machine's cores.
    QStringList more = files;
    const int fresh = QThread::idealThreadCount() + 1;
    for (int i = 0; i < fresh; ++i) {
        more << dir.filePath(QStringLiteral("q%1.jpg").arg(i));
        TestFiles::WriteJpeg(more.last(), 310, 210 + i, Qt::green);
    }
    pipeline.StartPass(more, rule);
    pipeline.PausePass(true);
    pipeline.WaitForIdle();
    QCoreApplication::processEvents();
    QVERIFY(pipeline.PassRunning());
    const int done = pipeline.PassDone();
    QVERIFY(done < more.size());
    QTest::qWait(100);
    QCOMPARE(pipeline.PassDone(), done);
    pipeline.PausePass(false);
    QTRY_VERIFY_WITH_TIMEOUT(!pipeline.PassRunning(), 10000);
    QCOMPARE(pipeline.Decodes(), qint64(8 + fresh));
}

void TestPhotoPipeline::specialFilesNeverBlock_data()
{
    // What stands where a plain file should: "fifo", "folder" or "empty".
    QTest::addColumn<QString>("special");
    QTest::addColumn<bool>("isEntry"); // in place of the photo's entry in the store, not the photo
    QTest::addColumn<QString>("errorPart"); // empty when the photo is shown
    QTest::newRow("photo is a FIFO") << "fifo" << false << "not a plain file";
    QTest::newRow("photo is a folder") << "folder" << false << "not a plain file";
    QTest::newRow("photo is empty") << "empty" << false << "empty";
    QTest::newRow("store entry is a FIFO") << "fifo" << true << QString();
}

void TestPhotoPipeline::specialFilesNeverBlock()
{
    QFETCH(QString, special);
    QFETCH(bool, isEntry);
    QFETCH(QString, errorPart);
    QTemporaryDir dir;
    const QString cache = dir.filePath(QStringLiteral("cache"));
    const QString photo = dir.filePath(QStringLiteral("x.jpg"));
    TestFiles::WriteJpeg(photo, 320, 240, Qt::red);
    const TDecodeRequest request = RequestOf(photo, QSize(160, 120));
    if (isEntry)
        PrepareInto(cache, { request });
    TPhotoPipeline pipeline;
    pipeline.OpenStore(cache); // lists the entry, as a start does
    const QString entry = EntryPath(*pipeline.Store(), request);
    const QString target = isEntry ? entry : photo;
    QVERIFY(QFile::remove(target));
    if (special == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
    else if (special == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(target));
    else
        TestFiles::Write(target, {});
    const QString fifo = special == QLatin1String("fifo") ? target : QString();

    // The tick reads the header on the UI thread; here on a thread of its own, so that a wait in
    // the open fails the test instead of hanging it.
    std::atomic<bool> headerRead = false;
    TJpegHeader header;
    std::thread tick([&] {
        header = pipeline.Header(photo);
        headerRead = true;
    });
    const bool headerInTime = DoneWithoutWaitingOnTheFile([&] { return headerRead.load(); }, fifo);
    tick.join();
    QVERIFY2(headerInTime, "reading the header waited on the file");

    QSignalSpy ready(&pipeline, &TPhotoPipeline::Ready);
    pipeline.Request(request, true);
    const bool delivered = DoneWithoutWaitingOnTheFile([&] { return !ready.isEmpty(); }, fifo);
    QVERIFY2(delivered, "a worker waited on the file");
    const TDecodedPicture *picture = pipeline.Prepared(request);
    QVERIFY(picture);
    if (errorPart.isEmpty()) {
        QVERIFY2(header.ok, qPrintable(header.error));
        // Decoded from the photo, and kept again as a plain file in the FIFO's place.
        QVERIFY2(picture->ok, qPrintable(picture->error));
        QCOMPARE(pipeline.Decodes(), qint64(1));
        QCOMPARE(pipeline.StoreHits(), qint64(0));
        pipeline.WaitForIdle();
        QVERIFY(QFileInfo(entry).isFile());
    } else {
        QVERIFY(!header.ok);
        QVERIFY2(header.error.contains(errorPart, Qt::CaseInsensitive), qPrintable(header.error));
        QVERIFY(!picture->ok);
        QVERIFY2(
            picture->error.contains(errorPart, Qt::CaseInsensitive), qPrintable(picture->error));
    }
}

void TestPhotoPipeline::forgedEntryShowsTheOriginal_data()
{
    QTest::addColumn<QByteArray>("forgerSecret"); // empty: a plain SHA-256, keyed with nothing
    QTest::newRow("sealed without a key") << QByteArray();
    QTest::newRow("sealed with another secret") << QByteArray(PreparedEntry::kSecretBytes, 'k');
}

// Someone who may write to the cache folder but cannot read the secret puts another person's
// picture under this photo's entry: the stored key made this photo's, the checksum made again.
void TestPhotoPipeline::forgedEntryShowsTheOriginal()
{
    QFETCH(QByteArray, forgerSecret);
    QTemporaryDir dir;
    const QString cache = dir.filePath(QStringLiteral("cache"));
    const QString shown = dir.filePath(QStringLiteral("a.jpg"));
    const QString other = dir.filePath(QStringLiteral("b.jpg"));
    TestFiles::WriteJpeg(shown, 320, 240, Qt::red);
    TestFiles::WriteJpeg(other, 320, 240, Qt::blue);
    const TDecodeRequest request = RequestOf(shown, QSize(160, 120));
    const TDecodeRequest otherRequest = RequestOf(other, QSize(160, 120));
    PrepareInto(cache, { request, otherRequest });

    // The entry's layout: a header of 56 bytes whose bytes 12..15 give the key's length, the key,
    // then the rest; the checksum last. The two keys are as long as each other.
    const TPreparedKey key = PreparedEntry::KeyOf(request);
    const QByteArray keyBytes = PreparedEntry::KeyBytes(key);
    const QString entry = cache + u'/' + PreparedEntry::FileName(key);
    const QByteArray otherEntry = TestFiles::Read(
        cache + u'/' + PreparedEntry::FileName(PreparedEntry::KeyOf(otherRequest)));
    QCOMPARE(qFromLittleEndian<quint32>(otherEntry.constData() + 12), quint32(keyBytes.size()));
    const QByteArray covered = otherEntry.left(56) + keyBytes
        + otherEntry.mid(56 + keyBytes.size()).chopped(PreparedEntry::kChecksumBytes);
    const QByteArray forged = covered
        + (forgerSecret.isEmpty() ? QCryptographicHash::hash(covered, QCryptographicHash::Sha256)
                                  : PreparedEntry::Checksum(covered, forgerSecret));
    // With the user's own secret it would be taken: only the secret tells it from a true entry.
    const QByteArray secret = TestFiles::Read(cache + u'/' + TPreparedStore::kSecretName);
    const std::optional<TDecodedPicture> wouldShow
        = PreparedEntry::Read(covered + PreparedEntry::Checksum(covered, secret), key, secret);
    QVERIFY(wouldShow);
    QVERIFY(wouldShow->image.pixelColor(80, 60).blue() > 200);
    TestFiles::Write(entry, forged);

    // The next start.
    TPhotoPipeline pipeline;
    pipeline.OpenStore(cache);
    pipeline.Request(request, true);
    QTRY_VERIFY_WITH_TIMEOUT(pipeline.Prepared(request), 10000);
    const QColor colour = pipeline.Prepared(request)->image.pixelColor(80, 60);
    QVERIFY2(colour.red() > 200 && colour.blue() < 60, qPrintable(colour.name()));
    QCOMPARE(pipeline.Decodes(), qint64(1));
    QCOMPARE(pipeline.StoreHits(), qint64(0));
    pipeline.WaitForIdle();
    QVERIFY(TestFiles::Read(entry) != forged);
}

QTEST_MAIN(TestPhotoPipeline)
#include "tst_photopipeline.moc"
