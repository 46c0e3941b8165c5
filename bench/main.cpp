// The draw benchmark: real main windows on the offscreen platform drawing from photo sets the
// benchmark makes itself, timed event by event on the UI thread. Prints one table; the per-tick
// times, memory samples and the table go to the results folder for the plot and the notes.
//
//   tavel_bench --photos DIR --out DIR [--classes id,12mp,24mp,18mp-prog] [--natural]
//               [--ticks 100] [--naive-ticks 20] [--startup-runs 5] [--long-ticks 3000]
//               [--library 3000] [--grid-tiles 20] [--stage-rounds 2]
//   tavel_bench --records 1000,10000,100000     (the party's record alone, nothing else)

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QSysInfo>
#include <QTemporaryFile>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

#include <jpeglib.h>
#include <malloc.h>

#include "core/drawlogic.h"
#include "core/framing.h"
#include "core/timer.h"
#include "draw/preparation.h"
#include "drawbench.h"
#include "media/photopipeline.h"
#include "media/preparedstore.h"
#include "photoset.h"
#include "recordbench.h"
#include "unitMain.h"
#include "widgets/controls.h"
#include "widgets/stageview.h"

namespace
{

// Two macros are needed because # does not expand its argument: the outer one lets
// LIBJPEG_TURBO_VERSION turn into its value first. With the inner one alone the text would be the
// macro's name.
#define TAVEL_TEXT_OF(x) #x
#define TAVEL_VERSION_TEXT(x) TAVEL_TEXT_OF(x)
constexpr char kJpegTurboVersion[] = TAVEL_VERSION_TEXT(LIBJPEG_TURBO_VERSION);

// The number of names in the big folder of ID photos. The folder's name, id-10000, is spelled out
// as text in Prepare() and again in main(), so a change here has to be made in both places too.
constexpr int kStartupPhotos = 10'000;
// The projector's screen, beside the window's.
constexpr int kProjectorWidth = 1920;
constexpr int kProjectorHeight = 1080;
// 30 × 60 × 1000 = 1,800,000 ms, half an hour. It bounds one draw or one wait for a preparation,
// not the whole benchmark, which can go through many of them.
constexpr int kTimeoutMs = 30 * 60 * 1000;

// ParseOptions() overwrites every field, and the defaults it gives the parser are written there as
// strings. A default changed only here therefore has no effect on a run from the command line.
struct TOptions {
    QString photos;
    QString out;
    QStringList classes;
    bool natural = false;
    int ticks = 100;
    int naiveTicks = 20;
    int startupRuns = 5;
    int longTicks = 3000;
    int library = 3000;
    int gridTiles = 20;
    int stageRounds = 2;
    bool profile = false;
};

// All three stay 0 when there were no samples, so a zero in the table can mean that nothing was
// measured.
struct TStats {
    double p50 = 0, p99 = 0, max = 0;
};

// Takes its samples by value because it sorts them; the caller's list keeps the order in which the
// ticks ran.
TStats StatsOf(std::vector<double> values)
{
    TStats stats;
    if (values.empty())
        return stats;
    std::sort(values.begin(), values.end());
    auto at = [&](double q) {
        // The nearest-rank percentile, so the result is a value that was really measured. Of 100
        // samples p99 is at index ceil(99) - 1 = 98, the second highest; of 20 it is at ceil(19.8)
        // - 1 = 19, the highest, so in a short draw p99 and max are the same. The min() keeps the
        // index inside the list.
        const size_t i = size_t(std::ceil(q * double(values.size()))) - 1;
        return values[std::min(i, values.size() - 1)];
    };
    stats.p50 = at(0.5);
    stats.p99 = at(0.99);
    stats.max = values.back();
    return stats;
}

// An even number of samples gives the lower of the two middle ones, not their mean: 1, 2, 3, 4
// gives 2. No samples give 0.
double Median(std::vector<double> values)
{
    return StatsOf(std::move(values)).p50;
}

// Returns an empty string both for a file that cannot be opened and for an empty first line; the
// text is only printed, so callers need not tell them apart.
QString ReadLine(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readLine()).trimmed()
                                          : QString();
}

QString LoadAverage()
{
    // Keeps the three averages and drops the process counts after them: "0.52 0.58 0.59 1/467
    // 12345" becomes "0.52 0.58 0.59".
    return ReadLine(QStringLiteral("/proc/loadavg")).section(QLatin1Char(' '), 0, 2);
}

