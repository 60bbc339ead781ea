#include "TimerClock.h"

#include <QCoreApplication>
#include <limits>

TimerClock::TimerClock()
{
    m_elapsed.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        if (m_handler)
            m_handler();
    });
}

qint64 TimerClock::nowMs() const
{
    return m_elapsed.elapsed();
}

void TimerClock::setTimeoutHandler(std::function<void()> handler)
{
    m_handler = std::move(handler);
}

void TimerClock::arm(qint64 ms)
{
    // A QTimer takes an int: a longer wait is cut to the longest it can hold.
    m_timer.start(int(qBound(qint64(0), ms, qint64(std::numeric_limits<int>::max()))));
}

void TimerClock::disarm()
{
    m_timer.stop();
}

void TimerClock::yieldOnce()
{
    QCoreApplication::processEvents();
}
