// The prepared pictures kept on disk: what comes back is what was kept, damage of any kind is
// never shown, the bound drops the least recently used, a folder that refuses writes costs
// nothing but the writes, and threads never see half an entry.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "media/preparedentry.h"
#include "media/preparedstore.h"
#include "platform/cachefolder.h"
#include "testsupport.h"

class TestPreparedStore : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void damagedEntryIsDiscarded_data();
    void damagedEntryIsDiscarded();
    void replacedPhotoNeverMatches();
    void fingerprintSeesWhereFilesDiffer_data();
    void fingerprintSeesWhereFilesDiffer();
    void boundLeavesLeastRecentlyUsedFirst_data();
    void boundLeavesLeastRecentlyUsedFirst();
    void leftoversAtOpen();
    void unwritableFolder_data();
    void unwritableFolder();
    void folderThatCannotBeCreated();
    void concurrentSavesAndLoads();
    void phonePhotoEntrySize();
    void cacheFolderFollowsTheEnvironment();
    void secretIsTheOwnersAndShared();
    void secretThatCannotBeReadDisablesTheStore_data();
    void secretThatCannotBeReadDisablesTheStore();
};

namespace
{

const QString kData = QStringLiteral(TAVEL_TEST_DATA "/jpeg/");

// The layout PreparedEntry::Write gives: magic (8 bytes), version (4), then three lengths and
// eight sizes; the checksum takes the last kChecksumBytes.
constexpr qsizetype kVersionAt = 8;
constexpr qsizetype kUprightWidthAt = 24;

TPreparedKey KeyFor(const QString &photo, QSize drawSize, QRect visible = {})
{
    return PreparedEntry::KeyOf(TDecodeRequest { photo, drawSize, visible });
}

TDecodedPicture PictureFor(const TPreparedKey &key)
{
    return DecodeJpeg(TDecodeRequest { key.fileName, key.drawSize, key.visible });
}

// A copy of a fixture photo in folder, so that the test owns its stamp.
QString CopyOf(const QString &fixture, const QString &folder, const QString &name)
{
    const QString path = folder + u'/' + name;
    QFile::remove(path);
    if (!QFile::copy(kData + fixture, path))
        qFatal("cannot copy %s", qPrintable(fixture));
    return path;
}

// The mean difference of the two pictures' channels, 0..255 (255 when the sizes differ).
double MeanDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.isNull())
        return 255;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum += qAbs(qRed(p[col]) - qRed(q[col])) + qAbs(qGreen(p[col]) - qGreen(q[col]))
                + qAbs(qBlue(p[col]) - qBlue(q[col]));
    }
    return double(sum) / (3.0 * x.width() * x.height());
}

// What a JPEG at the store's quality may change, on average, even in the fine colour pattern of
// the fixture shrunk to 120 x 90 (2.9); a wrong or shifted picture is off by tens.
constexpr double kJpegError = 4.0;

// Where the kept picture differs from the decoded one, or empty when it is the same within JPEG
// error.
QString Mismatch(const TDecodedPicture &kept, const TDecodedPicture &decoded)
{
    if (!kept.ok || !kept.error.isEmpty())
        return QStringLiteral("not ok");
    if (kept.uprightSize != decoded.uprightSize || kept.drawSize != decoded.drawSize
        || kept.area != decoded.area || kept.warning != decoded.warning)
        return QStringLiteral("fields differ");
    if (kept.image.format() != QImage::Format_RGB32)
        return QStringLiteral("format %1").arg(int(kept.image.format()));
    const double difference = MeanDifference(kept.image, decoded.image);
    if (difference > kJpegError)
        return QStringLiteral("pixels differ by %1 on average").arg(difference);
    return {};
}

// For an entry's size, which does not depend on the secret.
const QByteArray kAnySecret(PreparedEntry::kSecretBytes, 's');

QByteArray Resealed(QByteArray entry, const QByteArray &secret)
{
    entry.chop(PreparedEntry::kChecksumBytes);
    return entry + PreparedEntry::Checksum(entry, secret);
}

void SetModified(const QString &path, const QDateTime &time)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// What is done to an entry, given another photo's and the secret both were sealed with.
using TDamage = std::function<QByteArray(
    const QByteArray &entry, const QByteArray &other, const QByteArray &secret)>;