QString MachineText()
{
    QString cpu;
    QFile info(QStringLiteral("/proc/cpuinfo"));
    if (info.open(QIODevice::ReadOnly)) {
        // The file repeats its block for each logical processor, so the first match is enough. On
        // a machine whose kernel lists no such field the name stays empty and the rest of the line
        // is still printed.
        for (const QByteArray &line : info.readAll().split('\n'))
            if (line.startsWith("model name")) {
                cpu = QString::fromUtf8(line.mid(line.indexOf(':') + 1)).trimmed();
                break;
            }
    }
    // Widened before the multiplication, so that the byte count does not overflow where long has
    // 32 bits.
    const qint64 memory = qint64(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
    return QStringLiteral("%1, %2 cores, %3 GB RAM; %4 %5; Qt %6, libjpeg-turbo %7")
        .arg(cpu)
        .arg(QThread::idealThreadCount())
        .arg(double(memory) / (1 << 30), 0, 'f', 1)
        .arg(QSysInfo::prettyProductName(), QSysInfo::kernelVersion(),
            QString::fromLatin1(qVersion()), QString::fromLatin1(kJpegTurboVersion));
}

double Mb(qint64 bytes)
{
    // Divides by 1,048,576, so the MB in the tables are binary ones: 3,145,728 bytes print as 3.
    return double(bytes) / (1 << 20);
}

// Gives memory freed by the last window back, so each measurement starts from the same floor.
void Trim()
{
    malloc_trim(0);
}

// ---------------------------------------------------------------------------------------------
// Start-up: a fresh process, timed from constructing the main window to its first tick on show.

int StartupChild(const QString &folder)
{
    TTickMeter meter;
    // The cast holds because main() constructs a TBenchApp before it branches to here. The
    // application passes its events to whatever meter it is given, and this process has none but
    // the local one.
    auto *app = static_cast<TBenchApp *>(QCoreApplication::instance());
    app->meter = &meter;
    FakeDialogs dialogs;
    FakeSound sound;
    FakeDesktop desktop;
    // The same set-up as TBenchInstall::Services(), but on a folder the parent process wrote. The
    // parent clears that folder once before the first run, so later runs find the cache folder as
    // the earlier ones left it.
    TMainServices services;
    services.exePath = folder + QStringLiteral("/tavelmira");
    services.dialogs = &dialogs;
    services.sound = &sound;
    services.desktop = &desktop;
    services.cacheFolder = folder + QStringLiteral("/cache");

    const qint64 start = NowNs();
    TfrmMain frm(services);
    // Taken before the window is resized and shown, so the construction time leaves both out; the
    // time to the first tick includes them.
    const qint64 built = NowNs();
    frm.resize(kWindowWidth, kWindowHeight);
    frm.show();
    if (frm.screen() != QGuiApplication::screens().constFirst()) {
        std::fprintf(stderr, "startup: the window is not on the first screen\n");
        return 1;
    }
    const std::function<void()> tick = frm.tmr1->OnTimer;
    frm.tmr1->OnTimer = [&] {
        meter.TickFired();
        tick();
    };
    meter.Watch(frm.imgBMP);
    frm.btnBeginClick(); // the operator starts the draw at once
    QEventLoop loop;
    // The first tick reported ends the wait. The limit of 20 seconds is shorter than the 60 the
    // parent allows, so a start that hangs in the event loop is reported from here with its reason
    // rather than by the parent giving up.
    meter.onTick = [&] { loop.quit(); };
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    meter.onTick = nullptr;
    // A dialog box fails the run even if a tick was shown, because the time would then include
    // something a plain start does not do.
    if (meter.ticks.empty() || !dialogs.boxes.isEmpty()) {
        std::fprintf(stderr, "startup: no tick shown (%lld boxes)\n", qint64(dialogs.boxes.size()));
        return 1;
    }
    // MeasureStartup() parses this line: the word startup, two times in milliseconds and the photo
    // count, separated by single spaces, as in "startup 412.50 530.75 10000". The two have to
    // change together, and nothing else may be printed to standard output in the child.
    std::printf("startup %.2f %.2f %d\n", (built - start) / 1e6,
        (meter.ticks.front().doneNs - start) / 1e6, int(frm.tlstPictures.size()));
    app->meter = nullptr;
    return 0;
}

// The two lists hold milliseconds and grow together, one entry in each for a run that succeeded;
// photos comes from the last such run.
struct TStartup {
    std::vector<double> built, firstTick;
    int photos = 0;
};

// Runs the children one after another, so they do not compete for the cores. A run that fails is
// skipped, not repeated, so the lists can be shorter than runs; main() reports an error when they
// are empty.
TStartup MeasureStartup(const QString &folder, int runs)
{
    TStartup result;
    for (int i = 0; i < runs; ++i) {
        QProcess child;
        // The child's complaints go straight to this process's error stream, while its standard
        // output stays captured for parsing.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(
            QCoreApplication::applicationFilePath(), { QStringLiteral("--startup-child"), folder });
        // False as well when the child could not be started at all. A child still running after
        // the minute is killed when the QProcess goes out of scope at the continue.
        if (!child.waitForFinished(60000) || child.exitCode() != 0)
            continue;
        const QStringList fields
            = QString::fromUtf8(child.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
        // Any other output, even a single extra line, changes the number of fields and drops the
        // run instead of recording numbers from the wrong places.
        if (fields.size() == 4 && fields[0] == QLatin1String("startup")) {
            result.built.push_back(fields[1].toDouble());
            result.firstTick.push_back(fields[2].toDouble());
            result.photos = fields[3].toInt();
        }
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Draws over one photo class.

struct TRate {
    // Pictures shown per second: cold over the first pass, from the start of the draw, and warm
    // over a pass that begins once the photos have been shown before.
    double cold = 0, warm = 0;
};

// What RunClass() gathers for one class. The tick lists pool both intervals, while the rates are
// kept per interval; an interval missing from a map is a draw that did not finish, and the table
// prints a dash for it.
struct TClassResult {
    TPhotoClass photoClass;
    std::vector<TTickRecord> ours, naive;
    std::map<int, TRate> oursRate; // by interval
    std::map<int, double> naiveRate; // by interval
    int oursDropped = 0, naiveDropped = 0;
    // The three values that begin with oursLongest below describe the same event as this time and
    // are replaced together with it. Taking the maximum of each on its own would mix different
    // events.
    double oursLongestEvent = 0, naiveLongestEvent = 0;
    QString oursLongestWhat;
    double oursLongestCpu = 0;
    double oursLongestQueued = 0;
    qint64 oursPeak = 0, naivePeak = 0;
    // Ticks between the end of the cold pass and the start of the warm one, the larger number of
    // the two intervals.
    int fillTicks = 0;
    QString loadBefore, loadAfter;
    double headerMs = 0, decodeMs = 0; // one photo, on one thread, with nothing else running
    // The folder prepared ahead: a start on a fresh cache folder, then a second start on it.
    struct TPrepared {
        bool measured = false;
        double seconds = 0; // window constructed to every photo prepared
        qint64 decodes = 0; // photos the preparation decoded
        double rate = 0; // shown/s of a draw at 10 ms started after it
        qint64 drawDecodes = 0; // photos that draw decoded
    };
    TPrepared prepared, secondStart;
};

// The big folder of phone photos prepared ahead: two thirds 12 MP baseline, one third 18 MP
// progressive, each photo a file of its own.
struct TLibraryResult {
    // Set at the very end of RunLibrary(), so a preparation or draw that fails there and returns
    // early keeps the whole section out of the table. The stage window's result has a flag of its
    // own.
    bool measured = false;
    int photos = 0, progressive = 0;
    double decode12Ms = 0, decode18Ms = 0; // one photo alone, as the draw asks for it
    double expectedSeconds = 0; // those decodes over every photo, shared by the cores
    double seconds = 0; // window made to every photo prepared
    double passSeconds = 0; // the pass begun to every photo prepared
    qint64 decodes = 0;
    TStats eventsWhilePreparing; // UI event wall times, ms
    qint64 events = 0;
    double rate = 0; // shown/s at 10 ms from the first tick after the preparation
    std::vector<TTickRecord> ticks;
    qint64 drawDecodes = 0;
    qint64 storeBytes = 0;
    int storeEntries = 0;
    qint64 peak = 0; // resident, over the first start and its draw
    // The next start on the same cache folder, its draw begun as soon as the window shows.
    double secondFirstTickSeconds = 0; // window made to the first tick painted
    double secondRate = 0;
    qint64 secondDecodes = 0;
    std::vector<TTickRecord> secondTicks;
    double secondPassSeconds = 0; // window made to the pass through every photo done
    qint64 secondPeak = 0;
    // A grid of tiles at 50 ms, prepared for the tiles' size first.
    int gridTiles = 0;
    double gridSeconds = 0;
    qint64 gridDecodes = 0;
    double gridRate = 0; // sets of tiles shown per second
    std::vector<TTickRecord> gridTicks;
    qint64 gridDrawDecodes = 0;
    qint64 gridPeak = 0;
};

// The stage window on the projector's screen beside the window, against the window alone: draws
// at 10 ms on the phone photos prepared for both sizes, one after the other on one window and one
// cache folder.
struct TStageDraw {
    bool stageWindow = false;
    int round = 0;
    double passSeconds = 0; // the window opened or closed to the pass it began done
    qint64 passDecodes = 0;
    double rate = 0; // shown/s: the window's picture changed (the stage window's need not)
    std::vector<TTickRecord> ticks;
    qint64 decodes = 0; // photos decoded in the draw
    int missed = 0; // ticks after which the stage window had no new picture painted
    TOtherThreads workers; // over the draw, from its start to its stop
    std::map<QString, TTickMeter::TEventCost> costs; // UI-thread CPU in the draw (--profile)
};

struct TStageResult {
    bool measured = false;
    QRect screen; // the stage window's screen
    QSize windowPicture, stagePicture; // the last photo's picture in the window and in it
    // In the order they ran: for each round the draw with the stage window open, then the one with
    // it closed. StageTable() pairs them by round number, not by position.
    std::vector<TStageDraw> draws;
};

// Holds the photo sets, the measurements and the errors of one benchmark. Prepare() comes first,
// since the draws take their folders and photo paths from what it stores; then RunClass() for each
// class, RunLibrary(), which calls RunStageWindow() on its own installation, and RunLongDraw().
// WriteTickFile() and Table() only read what these left behind. The draws share one meter, so one
// TDrawRun may exist at a time.
class TBench
{
public:
    TBench(const TOptions &options, TTickMeter &meter)
        : m_options(options)
        , m_meter(meter)
    {
    }
    bool Prepare();
    TClassResult RunClass(const TPhotoClass &photoClass);
    void RunPrepared(TClassResult &result);
    void RunLongDraw();
    void RunLibrary();
    void RunStageWindow(TBenchInstall &install);
    TLibraryResult library;
    TStageResult stage;
    TStartup startup;
    qint64 StealMs() const { return m_memory.StealMs(); }
    qint64 stealStart = 0, stealEnd = 0, stealStartNs = 0, stealEndNs = 0;
    // A failed step is noted here and the benchmark goes on where it can. The list is printed
    // under the table and decides the exit code.
    QStringList errors;
    QString machine, loadStart, loadEnd;
    std::vector<TClassResult> results;
    // The long draw over the big folder.
    std::vector<TTickRecord> longTicks;
    std::vector<TMemorySampler::TSample> longMemory;
    qint64 longCacheBytes = 0;
    void WriteTickFile() const;
    QString Table() const;
    QString StageTable() const;

private:
    TBenchInstall::TSettings SettingsFor(const QString &folder, int interval, bool natural) const;
    bool CheckBoxes(const TBenchInstall &install, const QString &what);
    bool CheckScreen(const TDrawRun &run, const QString &what);
    void MeasureDecoding(TfrmMain &frm, TClassResult &result);
    void WriteTicks(const QString &label, const QString &draw, int interval,
        const std::vector<TDrawRun::TTick> &ticks, size_t coldEnd, size_t warmStart,
        size_t warmEnd);

    // Held by reference, as the meter is, so both have to be made before the benchmark and outlive
    // it.
    const TOptions &m_options;
    TTickMeter &m_meter;
    TMemorySampler m_memory;
    QString m_background;
    QStringList m_tickLines;
    // Full paths of the photos by class id. Looking up a class that was not prepared adds an empty
    // list instead of failing.
    std::map<QString, QStringList> m_sets;
    QString m_bigFolder;
    QString m_libraryFolder;
    int m_libraryProgressive = 0;
    // Waits for the window's pass through every photo; false on a timeout.
    bool WaitForPass(TfrmMain &frm);
    // Makes change, then waits for the pass that the window begins after it to go through every
    // photo, and says when it had (doneNs); false on a timeout.
    bool WaitForNewPass(TfrmMain &frm, const std::function<void()> &change, qint64 *doneNs);
    // A draw of n ticks on run: shown per second from its start to its n-th tick painted, and the
    // ticks; false (with an error named by what) when it did not finish.
    bool DrawTicks(TDrawRun &run, TBenchInstall &install, size_t n, const QString &what,
        double *rate, std::vector<TTickRecord> *records);
};

// Leaves gridTiles at 0, so the installation draws a single picture; the grid measurement sets the
// number itself.
TBenchInstall::TSettings TBench::SettingsFor(
    const QString &folder, int interval, bool natural) const
{
    TBenchInstall::TSettings settings;
    settings.photoFolder = folder;
    settings.background = m_background;
    settings.interval = interval;
    settings.natural = natural;
    return settings;
}

bool TBench::Prepare()
{
    QDir().mkpath(m_options.photos);
    QDir().mkpath(m_options.out);
    m_background = m_options.photos + QStringLiteral("/background.bmp");
    // The file is kept between runs and judged by its name alone. After a change to the window
    // size the old one has to be deleted by hand to get a background of the new size.
    if (!QFileInfo::exists(m_background)) {
        // The stage background a party would use: a big picture.
        QImage background(kWindowWidth, kWindowHeight, QImage::Format_RGB32);
        background.fill(QColor(40, 60, 110));
        if (!background.save(m_background, "BMP")) {
            errors << QStringLiteral("cannot write %1").arg(m_background);
            return false;
        }
    }
    const bool library = m_options.library > 0;
    for (const TPhotoClass &c : PhotoClasses()) {
        // The library is mixed from these two classes, so their photos are made even when
        // --classes leaves them out. The same goes for the ID photos, which the big folder is
        // linked from. Making a set does not measure it: main() runs RunClass() for the classes
        // asked for and no others.
        const bool forLibrary
            = library && (c.id == QLatin1String("12mp") || c.id == QLatin1String("18mp-prog"));
        if (!m_options.classes.contains(c.id) && c.id != QLatin1String("id") && !forLibrary)
            continue;
        QString error;
        const QString folder = m_options.photos + QLatin1Char('/') + c.id;
        const QStringList names = EnsurePhotoSet(folder, c, 100, error);
        if (names.isEmpty()) {
            errors << error;
            return false;
        }
        QStringList paths;
        for (const QString &name : names)
            paths << folder + QLatin1Char('/') + name;
        m_sets[c.id] = paths;
    }
    if (library) {
        // Two 12 MP baseline photos to one 18 MP progressive, as phones and web exports mix them.
        QStringList mixed;
        const QStringList &baseline = m_sets[QStringLiteral("12mp")];
        const QStringList &progressive = m_sets[QStringLiteral("18mp-prog")];
        // Appends one progressive photo after every second baseline one: b0, b1, p0, b2, b3, p1
        // and so on. 100 baseline photos take 50 progressive ones and give a list of 150. The
        // progressive set has to be at least half as large as the baseline set, or at() would run
        // past its end.
        for (int i = 0; i < int(baseline.size()); ++i) {
            mixed << baseline.at(i);
            if (i % 2 == 1)
                mixed << progressive.at(i / 2);
        }
        // The size is part of the name, so runs with different --library values keep separate
        // folders.
        m_libraryFolder = m_options.photos + QStringLiteral("/phones-%1").arg(m_options.library);
        QString error;
        m_libraryProgressive = 0;
        // Counts the progressive photos by going round the mixed list as often as needed: 3000
        // photos are 20 rounds of 150, each with 50 of them, so 1000. The number is right as long
        // as EnsureCopiedFolder() takes the photos in the same order.
        for (int i = 0; i < m_options.library; ++i)
            m_libraryProgressive += progressive.contains(mixed.at(i % mixed.size())) ? 1 : 0;
        if (!EnsureCopiedFolder(m_libraryFolder, mixed, m_options.library, error)) {
            errors << error;
            return false;
        }
    }
    // The big library: ten thousand names for the ID photos.
    m_bigFolder = m_options.photos + QStringLiteral("/id-10000");
    QString error;
    if (!EnsureLinkedFolder(m_bigFolder, m_sets[QStringLiteral("id")], kStartupPhotos, error)) {
        errors << error;
        return false;
    }
    Trim();
    return true;
}

// Turns each dialog box the program showed into an error. The callers do not stop on the result:
// the measurement is kept, and the benchmark ends with a failing exit code.
bool TBench::CheckBoxes(const TBenchInstall &install, const QString &what)
{
    const QStringList boxes = install.Boxes();
    for (const QString &box : boxes)
        errors << what + QStringLiteral(": ") + box;
    return boxes.isEmpty();
}

// Every window the benchmark measures stands on the first of the two screens, as it did when the
// platform had one; the second is the projector's.
bool TBench::CheckScreen(const TDrawRun &run, const QString &what)
{
    if (run.OnFirstScreen())
        return true;
    errors << QStringLiteral("%1: the window is not on the first screen").arg(what);
    return false;
}

void TBench::WriteTicks(const QString &label, const QString &draw, int interval,
    const std::vector<TDrawRun::TTick> &ticks, size_t coldEnd, size_t warmStart, size_t warmEnd)
{
    for (size_t i = 0; i < ticks.size(); ++i) {
        // The phase follows from the tick's position alone. With a cold end of 100, a warm start
        // of 340 and a warm end of 440, ticks 0 to 99 are cold, 100 to 339 fill, 340 to 439 warm
        // and the rest belong to the stop. A draw on prepared photos passes 0, 0 and n, which
        // makes its first n ticks warm.
        const QString phase = i < coldEnd ? QStringLiteral("cold")
            : i < warmStart               ? QStringLiteral("fill")
            : i < warmEnd                 ? QStringLiteral("warm")
                                          : QStringLiteral("stop");
        const TTickRecord &r = ticks[i].record;
        // Thirteen columns in the order of the header in WriteTickFile(); the plot reads them by
        // that header, so a new column has to be added in both places. The lines are kept in
        // memory, so no file is written while draws are being timed.
        m_tickLines << QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\t%9\t%10\t%11\t%12\t%13")
                           .arg(label, draw)
                           .arg(interval)
                           .arg(draw == QLatin1String("naive") ? QStringLiteral("naive") : phase)
                           .arg(r.busyMs, 0, 'f', 4)
                           .arg(r.cpuMs, 0, 'f', 4)
                           .arg(r.latencyMs, 0, 'f', 3)
                           .arg(r.waited ? 1 : 0)
                           .arg(r.fireMs, 0, 'f', 4)
                           .arg(r.paintMs, 0, 'f', 4)
                           .arg(r.events)
                           .arg(r.queuedMs, 0, 'f', 4)
                           .arg(r.stolenMs, 0, 'f', 0);
    }
}

// What one photo costs to prepare on its own: the header read and the decode the draw asks for,
// on this thread with no draw running. The cold draw cannot be faster than the workers can do
// this.
void TBench::MeasureDecoding(TfrmMain &frm, TClassResult &result)
{
    const QStringList &photos = m_sets[result.photoClass.id];
    // More than two million pixels counts as big. A 4032 × 3024 photo has 12,192,768, so eight of
    // them are timed; of a small class up to 40 are, since their single times are short.
    const bool big
        = result.photoClass.stored.width() * result.photoClass.stored.height() > 2'000'000;
    const int count = std::min<int>(int(photos.size()), big ? 8 : 40);
    std::vector<double> headers, decodes;
    for (int i = 0; i < count; ++i) {
        qint64 start = NowNs();
        const TJpegHeader header = ReadJpegHeader(photos[i]);
        headers.push_back((NowNs() - start) / 1e6);
        if (!header.ok)
            continue;
        // The frame is worked out the way the naive tick does it, with centring on, so the size
        // decoded is the one a draw on this window would ask for. Without --natural the missing
        // size lets the photo be fitted into the frame.
        const QRect frame
            = Framing::NextFrameRect(frm.pnlPhoto->geometry(), frm.bgMain->size(), frm.StageTop(),
                true, m_options.natural ? std::optional<QSize>(header.uprightSize) : std::nullopt);
        const TDecodeRequest request
            = Framing::RequestFor(photos[i], header.uprightSize, frame, frm.bgMain->size());
        // Restarted here so that the framing above is counted neither with the header nor with the
        // decode.
        start = NowNs();
        const TDecodedPicture picture = DecodeJpeg(request);
        decodes.push_back((NowNs() - start) / 1e6);
        if (!picture.ok)
            errors << QStringLiteral("%1: %2").arg(photos[i], picture.error);
    }
    // The median keeps one slow read, such as the first from a disk, from deciding the figure.
    result.headerMs = Median(headers);
    result.decodeMs = Median(decodes);
}

// Three measurements on one class: the program's own draw at both intervals, the naive draw at
// both, and then the draws prepared ahead. A draw that fails leaves its interval out and the
// others still run.
TClassResult TBench::RunClass(const TPhotoClass &photoClass)
{
    TClassResult result;
    result.photoClass = photoClass;
    result.loadBefore = LoadAverage();
    const QString folder = m_options.photos + QLatin1Char('/') + photoClass.id;
    const int count = int(m_sets[photoClass.id].size());
    const size_t n = size_t(m_options.ticks);

    Trim();
    // Done after the trim, so that memory still held from the previous class is not counted in
    // this one's peak.
    m_memory.ResetPeak();
    for (int interval : { 10, 50 }) {
        std::fprintf(stderr, "bench: %s, ours, %d ms\n", qPrintable(photoClass.label), interval);
        // A new installation for each interval, and with it an empty cache folder. Sharing one
        // would let the 50 ms draw start with what the 10 ms draw had prepared, and its cold pass
        // would not be cold.
        TBenchInstall install(SettingsFor(folder, interval, m_options.natural));
        m_meter.ticks.clear();
        TDrawRun run(install, m_meter, false);
        CheckScreen(run, photoClass.label);
        // Once per class is enough, as the cost of a photo does not depend on the interval. It
        // needs the window for the geometry and comes before the draw is started.
        if (interval == 10)
            MeasureDecoding(run.Window(), result);
        QSet<QString> shown;
        // The number of ticks at which the warm pass begins; 0 means not yet, which cannot be
        // mistaken for a real value because n is at least 10. With 100 photos and n = 100, if the
        // last new photo appears at tick 520 this becomes 520 and the draw ends at 620. Random
        // picks may leave a photo out for long, so at 3000 ticks the wait is given up.
        size_t allShown = 0;
        const bool ok = run.Run(
            [&](const std::vector<TDrawRun::TTick> &ticks) {
                shown.insert(ticks.back().photo);
                // The warm pass starts once every photo has been shown (and so decoded) once;
                // a set that never completes gives up after a while and measures anyway.
                if (!allShown && ticks.size() >= n
                    && (shown.size() == qsizetype(count) || ticks.size() >= n * 30))
                    allShown = ticks.size();
                return allShown && ticks.size() >= allShown + n;
            },
            kTimeoutMs);
        CheckBoxes(install, photoClass.label);
        const std::vector<TDrawRun::TTick> &ticks = run.Ticks();
        if (!ok || ticks.size() < allShown + n) {
            errors << QStringLiteral("%1: the draw at %2 ms did not finish")
                          .arg(photoClass.label)
                          .arg(interval);
            continue;
        }
        TRate rate;
        // From the press of the button to the n-th tick painted: 100 ticks in 1.25 s are 80 a
        // second. The time before the first picture is part of it.
        rate.cold = double(n) / ((ticks[n - 1].record.doneNs - run.BeganNs()) / 1e9);
        // Measured from the last tick before the warm pass, at index allShown - 1, to its n-th
        // tick, at allShown + n - 1. That spans exactly n steps; starting at the first warm tick
        // would count n pictures over n - 1 steps.
        rate.warm = double(n)
            / ((ticks[allShown + n - 1].record.doneNs - ticks[allShown - 1].record.doneNs) / 1e9);
        result.oursRate[interval] = rate;
        // Cannot go below zero although the operands are unsigned, because allShown is set only
        // once there are n ticks.
        result.fillTicks = std::max(result.fillTicks, int(allShown - n));
        // The fill and stop ticks are included, so the UI times in the table rest on more ticks
        // than the two passes that give the rates.
        for (const TDrawRun::TTick &t : ticks)
            result.ours.push_back(t.record);
        result.oursDropped += m_meter.dropped;
        if (m_meter.longestEventMs > result.oursLongestEvent) {
            result.oursLongestEvent = m_meter.longestEventMs;
            result.oursLongestCpu = m_meter.longestEventCpuMs;
            result.oursLongestQueued = m_meter.longestEventQueuedMs;
            result.oursLongestWhat = m_meter.longestEvent;
        }
        WriteTicks(
            photoClass.label, QStringLiteral("ours"), interval, ticks, n, allShown, allShown + n);
    }
    result.oursPeak = m_memory.Peak();

    Trim();
    m_memory.ResetPeak();
    // Small photos are cheap enough for full passes of the naive draw too.
    const int naiveTicks = m_options.naiveTicks > 0
            && photoClass.stored.width() * photoClass.stored.height() < 2'000'000
        ? m_options.ticks
        : m_options.naiveTicks;
    // A --naive-ticks of 0 or less ends this loop at once, for small photos too, because they get
    // the full number of ticks only when the option is positive.
    for (int interval : { 10, 50 }) {
        if (naiveTicks <= 0)
            break;
        std::fprintf(stderr, "bench: %s, naive, %d ms\n", qPrintable(photoClass.label), interval);
        TBenchInstall install(SettingsFor(folder, interval, m_options.natural));
        m_meter.ticks.clear();
        TDrawRun run(install, m_meter, true);
        CheckScreen(run, photoClass.label + QStringLiteral(" (naive)"));
        const size_t wanted = size_t(naiveTicks);
        const bool ok = run.Run(
            [&](const std::vector<TDrawRun::TTick> &ticks) { return ticks.size() >= wanted; },
            kTimeoutMs);
        CheckBoxes(install, photoClass.label + QStringLiteral(" (naive)"));
        const std::vector<TDrawRun::TTick> &ticks = run.Ticks();
        if (!ok || ticks.size() < wanted) {
            errors << QStringLiteral("%1: the naive draw did not finish").arg(photoClass.label);
            continue;
        }
        // A single rate is enough for the naive draw: it decodes every photo anew on each tick, so
        // a later pass would have nothing to gain from an earlier one. The table says "same" in
        // the warm columns for that reason.
        result.naiveRate[interval]
            = double(wanted) / ((ticks[wanted - 1].record.doneNs - run.BeganNs()) / 1e9);
        for (const TDrawRun::TTick &t : ticks)
            result.naive.push_back(t.record);
        result.naiveDropped += m_meter.dropped;
        result.naiveLongestEvent = std::max(result.naiveLongestEvent, m_meter.longestEventMs);
        WriteTicks(photoClass.label, QStringLiteral("naive"), interval, ticks, 0, 0, ticks.size());
    }
    result.naivePeak = m_memory.Peak();
    RunPrepared(result);
    result.loadAfter = LoadAverage();
    return result;
}

// The operator loads the folder minutes before the draw: the window prepares every photo, then a
// draw at 10 ms runs on them; the next start on the same cache folder is timed the same way.
void TBench::RunPrepared(TClassResult &result)
{
    const TPhotoClass &photoClass = result.photoClass;
    const QString folder = m_options.photos + QLatin1Char('/') + photoClass.id;
    const size_t n = size_t(m_options.ticks);
    // Made outside the loop so that both starts use the same cache folder. Each pass of the loop
    // makes its own window, and the first is gone before the second is timed.
    TBenchInstall install(SettingsFor(folder, 10, m_options.natural));
    for (TClassResult::TPrepared *measure : { &result.prepared, &result.secondStart }) {
        const bool first = measure == &result.prepared;
        std::fprintf(stderr, "bench: %s, prepared ahead, %s\n", qPrintable(photoClass.label),
            first ? "first start" : "second start");
        m_meter.ticks.clear();
        const qint64 began = NowNs();
        TDrawRun run(install, m_meter, false);
        TPhotoPipeline &photos = run.Window().Photos();
        QElapsedTimer waited;
        waited.start();
        // A pass total of 0 means that the pass has not begun. Looking at PassRunning() alone
        // would end the wait right after the window was made, before any photo was prepared. The
        // check comes every 20 ms or so, which is also how finely the time below can be read.
        while ((photos.PassTotal() == 0 || photos.PassRunning()) && waited.elapsed() < kTimeoutMs)
            Settle(20);
        // Returning here leaves measured false for this start, and the table prints the line for a
        // class only when both starts have been measured.
        if (photos.PassRunning() || photos.PassTotal() == 0) {
            errors << QStringLiteral("%1: the preparation did not finish").arg(photoClass.label);
            return;
        }
        measure->seconds = (NowNs() - began) / 1e9;
        measure->decodes = photos.Decodes();
        std::vector<TTickRecord> records;
        if (!DrawTicks(run, install, n, photoClass.label + QStringLiteral(" (prepared)"),
                &measure->rate, &records))
            return;
        // The counter runs for as long as the window does, so the draw's share is what it grew by
        // since the preparation ended. A draw served wholly from prepared photos gives 0.
        measure->drawDecodes = photos.Decodes() - measure->decodes;
        measure->measured = true;
    }
}

// Polls with the event loop running, because the window needs its events to begin the pass and
// carry it on. A window that never begins one ends in a timeout, not in success.
bool TBench::WaitForPass(TfrmMain &frm)
{
    TPhotoPipeline &photos = frm.Photos();
    QElapsedTimer waited;
    waited.start();
    while ((photos.PassTotal() == 0 || photos.PassRunning()) && waited.elapsed() < kTimeoutMs)
        Settle(20);
    return photos.PassTotal() > 0 && !photos.PassRunning();
}

// Right after the change the old pass is still finished and the new one has not begun, so
// WaitForPass() would return at once. This version first waits for a progress report of zero
// photos done, which marks a new beginning.
bool TBench::WaitForNewPass(TfrmMain &frm, const std::function<void()> &change, qint64 *doneNs)
{
    TPhotoPipeline &photos = frm.Photos();
    bool began = false;
    QObject passWatch; // the connection ends with it
    // Connected before change() runs, since the change may begin the pass at once and the report
    // of its start would otherwise be missed.
    QObject::connect(
        &photos, &TPhotoPipeline::PassProgress, &passWatch, [&began, doneNs](int done, int total) {
            began = began || done == 0;
            // A later pass overwrites the time, so the caller gets the end of the last one. It is
            // taken in the signal, which keeps the settling wait further down out of the measured
            // seconds.
            if (done == total)
                *doneNs = NowNs();
        });
    change();
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kTimeoutMs) {
        Settle(20);
        if (!began || photos.PassRunning())
            continue;
        // A second change settling behind the first would begin another pass.
        Settle(TPreparation::kSettleMs + 100);
        // If another pass did begin during the wait, the loop goes on until that one has ended as
        // well.
        if (!photos.PassRunning())
            return true;
    }
    return false;
}

// Needs a run whose Ticks() are empty. With n old ticks still in it the test would be met at the
// first new one, and the rate would be taken from a tick older than the start; a caller that draws
// twice on one window calls ClearTicks() between. On failure neither rate nor records is written.
bool TBench::DrawTicks(TDrawRun &run, TBenchInstall &install, size_t n, const QString &what,
    double *rate, std::vector<TTickRecord> *records)
{
    CheckScreen(run, what);
    const bool ok = run.Run(
        [&](const std::vector<TDrawRun::TTick> &ticks) { return ticks.size() >= n; }, kTimeoutMs);
    CheckBoxes(install, what);
    const std::vector<TDrawRun::TTick> &ticks = run.Ticks();
    if (!ok || ticks.size() < n) {
        errors << QStringLiteral("%1: the draw did not finish").arg(what);
        return false;
    }
    *rate = double(n) / ((ticks[n - 1].record.doneNs - run.BeganNs()) / 1e9);
    records->clear();
    // The ticks that came while the draw was stopping are kept too, so the list can be longer than
    // n; the rate above does not use them.
    for (const TDrawRun::TTick &t : ticks)
        records->push_back(t.record);
    return true;
}

// The operator loads a folder of 3,000 phone photos before the party: the window prepares them
// all (the window's events timed meanwhile), a draw at 10 ms runs on them, and the next start on
// the same cache folder begins a draw as soon as its window shows. Then a grid of tiles at 50 ms
// on the same folder, prepared for the tiles' size.
void TBench::RunLibrary()
{
    if (m_options.library <= 0)
        return;
    TLibraryResult &r = library;
    r.photos = m_options.library;
    r.progressive = m_libraryProgressive;
    // At least 300 ticks, so that p99 is not ruled by a single outlier: of 300 it is the value at
    // index 296, with three slower ones above it, while of 100 there is one.
    const size_t n = size_t(std::max(m_options.ticks, 300));
    Trim();
    m_memory.ResetPeak();
    // Shared by both starts and by the stage window after them: the second start and the stage
    // window are meant to find the photos prepared by the first.
    TBenchInstall install(SettingsFor(m_libraryFolder, 10, m_options.natural));
    for (int start = 0; start < 2; ++start) {
        std::fprintf(stderr, "bench: %d phone photos, prepared ahead, %s\n", r.photos,
            start == 0 ? "first start" : "second start");
        m_meter.ticks.clear();
        std::vector<double> events;
        qint64 began = NowNs();
        // The log points at a vector local to this round of the loop, so it is taken off again on
        // both ways out of the preparation. It is set before the window is made and therefore
        // catches the window's first events too.
        if (start == 0)
            m_meter.eventLog = &events;
        TDrawRun run(install, m_meter, false);
        TPhotoPipeline &photos = run.Window().Photos();
        if (start == 0) {
            // What one photo costs alone, measured before the pass competes for the cores.
            TClassResult baseline, progressive;
            // Stand as carriers for MeasureDecoding(), which reads only the class id and the
            // stored size and fills in the two medians. Both sizes are over two million pixels, so
            // eight photos of each are timed.
            baseline.photoClass.id = QStringLiteral("12mp");
            progressive.photoClass.id = QStringLiteral("18mp-prog");
            baseline.photoClass.stored = QSize(4032, 3024);
            progressive.photoClass.stored = QSize(5640, 3172);
            // The pass has not begun yet (the window waits for its stage to settle), and the
            // time taken here is the benchmark's own: it is left out of the preparation's.
            const qint64 measuring = NowNs();
            // Paused so that the workers cannot take cores from the decodes being timed, which are
            // meant to show what a photo costs alone.
            photos.PausePass(true);
            MeasureDecoding(run.Window(), baseline);
            MeasureDecoding(run.Window(), progressive);
            photos.PausePass(false);
            // Moves the starting point forward by the time spent measuring: if that was 2 s, began
            // becomes 2 s later and the preparation's seconds do not contain it.
            began += NowNs() - measuring;
            qint64 passBegan = 0;
            QObject passWatch; // the connection ends with it
            QObject::connect(
                &photos, &TPhotoPipeline::PassProgress, &passWatch, [&passBegan](int done, int) {
                    if (done == 0 && passBegan == 0) // the first, should the stage change
                        passBegan = NowNs();
                });
            r.decode12Ms = baseline.decodeMs;
            r.decode18Ms = progressive.decodeMs;
            // The time the decodes would take if the cores shared them perfectly. With 2000 photos
            // at 40 ms, 1000 at 90 ms and 8 cores it is 170,000 ms / 1000 / 8 = 21.25 s. The table
            // sets the real pass against it.
            r.expectedSeconds
                = ((r.photos - r.progressive) * r.decode12Ms + r.progressive * r.decode18Ms)
                / 1000.0 / QThread::idealThreadCount();
            if (!WaitForPass(run.Window())) {
                errors << QStringLiteral("phone photos: the preparation did not finish");
                m_meter.eventLog = nullptr;
                return;
            }
            // Ends the log before the draw, so that the statistics cover the events during the
            // preparation and none of the draw's.
            m_meter.eventLog = nullptr;
            r.seconds = (NowNs() - began) / 1e9;
            r.passSeconds = (NowNs() - passBegan) / 1e9;
            r.decodes = photos.Decodes();
            r.eventsWhilePreparing = StatsOf(events);
            r.events = qint64(events.size());
            // There may be no store, in which case the size is reported as 0.
            r.storeBytes = photos.Store() ? photos.Store()->Bytes() : 0;
            // The entries, less the store's secret beside them.
            QStringList files = QDir(install.Folder() + QStringLiteral("/cache"))
                                    .entryList(QDir::Files | QDir::NoDotAndDotDot);
            files.removeAll(QLatin1String(TPreparedStore::kSecretName));
            r.storeEntries = int(files.size());
        }
        // On the second start nobody waits for the pass, so it may run beside the draw. The growth
        // from here then includes photos decoded for the pass as well as for the ticks.
        const qint64 before = photos.Decodes();
        if (!DrawTicks(run, install, n, QStringLiteral("phone photos"),
                start == 0 ? &r.rate : &r.secondRate, start == 0 ? &r.ticks : &r.secondTicks))
            return;
        const std::vector<TDrawRun::TTick> &ticks = run.Ticks();
        if (start == 0) {
            r.drawDecodes = photos.Decodes() - before;
            // Read before the reset a few lines below, so it covers the preparation and the first
            // draw together.
            r.peak = m_memory.Peak();
            WriteTicks(QStringLiteral("phones"), QStringLiteral("ours"), 10, ticks, 0, 0, n);
            Trim();
            m_memory.ResetPeak();
        } else {
            // There is a first tick to read, since DrawTicks() succeeds only with at least 300.
            r.secondFirstTickSeconds = (ticks.front().record.doneNs - began) / 1e9;
            r.secondDecodes = photos.Decodes() - before;
            if (WaitForPass(run.Window()))
                r.secondPassSeconds = (NowNs() - began) / 1e9;
            r.secondPeak = m_memory.Peak();
        }
    }
    // Runs after both starts so that the photos are already prepared for the window's own size,
    // and the first pass measured there is the one the stage window adds. If it fails it notes an
    // error, and the grid is still measured.
    RunStageWindow(install);

    if (m_options.gridTiles > 1) {
        std::fprintf(stderr, "bench: %d phone photos, a grid of %d at 50 ms\n", r.photos,
            m_options.gridTiles);
        Trim();
        m_memory.ResetPeak();
        TBenchInstall::TSettings settings = SettingsFor(m_libraryFolder, 50, m_options.natural);
        settings.gridTiles = m_options.gridTiles;
        // An installation of its own, because the number of tiles is a setting written to its
        // files. Its cache folder is empty, so the photos are prepared again for the size of the
        // tiles.
        TBenchInstall gridInstall(settings);
        m_meter.ticks.clear();
        const qint64 began = NowNs();
        TDrawRun run(gridInstall, m_meter, false);
        TPhotoPipeline &photos = run.Window().Photos();
        if (!WaitForPass(run.Window())) {
            errors << QStringLiteral("grid: the preparation did not finish");
            return;
        }
        r.gridTiles = m_options.gridTiles;
        r.gridSeconds = (NowNs() - began) / 1e9;
        r.gridDecodes = photos.Decodes();
        // For the grid n counts sets, not pictures: one tick changes all tiles together, so 20
        // tiles at 15 sets a second put 300 pictures on show.
        const size_t sets = size_t(m_options.ticks);
        if (!DrawTicks(run, gridInstall, sets, QStringLiteral("grid"), &r.gridRate, &r.gridTicks))
            return;
        const std::vector<TDrawRun::TTick> &ticks = run.Ticks();
        r.gridDrawDecodes = photos.Decodes() - r.gridDecodes;
        r.gridPeak = m_memory.Peak();
        WriteTicks(QStringLiteral("grid"), QStringLiteral("ours"), 50, ticks, 0, 0, sets);
    }
    r.measured = true;
}

// The projector's stage window opened on the second screen of a window on the phone photos (the
// cache folder the first start prepared): the pass prepares every photo for the stage window's
// size too, then a draw at 10 ms runs; the stage window is closed, the pass goes through the
// folder for the window alone, and the same draw runs again. The pair is run stageRounds times,
// so the spread between rounds shows beside the difference.
void TBench::RunStageWindow(TBenchInstall &install)
{
    if (m_options.stageRounds <= 0)
        return;
    TStageResult &r = stage;
    const size_t n = size_t(std::max(m_options.ticks, 300));
    std::fprintf(
        stderr, "bench: %d phone photos, the stage window on a second screen\n", m_options.library);
    // This is the case when main() could not write the screen description and fell back to the
    // plain offscreen platform.
    if (QGuiApplication::screens().size() < 2) {
        errors << QStringLiteral("stage window: the platform has one screen");
        return;
    }
    Trim();
    m_meter.ticks.clear();
    // One window serves every round, so that the open and the closed draws differ in the stage
    // window alone and not in a new start.
    TDrawRun run(install, m_meter, false);
    TfrmMain &frm = run.Window();
    TPhotoPipeline &photos = frm.Photos();
    if (!CheckScreen(run, QStringLiteral("stage window")) || !WaitForPass(frm)) {
        errors << QStringLiteral("stage window: the window's own pass did not finish");
        return;
    }
    for (int round = 1; round <= m_options.stageRounds; ++round) {
        for (const bool open : { true, false }) {
            TStageDraw draw;
            draw.stageWindow = open;
            draw.round = round;
            const QString what = QStringLiteral("stage window %1, round %2")
                                     .arg(open ? QStringLiteral("open") : QStringLiteral("closed"))
                                     .arg(round);
            std::fprintf(stderr, "bench: %s\n", qPrintable(what));
            bool changed = false;
            qint64 passDone = 0;
            const qint64 before = photos.Decodes();
            const qint64 began = NowNs();
            // The lambda runs inside the call, so changed holds its answer by the time the call
            // returns. It is looked at after the wait, which means a window that did not open can
            // also show up as a preparation that did not finish.
            if (!WaitForNewPass(
                    frm, [&] { changed = run.SetStageWindow(open); }, &passDone)) {
                errors << what + QStringLiteral(": the preparation did not finish");
                return;
            }
            if (!changed) {
                errors << what + QStringLiteral(": the stage window did not open or close");
                return;
            }
            // Both faults of placement are noted as errors, but the draw is measured all the same.
            if (open) {
                const TStageView *view = frm.StageWindow();
                r.screen = view->screen()->geometry();
                if (view->screen() != QGuiApplication::screens().at(1)
                    || view->geometry() != r.screen)
                    errors << what
                            + QStringLiteral(": the stage window is not the whole second screen");
            }
            draw.passSeconds = (passDone - began) / 1e9;
            draw.passDecodes = photos.Decodes() - before;
            // Both lists have to be emptied: the meter's own, and the run's, which DrawTicks()
            // counts from zero.
            m_meter.ticks.clear();
            run.ClearTicks();
            const qint64 drawBefore = photos.Decodes();
            // The meter adds up its costs over the whole benchmark, so one draw's share is the
            // difference between two readings. The worker threads' counters are read twice in the
            // same way, close around the draw.
            const std::map<QString, TTickMeter::TEventCost> costsBefore = m_meter.costs;
            const TOtherThreads workersBefore = OtherThreads();
            if (!DrawTicks(run, install, n, what, &draw.rate, &draw.ticks))
                return;
            const TOtherThreads workersAfter = OtherThreads();
            draw.workers = { workersAfter.cpuNs - workersBefore.cpuNs,
                workersAfter.queuedNs - workersBefore.queuedNs,
                workersAfter.minorFaults - workersBefore.minorFaults };
            draw.decodes = photos.Decodes() - drawBefore;
            for (const auto &[key, cost] : m_meter.costs) {
                // A receiver and event type seen for the first time in this draw has no earlier
                // entry and counts from zero. The longest single time is not carried over, since a
                // maximum cannot be had by subtraction.
                const auto before = costsBefore.find(key);
                TTickMeter::TEventCost &own = draw.costs[key];
                own.cpuMs = cost.cpuMs - (before == costsBefore.end() ? 0 : before->second.cpuMs);
                own.count = cost.count - (before == costsBefore.end() ? 0 : before->second.count);
            }
            for (const TTickRecord &t : draw.ticks)
                draw.missed += t.mirrorMissed;
            WriteTicks(open ? QStringLiteral("stage window") : QStringLiteral("one window"),
                QStringLiteral("ours"), 10, run.Ticks(), 0, 0, n);
            // Read while the stage window is still open; the next turn of the loop closes it. Each
            // round overwrites the sizes, so the last one is printed.
            if (open) {
                r.windowPicture = frm.imgBMP->Picture().image.size();
                r.stagePicture = frm.StageWindow()->Image()->Picture().image.size();
            }
            r.draws.push_back(std::move(draw));
        }
    }
    r.measured = true;
}

void TBench::RunLongDraw()
{
    if (m_options.longTicks <= 0)
        return;
    std::fprintf(
        stderr, "bench: long draw, %d ticks over %d photos\n", m_options.longTicks, kStartupPhotos);
    Trim();
    // The first-start options (natural size, centred), at the shortest interval.
    TBenchInstall install(SettingsFor(m_bigFolder, 10, true));
    m_meter.ticks.clear();
    m_meter.dropped = 0;
    // Switched on before the window is made, so the samples show the memory from the very start
    // and not just during the draw.
    m_memory.Record(true);
    TDrawRun run(install, m_meter, false);
    CheckScreen(run, QStringLiteral("long draw"));
    const size_t wanted = size_t(m_options.longTicks);
    // The result is not looked at: a draw cut off by the timeout is reported with the ticks it
    // got, and the table prints their number.
    run.Run([&](const std::vector<TDrawRun::TTick> &ticks) { return ticks.size() >= wanted; },
        kTimeoutMs);
    // Has to be asked while the window is alive, since the cache belongs to it.
    longCacheBytes = run.Window().Photos().CacheBytes();
    m_memory.Record(false);
    longMemory = m_memory.Samples();
    CheckBoxes(install, QStringLiteral("long draw"));
    for (const TDrawRun::TTick &t : run.Ticks())
        longTicks.push_back(t.record);
}

void TBench::WriteTickFile() const
{
    QFile file(m_options.out + QStringLiteral("/ticks.tsv"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QTextStream out(&file);
    // The names stand in the order in which WriteTicks() fills its columns.
    out << "class\tdraw\tinterval\tphase\tbusy_ms\tcpu_ms\tlatency_ms\twaited\tfire_ms\tpaint_"
           "ms\tevents\tqueued_ms\tstolen_ms\n";
    for (const QString &line : m_tickLines)
        out << line << '\n';

    QFile memory(m_options.out + QStringLiteral("/memory.tsv"));
    if (!memory.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QTextStream mem(&memory);
    mem << "seconds\trss_mb\n";
    // Only the long draw records samples, so the file has nothing but its header when --long-ticks
    // turned that draw off.
    for (const TMemorySampler::TSample &s : longMemory)
        mem << QString::number(s.seconds, 'f', 3) << '\t' << QString::number(Mb(s.bytes), 'f', 1)
            << '\n';
}

QString Num(double value, int decimals = 1)
{
    return QString::number(value, 'f', decimals);
}

// The tail of the ticks: how many took over 5 ms, how many of those had the hypervisor steal the
// machine's cores while they ran, and the tail of the ticks without steal.
QString TailOf(const std::vector<TTickRecord> &ticks)
{
    int slow = 0, slowStolen = 0;
    std::vector<double> unstolen;
    for (const TTickRecord &t : ticks) {
        // An example with three ticks: 2 ms and 6 ms without steal, 9 ms with it. Two are over 5
        // ms, one of them with steal, and the statistics without steal are taken from 2 and 6, so
        // both p99 and max are 6. This tells slowness of the program from slowness of the host.
        if (t.busyMs > 5) {
            ++slow;
            slowStolen += t.stolenMs > 0;
        }
        if (t.stolenMs <= 0)
            unstolen.push_back(t.busyMs);
    }
    const TStats stats = StatsOf(unstolen);
    return QStringLiteral("%1 of %2 ticks over 5 ms, %3 of them with steal; the %4 ticks without "
                          "steal p99 %5, max %6 ms")
        .arg(slow)
        .arg(ticks.size())
        .arg(slowStolen)
        .arg(unstolen.size())
        .arg(stats.p99, 0, 'f', 2)
        .arg(stats.max, 0, 'f', 2);
}

std::vector<double> Busy(const std::vector<TTickRecord> &ticks)
{
    std::vector<double> values;
    for (const TTickRecord &t : ticks)
        values.push_back(t.busyMs);
    return values;
}

QString TBench::StageTable() const
{
    QString text;
    QTextStream out(&text);
    const TStageResult &r = stage;
    out << "\nThe stage window, full screen on a second screen (" << r.screen.width() << "x"
        << r.screen.height() << " at " << r.screen.x() << "," << r.screen.y() << "), "
        << library.photos << " phone photos prepared for it and for the window, draws at 10 ms "
        << "on one window and one cache folder, one after the other; the last photo's picture "
        << r.windowPicture.width() << "x" << r.windowPicture.height() << " in the window, "
        << r.stagePicture.width() << "x" << r.stagePicture.height() << " in the stage window:\n";
    out << "| draw | pass before it | shown/s | UI ms/tick p50 | p99 | max | CPU p99 "
           "| waiting for a core p99 | ticks that waited for their pictures | decoded in the draw "
           "| other threads a tick: CPU, waiting for a core ms; the process's page faults "
           "| ticks without the stage window's picture |\n";
    out << "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|\n";
    // Start values that the first draw with the stage window open replaces: the rate is lowered
    // towards the worst and the ratio raised.
    double worstRate = 1e9, worstRatio = 0;
    int missed = 0;
    for (const TStageDraw &d : r.draws) {
        std::vector<double> cpu, queued;
        int waited = 0;
        for (const TTickRecord &t : d.ticks) {
            cpu.push_back(t.cpuMs);
            queued.push_back(t.queuedMs);
            waited += t.waited;
        }
        // The division by the number of ticks in the row below cannot meet a zero, because a draw
        // is stored only after it finished its 300 or more ticks. 3,000,000,000 ns of worker CPU
        // over 300 ticks print as 10 ms a tick.
        const TStats busy = StatsOf(Busy(d.ticks));
        out << "| " << (d.stageWindow ? "stage window open" : "window alone") << ", round "
            << d.round << " | " << Num(d.passSeconds) << " s, " << d.passDecodes << " decoded | "
            << Num(d.rate) << " | " << Num(busy.p50, 2) << " | " << Num(busy.p99, 2) << " | "
            << Num(busy.max, 2) << " | " << Num(StatsOf(cpu).p99, 2) << " | "
            << Num(StatsOf(queued).p99, 2) << " | " << waited << " | " << d.decodes << " | "
            << Num(d.workers.cpuNs / 1e6 / double(d.ticks.size()), 2) << ", "
            << Num(d.workers.queuedNs / 1e6 / double(d.ticks.size()), 2) << "; "
            << Num(double(d.workers.minorFaults) / double(d.ticks.size()), 0) << " | ";
        if (d.stageWindow)
            out << d.missed << " of " << d.ticks.size();
        else
            out << "–";
        out << " |\n";
        // The draws with the window alone serve as the yardstick and do not count towards the goal
        // themselves.
        if (!d.stageWindow)
            continue;
        worstRate = std::min(worstRate, d.rate);
        missed += d.missed;
        // Held to the window alone in the same round, drawn right after it.
        for (const TStageDraw &alone : r.draws)
            if (!alone.stageWindow && alone.round == d.round) {
                // The ratio compares tails of the same round, so a load on the machine that
                // changes between rounds weighs less. 3.0 ms against 2.4 ms is 1.25, within the
                // goal of 1.5.
                const double p99 = StatsOf(Busy(alone.ticks)).p99;
                if (p99 > 0)
                    worstRatio = std::max(worstRatio, busy.p99 / p99);
            }
    }
    // A tick the stage window did not follow is not shown on the projector, whatever the rate.
    out << "Stage window open: at worst " << Num(worstRate) << " shown/s and a UI p99 "
        << Num(worstRatio, 2) << "x the window alone's, " << missed
        << " ticks without the stage window's picture (goal >= 95 shown/s, <= 1.5x, none): "
        << (worstRate >= 95 && worstRatio <= 1.5 && missed == 0 ? "met" : "not met") << "\n";
    if (!m_options.profile)
        return text;
    // What the stage window adds to the UI thread, by receiver and event type, per tick.
    for (const bool open : { true, false }) {
        // Adds up the rounds for one state of the stage window, with the ticks counted alongside,
        // so the figures are averages over every round.
        std::map<QString, TTickMeter::TEventCost> costs;
        size_t ticks = 0;
        for (const TStageDraw &d : r.draws) {
            if (d.stageWindow != open)
                continue;
            ticks += d.ticks.size();
            for (const auto &[key, cost] : d.costs) {
                costs[key].cpuMs += cost.cpuMs;
                costs[key].count += cost.count;
            }
        }
        // Copied into a vector because a map keeps its own order by key, and the list is wanted by
        // cost.
        std::vector<std::pair<QString, TTickMeter::TEventCost>> sorted(costs.begin(), costs.end());
        std::sort(sorted.begin(), sorted.end(),
            [](const auto &a, const auto &b) { return a.second.cpuMs > b.second.cpuMs; });
        double total = 0;
        for (const auto &entry : sorted)
            total += entry.second.cpuMs;
        // Milliseconds times 1000 over the ticks gives microseconds a tick: 45 ms over 600 ticks
        // are 75. The max() keeps an empty list from dividing by zero.
        out << "UI-thread CPU per tick, " << (open ? "stage window open" : "window alone") << ": "
            << Num(total * 1000 / double(std::max<size_t>(1, ticks)), 0) << " us\n";
        for (size_t i = 0; i < std::min<size_t>(sorted.size(), 10); ++i)
            out << "  " << sorted[i].first << ": "
                << Num(sorted[i].second.cpuMs * 1000 / double(std::max<size_t>(1, ticks)), 0)
                << " us a tick in "
                << Num(double(sorted[i].second.count) / double(std::max<size_t>(1, ticks)), 1)
                << " events\n";
    }
    return text;
}

QString TBench::Table() const
{
    QString text;
    QTextStream out(&text);
    out << "Machine: " << machine << "\n";
    out << "Load average (1, 5, 15 min): " << loadStart << " at the start, " << loadEnd
        << " at the end\n";
    // Left out when the clock was not taken. The share is stolen milliseconds over elapsed
    // milliseconds times cores: 1200 ms stolen in 60 s on 4 cores are 1200 / 240,000 = 0.5 %.
    if (stealEndNs > stealStartNs)
        out << "The hypervisor's steal over the draws: "
            << Num(100.0 * double(stealEnd - stealStart)
                       / ((stealEndNs - stealStartNs) / 1e6 * QThread::idealThreadCount()),
                   1)
            << "% of the cores' time (time this virtual machine was ready to run and given no "
               "core)\n";
    out << "Window " << kWindowWidth << "x" << kWindowHeight << ", offscreen platform; photos "
        << (m_options.natural ? "at their natural size (centred)"
                              : "fitted into the 800x600 frame (centred)")
        << "; " << m_options.ticks << " ticks a pass\n\n";
    out << "| photos | draw | UI ms/tick p50 | p99 | max | shown/s 10 ms cold | 10 ms warm "
           "| 50 ms cold | 50 ms warm | peak RSS MB |\n";
    out << "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    for (const TClassResult &r : results) {
        const TStats ours = StatsOf(Busy(r.ours));
        const TStats naive = StatsOf(Busy(r.naive));
        // A draw that did not finish has no entry, and a dash is printed so that it cannot be read
        // as a rate of zero.
        auto rate = [&](int interval, bool warm) {
            auto found = r.oursRate.find(interval);
            return found == r.oursRate.end() ? QStringLiteral("–")
                                             : Num(warm ? found->second.warm : found->second.cold);
        };
        auto naiveRate = [&](int interval) {
            auto found = r.naiveRate.find(interval);
            return found == r.naiveRate.end() ? QStringLiteral("–") : Num(found->second);
        };
        out << "| " << r.photoClass.label << " | ours | " << Num(ours.p50, 2) << " | "
            << Num(ours.p99, 2) << " | " << Num(ours.max, 2) << " | " << rate(10, false) << " | "
            << rate(10, true) << " | " << rate(50, false) << " | " << rate(50, true) << " | "
            << Num(Mb(r.oursPeak), 0) << " |\n";
        if (r.naive.empty())
            continue;
        out << "| " << r.photoClass.label << " | naive | " << Num(naive.p50, 1) << " | "
            << Num(naive.p99, 1) << " | " << Num(naive.max, 1) << " | " << naiveRate(10)
            << " | same | " << naiveRate(50) << " | same | " << Num(Mb(r.naivePeak), 0) << " |\n";
        // Times are divided naive by ours and rates ours by naive, so in both a number above 1
        // favours ours: 120 ms against 2 ms is 60×. The rates compare the cold pass, because the
        // naive draw has no warm one.
        auto ratio = [](double a, double b) { return b > 0 ? Num(a / b, 0) + "×" : QString("–"); };
        auto rateRatio = [&](int interval) {
            auto o = r.oursRate.find(interval);
            auto v = r.naiveRate.find(interval);
            return o == r.oursRate.end() || v == r.naiveRate.end() || v->second <= 0
                ? QStringLiteral("–")
                : Num(o->second.cold / v->second, 1) + "×";
        };
        out << "| " << r.photoClass.label << " | naive ÷ ours | " << ratio(naive.p50, ours.p50)
            << " | " << ratio(naive.p99, ours.p99) << " | " << ratio(naive.max, ours.max)
            << " | ours " << rateRatio(10) << " | | ours " << rateRatio(50) << " | | |\n";
    }
    out << "\n";
    for (const TClassResult &r : results) {
        int waited = 0;
        std::vector<double> cpu, queued, onCore;
        for (const TTickRecord &t : r.ours) {
            waited += t.waited;
            cpu.push_back(t.cpuMs);
            queued.push_back(t.queuedMs);
            // Subtracted tick by tick before the percentiles are taken. The difference of two
            // percentiles would be something else, since the slowest tick need not be the one that
            // waited longest.
            onCore.push_back(t.busyMs - t.queuedMs);
        }
        const TStats cpuStats = StatsOf(cpu);
        const TStats queuedStats = StatsOf(queued);
        const TStats onCoreStats = StatsOf(onCore);
        out << r.photoClass.label << ": " << r.ours.size() << " ticks of ours, UI-thread CPU per "
            << "tick p50 " << Num(cpuStats.p50, 2) << ", p99 " << Num(cpuStats.p99, 2) << ", max "
            << Num(cpuStats.max, 2) << " ms; waiting for a core p99 " << Num(queuedStats.p99, 2)
            << ", max " << Num(queuedStats.max, 2) << " ms; UI ms/tick without that wait p99 "
            << Num(onCoreStats.p99, 2) << ", max " << Num(onCoreStats.max, 2) << " ms (" << waited
            << " waited for their photo, " << r.oursDropped << " never painted), longest UI event "
            << Num(r.oursLongestEvent, 2) << " ms (" << Num(r.oursLongestCpu, 2) << " ms CPU, "
            << Num(r.oursLongestQueued, 2) << " ms waiting for a core; " << r.oursLongestWhat
            << "); naive longest " << Num(r.naiveLongestEvent, 1) << " ms; " << r.fillTicks
            << " ticks between the passes; one photo alone: header " << Num(r.headerMs, 3)
            << " ms, decode " << Num(r.decodeMs, 1) << " ms; load " << r.loadBefore << " -> "
            << r.loadAfter << "; " << TailOf(r.ours) << "\n";
    }
    for (const TClassResult &r : results) {
        if (!r.prepared.measured || !r.secondStart.measured)
            continue;
        out << r.photoClass.label << ", prepared ahead: every photo prepared "
            << Num(r.prepared.seconds, 1) << " s after the window was made (" << r.prepared.decodes
            << " decoded), then a draw at 10 ms " << Num(r.prepared.rate) << " shown/s ("
            << r.prepared.drawDecodes << " decoded in it); second start warm after "
            << Num(r.secondStart.seconds, 2) << " s (" << r.secondStart.decodes
            << " decoded), its draw " << Num(r.secondStart.rate) << " shown/s ("
            << r.secondStart.drawDecodes << " decoded)\n";
    }
    if (library.measured) {
        const TLibraryResult &r = library;
        const TStats first = StatsOf(Busy(r.ticks));
        const TStats second = StatsOf(Busy(r.secondTicks));
        const TStats grid = StatsOf(Busy(r.gridTicks));
        out << "\n"
            << r.photos << " phone photos (" << (r.photos - r.progressive) << " 12 MP baseline, "
            << r.progressive << " 18 MP progressive):\n";
        out << "| measure | value |\n|---|---|\n";
        out << "| one photo alone, decoded as the draw asks | 12 MP " << Num(r.decode12Ms)
            << " ms, 18 MP progr. " << Num(r.decode18Ms) << " ms |\n";
        // The ratio tells how near the pass came to a perfect split of the decodes: 25.5 s against
        // an expected 21.25 s is 1.2. Reading, writing and scheduling are what can lift it above
        // 1.
        out << "| preparation, the pass begun to every photo prepared | " << Num(r.passSeconds)
            << " s (" << r.decodes << " decoded; from the window made " << Num(r.seconds)
            << " s); decode × photos ÷ cores " << Num(r.expectedSeconds) << " s; ratio "
            << Num(r.expectedSeconds > 0 ? r.passSeconds / r.expectedSeconds : 0, 2) << " |\n";
        out << "| UI events while preparing, wall ms | p50 " << Num(r.eventsWhilePreparing.p50, 2)
            << ", p99 " << Num(r.eventsWhilePreparing.p99, 2) << ", max "
            << Num(r.eventsWhilePreparing.max, 2) << " (" << r.events << " events) |\n";
        out << "| first draw after it, 10 ms, " << r.ticks.size() << " ticks | " << Num(r.rate)
            << " shown/s from the first tick; UI ms/tick p50 " << Num(first.p50, 2) << ", p99 "
            << Num(first.p99, 2) << ", max " << Num(first.max, 2) << "; " << r.drawDecodes
            << " decoded; " << TailOf(r.ticks) << " |\n";
        out << "| cache folder | " << Num(Mb(r.storeBytes), 0) << " MB in " << r.storeEntries
            << " files; " << Num(r.storeEntries > 0 ? r.storeBytes / 1024.0 / r.storeEntries : 0, 0)
            << " KB a photo |\n";
        out << "| peak resident memory, first start and its draw | " << Num(Mb(r.peak), 0)
            << " MB |\n";
        out << "| second start, draw begun when the window shows | first tick "
            << Num(r.secondFirstTickSeconds, 2) << " s after the window was made; "
            << Num(r.secondRate) << " shown/s from the first tick; UI ms/tick p50 "
            << Num(second.p50, 2) << ", p99 " << Num(second.p99, 2) << ", max "
            << Num(second.max, 2) << "; " << r.secondDecodes << " decoded; "
            << TailOf(r.secondTicks) << "; pass through every "
            << "photo done after " << Num(r.secondPassSeconds, 1) << " s; peak "
            << Num(Mb(r.secondPeak), 0) << " MB |\n";
        if (r.gridTiles > 1)
            out << "| grid of " << r.gridTiles << " at 50 ms, " << r.gridTicks.size()
                << " ticks | prepared for the tiles in " << Num(r.gridSeconds) << " s ("
                << r.gridDecodes << " decoded); " << Num(r.gridRate)
                << " sets/s from the first tick; UI ms/tick p50 " << Num(grid.p50, 2) << ", p99 "
                << Num(grid.p99, 2) << ", max " << Num(grid.max, 2) << "; " << r.gridDrawDecodes
                << " decoded; " << TailOf(r.gridTicks) << "; peak " << Num(Mb(r.gridPeak), 0)
                << " MB |\n";
    }
    if (stage.measured)
        out << StageTable();
    // Printed from the first run that succeeded onwards; the number of processes in the text is
    // that of the good runs, which can be less than --startup-runs.
    if (!startup.firstTick.empty()) {
        out << "\nStart-up with " << startup.photos << " photos (ID size), window constructed to "
            << "first tick painted, median of " << startup.firstTick.size()
            << " fresh processes: " << Num(Median(startup.firstTick), 0) << " ms (construction "
            << Num(Median(startup.built), 0) << " ms; runs:";
        for (double v : startup.firstTick)
            out << " " << Num(v, 0);
        out << ")\n";
    }
    if (!longTicks.empty()) {
        const TStats stats = StatsOf(Busy(longTicks));
        std::vector<double> queued;
        for (const TTickRecord &t : longTicks)
            queued.push_back(t.queuedMs);
        const TStats queuedStats = StatsOf(queued);
        // The highest of the recorded samples, so a rise shorter than the gap between two of them
        // can be missing from it.
        qint64 peak = 0;
        for (const auto &s : longMemory)
            peak = std::max(peak, s.bytes);
        auto rssAt = [&](double fraction) {
            if (longMemory.empty())
                return 0.0;
            // The fraction is applied to the last index and rounded down: of 101 samples 10 % is
            // number 10 and 100 % is number 100, the last. Rising figures from 10 % to 100 % would
            // point to memory that is not given back.
            return Mb(longMemory[size_t(fraction * double(longMemory.size() - 1))].bytes);
        };
        out << "Long draw: " << longTicks.size() << " ticks at 10 ms over " << kStartupPhotos
            << " ID photos at natural size: UI ms/tick p50 " << Num(stats.p50, 2) << ", p99 "
            << Num(stats.p99, 2) << ", max " << Num(stats.max, 2) << " (waiting for a core p99 "
            << Num(queuedStats.p99, 2) << ", max " << Num(queuedStats.max, 2) << "); RSS MB at 10% "
            << Num(rssAt(0.1), 0) << ", 50% " << Num(rssAt(0.5), 0) << ", 100% "
            << Num(rssAt(1.0), 0) << ", peak " << Num(Mb(peak), 0) << "; picture cache "
            << Num(Mb(longCacheBytes), 0) << " MB\n";
    }
    if (m_options.profile) {
        // These are the meter's totals over everything it watched, unlike the per-draw differences
        // in StageTable(). The fifteen costliest are listed.
        std::vector<std::pair<QString, TTickMeter::TEventCost>> costs(
            m_meter.costs.begin(), m_meter.costs.end());
        std::sort(costs.begin(), costs.end(),
            [](const auto &a, const auto &b) { return a.second.cpuMs > b.second.cpuMs; });
        out << "\nUI-thread CPU by receiver and event type (all draws):\n";
        for (size_t i = 0; i < std::min<size_t>(costs.size(), 15); ++i)
            out << "  " << costs[i].first << ": " << Num(costs[i].second.cpuMs, 1) << " ms in "
                << costs[i].second.count << " events ("
                << Num(costs[i].second.cpuMs * 1000 / std::max(1, costs[i].second.count), 0)
                << " us each, longest " << Num(costs[i].second.maxCpuMs, 2) << " ms)\n";
    }
    // Printed last, and into table.md as well, so a saved table carries its own warnings.
    for (const QString &error : errors)
        out << "ERROR: " << error << "\n";
    return text;
}

TOptions ParseOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({ QStringLiteral("photos"), QStringLiteral("Folder for the photo sets."),
        QStringLiteral("dir"), QDir::tempPath() + QStringLiteral("/tavel-bench-photos") });
    parser.addOption({ QStringLiteral("out"), QStringLiteral("Folder for the results."),
        QStringLiteral("dir"), QDir::tempPath() + QStringLiteral("/tavel-bench-results") });
    parser.addOption({ QStringLiteral("classes"), QStringLiteral("Photo classes, comma-separated."),
        QStringLiteral("list"), QStringLiteral("id,12mp,24mp,18mp-prog") });
    parser.addOption(
        { QStringLiteral("natural"), QStringLiteral("Photos at their natural size.") });
    parser.addOption({ QStringLiteral("profile"),
        QStringLiteral("Also list UI-thread CPU by receiver and event type.") });
    parser.addOption({ QStringLiteral("ticks"), QStringLiteral("Ticks a pass."),
        QStringLiteral("n"), QStringLiteral("100") });
    parser.addOption(
        { QStringLiteral("naive-ticks"), QStringLiteral("Ticks of the naive draw on big photos."),
            QStringLiteral("n"), QStringLiteral("20") });
    parser.addOption({ QStringLiteral("startup-runs"), QStringLiteral("Start-up runs."),
        QStringLiteral("n"), QStringLiteral("5") });
    parser.addOption({ QStringLiteral("long-ticks"), QStringLiteral("Ticks of the long draw."),
        QStringLiteral("n"), QStringLiteral("3000") });
    parser.addOption({ QStringLiteral("library"),
        QStringLiteral("Phone photos of the folder prepared ahead (0: none)."), QStringLiteral("n"),
        QStringLiteral("3000") });
    parser.addOption({ QStringLiteral("grid-tiles"),
        QStringLiteral("Tiles of the grid drawn on it (0 or 1: none)."), QStringLiteral("n"),
        QStringLiteral("20") });
    parser.addOption({ QStringLiteral("stage-rounds"),
        QStringLiteral("Draws on it with the stage window open, then closed (0: none)."),
        QStringLiteral("n"), QStringLiteral("2") });
    // Ends the process itself on --help and on an option it does not know, so the code below sees
    // only arguments that parsed.
    parser.process(arguments);
    TOptions options;
    // Made absolute because the paths are written into installation files and passed to child
    // processes, where a relative one could be read from another folder.
    options.photos = QDir(parser.value(QStringLiteral("photos"))).absolutePath();
    options.out = QDir(parser.value(QStringLiteral("out"))).absolutePath();
    options.classes
        = parser.value(QStringLiteral("classes")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    options.natural = parser.isSet(QStringLiteral("natural"));
    options.profile = parser.isSet(QStringLiteral("profile"));
    // Text that is not a number converts to 0. Here that becomes 10, which keeps the divisions by
    // ticks and the indices n - 1 valid; for the counts below it means that the measurement is
    // left out.
    options.ticks = std::max(10, parser.value(QStringLiteral("ticks")).toInt());
    options.naiveTicks = parser.value(QStringLiteral("naive-ticks")).toInt();
    options.startupRuns = parser.value(QStringLiteral("startup-runs")).toInt();
    options.longTicks = parser.value(QStringLiteral("long-ticks")).toInt();
    options.library = parser.value(QStringLiteral("library")).toInt();
    options.gridTiles = parser.value(QStringLiteral("grid-tiles")).toInt();
    options.stageRounds = parser.value(QStringLiteral("stage-rounds")).toInt();
    return options;
}

// The offscreen platform says once per window that it cannot pass size hints on; nothing else
// is held back.
QtMessageHandler g_standardMessages = nullptr;

void QuietMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Matched by the function's name within the message, so it does not depend on the rest of the
    // wording.
    if (message.contains(QLatin1String("propagateSizeHints")))
        return;
    if (g_standardMessages)
        g_standardMessages(type, context, message);
}

// Two screens side by side, a laptop's and a projector's: every window measured stands on the
// first, as it did when the platform had one; the stage window goes to the second. The platform
// reads the file when the application is made; null when it cannot be written.
std::unique_ptr<QTemporaryFile> TwoScreens()
{
    // The returned object owns the file and deletes it when it goes, so main() has to hold on to
    // it until the application has been made.
    auto file = std::make_unique<QTemporaryFile>(
        QDir::tempPath() + QStringLiteral("/tavel-bench-screens-XXXXXX.json"));
    // The first placeholder occurs twice, as the laptop's width and as the projector's left edge,
    // so the second screen begins at x = 1920, right where the first ends, with no overlap.
    const QByteArray screens = QStringLiteral(
        R"({ "screens": [ { "name": "laptop", "x": 0, "y": 0, "width": %1, "height": %2 },
  { "name": "projector", "x": %1, "y": 0, "width": %3, "height": %4 } ] })")
                                   .arg(kWindowWidth)
                                   .arg(kWindowHeight)
                                   .arg(kProjectorWidth)
                                   .arg(kProjectorHeight)
                                   .toUtf8();
    // The flush matters: the platform opens the file by name, and text still in this object's
    // buffer would not be there yet.
    if (!file->open() || file->write(screens) != screens.size() || !file->flush())
        return nullptr;
    return file;
}

} // namespace

