/*
 * Accumulates sent characters; with total 3 and 1 sent, add gives 33.33.
 */
#include "ProgressCount.h"

#include <cmath>

float ProgressCount::add(qint64 n)
{
    m_sent += n;
    if (m_total <= 0)
        return 0.0f;
    const double percent = 100.0 / double(m_total) * double(m_sent);
    return float(std::round(percent * 100.0) / 100.0);
}