QByteArray Flipped(QByteArray bytes, qsizetype at)
{
    bytes[at] = char(bytes[at] ^ 0x10);
    return bytes;
}

} // namespace

Q_DECLARE_METATYPE(TDamage)

void TestPreparedStore::roundTrip_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QSize>("drawSize");
    QTest::addColumn<QRect>("visible");
    QTest::newRow("whole photo at its size") << "pattern-333x251.jpg" << QSize(333, 251) << QRect();
    QTest::newRow("a part of it enlarged")
        << "pattern-333x251.jpg" << QSize(666, 502) << QRect(100, 50, 300, 200);
    QTest::newRow("turned upright by EXIF")
        << "pattern-333x251-orientation-6.jpg" << QSize(200, 265) << QRect();
    QTest::newRow("natural size asked for") << "progressive.jpg" << QSize() << QRect();
    QTest::newRow("cut-off photo keeps its warning")
        << "truncated-in-scan.jpg" << QSize(160, 120) << QRect();
}

void TestPreparedStore::roundTrip()
{
    QFETCH(QString, fixture);
    QFETCH(QSize, drawSize);
    QFETCH(QRect, visible);
    QTemporaryDir dir;
    const QString cache = dir.filePath(QStringLiteral("cache/tavelmira")); // made by the store
    const TPreparedKey key = KeyFor(CopyOf(fixture, dir.path(), fixture), drawSize, visible);
    QVERIFY(key.IsValid());
    const TDecodedPicture decoded = PictureFor(key);
    QVERIFY2(decoded.ok, qPrintable(decoded.error));
    if (fixture.startsWith(QLatin1String("truncated")))
        QVERIFY(!decoded.warning.isEmpty());

    TPreparedStore store(cache);
    QVERIFY2(store.Enabled() && store.Writable(), qPrintable(store.Problem()));
    QVERIFY(!store.Load(key));
    QVERIFY(!store.Has(key));
    QString error;
    QVERIFY2(store.Save(key, decoded, &error), qPrintable(error));
    QVERIFY(store.Has(key));
    const QString path = store.PathOf(PreparedEntry::FileName(key));
    QCOMPARE(store.Bytes(), QFileInfo(path).size());
    // The file's time is its last use, which the next start orders the entries by.
    auto secondsAgo
        = [&] { return QFileInfo(path).lastModified().secsTo(QDateTime::currentDateTime()); };
    QVERIFY2(qAbs(secondsAgo()) < 60, qPrintable(QString::number(secondsAgo())));

    const std::optional<TDecodedPicture> kept = store.Load(key);
    QVERIFY(kept);
    QCOMPARE(Mismatch(*kept, decoded), QString());
    QVERIFY2(qAbs(secondsAgo()) < 60, qPrintable(QString::number(secondsAgo())));

    // The next start finds it without decoding the photo.
    TPreparedStore next(cache);
    QVERIFY(next.Has(key));
    const std::optional<TDecodedPicture> again = next.Load(key);
    QVERIFY(again);
    QCOMPARE(Mismatch(*again, decoded), QString());
}

