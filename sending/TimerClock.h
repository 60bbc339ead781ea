#pragma once
#include "MailingClock.h"

#include <QElapsedTimer>
#include <QTimer>

// The mailing's clock on a monotonic timer and a QTimer of the window.
class TimerClock : public MailingClock {
public:
    TimerClock();
    qint64 nowMs() const override;
    void setTimeoutHandler(std::function<void()> handler) override;
    void arm(qint64 ms) override;
    void disarm() override;
    void yieldOnce() override;

private:
    QElapsedTimer m_elapsed;
    QTimer m_timer;
    std::function<void()> m_handler;
};
