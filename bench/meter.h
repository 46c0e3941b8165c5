#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

class QWidget;
class TImage;

// Nanoseconds on the monotonic clock, and the calling thread's CPU time.
qint64 NowNs();
qint64 ThreadCpuNs();
// How long the calling thread has been ready to run without a core, in all (the scheduler's own
// count, from /proc/thread-self/schedstat); -1 where the system does not keep it.
qint64 ThreadQueuedNs();
// The same two counts summed over every other thread of this process (the workers), and the
// page faults of the whole process that needed no disk (fresh memory touched).
struct TOtherThreads {
    qint64 cpuNs = 0;
    qint64 queuedNs = 0;
    qint64 minorFaults = 0;
};
TOtherThreads OtherThreads();

// What the UI thread spent on one tick: from the event in which the timer fired to the end of the
// event in which the new picture was painted, counting only the time the UI thread was busy (the
// handlers of every event in between, whatever they were for; idle waiting is left out).
struct TTickRecord {
    double busyMs = 0; // wall time in event handlers
    double cpuMs = 0; // CPU time of the UI thread in those handlers
    double queuedMs = 0; // of busyMs: ready to run in those handlers, but without a core
    double latencyMs = 0; // timer fire to picture painted, waiting included
    bool waited = false; // the photo was not ready at the tick
    qint64 doneNs = 0; // when the picture had been painted
    double fireMs = 0; // of busyMs: the event the timer fired in
    double paintMs = 0; // of busyMs: the event the picture (or the mirror's) was painted in
    int events = 0; // events handled during the tick
    double stolenMs = 0; // the hypervisor's steal of the machine's cores during the tick (all
                         // cores, in steps of 10 ms; see TMemorySampler::StealMs)
    // With a mirror watched: the tick left it without a new picture painted (see WatchMirror).
    bool mirrorMissed = false;
};

// Watches every event the UI thread handles (through TBenchApp) and cuts them into ticks. A tick
// starts when the draw's timer handler runs (the bench wraps it and calls TickFired) and ends with
// the first paint of the watched widget (the photo image, or the grid of tiles) after which its
// key (the pictures it shows) differs from the key at the fire.
//
// A mirror (the stage window's picture) extends the tick: when the mirror's picture has changed by
// the end of the event that painted the watched widget, the tick lasts until the mirror has been
// painted too, so its paint is the tick's cost as well. A tick after which the mirror kept its
// picture, or that the next tick overtook before the mirror was painted, ends where the watched
// widget was painted and is marked mirrorMissed.
class TTickMeter
{
public:
    void Watch(QWidget *widget, std::function<qint64()> key);
    void Watch(TImage *image);
    void WatchMirror(TImage *image);
    void Unwatch()
    {
        Watch(nullptr, {});
        WatchMirror(nullptr);
    }
    void TickFired();
    void TickWaits() { m_waited = true; }

    // From TBenchApp, for events handled at the outermost level only.
    void EventStarted(qint64 ns, qint64 cpuNs, qint64 queuedNs);
    void EventEnded(qint64 ns, qint64 cpuNs, qint64 queuedNs, const char *receiverClass, int type);
    void Painted(QObject *receiver);

    std::vector<TTickRecord> ticks;
    int dropped = 0; // ticks replaced by the next one before they were painted
    double longestEventMs = 0; // the longest single event handler while watching
    double longestEventCpuMs = 0;
    double longestEventQueuedMs = 0;
    QString longestEvent; // its receiver's class and the event type
    qint64 lastCompletedNs = 0; // when the last tick was painted
    std::function<void()> onTick;
    // The machine's steal so far, in ms (TMemorySampler::StealMs); none when not set.
    std::function<qint64()> steal;
    // When set, the wall time of every event handled at the outermost level, in ms.
    std::vector<double> *eventLog = nullptr;
    // UI-thread CPU by receiver class and event type, over everything watched.
    struct TEventCost {
        double cpuMs = 0;
        double maxCpuMs = 0;
        int count = 0;
    };
    std::map<QString, TEventCost> costs;

private:
    TTickRecord RecordAt(qint64 ns) const;
    void Complete(const TTickRecord &record);

    QWidget *m_widget = nullptr;
    std::function<qint64()> m_key;
    TImage *m_mirror = nullptr;
    qint64 m_oldMirrorKey = 0;
    bool m_mirrorPainted = false;
    bool m_awaitingMirror = false; // the widget is painted; the tick waits for the mirror's paint
    TTickRecord m_atWidgetPaint; // the tick as it stood then
    bool m_pending = false;
    bool m_painted = false;
    bool m_waited = false;
    qint64 m_oldKey = 0;
    qint64 m_fireNs = 0;
    qint64 m_busyNs = 0;
    qint64 m_cpuNs = 0;
    qint64 m_queuedNs = 0;
    qint64 m_fireEventNs = 0;
    int m_events = 0;
    qint64 m_eventNs = 0;
    qint64 m_eventCpuNs = 0;
    qint64 m_eventQueuedNs = 0;
    bool m_firedInEvent = false;
    qint64 m_fireSteal = 0;
};

// The application with every event handler timed for the meter.
class TBenchApp : public QApplication
{
public:
    TBenchApp(int &argc, char **argv)
        : QApplication(argc, argv)
    {
    }
    bool notify(QObject *receiver, QEvent *event) override;
    TTickMeter *meter = nullptr;

private:
    int m_depth = 0;
};

// Resident memory of this process, sampled on a thread of its own every few milliseconds so the
// UI thread does not pay for reading it.
class TMemorySampler
{
public:
    TMemorySampler();
    ~TMemorySampler();
    void ResetPeak() { m_peak = Current(); }
    qint64 Peak() const { return m_peak; }
    static qint64 Current(); // bytes
    struct TSample {
        double seconds;
        qint64 bytes;
    };
    // Starts keeping every sample (for a long draw); Samples() takes them.
    void Record(bool on);
    std::vector<TSample> Samples();
    // Time the hypervisor has given this virtual machine's cores to other machines, summed over
    // the cores, since boot (the steal column of /proc/stat, counted in steps of 10 ms); 0 on a
    // machine that does not count it. Sampled with the memory, so reading it costs nothing.
    qint64 StealMs() const { return m_steal; }
    static qint64 CurrentSteal();

private:
    std::atomic<bool> m_stop { false };
    std::atomic<qint64> m_peak { 0 };
    std::atomic<qint64> m_steal { 0 };
    std::atomic<bool> m_record { false };
    std::mutex m_lock;
    std::vector<TSample> m_samples;
    QElapsedTimer m_clock;
    std::thread m_thread;
};