void TestPreparedStore::damagedEntryIsDiscarded_data()
{
    QTest::addColumn<TDamage>("damage");
    auto row = [](const char *name, TDamage damage) { QTest::newRow(name) << damage; };
    row("empty file",
        [](const QByteArray &, const QByteArray &, const QByteArray &) { return QByteArray(); });
    row("cut after the header",
        [](const QByteArray &e, const QByteArray &, const QByteArray &) { return e.left(56); });
    row("last byte cut",
        [](const QByteArray &e, const QByteArray &, const QByteArray &) { return e.chopped(1); });
    row("one byte more",
        [](const QByteArray &e, const QByteArray &, const QByteArray &) { return e + '\0'; });
    row("byte flipped in the sizes",
        [](const QByteArray &e, const QByteArray &, const QByteArray &) {
            return Flipped(e, kUprightWidthAt);
        });
    row("byte flipped in the key",
        [](const QByteArray &e, const QByteArray &, const QByteArray &) { return Flipped(e, 70); });
    row("byte flipped in the picture",
        [](const QByteArray &e, const QByteArray &, const QByteArray &) {
            return Flipped(e, e.size() * 2 / 3);
        });
    row("byte flipped in the checksum",
        [](const QByteArray &e, const QByteArray &, const QByteArray &) {
            return Flipped(e, e.size() - 1);
        });
    row("another photo's entry",
        [](const QByteArray &, const QByteArray &o, const QByteArray &) { return o; });
    row("another photo's entry, resealed with this one's size",
        [](const QByteArray &e, const QByteArray &o, const QByteArray &s) {
            // The checksum is whole; only the stored key tells the entries apart.
            return Resealed(
                o.left(kUprightWidthAt) + e.mid(kUprightWidthAt, 32) + o.mid(kUprightWidthAt + 32),
                s);
        });
    row("another format version, resealed",
        [](const QByteArray &e, const QByteArray &, const QByteArray &s) {
            return Resealed(Flipped(e, kVersionAt), s);
        });
    row("another magic, resealed",
        [](const QByteArray &e, const QByteArray &, const QByteArray &s) {
            return Resealed(Flipped(e, 1), s);
        });
    row("picture of another size, resealed",
        [](const QByteArray &e, const QByteArray &, const QByteArray &s) {
            // Upright, drawn and stored sizes all claim one pixel less in width.
            QByteArray bytes = e;
            for (qsizetype at : { 24, 32, 48 })
                bytes[at] = char(bytes[at] - 1);
            return Resealed(bytes, s);
        });
    row("JPEG cut short, resealed",
        [](const QByteArray &e, const QByteArray &, const QByteArray &s) {
            // The picture loses its last 200 bytes and the lengths say so: the JPEG ends early.
            QByteArray bytes = e.chopped(PreparedEntry::kChecksumBytes + 200);
            const quint32 length = qFromLittleEndian<quint32>(bytes.constData() + 20) - 200;
            qToLittleEndian(length, bytes.data() + 20);
            return Resealed(bytes + QByteArray(PreparedEntry::kChecksumBytes, '\0'), s);
        });
    row("text under an entry's name",
        [](const QByteArray &, const QByteArray &, const QByteArray &) {
            return QByteArray("not a picture\n");
        });
}

void TestPreparedStore::damagedEntryIsDiscarded()
{
    QFETCH(TDamage, damage);
    QTemporaryDir dir;
    const QString cache = dir.filePath(QStringLiteral("cache"));
    const TPreparedKey key
        = KeyFor(CopyOf(QStringLiteral("pattern-333x251.jpg"), dir.path(), QStringLiteral("a.jpg")),
            QSize(200, 151));
    const TPreparedKey other
        = KeyFor(CopyOf(QStringLiteral("greyscale.jpg"), dir.path(), QStringLiteral("b.jpg")),
            QSize(200, 151));
    const TDecodedPicture picture = PictureFor(key);
    QByteArray entry, otherEntry;
    {
        TPreparedStore store(cache);
        QVERIFY(store.Save(key, picture));
        QVERIFY(store.Save(other, PictureFor(other)));
        entry = TestFiles::Read(store.PathOf(PreparedEntry::FileName(key)));
        otherEntry = TestFiles::Read(store.PathOf(PreparedEntry::FileName(other)));
    }
    const QByteArray secret = TestFiles::Read(cache + u'/' + TPreparedStore::kSecretName);
    QVERIFY(PreparedEntry::Read(entry, key, secret)); // the untouched entry reads
    const QByteArray damaged = damage(entry, otherEntry, secret);
    QVERIFY(damaged != entry);
    QVERIFY(!PreparedEntry::Read(damaged, key, secret));

    TPreparedStore store(cache);
    const QString path = store.PathOf(PreparedEntry::FileName(key));
    TestFiles::Write(path, damaged);
    const qint64 otherBytes = otherEntry.size();
    TPreparedStore reopened(cache);
    QCOMPARE(reopened.Bytes(), damaged.size() + otherBytes);
    QVERIFY(!reopened.Load(key));
    QVERIFY(!QFile::exists(path));
    QVERIFY(!reopened.Has(key)); // a pass over the folder makes it again
    QCOMPARE(reopened.Bytes(), otherBytes);
    // Decoded again, kept again, shown.
    QVERIFY(reopened.Save(key, picture));
    const std::optional<TDecodedPicture> kept = reopened.Load(key);
    QVERIFY(kept);
    QCOMPARE(Mismatch(*kept, picture), QString());
    QVERIFY(reopened.Load(other));
}

