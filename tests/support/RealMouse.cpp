#include "RealMouse.h"

#include <QProcess>
#include <QTest>

#include <utility>

namespace {
constexpr int kStepPixels = 4;
constexpr int kStepMilliseconds = 25;
constexpr int kRunMilliseconds = 60000;
}

RealMouse& RealMouse::press(QPoint at, int button)
{
    m_steps << QStringLiteral("mousemove") << QString::number(at.x()) << QString::number(at.y());
    m_at = at;
    hold(100);
    m_steps << QStringLiteral("mousedown") << QString::number(button);
    return *this;
}

RealMouse& RealMouse::moveTo(QPoint to)
{
    const QPoint from = m_at;
    const int steps = qMax(1, (to - from).manhattanLength() / kStepPixels);
    for (int i = 1; i <= steps; ++i) {
        const QPoint at = from + (to - from) * i / steps;
        m_steps << QStringLiteral("mousemove") << QString::number(at.x()) << QString::number(at.y());
        hold(kStepMilliseconds);
    }
    m_at = to;
    return *this;
}

RealMouse& RealMouse::release(int button)
{
    m_steps << QStringLiteral("mouseup") << QString::number(button);
    return *this;
}

RealMouse& RealMouse::key(const QString& name)
{
    m_steps << QStringLiteral("key") << name;
    return *this;
}

RealMouse& RealMouse::hold(int milliseconds)
{
    m_steps << QStringLiteral("sleep") << QString::number(milliseconds / 1000.0, 'f', 3);
    return *this;
}

RealMouse& RealMouse::click(QPoint at, int button)
{
    return press(at, button).hold(120).release(button);
}

RealMouse& RealMouse::drag(QPoint from, QPoint to, bool escape)
{
    press(from).hold(150).moveTo(to).hold(300);
    if (escape)
        key(QStringLiteral("Escape")).hold(200);
    return release();
}

QString RealMouse::run()
{
    QProcess xdotool;
    xdotool.setProcessChannelMode(QProcess::MergedChannels);
    xdotool.start(QStringLiteral("xdotool"), std::exchange(m_steps, {}));
    if (!xdotool.waitForStarted(kRunMilliseconds))
        return QStringLiteral("xdotool did not start: ") + xdotool.errorString();
    if (!QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, kRunMilliseconds)) {
        xdotool.kill();
        xdotool.waitForFinished();
        return QStringLiteral("xdotool did not end");
    }
    if (xdotool.exitStatus() != QProcess::NormalExit || xdotool.exitCode() != 0)
        return QStringLiteral("xdotool failed: ") + QString::fromLocal8Bit(xdotool.readAll());
    return {};
}
