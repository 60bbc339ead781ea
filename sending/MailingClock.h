#pragma once
#include <QtGlobal>
#include <functional>

// The time and the timer of a mailing: a monotonic clock in milliseconds, one
// single-shot timer that calls the handler when it runs out, and the yield to the
// event loop before each send.
class MailingClock {
public:
    virtual ~MailingClock() = default;
    virtual qint64 nowMs() const = 0;
    virtual void setTimeoutHandler(std::function<void()> handler) = 0;
    virtual void arm(qint64 ms) = 0;
    virtual void disarm() = 0;
    virtual void yieldOnce() = 0;
};
