// Soak run of the real main window on the offscreen platform: draws at 10 ms over generated photos
// of mixed sizes (and two broken ones), started and stopped over and over, with the options,
// the window size and the photo folder changing between draws. Resident memory and the memory
// the C library's allocator has handed out (where it says) are sampled once a second. The run
// fails when a draw does not stop, or when the memory in use besides the decoded pictures that
// the window keeps by design (a cache bounded at 256 MB), taken between draws once decoding is
// done, grows by more than the bound after the warm-up. Resident memory that the allocator keeps
// free for later is reported, not judged: it is no leak, and it depends on the allocator.
//   soak [--minutes M] [--warmup S] [--bound-mb B] [--csv FILE] [--real-sound]
// scripts/soak builds and runs it.

#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "media/photopipeline.h"
#include "media/picturememory.h"
#include "media/sound.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "unitMain.h"

namespace
{

// Stand-ins that only count: a recording stand-in would itself grow over a long run.
class TCountingDialogs : public IDialogs
{
public:
    int boxes = 0;
    void ShowError(QWidget *, const QString &text) override
    {
        ++boxes;
        std::fprintf(stderr, "soak: error box: %s\n", qPrintable(text));
        ++errors;
    }
    // Told in one line each: a run whose draws stop ticking says here what refused them.
    void ShowMessage(QWidget *, const QString &text) override { Tell("message", text); }
    void ShowWarningCancel(QWidget *, const QString &text) override { Tell("warning", text); }
    std::optional<QString> BrowseForFolder(QWidget *, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    std::optional<QString> OpenFile(QWidget *, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    void ShowModal(QWidget *) override { }
    bool Confirm(QWidget *, const QString &) override { return false; }
    std::optional<QString> SaveFile(QWidget *, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    int Choose(QWidget *, const QString &, const QStringList &) override
    {
        ++boxes;
        return -1;
    }
    int errors = 0;

private:
    void Tell(const char *kind, QString text)
    {
        ++boxes;
        std::fprintf(stderr, "soak: %s box: %s\n", kind,
            qPrintable(text.replace(QLatin1String("\r\n"), QLatin1String(" "))));
    }
};

class TQuietSound : public ISound
{
public:
    void PlayLooped(const QString &) override { }
    void PlayOnce(const QString &) override { }
    void Stop() override { }
};

class TNoDesktop : public IDesktop
{
public:
    bool OpenAddress(const QString &) override { return true; }
};

void Wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

qint64 ResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Bytes handed out by malloc and not yet freed, in all arenas, and the pictures' own pages; -1
// where the library cannot say.
qint64 InUseKb()
{
#ifdef __GLIBC__
    const struct mallinfo2 info = mallinfo2();
    return qint64((info.uordblks + info.hblkhd) / 1024) + PictureMemory::BytesInUse() / 1024;
#else
    return -1;
#endif
}

// A photo-like picture: smooth shading with some grain, so decoding costs what a photo costs.
bool WritePhoto(const QString &path, QSize size, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage image(size, QImage::Format_RGB32);
    const int r0 = int(random.bounded(256)), g0 = int(random.bounded(256)),
              b0 = int(random.bounded(256));
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int grain = int(random.bounded(24));
            row[x] = qRgb((r0 + x * 255 / size.width() + grain) & 0xFF,
                (g0 + y * 255 / size.height() + grain) & 0xFF,
                (b0 + (x + y) * 128 / (size.width() + size.height()) + grain) & 0xFF);
        }
    }
    return image.save(path, "JPG", 85);
}

bool MakeInstallation(const QString &folder)
{
    const QList<QSize> sizes = { { 640, 480 }, { 800, 600 }, { 1024, 768 }, { 1280, 960 },
        { 1600, 1200 }, { 2048, 1536 }, { 2592, 1944 }, { 4000, 3000 }, { 3000, 4000 },
        { 1200, 1600 }, { 480, 640 }, { 6000, 4000 } };
    QDir dir(folder);
    if (!dir.mkpath("photos") || !dir.mkpath("photos2") || !dir.mkpath("Background")
        || !dir.mkpath("Setting"))
        return false;
    for (int i = 0; i < 36; ++i) {
        const QString name = QStringLiteral("photos/p%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        if (!WritePhoto(dir.filePath(name), sizes[i % sizes.size()], quint32(i + 1)))
            return false;
        if (i % 3 == 0 && !QFile::copy(dir.filePath(name), dir.filePath("photos2/" + name.mid(7))))
            return false;
    }
    // Broken ones: each gives the load message once a draw.
    QFile text(dir.filePath("photos/broken-text.jpg"));
    if (!text.open(QIODevice::WriteOnly) || text.write("not a photo") < 0)
        return false;
    text.close();
    QFile whole(dir.filePath("photos/p007.jpg"));
    if (!whole.open(QIODevice::ReadOnly))
        return false;
    QFile cut(dir.filePath("photos/broken-cut.jpg"));
    if (!cut.open(QIODevice::WriteOnly) || cut.write(whole.read(whole.size() / 3)) < 0)
        return false;
    cut.close();

    QImage background(1920, 1080, QImage::Format_RGB32);
    background.fill(QColor(20, 30, 60));
    if (!background.save(dir.filePath("Background/bg.bmp"), "BMP"))
        return false;
    QFile options(dir.filePath("Setting/OPTIONS.INI"));
    if (!options.open(QIODevice::WriteOnly))
        return false;
    const QString text2 = QStringLiteral("[General]\nbolSlowResultPhoto=False\nstrPhotosPath=%1\n"
                                         "strBackgroundPath=%2\nstrPhotoShowTimer=10\n"
                                         "bolPhotoCenter=True\nbolEndMusic=True\nbolBkMusic=True\n"
                                         "bolPhotoDefaultSize=True\nbolAutoSaveFeature=False\n")
                              .arg(dir.filePath("photos/"), dir.filePath("Background/bg.bmp"));
    return options.write(text2.toUtf8()) > 0;
}

struct TSample {
    double seconds;
    qint64 rssKb;
    qint64 inUseKb; // -1: unknown, judge the resident memory instead
    qint64 cacheKb;
    qint64 ticks;
    // Memory in use besides the picture cache: what must not grow.
    qint64 RestKb() const { return (inUseKb >= 0 ? inUseKb : rssKb) - cacheKb; }
};

// Median of `field` over samples [from, to), in MB.
template <typename Field>
double MedianMb(const std::vector<TSample> &samples, size_t from, size_t to, Field field)
{
    std::vector<qint64> kb;
    for (size_t i = from; i < to; ++i)
        kb.push_back(field(samples[i]));
    std::sort(kb.begin(), kb.end());
    return kb.empty() ? 0 : kb[kb.size() / 2] / 1024.0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Soak run of the draw"));
    parser.addHelpOption();
    const QCommandLineOption minutesOption("minutes", "Length of the run.", "M", "2");
    const QCommandLineOption warmupOption("warmup",
        "Least seconds before the memory counts, after a draw with every combination of the "
        "options (default: a quarter of the run, 30 to 300).",
        "S");
    const QCommandLineOption boundOption("bound-mb",
        "Largest growth of the memory in use besides the picture cache after the warm-up.", "B",
        "24");
    const QCommandLineOption csvOption("csv", "Write every sample to FILE.", "FILE");
    const QCommandLineOption soundOption("real-sound", "Play through the real sound output.");
    parser.addOptions({ minutesOption, warmupOption, boundOption, csvOption, soundOption });
    parser.process(app);
    const double minutes = parser.value(minutesOption).toDouble();
    const double total = minutes * 60;
    const double warmup = parser.isSet(warmupOption) ? parser.value(warmupOption).toDouble()
                                                     : std::clamp(total / 4, 30.0, 300.0);
    const double boundMb = parser.value(boundOption).toDouble();
    if (total <= 0 || warmup >= total) {
        std::fprintf(stderr, "soak: the run must be longer than its warm-up\n");
        return 2;
    }

    QTemporaryDir dir;
    std::printf("soak: making photos in %s\n", qPrintable(dir.path()));
    std::fflush(stdout);
    if (!dir.isValid() || !MakeInstallation(dir.path())) {
        std::fprintf(stderr, "soak: cannot make the installation\n");
        return 2;
    }

    TCountingDialogs dialogs;
    TQuietSound quiet;
    TNoDesktop desktop;
    TMainServices services;
    services.exePath = dir.filePath("tavelmira");
    services.dialogs = &dialogs;
    services.sound = parser.isSet(soundOption) ? &SystemSound() : &quiet;
    services.desktop = &desktop;
    services.cacheFolder = dir.filePath("cache");
    TfrmMain frm(services);
    frm.resize(1280, 800);
    frm.show();
    qint64 ticks = 0;
    const std::function<void()> tick = frm.tmr1->OnTimer;
    frm.tmr1->OnTimer = [&] {
        ++ticks;
        tick();
    };

    std::vector<TSample> samples;
    int draws = 0;
    QElapsedTimer clock;
    clock.start();
    FILE *csv = nullptr;
    if (parser.isSet(csvOption)) {
        csv = std::fopen(qPrintable(parser.value(csvOption)), "w");
        if (csv)
            std::fprintf(csv, "seconds,rss_kb,in_use_kb,cache_kb,ticks,draws\n");
    }
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        const TSample s { clock.elapsed() / 1000.0, ResidentKb(), InUseKb(),
            frm.Photos().CacheBytes() / 1024, ticks };
        samples.push_back(s);
        if (csv) {
            std::fprintf(csv, "%.1f,%lld,%lld,%lld,%lld,%d\n", s.seconds, s.rssKb, s.inUseKb,
                s.cacheKb, s.ticks, draws);
            std::fflush(csv);
        }
        if (samples.size() % (total > 600 ? 60 : 10) == 0) {
            std::printf("soak: %5.0f s  resident %6.1f MB  in use %6.1f MB  cache %6.1f MB  "
                        "rest %6.1f MB  %lld ticks\n",
                s.seconds, s.rssKb / 1024.0, s.inUseKb / 1024.0, s.cacheKb / 1024.0,
                s.RestKb() / 1024.0, s.ticks);
            std::fflush(stdout);
        }
    });
    sampler.start(1000);

