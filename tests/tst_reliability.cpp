// Files that anyone can put in the program's folders, and the operator's settings under attack:
// hostile photos in a draw, photos that change under a running draw, a Setting folder the program
// may not write to, and the options file killed in the middle of a write.

#include <QBuffer>
#include <QCheckBox>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include "core/errors.h"
#include "media/jpegdecoder.h"
#include "media/photopipeline.h"
#include "media/picture.h"
#include "windowsupport.h"

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define TAVEL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVEL_ASAN 1
#endif
#endif

namespace
{

QString Fixture(const QString &name)
{
    return QStringLiteral(TAVEL_TEST_DATA "/jpeg/") + name;
}

QString LoadMessage(const QString &photo)
{
    return QStringLiteral("照片") + photo + QStringLiteral("格式不正确！");
}

// A plain-coloured JPEG padded after its end marker to exactly `bytes`, so that two different
// pictures can have the same file size.
void WritePaddedJpeg(const QString &path, QSize size, const QColor &colour, int bytes)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray data;
    QBuffer buffer(&data);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(image.save(&buffer, "JPG", 95));
    QVERIFY(data.size() <= bytes);
    data.append(QByteArray(bytes - data.size(), '\0'));
    TestFiles::Write(path, data);
}

bool Near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40
        && qAbs(a.blue() - b.blue()) < 40;
}

// Makes a file or folder unwritable for this process and undoes it when destroyed. Permissions
// stop an ordinary user; the superuser, whom they do not stop, gets the immutable attribute,
// which stops everyone.
class TWriteLock
{
public:
    explicit TWriteLock(const QString &path)
        : m_path(path)
    {
    }
    ~TWriteLock() { Unlock(); }
    TWriteLock(const TWriteLock &) = delete;
    TWriteLock &operator=(const TWriteLock &) = delete;

    // Empty when locked, else why not.
    QString Lock()
    {
#ifdef Q_OS_LINUX
        if (geteuid() == 0) {
            QString why = SetImmutable(true);
            m_immutable = why.isEmpty();
            return why;
        }
#endif
        m_permissions = QFile::permissions(m_path);
        const QFileDevice::Permissions readOnly = QFileInfo(m_path).isDir()
            ? QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser
                | QFileDevice::ExeUser
            : QFileDevice::ReadOwner | QFileDevice::ReadUser;
        if (!QFile::setPermissions(m_path, readOnly))
            return QStringLiteral("cannot change the permissions of ") + m_path;
        m_changed = true;
        return {};
    }

    void Unlock()
    {
#ifdef Q_OS_LINUX
        if (m_immutable)
            SetImmutable(false);
        m_immutable = false;
#endif
        if (m_changed)
            QFile::setPermissions(m_path, m_permissions);
        m_changed = false;
    }

private:
#ifdef Q_OS_LINUX
    QString SetImmutable(bool on)
    {
        const int fd = open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return QStringLiteral("cannot open ") + m_path;
        int flags = 0;
        QString why;
        if (ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
            why = QStringLiteral("the file system keeps no file attributes: ") + qt_error_string();
        } else {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            if (ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0)
                why = QStringLiteral("cannot set the immutable attribute: ") + qt_error_string();
        }
        close(fd);
        return why;
    }
    bool m_immutable = false;
#endif
    QString m_path;
    QFileDevice::Permissions m_permissions;
    bool m_changed = false;
};

} // namespace

class TestReliability : public QObject
{
    Q_OBJECT
private slots:
    void hugeHeadersAreRefusedBeforeAllocating();
    void hostilePhotosInADraw_data();
    void hostilePhotosInADraw();
    void photosChangeUnderARunningDraw_data();
    void photosChangeUnderARunningDraw();
    void unwritableSettings_data();
    void unwritableSettings();
    void settingsSurviveKillsWhileWriting();
};

