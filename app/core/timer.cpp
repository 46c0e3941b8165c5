/*
 * SetEnabled, SetInterval, Resume and SetManual all end in Restart, which alone decides from the
 * flags and the interval whether the clock runs.
 */
#include "core/timer.h"

TTimer::TTimer(QObject *parent)
    : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TTimer::Fire);
}

void TTimer::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    Restart();
}

void TTimer::SetInterval(uint32_t interval)
{
    if (interval == m_interval)
        return;
    m_interval = interval;
    Restart();
}

void TTimer::Pause()
{
    m_paused = true;
    m_timer.stop();
}

void TTimer::Resume()
{
    // Without this, a Resume with no Pause before it would start the current interval over.
    if (!m_paused)
        return;
    m_paused = false;
    Restart();
}

void TTimer::Fire()
{
    if (m_enabled && !m_paused && m_interval > 0 && OnTimer)
        OnTimer();
}

void TTimer::Restart()
{
    m_timer.stop();
    // QTimer takes an int, so a larger interval is capped before the cast.
    if (m_enabled && !m_paused && !m_manual && m_interval > 0)
        m_timer.start(int(std::min<uint32_t>(m_interval, INT32_MAX)));
}

void TTimer::SetManual(bool manual)
{
    m_manual = manual;
    Restart();
}