void TestPreparedStore::replacedPhotoNeverMatches()
{
    // Another photo of the same size copied over this one with its times kept, on a system
    // without a status change time (or where it came out equal).
    QTemporaryDir dir;
    const QString photo
        = CopyOf(QStringLiteral("pattern-333x251.jpg"), dir.path(), QStringLiteral("p.jpg"));
    const TPreparedKey before = KeyFor(photo, QSize(333, 251));
    TPreparedStore store(dir.filePath(QStringLiteral("cache")));
    QVERIFY(store.Save(before, PictureFor(before)));

    const std::filesystem::path path = photo.toStdU16String();
    const auto modified = std::filesystem::last_write_time(path);
    QByteArray bytes = TestFiles::Read(photo);
    for (qsizetype at = bytes.size() - 400; at < bytes.size() - 300; ++at)
        bytes[at] = char(bytes[at] ^ 0x5a); // scan data: another picture, same length
    TestFiles::Write(photo, bytes);
    std::filesystem::last_write_time(path, modified);
    TPreparedKey after = KeyFor(photo, QSize(333, 251));
    QCOMPARE(after.stamp.size, before.stamp.size);
    QCOMPARE(after.stamp.modified, before.stamp.modified);
    after.stamp.changed = before.stamp.changed;
    QVERIFY(after.IsValid());
    QVERIFY(after.fingerprint != before.fingerprint);
    QVERIFY(!store.Load(after));
    QVERIFY(store.Load(before)); // the old key still names the old picture
}