void TestReliability::hugeHeadersAreRefusedBeforeAllocating()
{
#if !defined(Q_OS_LINUX) || defined(TAVEL_ASAN)
    QSKIP("needs a limit on the address space, which Linux gives and the address sanitizer takes");
#else
    // In a child whose address space may grow by 96 MB only: a decoder that allocated the picture
    // (or a tenth of it) before looking at its size or at what it needs would fail with another
    // error, or crash.
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        QFile status(QStringLiteral("/proc/self/status"));
        qint64 sizeKb = 0;
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : status.readAll().split('\n'))
                if (line.startsWith("VmSize:"))
                    sizeKb = line.mid(7).trimmed().split(' ').first().toLongLong();
        }
        const rlim_t limit = rlim_t(sizeKb + 96 * 1024) * 1024;
        const rlimit address = { limit, limit };
        if (sizeKb == 0 || setrlimit(RLIMIT_AS, &address) != 0)
            _exit(100);
        // The limit bites: 128 MB cannot be had.
        void *(*volatile allocate)(size_t) = std::malloc;
        if (void *probe = allocate(size_t(128) << 20)) {
            std::free(probe);
            _exit(101);
        }
        int failures = 0;
        for (const char *name : { "header-65500x65500.jpg", "header-10001x10000.jpg" }) {
            const QString path = Fixture(QLatin1String(name));
            const TJpegHeader header = ReadJpegHeader(path);
            failures += header.ok || !header.error.contains(QLatin1String("too large"));
            for (const TDecodeRequest &request :
                { TDecodeRequest { path, {}, {} }, TDecodeRequest { path, QSize(1920, 1080), {} },
                    TDecodeRequest { path, QSize(65500, 65500), QRect(0, 0, 800, 600) } }) {
                const TDecodedPicture picture = DecodeJpeg(request);
                failures += picture.ok || !picture.error.contains(QLatin1String("too large"));
            }
            try {
                LoadPictureFile(path);
                ++failures;
            } catch (const EInvalidGraphic &error) {
                failures += !error.Message().contains(QLatin1String("too large"));
            }
        }
        // A progressive photo whose coefficients alone would take 300 MB.
        const TDecodedPicture progressive = DecodeJpeg(
            TDecodeRequest { Fixture("progressive-header-10000x9999.jpg"), QSize(800, 600), {} });
        failures += progressive.ok || !progressive.error.contains(QLatin1String("MB to decode"));
        // An ordinary photo still decodes within the limit.
        failures += !DecodeJpeg(TDecodeRequest { Fixture("pattern-333x251.jpg"), {}, {} }).ok;
        _exit(failures);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY2(WIFEXITED(status), "the child crashed");
    QCOMPARE(WEXITSTATUS(status), 0);
#endif
}

void TestReliability::hostilePhotosInADraw_data()
{
    QTest::addColumn<QString>("fixture"); // in data/jpeg
    QTest::addColumn<QString>("name"); // in the photo folder; empty: the fixture's own
    QTest::addColumn<bool>("shows");

    const QString longName = QStringLiteral("long-name-").leftJustified(246, QLatin1Char('x'))
        + QStringLiteral(".jpg");
    const QString shellName = QStringLiteral("photo $(id) `id`; \"q\" & 'q' | > x.jpg");
    const QString cjkName = QString::fromUtf8("照片 抽奖 'quoted' name.jpg");
    const auto row
        = [](const char *what, const char *fixture, bool shows, const QString &name = {}) {
              QTest::newRow(what) << QString::fromUtf8(fixture) << name << shows;
          };
    row("zero bytes", "zero-bytes.jpg", false);
    row("truncated in the header", "truncated-in-header.jpg", false);
    row("truncated in the scan", "truncated-in-scan.jpg", true);
    row("truncated before the end marker", "truncated-without-end-marker.jpg", true);
    row("truncated progressive", "truncated-progressive.jpg", true);
    row("PNG named .jpg", "png-named.jpg", false);
    row("text named .jpg", "text-named.jpg", false);
    row("garbage", "garbage.jpg", false);
    row("garbage after the start marker", "garbage-after-start-marker.jpg", false);
    row("CMYK", "cmyk.jpg", true);
    row("YCCK", "ycck.jpg", true);
    row("greyscale", "greyscale.jpg", true);
    row("12-bit", "header-precision-12.jpg", false);
    row("arithmetic coding", "arithmetic.jpg", true);
    row("progressive", "progressive.jpg", true);
    row("600 scans", "progressive-600-scans.jpg", false);
    row("header claims 65500x65500", "header-65500x65500.jpg", false);
    row("header claims just over 100 MP", "header-10001x10000.jpg", false);
    row("progressive header that needs 300 MB", "progressive-header-10000x9999.jpg", false);
    row("EXIF lies about its length", "exif-lying-segment-length.jpg", false);
    row("EXIF lies about its IFD offset", "exif-lying-ifd-offset.jpg", true);
    row("EXIF lies about its entry count", "exif-lying-entry-count.jpg", true);
    row("EXIF turns the photo", "exif-orientation-6.jpg", true);
    row("CJK, blanks and quotes in the name", "照片 抽奖 'quoted' name.jpg", true);
    row("CJK name, broken file", "garbage.jpg", false, cjkName);
    row("250-character name", "pattern-333x251.jpg", true, longName);
    row("250-character name, broken file", "truncated-in-header.jpg", false, longName);
    row("shell characters in the name", "progressive.jpg", true, shellName);
    row("shell characters in the name, broken file", "text-named.jpg", false, shellName);
}