    // What an operator changes between draws: natural size, centring, the window, the folder.
    // The warm-up goes through every combination once, so that every buffer has met its largest
    // picture before the memory counts.
    auto arrange = [&](int variant) {
        frm.chkPhotoDefaultSize->setChecked(variant & 1);
        frm.chkPhotoCenter->setChecked(variant & 2);
        frm.resize(variant & 4 ? QSize(1600, 900) : QSize(1280, 800));
        frm.LoadPictureFolder(dir.filePath(variant & 8 ? "photos2" : "photos"));
    };
    constexpr int kVariants = 16;
    QRandomGenerator random(2026);
    bool stuck = false;
    std::vector<TSample> settled; // after each draw, with the decoding done
    double warmedUp = -1; // when the warm-up ended
    while (clock.elapsed() < total * 1000 && !stuck) {
        const bool warming = warmedUp < 0;
        arrange(warming ? draws % kVariants : int(random.bounded(kVariants)));
        frm.btnBeginClick();
        ++draws;
        Wait(warming ? 1500 : 3000 + int(random.bounded(9000)));
        if (!warming && draws % 3 == 0)
            frm.chkSlowResultPhoto->setChecked(!frm.chkSlowResultPhoto->isChecked());
        frm.btnBeginClick();
        QElapsedTimer stopping;
        stopping.start();
        while (frm.tmr1->Enabled() && !stuck) {
            Wait(20);
            stuck = stopping.elapsed() > 30000;
        }
        frm.Photos().WaitForIdle();
        Wait(200 + int(random.bounded(600)));
        settled.push_back({ clock.elapsed() / 1000.0, ResidentKb(), InUseKb(),
            frm.Photos().CacheBytes() / 1024, ticks });
        if (warming && draws >= kVariants && clock.elapsed() >= warmup * 1000)
            warmedUp = clock.elapsed() / 1000.0;
    }
    sampler.stop();
    if (csv)
        std::fclose(csv);
    frm.tmr1->SetEnabled(false);
    frm.Photos().WaitForIdle();

