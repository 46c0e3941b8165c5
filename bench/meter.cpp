/*
 * Measures what a UI event loop spends on each drawing tick, and samples the process's memory
 * beside it. TBenchApp::notify brackets each outermost event with clock readings and hands them to
 * a TTickMeter, which adds them to the pending tick. TickFired opens a tick inside such an event,
 * Painted notes that a changed picture has reached the screen widget, and EventEnded then closes
 * the tick into a record. TMemorySampler works apart from this on its own thread, sharing atomics
 * and a locked sample list with its callers.
 */
#include "meter.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <ctime>

#include <cstdio>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "widgets/controls.h"

qint64 NowNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The cast comes before the multiplication so the product is computed in 64 bits. For example,
    // 2 s and 5 ns give 2,000,000,005.
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

qint64 ThreadCpuNs()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// The descriptor is kept per thread because thread-self resolves to the thread that opens it; a
// shared one would report another thread's counts.
qint64 ThreadQueuedNs()
{
    // The file stays open; reading it again from the start gives the counts of that moment.
    thread_local const int file = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return -1;
    char text[96];
    // One byte is held back for the terminator that sscanf needs. Reading at offset 0 leaves no
    // file position to rewind.
    const ssize_t length = ::pread(file, text, sizeof text - 1, 0);
    if (length <= 0)
        return -1;
    text[length] = 0;
    // "<ns on a core> <ns waiting for one> <timeslices>"
    long long running = 0, waiting = 0;
    return std::sscanf(text, "%lld %lld", &running, &waiting) == 2 ? qint64(waiting) : -1;
}

namespace
{

qint64 KeyOf(const TImage *image)
{
    return image->Picture().image.cacheKey();
}

} // namespace

TOtherThreads OtherThreads()
{
    TOtherThreads sum;
    const QString self = QString::number(::gettid());
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (task == self)
            continue;
        QFile file(tasks.filePath(task) + QStringLiteral("/schedstat"));
        long long running = 0, waiting = 0;
        // A thread that ended meanwhile has no file left: its time is not counted.
        if (file.open(QIODevice::ReadOnly)
            && std::sscanf(file.readAll().constData(), "%lld %lld", &running, &waiting) == 2) {
            sum.cpuNs += running;
            sum.queuedNs += waiting;
        }
    }
    rusage usage;
    if (::getrusage(RUSAGE_SELF, &usage) == 0)
        sum.minorFaults = usage.ru_minflt;
    return sum;
}

// A tick still pending is abandoned here without a record and without counting as dropped.
// Collected ticks and costs stay.
void TTickMeter::Watch(QWidget *widget, std::function<qint64()> key)
{
    m_widget = widget;
    m_key = std::move(key);
    m_pending = false;
    m_awaitingMirror = false;
}

void TTickMeter::Watch(TImage *image)
{
    if (!image) {
        Unwatch();
        return;
    }
    // The lambda keeps the bare pointer, so the image must outlive the watch.
    Watch(image, [image] { return KeyOf(image); });
}

void TTickMeter::WatchMirror(TImage *image)
{
    m_mirror = image;
    m_mirrorPainted = false;
    m_awaitingMirror = false;
}

// Must run inside an event that EventStarted has announced, since the tick's start is taken from
// that event. An unfinished earlier tick is settled first, because the resets below wipe its
// totals.
void TTickMeter::TickFired()
{
    if (m_awaitingMirror) {
        // Shown on the widget, overtaken before the mirror painted it.
        TTickRecord record = m_atWidgetPaint;
        record.mirrorMissed = true;
        Complete(record);
    } else if (m_pending) {
        ++dropped;
    }
    m_pending = true;
    m_painted = false;
    m_waited = false;
    m_oldKey = m_key ? m_key() : 0;
    m_oldMirrorKey = m_mirror ? KeyOf(m_mirror) : 0;
    m_mirrorPainted = false;
    // The tick owns the whole event its timer fired in.
    m_fireNs = m_eventNs;
    m_busyNs = 0;
    m_cpuNs = 0;
    m_queuedNs = 0;
    m_fireEventNs = 0;
    m_events = 0;
    m_firedInEvent = true;
    m_fireSteal = steal ? steal() : 0;
}

void TTickMeter::EventStarted(qint64 ns, qint64 cpuNs, qint64 queuedNs)
{
    m_eventNs = ns;
    m_eventCpuNs = cpuNs;
    m_eventQueuedNs = queuedNs;
}

