#pragma once
#include <QtGlobal>

// The progress of one send: characters counted as sent against the estimate made
// before connecting, as a percentage rounded to two decimals (above 100 when the
// estimate fell short).
class ProgressCount {
public:
    void start(qint64 total)
    {
        m_total = total;
        m_sent = 0;
    }
    // Adds n characters and gives the new percentage.
    float add(qint64 n);
    qint64 total() const { return m_total; }
    qint64 sent() const { return m_sent; }

private:
    qint64 m_total = 0;
    qint64 m_sent = 0;
};