void TestReliability::hostilePhotosInADraw()
{
    // Beside one good photo, so that the hostile one is picked every other tick.
    QFETCH(QString, fixture);
    QFETCH(QString, name);
    QFETCH(bool, shows);
    if (name.isEmpty())
        name = fixture;

    TestInstall install;
    install.AddBackground();
    TestFiles::WriteJpeg(install.Path("photos/good.jpg"), 40, 30, Qt::green);
    const QString hostile = install.Path("photos/") + name;
    if (!QFile::copy(Fixture(fixture), hostile))
        QSKIP("the file system does not take this name");
    install.WriteOptions("[General]\nbolPhotoDefaultSize=True\nbolPhotoCenter=True\n");
    auto frm = StartManual(install);
    QCOMPARE(frm->tlstPictures.size(), 2);

    frm->btnBeginClick();
    int picked = 0;
    for (int i = 0; i < 12; ++i) {
        Tick(*frm);
        QCOMPARE(frm->StatusBar->PanelText(2), QStringLiteral("照片位置: ") + G_strCurrentPhoto);
        if (G_strCurrentPhoto != hostile)
            continue;
        ++picked;
        if (shows) {
            // What is on show is what the decoder makes of the file for that frame.
            const TDecodedPicture &shown = frm->imgBMP->Picture();
            QVERIFY(!shown.image.isNull());
            const TJpegHeader header = ReadJpegHeader(hostile);
            QVERIFY2(header.ok, qPrintable(header.error));
            QCOMPARE(frm->pnlPhoto->size(), header.uprightSize);
            QCOMPARE(shown.uprightSize, header.uprightSize);
            const TDecodedPicture expected = DecodeJpeg({ hostile, shown.drawSize, shown.area });
            QVERIFY(expected.ok);
            QCOMPARE(shown.image, expected.image);
        }
    }
    QCOMPARE(picked, 6);
    const QStringList messages = install.dialogs.Texts("message");
    QCOMPARE(messages, shows ? QStringList() : QStringList { LoadMessage(hostile) });
    QVERIFY(install.dialogs.Texts("error").isEmpty());

    frm->btnBeginClick();
    Tick(*frm);
    QVERIFY(!frm->tmr1->Enabled());
}

namespace
{
enum class TChange {
    Delete,
    RemoveFolder,
    ReplaceByPng,
    ReplaceByText,
    ReplaceByOther,
    ReplaceBySameSizeAndTime
};
}
Q_DECLARE_METATYPE(TChange)

void TestReliability::photosChangeUnderARunningDraw_data()
{
    QTest::addColumn<TChange>("change");
    QTest::newRow("photos deleted") << TChange::Delete;
    QTest::newRow("the whole folder removed") << TChange::RemoveFolder;
    QTest::newRow("photos replaced by a PNG") << TChange::ReplaceByPng;
    QTest::newRow("photos replaced by text") << TChange::ReplaceByText;
    QTest::newRow("photos replaced by other pictures") << TChange::ReplaceByOther;
    // As a copy that keeps the file times does, with a picture of the very same file size.
    QTest::newRow("photos replaced by pictures of the same size and time")
        << TChange::ReplaceBySameSizeAndTime;
}