    // The judged memory: what is in use besides the cache once a draw has ended and its decoding
    // is done, after the warm-up; the first three such samples against the last three.
    std::vector<TSample> measured;
    std::copy_if(settled.begin(), settled.end(), std::back_inserter(measured),
        [&](const TSample &s) { return warmedUp >= 0 && s.seconds > warmedUp; });
    if (stuck) {
        std::fprintf(stderr,
            "soak: a draw did not stop within 30 s of its stop (draw %d, %lld ticks)\n", draws,
            ticks);
        return 1;
    }
    if (measured.size() < 4 || samples.empty()) {
        std::fprintf(stderr, "soak: too few draws after the warm-up; run longer\n");
        return 2;
    }
    const size_t window = std::min<size_t>(3, measured.size() / 2);
    const size_t last = measured.size() - window;
    auto rest = [](const TSample &s) { return s.RestKb(); };
    auto resident = [](const TSample &s) { return s.rssKb; };
    const double restStart = MedianMb(measured, 0, window, rest);
    const double restEnd = MedianMb(measured, last, measured.size(), rest);
    const double rssStart = MedianMb(measured, 0, window, resident);
    const double rssEnd = MedianMb(measured, last, measured.size(), resident);
    qint64 peakKb = 0;
    for (const TSample &s : samples)
        peakKb = std::max(peakKb, s.rssKb);
    const double seconds = clock.elapsed() / 1000.0;
    const double growth = restEnd - restStart;
    const double hours = (measured.back().seconds - measured.front().seconds) / 3600;
    const bool inUseKnown = samples.back().inUseKb >= 0;

