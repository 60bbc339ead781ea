#pragma once
#include <QString>
#include <QtGlobal>
#include <optional>

// At most N messages in every window of M seconds. The mailing's start opens the
// first window and counts its first message; each step that goes on then asks how
// long to wait before the next step's pause. Time is whole seconds of a monotonic
// clock, measured from the window's start; failed sends count like sent ones.
class BlockLimit {
public:
    void start(qint64 nowMs, int maxMessages, int windowSeconds);
    // At the end of a step that goes on: a window that has run out (more than M whole
    // seconds) gives way to a new one starting now; a full window (N counted) gives
    // way to a new one starting at its end, and the result is the time left until
    // that end. Either way the next step's message is counted. Returns 0 or the wait.
    qint64 afterStep(qint64 nowMs);

    // The typed limits, read as numbers under the user's locale (a sign, the decimal
    // separator and an exponent allowed) and rounded half to even: N messages, and
    // M minutes as whole seconds. None when the text is no number or the value cannot
    // be held (negative, or beyond a 32-bit count).
    static std::optional<int> maxMessagesFrom(const QString& text);
    static std::optional<int> windowSecondsFrom(const QString& text);

    int count() const { return m_count; }
    qint64 windowStartMs() const { return m_windowStart; }

private:
    int m_maxMessages = 0;
    qint64 m_windowMs = 0;
    qint64 m_windowStart = 0;
    int m_count = 0;
};