void TestReliability::photosChangeUnderARunningDraw()
{
    QFETCH(TChange, change);
    constexpr int kBytes = 6000;
    struct TPhoto {
        QString path;
        std::optional<QColor> colour; // none: not a picture any more
        QSize size;
    };
    TestInstall install;
    install.AddBackground();
    QList<TPhoto> photos;
    const QList<QColor> colours = { Qt::red, Qt::green, Qt::blue, Qt::yellow };
    for (int i = 0; i < colours.size(); ++i) {
        TPhoto photo { install.Path(QStringLiteral("photos/p%1.jpg").arg(i)), colours[i],
            QSize(40 + 10 * i, 30 + 10 * i) };
        WritePaddedJpeg(photo.path, photo.size, colours[i], kBytes);
        photos << photo;
    }
    install.WriteOptions("[General]\nbolPhotoDefaultSize=True\nbolPhotoCenter=True\n");
    auto frm = StartManual(install);
    frm->btnBeginClick();
    // Every photo decoded and kept for its coming ticks, and more work on its way.
    for (int i = 0; i < 6; ++i)
        Tick(*frm);
    frm->Photos().WaitForIdle();
    QCoreApplication::processEvents();

    const QString onShow = frm->PhotoOnShow();
    const auto shownBefore = std::find_if(
        photos.cbegin(), photos.cend(), [&](const TPhoto &p) { return p.path == onShow; });
    QVERIFY(shownBefore != photos.cend());
    const QColor onShowColour = *shownBefore->colour;
    for (int i = 0; i < photos.size(); ++i) {
        TPhoto &photo = photos[i];
        if (change != TChange::RemoveFolder && i % 2)
            continue; // half of them change
        const QDateTime time = QFileInfo(photo.path).lastModified();
        switch (change) {
        case TChange::Delete:
            QVERIFY(QFile::remove(photo.path));
            photo.colour.reset();
            break;
        case TChange::RemoveFolder:
            photo.colour.reset();
            break;
        case TChange::ReplaceByPng: {
            QImage png(photo.size, QImage::Format_RGB32);
            png.fill(Qt::magenta);
            QVERIFY(png.save(photo.path, "PNG"));
            photo.colour.reset();
            break;
        }
        case TChange::ReplaceByText:
            TestFiles::Write(photo.path, "not a photo any more");
            photo.colour.reset();
            break;
        case TChange::ReplaceByOther:
        case TChange::ReplaceBySameSizeAndTime: {
            photo.colour = QColor(Qt::magenta).darker(100 + 40 * i);
            photo.size = change == TChange::ReplaceByOther ? photo.size.transposed() + QSize(7, 3)
                                                           : photo.size;
            WritePaddedJpeg(photo.path, photo.size, *photo.colour,
                change == TChange::ReplaceByOther ? kBytes + 100 : kBytes);
            if (change == TChange::ReplaceBySameSizeAndTime) {
                QFile file(photo.path);
                QVERIFY(file.open(QIODevice::ReadWrite));
                QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
            }
            break;
        }
        }
    }
    if (change == TChange::RemoveFolder) {
        // A folder that goes away is told once, with its path, and the draw comes to rest on
        // the photo on show, which the status bar names.
        QVERIFY(QDir(install.Path("photos")).removeRecursively());
        for (int i = 0; i < 3; ++i)
            Tick(*frm);
        QCOMPARE(frm->DrawState(), TDrawState::Idle);
        QVERIFY(!frm->tmr1->Enabled());
        QCOMPARE(frm->tbStart->text(), QStringLiteral("开 始"));
        const QStringList messages = install.dialogs.Texts("message");
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().contains(frm->strPicturesPath), qPrintable(messages.first()));
        QCOMPARE(frm->StatusBar->PanelText(2), QStringLiteral("照片位置: ") + onShow);
        QCOMPARE(frm->PhotoOnShow(), onShow);
        const QImage shown = frm->imgBMP->Picture().image;
        QVERIFY(!shown.isNull());
        QVERIFY(Near(shown.pixelColor(shown.width() / 2, shown.height() / 2), onShowColour));
        return;
    }

    QSet<QString> unreadablePicked;
    for (int i = 0; i < 24; ++i) {
        Tick(*frm);
        const auto photo = std::find_if(photos.cbegin(), photos.cend(),
            [](const TPhoto &p) { return p.path == G_strCurrentPhoto; });
        QVERIFY(photo != photos.cend());
        QCOMPARE(frm->StatusBar->PanelText(2), QStringLiteral("照片位置: ") + photo->path);
        if (!photo->colour) {
            unreadablePicked.insert(photo->path);
            continue;
        }
        // The picture on show is the file as it is now, never a decode of what it was.
        const QImage shown = frm->imgBMP->Picture().image;
        QVERIFY(!shown.isNull());
        const QColor centre = shown.pixelColor(shown.width() / 2, shown.height() / 2);
        QVERIFY2(Near(centre, *photo->colour),
            qPrintable(QStringLiteral("%1 shows %2, not %3")
                           .arg(photo->path, centre.name(), photo->colour->name())));
        QCOMPARE(frm->pnlPhoto->size(), photo->size);
    }
    // Each photo that cannot be read any more was told once, however often it was picked.
    QStringList expected;
    for (const QString &path : unreadablePicked)
        expected << LoadMessage(path);
    QStringList messages = install.dialogs.Texts("message");
    messages.sort();
    expected.sort();
    QCOMPARE(messages, expected);
    QVERIFY(install.dialogs.Texts("error").isEmpty());

    frm->btnBeginClick();
    Tick(*frm);
    QVERIFY(!frm->tmr1->Enabled());
    QCOMPARE(frm->btnBegin->text(), QStringLiteral("Begin"));
}