    std::printf("soak: %.1f min, %d draws, %lld ticks (%.0f a second), %d boxes; warm-up %.0f s\n",
        seconds / 60, draws, ticks, ticks / seconds, dialogs.boxes, warmedUp);
    std::printf("soak: resident at start %.1f MB, after the warm-up %.1f MB, at the end %.1f MB, "
                "peak %.1f MB\n",
        samples.front().rssKb / 1024.0, rssStart, rssEnd, peakKb / 1024.0);
    if (inUseKnown)
        std::printf("soak: at the end in use %.1f MB, kept free by the allocator %.1f MB\n",
            measured.back().inUseKb / 1024.0,
            (measured.back().rssKb - measured.back().inUseKb) / 1024.0);
    std::printf("soak: picture cache %.1f MB; %s besides it between draws %.1f -> %.1f MB "
                "(%+.1f MB, %+.1f MB an hour); bound %.0f MB\n",
        measured.back().cacheKb / 1024.0, inUseKnown ? "in use" : "resident", restStart, restEnd,
        growth, hours > 0 ? growth / hours : 0.0, boundMb);
    bool ok = true;
    if (growth > boundMb) {
        std::printf("soak: FAILED: the memory grew by %.1f MB\n", growth);
        ok = false;
    }
    if (dialogs.errors > 0) {
        std::printf("soak: FAILED: %d error boxes\n", dialogs.errors);
        ok = false;
    }
    if (ok)
        std::printf("soak: passed\n");
    return ok ? 0 : 1;
}
