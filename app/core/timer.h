#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>

// The draw's timer. A tick comes one interval after the timer is switched on, or after its
// interval was changed to a different value; switching on a running timer or setting the interval
// it already has changes nothing; an interval of 0 gives no ticks.
class TTimer : public QObject
{
    Q_OBJECT
public:
    explicit TTimer(QObject *parent = nullptr);

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    uint32_t Interval() const { return m_interval; }
    void SetInterval(uint32_t interval);

    std::function<void()> OnTimer;

    // Holds the ticks back without switching the timer off (while a box is open or a tick waits
    // for its photo); Resume gives the next tick one interval later.
    void Pause();
    void Resume();
    bool Paused() const { return m_paused; }

    // Runs the tick now, as the clock would (tests drive the draw tick by tick with this).
    void Fire();
    // A manual timer keeps its state and contract but only ticks by Fire().
    void SetManual(bool manual);

private:
    void Restart();

    QTimer m_timer;
    bool m_enabled = false;
    bool m_paused = false;
    bool m_manual = false;
    uint32_t m_interval = 50;
};