namespace
{
enum class TLocked { Folder, OptionsFile, EmptyFolderAtFirstStart };
}
Q_DECLARE_METATYPE(TLocked)

void TestReliability::unwritableSettings_data()
{
    QTest::addColumn<TLocked>("locked");
    QTest::newRow("read-only Setting folder") << TLocked::Folder;
    QTest::newRow("read-only options file") << TLocked::OptionsFile;
    QTest::newRow("read-only empty Setting folder at the first start")
        << TLocked::EmptyFolderAtFirstStart;
}

void TestReliability::unwritableSettings()
{
    QFETCH(TLocked, locked);
    TestInstall install;
    install.AddDefaults(3);
    QByteArray options;
    if (locked == TLocked::EmptyFolderAtFirstStart) {
        QVERIFY(QDir().mkpath(install.Path("Setting")));
    } else {
        options = DefaultOptionsText(install.Folder());
        install.WriteOptions(options);
    }
    TWriteLock lock(locked == TLocked::OptionsFile ? install.Options() : install.Path("Setting"));
    if (const QString why = lock.Lock(); !why.isEmpty())
        QSKIP(qPrintable(why));
    const QString optionsError = QStringLiteral("Unable to write to ") + install.Options();

    auto frm = StartManual(install);
    QStringList errors;
    if (locked == TLocked::EmptyFolderAtFirstStart) {
        // The defaults cannot be written: the start-up stops there and the window still opens.
        errors << optionsError;
        QCOMPARE(install.dialogs.Texts("error"), errors);
        QVERIFY(frm->tlstPictures.isEmpty());
    } else {
        QVERIFY(install.dialogs.Texts("error").isEmpty());
        QCOMPARE(frm->tlstPictures.size(), 3);
    }

    // A changed option cannot be kept: the box says so, and the next change is tried again.
    frm->chkPhotoCenter->setChecked(!frm->chkPhotoCenter->isChecked());
    errors << optionsError;
    QCOMPARE(install.dialogs.Texts("error"), errors);
    frm->chkSlowResultPhoto->setChecked(!frm->chkSlowResultPhoto->isChecked());
    errors << optionsError;
    QCOMPARE(install.dialogs.Texts("error"), errors);

    // The program goes on working: a draw runs and stops.
    frm->btnBeginClick();
    if (locked == TLocked::EmptyFolderAtFirstStart) {
        QCOMPARE(install.dialogs.Texts("warning").size(), 1); // no library was loaded
        QVERIFY(!frm->tmr1->Enabled());
    } else {
        for (int i = 0; i < 3; ++i)
            Tick(*frm);
        QVERIFY(frm->imgBMP->HasPicture());
        frm->btnBeginClick();
        Tick(*frm);
        QVERIFY(!frm->tmr1->Enabled());
    }

    // Closing saves the frame's placement when the options say so: in a locked folder that fails,
    // the box says so and the window stays open.
    frm->show();
    const bool savesAtClose = locked != TLocked::EmptyFolderAtFirstStart;
    const bool closed = frm->close();
    if (locked == TLocked::Folder) {
        QVERIFY(!closed);
        QVERIFY(frm->isVisible());
        QCOMPARE(install.dialogs.Texts("error").last(),
            QStringLiteral("Unable to write to ") + install.Feature());
    } else {
        QVERIFY(closed);
        QCOMPARE(QFileInfo::exists(install.Feature()), savesAtClose);
    }
    for (const QString &text : install.dialogs.Texts("error"))
        QVERIFY2(text.startsWith(QLatin1String("Unable to write to ")), qPrintable(text));

    // Not a byte of the options was lost, and nothing was left behind.
    if (locked != TLocked::EmptyFolderAtFirstStart)
        QCOMPARE(install.OptionsText(), options);
    else
        QVERIFY(!QFileInfo::exists(install.Options()));
    lock.Unlock();
    QStringList left = QDir(install.Path("Setting")).entryList(QDir::Files | QDir::Hidden);
    left.removeAll(QStringLiteral("FEATURE.INI"));
    QCOMPARE(left,
        locked == TLocked::EmptyFolderAtFirstStart ? QStringList() : QStringList { "OPTIONS.INI" });
}

