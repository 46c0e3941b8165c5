// The photo pipeline on its own: the bounded cache and the work a tick waits for.

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include "media/photopipeline.h"
#include "testsupport.h"

class TestPhotoPipeline : public QObject
{
    Q_OBJECT
private slots:
    void cacheStaysWithinItsBudget();
    void workDroppedWhileATickWaitsForItIsStillDelivered();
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

QTEST_MAIN(TestPhotoPipeline)
#include "tst_photopipeline.moc"
