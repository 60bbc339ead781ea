#include "BlockLimit.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace {
std::optional<int> whole(const QString& text, double factor)
{
    bool ok = false;
    const double value = QLocale().toDouble(text, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    const double rounded = std::nearbyint(value * factor);
    if (rounded < 0 || rounded > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return int(rounded);
}
}

std::optional<int> BlockLimit::maxMessagesFrom(const QString& text)
{
    return whole(text, 1);
}

std::optional<int> BlockLimit::windowSecondsFrom(const QString& text)
{
    return whole(text, 60);
}

void BlockLimit::start(qint64 nowMs, int maxMessages, int windowSeconds)
{
    m_maxMessages = maxMessages;
    m_windowMs = qint64(windowSeconds) * 1000;
    m_windowStart = nowMs;
    m_count = 1;
}

qint64 BlockLimit::afterStep(qint64 nowMs)
{
    const qint64 elapsedSeconds = (nowMs - m_windowStart) / 1000;
    qint64 wait = 0;
    if (elapsedSeconds * 1000 > m_windowMs) {
        m_windowStart = nowMs;
        m_count = 0;
    } else if (m_count >= m_maxMessages) {
        const qint64 windowEnd = m_windowStart + m_windowMs;
        wait = qMax<qint64>(0, windowEnd - nowMs);
        m_windowStart = windowEnd;
        m_count = 0;
    }
    ++m_count;
    return wait;
}
