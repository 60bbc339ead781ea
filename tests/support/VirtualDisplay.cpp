#include "VirtualDisplay.h"

#include <QProcessEnvironment>

#include <csignal>
#include <sys/prctl.h>

namespace {
constexpr int kStartMilliseconds = 20000;

// The server and the window manager end with the test, even when it crashes.
void endWithTheTest(QProcess& process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// Reads the process's output until it holds the mark; false when the process ends
// or stays silent for too long.
bool waitForOutput(QProcess& process, QByteArray& output, const QByteArray& mark)
{
    while (!output.contains(mark)) {
        if (!process.waitForReadyRead(kStartMilliseconds))
            return false;
        output += process.readAllStandardOutput();
    }
    return true;
}
}

VirtualDisplay::VirtualDisplay()
{
    const QString display = startServer();
    if (display.isEmpty())
        return;
    if (!startWindowManager(display)) {
        stop(m_server);
        return;
    }
    m_name = display;
    qputenv("DISPLAY", m_name.toLatin1());
    qputenv("QT_QPA_PLATFORM", "xcb");
}

VirtualDisplay::~VirtualDisplay()
{
    stop(m_windowManager);
    stop(m_server);
}

QString VirtualDisplay::startServer()
{
    endWithTheTest(m_server);
    // -displayfd: the server picks a free display and writes its number once it
    // accepts connections.
    m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                            QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                            QStringLiteral("1280x1024x24")});
    QByteArray output;
    if (!m_server.waitForStarted(kStartMilliseconds) || !waitForOutput(m_server, output, "\n")) {
        m_error = QStringLiteral("Xvfb did not start: %1 %2").arg(m_server.errorString(), QString::fromLocal8Bit(m_server.readAllStandardError()));
        stop(m_server);
        return {};
    }
    return u':' + QString::fromLatin1(output.trimmed());
}

bool VirtualDisplay::startWindowManager(const QString& display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    m_windowManager.setProcessEnvironment(environment);
    endWithTheTest(m_windowManager);
    // openbox runs the start-up command once it manages the screen.
    m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                                                      QStringLiteral("echo openbox-ready")});
    QByteArray output;
    if (!m_windowManager.waitForStarted(kStartMilliseconds) || !waitForOutput(m_windowManager, output, "openbox-ready")) {
        m_error = QStringLiteral("openbox did not start on %1: %2 %3")
                      .arg(display, m_windowManager.errorString(), QString::fromLocal8Bit(output));
        stop(m_windowManager);
        return false;
    }
    return true;
}

void VirtualDisplay::stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished(2000);
}