void TTickMeter::EventEnded(
    qint64 ns, qint64 cpuNs, qint64 queuedNs, const char *receiverClass, int type)
{
    // Either reading may be -1 where the system keeps no count; the event then adds 0 rather than
    // a false difference.
    const qint64 queued = queuedNs >= 0 && m_eventQueuedNs >= 0 ? queuedNs - m_eventQueuedNs : 0;
    if (eventLog)
        eventLog->push_back((ns - m_eventNs) / 1e6);
    if (m_widget) {
        TEventCost &cost
            = costs[QStringLiteral("%1 %2").arg(QLatin1String(receiverClass)).arg(type)];
        cost.cpuMs += (cpuNs - m_eventCpuNs) / 1e6;
        cost.maxCpuMs = std::max(cost.maxCpuMs, (cpuNs - m_eventCpuNs) / 1e6);
        ++cost.count;
    }
    if ((ns - m_eventNs) / 1e6 > longestEventMs) {
        longestEventMs = (ns - m_eventNs) / 1e6;
        longestEventCpuMs = (cpuNs - m_eventCpuNs) / 1e6;
        longestEventQueuedMs = queued / 1e6;
        longestEvent
            = QStringLiteral("%1 event %2").arg(QString::fromLatin1(receiverClass)).arg(type);
    }
    if (!m_pending)
        return;
    m_busyNs += ns - m_eventNs;
    m_cpuNs += cpuNs - m_eventCpuNs;
    m_queuedNs += queued;
    ++m_events;
    // True just for the first event to end after the fire, which is the one the timer ran in.
    if (m_firedInEvent) {
        m_fireEventNs = ns - m_eventNs;
        m_firedInEvent = false;
    }
    if (!m_painted)
        return;
    // The tick gives the mirror its picture before the widget is painted: unchanged by now, it
    // got none this tick.
    const bool mirrorChanged = m_mirror && KeyOf(m_mirror) != m_oldMirrorKey;
    // While the mirror's paint is outstanding, each later event comes back here and adds to the
    // totals, but the snapshot is taken once, so it keeps the state at the widget's paint.
    if (mirrorChanged && !m_mirrorPainted) {
        if (!m_awaitingMirror) {
            m_awaitingMirror = true;
            m_atWidgetPaint = RecordAt(ns);
        }
        return;
    }
    TTickRecord record = RecordAt(ns);
    record.mirrorMissed = m_mirror && !mirrorChanged;
    Complete(record);
}

TTickRecord TTickMeter::RecordAt(qint64 ns) const
{
    // The values follow the field order of TTickRecord, so reordering its fields would mix them
    // up. With a fire at 1,000 ms, the current event starting at 1,012 ms and ns at 1,016 ms,
    // latency is 16 and paint is 4.
    return { m_busyNs / 1e6, m_cpuNs / 1e6, m_queuedNs / 1e6, (ns - m_fireNs) / 1e6, m_waited, ns,
        m_fireEventNs / 1e6, (ns - m_eventNs) / 1e6, m_events,
        steal ? double(steal() - m_fireSteal) : 0.0 };
}

void TTickMeter::Complete(const TTickRecord &record)
{
    // The flags are cleared and the record stored before the callback, so onTick finds the
    // finished tick at the back of ticks.
    m_pending = false;
    m_awaitingMirror = false;
    ticks.push_back(record);
    lastCompletedNs = record.doneNs;
    if (onTick)
        onTick();
}

void TTickMeter::Painted(QObject *receiver)
{
    if (!m_pending)
        return;
    // A repaint that still shows the old picture has an unchanged key and does not end the tick.
    if (m_widget && receiver == m_widget && m_key() != m_oldKey)
        m_painted = true;
    if (m_mirror && receiver == m_mirror && KeyOf(m_mirror) != m_oldMirrorKey)
        m_mirrorPainted = true;
}

bool TBenchApp::notify(QObject *receiver, QEvent *event)
{
    TTickMeter *const watching = meter;
    // Handlers can send further events from within; timing just the outer one keeps nested time
    // from being counted twice. The meter pointer is copied so that start and end reach the same
    // meter.
    const bool outermost = m_depth == 0 && watching;
    // The receiver may be gone after its event (a deferred delete).
    const char *receiverClass = outermost ? receiver->metaObject()->className() : nullptr;
    if (outermost)
        watching->EventStarted(NowNs(), ThreadCpuNs(), ThreadQueuedNs());
    ++m_depth;
    const QEvent::Type type = event->type();
    const bool result = QApplication::notify(receiver, event);
    --m_depth;
    // Paints are reported at any depth, as they may be delivered inside another event, and before
    // EventEnded, which checks for them.
    if (watching && type == QEvent::Paint)
        watching->Painted(receiver);
    if (outermost)
        watching->EventEnded(NowNs(), ThreadCpuNs(), ThreadQueuedNs(), receiverClass, type);
    return result;
}

TMemorySampler::TMemorySampler()
{
    m_clock.start();
    m_peak = Current();
    m_steal = CurrentSteal();
    // Started last, when the clock and first readings it relies on are in place.
    m_thread = std::thread([this] {
        while (!m_stop) {
            m_steal = CurrentSteal();
            const qint64 now = Current();
            qint64 peak = m_peak;
            // A failed exchange reloads peak, so the loop retries only while now is still higher.
            // This matters because ResetPeak may write from another thread.
            while (now > peak && !m_peak.compare_exchange_weak(peak, now)) { }
            if (m_record) {
                const std::lock_guard<std::mutex> lock(m_lock);
                m_samples.push_back({ m_clock.elapsed() / 1000.0, now });
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
}

TMemorySampler::~TMemorySampler()
{
    m_stop = true;
    // A std::thread destroyed while joinable ends the program. The wait is about one 5 ms sleep at
    // most, plus a reading.
    m_thread.join();
}

qint64 TMemorySampler::Current()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field counts resident pages: 2,560 pages of 4,096 bytes give 10,485,760.
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

qint64 TMemorySampler::CurrentSteal()
{
    QFile stat(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // "cpu  user nice system idle iowait irq softirq steal ...", in 1/100 s
    const QList<QByteArray> fields = stat.readLine().simplified().split(' ');
    // simplified() merges the double space after "cpu", which would otherwise shift steal from
    // index 8 to 9. A count of 25 becomes 250 ms.
    return fields.size() > 8 && fields[0] == "cpu" ? fields[8].toLongLong() * 10 : 0;
}

void TMemorySampler::Record(bool on)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    // Switching off keeps the samples, so they can be fetched afterwards; the next start discards
    // them.
    if (on)
        m_samples.clear();
    m_record = on;
}

std::vector<TMemorySampler::TSample> TMemorySampler::Samples()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    // Returns a copy made under the lock, so the sampler can go on appending.
    return m_samples;
}