void TestPreparedStore::fingerprintSeesWhereFilesDiffer_data()
{
    QTest::addColumn<qsizetype>("changedAt"); // -1: the file is one byte longer
    QTest::addColumn<qsizetype>("size");
    QTest::newRow("first byte") << qsizetype(0) << qsizetype(200'000);
    QTest::newRow("last byte of the first 64 KiB") << qsizetype(65'535) << qsizetype(200'000);
    QTest::newRow("last byte") << qsizetype(199'999) << qsizetype(200'000);
    QTest::newRow("first byte of the last 4 KiB") << qsizetype(195'904) << qsizetype(200'000);
    QTest::newRow("last byte of a small file") << qsizetype(999) << qsizetype(1000);
    QTest::newRow("one byte longer") << qsizetype(-1) << qsizetype(200'000);
    QTest::newRow("one byte longer, small file") << qsizetype(-1) << qsizetype(1000);
}

void TestPreparedStore::fingerprintSeesWhereFilesDiffer()
{
    QFETCH(qsizetype, changedAt);
    QFETCH(qsizetype, size);
    QTemporaryDir dir;
    QByteArray bytes(size, '\0');
    std::mt19937 random(7);
    for (char &c : bytes)
        c = char(random());
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    TestFiles::Write(path, bytes);
    const QByteArray fingerprint = PreparedEntry::Fingerprint(path);
    QCOMPARE(fingerprint.size(), 8);
    QCOMPARE(PreparedEntry::Fingerprint(path), fingerprint);
    if (changedAt < 0)
        bytes += bytes.back();
    else
        bytes[changedAt] = char(bytes[changedAt] ^ 1);
    TestFiles::Write(path, bytes);
    QVERIFY(PreparedEntry::Fingerprint(path) != fingerprint);
    QVERIFY(PreparedEntry::Fingerprint(dir.filePath(QStringLiteral("missing.jpg"))).isEmpty());
}

void TestPreparedStore::boundLeavesLeastRecentlyUsedFirst_data()
{
    // How an entry kept earlier is found again: a tick loads it, a pass over its folder only
    // asks whether it is there.
    QTest::addColumn<bool>("load");
    QTest::newRow("loaded") << true;
    QTest::newRow("found by a pass") << false;
}

void TestPreparedStore::boundLeavesLeastRecentlyUsedFirst()
{
    QFETCH(bool, load);
    QTemporaryDir dir;
    QList<TPreparedKey> keys;
    QList<TDecodedPicture> pictures;
    for (int i = 0; i < 7; ++i) {
        keys << KeyFor(CopyOf(QStringLiteral("pattern-333x251.jpg"), dir.path(),
                           QStringLiteral("p%1.jpg").arg(i)),
            QSize(166, 125));
        pictures << PictureFor(keys.last());
    }
    const qint64 entryBytes = PreparedEntry::Write(keys[0], pictures[0], kAnySecret).size();
    QVERIFY(entryBytes > 1000);
    // Room for four entries (they differ by a few bytes at most).
    const qint64 bound = entryBytes * 4 + entryBytes / 2;
    const QString cache = dir.filePath(QStringLiteral("cache"));
    auto present = [&](TPreparedStore &store) {
        QString names;
        for (int i = 0; i < keys.size(); ++i)
            if (QFile::exists(store.PathOf(PreparedEntry::FileName(keys[i]))))
                names += QString::number(i);
        return names;
    };
    {
        TPreparedStore store(cache, bound);
        for (int i = 0; i < 4; ++i)
            QVERIFY(store.Save(keys[i], pictures[i]));
        QCOMPARE(present(store), QStringLiteral("0123"));
        // Used again: now the most recent.
        if (load)
            QVERIFY(store.Load(keys[0]));
        else
            QVERIFY(store.Has(keys[0]));
        QVERIFY(store.Save(keys[4], pictures[4]));
        QCOMPARE(present(store), QStringLiteral("0234"));
        QVERIFY(store.Save(keys[5], pictures[5]));
        QCOMPARE(present(store), QStringLiteral("0345"));
        QVERIFY(store.Bytes() <= bound);
        QVERIFY(!store.Load(keys[1]));
    }
    // The next start orders the entries by the uses of this one: 0 was used after 3 was kept.
    TPreparedStore next(cache, bound);
    QVERIFY(next.Save(keys[6], pictures[6]));
    QCOMPARE(present(next), QStringLiteral("0456"));
}

void TestPreparedStore::leftoversAtOpen()
{
    QTemporaryDir dir;
    const QString cache = dir.filePath(QStringLiteral("cache"));
    const TPreparedKey key
        = KeyFor(CopyOf(QStringLiteral("pattern-333x251.jpg"), dir.path(), QStringLiteral("p.jpg")),
            QSize(166, 125));
    {
        TPreparedStore store(cache);
        QVERIFY(store.Save(key, PictureFor(key)));
    }
    const QString entry = PreparedEntry::FileName(key);
    const QString oldLeftover = cache + u'/' + entry + QStringLiteral(".Ab3dE9");
    const QString newLeftover = cache + u'/' + entry + QStringLiteral(".Zz9yX8");
    const QStringList others = { cache + QStringLiteral("/notes.txt"),
        cache + QStringLiteral("/0123.prep"), cache + QStringLiteral("/0123456789ABCDEF.prep"),
        cache + QStringLiteral("/0123456789abcdef.prepared") };
    TestFiles::Write(oldLeftover, "half an entry");
    SetModified(oldLeftover, QDateTime::currentDateTime().addSecs(-3600));
    TestFiles::Write(newLeftover, "an entry being written");
    for (const QString &other : others) {
        TestFiles::Write(other, "someone else's");
        SetModified(other, QDateTime::currentDateTime().addSecs(-3600));
    }
    QDir(cache).mkdir(QStringLiteral("0123456789abcdef.prep"));

    TPreparedStore store(cache);
    QVERIFY(!QFile::exists(oldLeftover));
    QVERIFY(QFile::exists(newLeftover)); // perhaps another copy of the program writing it
    for (const QString &other : others)
        QVERIFY2(QFile::exists(other), qPrintable(other));
    QVERIFY(QFileInfo(cache + QStringLiteral("/0123456789abcdef.prep")).isDir());
    QCOMPARE(store.Bytes(), QFileInfo(cache + u'/' + entry).size());
    QVERIFY(store.Load(key));
}

void TestPreparedStore::unwritableFolder_data()
{
    QTest::addColumn<bool>("replacedByFile");
    QTest::newRow("read-only folder") << false;
    QTest::newRow("folder replaced by a file") << true;
}

void TestPreparedStore::unwritableFolder()
{
    QFETCH(bool, replacedByFile);
    QTemporaryDir dir;
    const QString cache = dir.filePath(QStringLiteral("cache"));
    QList<TPreparedKey> keys;
    for (int i = 0; i < 3; ++i)
        keys << KeyFor(CopyOf(QStringLiteral("pattern-333x251.jpg"), dir.path(),
                           QStringLiteral("p%1.jpg").arg(i)),
            QSize(166, 125));
    TPreparedStore store(cache);
    QVERIFY(store.Save(keys[0], PictureFor(keys[0])));

    QFile folder(cache);
    if (replacedByFile) {
        QVERIFY(QDir(cache).removeRecursively());
        TestFiles::Write(cache, "a file where the folder was");
    } else {
        QVERIFY(folder.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
        // The superuser writes anyway.
        const QString probe = cache + QStringLiteral("/probe");
        if (QFile(probe).open(QIODevice::WriteOnly)) {
            QFile::remove(probe);
            folder.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("permissions do not stop this user's writes");
        }
    }

    QString error;
    QVERIFY(!store.Save(keys[1], PictureFor(keys[1]), &error));
    const QString path = store.PathOf(PreparedEntry::FileName(keys[1]));
    QCOMPARE(error, QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(path)));
    QVERIFY(!store.Writable());
    QCOMPARE(store.Problem(), error);
    // Read-only from now on: nothing more is encoded or tried.
    QString second;
    QVERIFY(!store.Save(keys[2], PictureFor(keys[2]), &second));
    QCOMPARE(second, error);
    if (replacedByFile) {
        QVERIFY(!store.Load(keys[0]));
    } else {
        QVERIFY(store.Load(keys[0])); // what was kept is still shown
        // The entry and the secret, nothing half written.
        QCOMPARE(QDir(cache).entryList(QDir::Files | QDir::Hidden).size(), 2);
        folder.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

void TestPreparedStore::folderThatCannotBeCreated()
{
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("file"));
    TestFiles::Write(blocker, "a file, not a folder");
    const QString cache = blocker + QStringLiteral("/tavelmira");
    const TPreparedKey key
        = KeyFor(CopyOf(QStringLiteral("pattern-333x251.jpg"), dir.path(), QStringLiteral("p.jpg")),
            QSize(166, 125));

    TPreparedStore store(cache);
    QVERIFY(!store.Enabled());
    QCOMPARE(store.Problem(),
        QStringLiteral("Unable to create %1").arg(QDir::toNativeSeparators(cache)));
    QVERIFY(!store.Load(key));
    QString error;
    QVERIFY(!store.Save(key, PictureFor(key), &error));
    QCOMPARE(error, store.Problem());

    TPreparedStore nowhere((QString()));
    QVERIFY(!nowhere.Enabled());
    QVERIFY(!nowhere.Problem().isEmpty());
}

void TestPreparedStore::concurrentSavesAndLoads()
{
    // Four threads save and load six keys at random, two photos drawn in three sizes each, in a
    // store that holds about three entries: saves replace entries that others read and the bound
    // removes them under their feet. Every picture that comes back must be its key's, whole.
    QTemporaryDir dir;
    QList<TPreparedKey> keys;
    QList<TDecodedPicture> pictures;
    const QString photos[] = {
        CopyOf(QStringLiteral("pattern-333x251.jpg"), dir.path(), QStringLiteral("a.jpg")),
        CopyOf(QStringLiteral("exif-orientation-6.jpg"), dir.path(), QStringLiteral("b.jpg")),
    };
    for (const QString &photo : photos)
        for (const QSize size : { QSize(120, 90), QSize(160, 120), QSize(200, 150) }) {
            keys << KeyFor(photo, size);
            pictures << PictureFor(keys.last());
            QVERIFY(pictures.last().ok);
        }
    const qint64 entryBytes = PreparedEntry::Write(keys[2], pictures[2], kAnySecret).size();
    TPreparedStore store(dir.filePath(QStringLiteral("cache")), entryBytes * 3);

    std::atomic<int> hits = 0, saves = 0;
    QMutex mutex;
    QStringList faults;
    auto work = [&](unsigned seed) {
        std::mt19937 random(seed);
        for (int i = 0; i < 60; ++i) {
            const int k = int(random() % unsigned(keys.size()));
            if (random() % 3 == 0) {
                QString error;
                if (store.Save(keys[k], pictures[k], &error)) {
                    ++saves;
                } else {
                    QMutexLocker lock(&mutex);
                    faults << error;
                }
            } else if (const std::optional<TDecodedPicture> kept = store.Load(keys[k])) {
                ++hits;
                if (const QString mismatch = Mismatch(*kept, pictures[k]); !mismatch.isEmpty()) {
                    QMutexLocker lock(&mutex);
                    faults << QStringLiteral("key %1: %2").arg(k).arg(mismatch);
                }
            }
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 4; ++t)
        threads.emplace_back(work, t + 1);
    for (std::thread &thread : threads)
        thread.join();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 5).join(u'\n')));
    QVERIFY(hits > 10);
    QVERIFY(saves > 10);
    QVERIFY(store.Bytes() <= entryBytes * 3);
    qint64 onDisk = 0;
    for (const QFileInfo &file :
        QDir(dir.filePath(QStringLiteral("cache"))).entryInfoList(QDir::Files | QDir::Hidden))
        if (file.fileName() != QLatin1String(TPreparedStore::kSecretName))
            onDisk += file.size();
    QCOMPARE(onDisk, store.Bytes());
}

void TestPreparedStore::phonePhotoEntrySize()
{
    // A 12 MP phone photo as the demo makes them (camera-like noise and texture), prepared for an
    // 800 x 600 frame: the entry must stay small enough that thousands fit the bound.
    const QString photo = QStringLiteral(TAVEL_DIST_DIR "/photos/IMG_0023.JPG");
    QVERIFY2(QFile::exists(photo), "the build makes the demo photos");
    QTemporaryDir dir;
    const TPreparedKey key = KeyFor(photo, QSize(800, 600));
    const TDecodedPicture picture = PictureFor(key);
    QVERIFY2(picture.ok, qPrintable(picture.error));
    QCOMPARE(picture.image.size(), QSize(800, 600));
    TPreparedStore store(dir.path());
    QVERIFY(store.Save(key, picture));
    const qint64 bytes = store.Bytes();
    qInfo("entry of an 800 x 600 picture: %lld bytes", bytes);
    QVERIFY2(bytes <= 150 * 1024, qPrintable(QString::number(bytes)));
    const std::optional<TDecodedPicture> kept = store.Load(key);
    QVERIFY(kept);
    QCOMPARE(Mismatch(*kept, picture), QString());
}

void TestPreparedStore::cacheFolderFollowsTheEnvironment()
{
    // Both systems' variables at once, so that the test reads the same on each.
    const char *const names[] = { "XDG_CACHE_HOME", "LOCALAPPDATA" };
    std::vector<std::optional<QByteArray>> saved;
    for (const char *name : names)
        saved.push_back(
            qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    auto setAll = [&](const QByteArray &value) {
        for (const char *name : names)
            qputenv(name, value);
    };
    QTemporaryDir dir;
    setAll(QDir::toNativeSeparators(dir.path()).toLocal8Bit());
    const QString folder = CacheFolder();
    // A relative path names no folder: the system's default is taken, or none.
    setAll("relative/cache");
    const QString fallback = CacheFolder();
    for (size_t i = 0; i < saved.size(); ++i) {
        if (saved[i])
            qputenv(names[i], *saved[i]);
        else
            qunsetenv(names[i]);
    }
    QCOMPARE(QDir::fromNativeSeparators(folder), dir.path() + QStringLiteral("/tavelmira"));
    QVERIFY2(fallback.isEmpty() || QDir::isAbsolutePath(fallback), qPrintable(fallback));
    QVERIFY(!fallback.contains(QLatin1String("relative")));
}

void TestPreparedStore::secretIsTheOwnersAndShared()
{
    QTemporaryDir dir;
    const QString cache = dir.filePath(QStringLiteral("cache"));
    const QString path = cache + u'/' + TPreparedStore::kSecretName;
    const TPreparedKey key
        = KeyFor(CopyOf(QStringLiteral("pattern-333x251.jpg"), dir.path(), QStringLiteral("p.jpg")),
            QSize(166, 125));
    QByteArray secret;
    {
        TPreparedStore store(cache);
        QVERIFY2(store.Enabled(), qPrintable(store.Problem()));
        QVERIFY(store.Save(key, PictureFor(key)));
        secret = TestFiles::Read(path);
    }
    QCOMPARE(secret.size(), PreparedEntry::kSecretBytes);
    struct stat status;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
    QCOMPARE(status.st_mode & 07777, mode_t(0600));
    // Nothing else was left beside it.
    QStringList expected { QString::fromLatin1(TPreparedStore::kSecretName),
        PreparedEntry::FileName(key) };
    expected.sort();
    QCOMPARE(QDir(cache).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);

    // The next start reads the same secret, and the entries sealed with it.
    TPreparedStore next(cache);
    QVERIFY(next.Load(key));
    QCOMPARE(TestFiles::Read(path), secret);
    // Another folder, another secret.
    TPreparedStore other(dir.filePath(QStringLiteral("other")));
    QVERIFY(other.Enabled());
    const QByteArray otherSecret
        = TestFiles::Read(dir.filePath(QStringLiteral("other/")) + TPreparedStore::kSecretName);
    QCOMPARE(otherSecret.size(), PreparedEntry::kSecretBytes);
    QVERIFY(otherSecret != secret);
}

void TestPreparedStore::secretThatCannotBeReadDisablesTheStore_data()
{
    QTest::addColumn<QString>("inPlace"); // what stands under the secret's name
    QTest::addColumn<QString>("problem"); // the start of Problem(), before the secret's path
    QTest::newRow("a folder") << "folder"
                              << "Unable to read";
    QTest::newRow("a FIFO") << "fifo"
                            << "Unable to read";
    QTest::newRow("a secret cut short") << "short"
                                        << "Unable to read";
    QTest::newRow("a link that leads nowhere") << "dangling link"
                                               << "Unable to create";
}

void TestPreparedStore::secretThatCannotBeReadDisablesTheStore()
{
    QFETCH(QString, inPlace);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const QString cache = dir.filePath(QStringLiteral("cache"));
    const QString path = cache + u'/' + TPreparedStore::kSecretName;
    const QString nowhere = dir.filePath(QStringLiteral("nowhere"));
    QVERIFY(QDir().mkpath(cache));
    const QByteArray encoded = QFile::encodeName(path);
    if (inPlace == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(path));
    else if (inPlace == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(encoded.constData(), 0600), 0);
    else if (inPlace == QLatin1String("short"))
        TestFiles::Write(path, QByteArray(PreparedEntry::kSecretBytes / 2, 'x'));
    else
        QCOMPARE(::symlink(QFile::encodeName(nowhere).constData(), encoded.constData()), 0);

    // Made on a thread of its own: were the FIFO waited on, the test lets it go (opened for
    // writing and closed at once) and fails instead of hanging.
    auto opening
        = std::async(std::launch::async, [&] { return std::make_unique<TPreparedStore>(cache); });
    const bool inTime = opening.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    while (opening.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        const int fd = ::open(encoded.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    const std::unique_ptr<TPreparedStore> store = opening.get();
    QVERIFY2(inTime, "opening the store waited on its secret");
    QVERIFY(!store->Enabled());
    QCOMPARE(store->Problem(), problem + u' ' + QDir::toNativeSeparators(path));
    const TPreparedKey key
        = KeyFor(CopyOf(QStringLiteral("pattern-333x251.jpg"), dir.path(), QStringLiteral("p.jpg")),
            QSize(166, 125));
    QString error;
    QVERIFY(!store->Save(key, PictureFor(key), &error));
    QCOMPARE(error, store->Problem());
    // Nothing was written where the link leads, nor left in the folder.
    QVERIFY(!QFileInfo::exists(nowhere));
    QCOMPARE(QDir(cache).entryList(
                 QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { QString::fromLatin1(TPreparedStore::kSecretName) });
}

QTEST_GUILESS_MAIN(TestPreparedStore)
#include "tst_preparedstore.moc"