int main(int argc, char *argv[])
{
    // Installed before the application exists, so that messages from its start pass through the
    // filter as well.
    g_standardMessages = qInstallMessageHandler(QuietMessages);
    const std::unique_ptr<QTemporaryFile> screens = TwoScreens();
    // Has to be set before the application is constructed, which is when Qt chooses its platform.
    // Without the screen file the benchmark still runs on one screen, and the stage window's part
    // reports an error.
    qputenv("QT_QPA_PLATFORM",
        screens ? "offscreen:configfile=" + QFile::encodeName(screens->fileName())
                : QByteArray("offscreen"));
    // Gives Qt a private runtime folder where the session provides none, as in a container. It is
    // open to its owner alone, which is what the XDG specification asks for.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QByteArray runtime = QDir::tempPath().toUtf8() + "/tavel-bench-runtime";
        QDir().mkpath(QString::fromUtf8(runtime));
        QFile::setPermissions(QString::fromUtf8(runtime),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime);
    }
    TBenchApp app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // Has to come before ParseOptions(), because the parser does not know this argument and would
    // end the child with an error.
    if (arguments.size() == 3 && arguments[1] == QLatin1String("--startup-child"))
        return StartupChild(arguments[2]);

    // Without a list after it --records is not taken here; it reaches the parser, which rejects it
    // as unknown.
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--records"));
        at >= 0 && at + 1 < arguments.size()) {
        QList<int> sizes;
        for (const QString &size : arguments.at(at + 1).split(QLatin1Char(',')))
            sizes.append(size.toInt());
        std::fputs(qPrintable(RunRecordBench(sizes)), stdout);
        return 0;
    }
    const TOptions options = ParseOptions(arguments);
    // Declared before the benchmark, which keeps references to the options and the meter and is
    // therefore destroyed first.
    TTickMeter meter;
    TBench bench(options, meter);
    bench.machine = MachineText();
    if (!bench.Prepare()) {
        for (const QString &error : bench.errors)
            std::fprintf(stderr, "bench: %s\n", qPrintable(error));
        return 1;
    }
    bench.loadStart = LoadAverage();

    // Start-up first, while nothing else of this process is in memory.
    if (options.startupRuns > 0) {
        std::fprintf(stderr, "bench: start-up with %d photos\n", kStartupPhotos);
        const QString install = options.out + QStringLiteral("/startup-install");
        // A cache or settings left by an earlier benchmark would make the first start something
        // other than fresh. The removal happens once, not between the runs.
        QDir(install).removeRecursively();
        TBenchInstall::TSettings settings;
        // Has to name the folder that Prepare() filled with links, and the background it wrote.
        settings.photoFolder = options.photos + QStringLiteral("/id-10000");
        settings.background = options.photos + QStringLiteral("/background.bmp");
        settings.interval = 50;
        settings.natural = true; // the options a first start writes
        if (WriteInstallation(install, settings))
            bench.startup = MeasureStartup(install, options.startupRuns);
        if (bench.startup.firstTick.empty())
            bench.errors << QStringLiteral("start-up: no run finished");
    }

    // The meter is attached only now, so the making of the photo sets and the start-up runs leave
    // no events in it.
    app.meter = &meter;
    // Lets the meter read the machine's stolen time for its ticks. It refers to the benchmark, so
    // it is taken off again once the draws are over.
    meter.steal = [&bench] { return bench.StealMs(); };
    bench.stealStart = bench.StealMs();
    bench.stealStartNs = NowNs();
    // The rows of the table follow the order of PhotoClasses(), not that of --classes. An id on
    // the command line that matches no class is passed over without a message.
    for (const TPhotoClass &c : PhotoClasses()) {
        if (options.classes.contains(c.id))
            bench.results.push_back(bench.RunClass(c));
    }
    bench.RunLibrary();
    bench.RunLongDraw();
    bench.stealEnd = bench.StealMs();
    bench.stealEndNs = NowNs();
    meter.steal = nullptr;
    app.meter = nullptr;
    bench.loadEnd = LoadAverage();

    // The raw ticks are written before the table is put together. After that the same text goes to
    // table.md and to standard output, also when there were errors.
    bench.WriteTickFile();
    const QString table = bench.Table();
    QFile tableFile(options.out + QStringLiteral("/table.md"));
    if (tableFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        tableFile.write(table.toUtf8());
    std::fputs(qPrintable(table), stdout);
    // One noted error is enough for a failing exit code, even though the results have been
    // written; a script can rely on 0 meaning that no step reported a problem.
    return bench.errors.isEmpty() ? 0 : 1;
}