void TestReliability::settingsSurviveKillsWhileWriting()
{
#ifndef Q_OS_UNIX
    QSKIP("kills the writer with SIGKILL");
#else
    // A writer changes one key as fast as it can and is killed at a random moment, 200 times
    // over. After every kill the file reads, every other line is as it was, and the key holds the
    // last value whose write had returned or the one being written.
    TestInstall install;
    const QString path = install.Options();
    const QByteArray others = DefaultOptionsText(install.Folder());
    TestFiles::Write(path, others);
    const QString key = QStringLiteral("strWriterValue");
    auto withoutKey = [&](const QByteArray &content) {
        QList<QByteArray> lines = content.split('\n');
        lines.removeIf(
            [&](const QByteArray &line) { return line.startsWith(key.toLatin1() + '='); });
        return lines.join('\n');
    };

    QRandomGenerator random(20260101);
    std::optional<qint64> stored; // the value in the file
    qint64 next = 1;
    int killedBeforeFirstWrite = 0, newerThanReported = 0;
    for (int round = 0; round < 200; ++round) {
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(QStringLiteral(TAVEL_SETTINGS_WRITER), { path, QString::number(next) });
        QVERIFY2(writer.waitForStarted(10000), qPrintable(writer.errorString()));
        // Most kills land while writes are going on; some while it is still starting.
        if (random.bounded(8) != 0) {
            QVERIFY(writer.waitForReadyRead(10000));
            QThread::usleep(random.bounded(15000));
        }
        writer.kill();
        QVERIFY(writer.waitForFinished(10000));
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

        const QList<QByteArray> reported = writer.readAllStandardOutput().trimmed().split('\n');
        std::optional<qint64> returned = stored; // the last write that had returned
        if (!reported.last().isEmpty())
            returned = reported.last().toLongLong();
        else
            ++killedBeforeFirstWrite;

        const QByteArray content = TestFiles::Read(path);
        QCOMPARE(withoutKey(content), others);
        const std::optional<QString> value
            = IniText::Lookup(content, QStringLiteral("General"), key);
        QVERIFY2(value || !returned, content.constData());
        if (value) {
            const qint64 n = value->section(QLatin1Char('-'), 0, 0).toLongLong();
            QCOMPARE(*value,
                QString::number(n) + QLatin1Char('-') + QString(int(n % 5) * 40, QLatin1Char('x')));
            const qint64 inFlight = returned ? *returned + 1 : next;
            QVERIFY2(n == returned.value_or(-1) || n == inFlight,
                qPrintable(QStringLiteral("file holds %1, last returned write %2")
                               .arg(n)
                               .arg(returned.value_or(-1))));
            newerThanReported += n == inFlight;
            stored = n;
            next = n + 1;
        }
    }
    // A kill between naming the new version and renaming it over the old one leaves the named
    // temporary file behind; nothing else may be left.
    QStringList left = QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden);
    QVERIFY(left.removeOne(QStringLiteral("OPTIONS.INI")));
    for (const QString &name : left)
        QVERIFY2(
            name.startsWith(QLatin1String("OPTIONS.INI.")) && name.size() == 18, qPrintable(name));
    qInfo("%lld writes; %d kills before the first write, %d after a rename not yet reported, "
          "%lld temporary files left",
        next - 1, killedBeforeFirstWrite, newerThanReported, qint64(left.size()));
#endif
}

QTEST_MAIN(TestReliability)
#include "tst_reliability.moc"
