#include "UnlockCalls.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>

namespace {
// A call that every bus peer answers, sent to the store to mark where the calls made
// so far end in the monitor's report.
const QByteArray kMark = "org.freedesktop.DBus.Peer\tPing";

bool markSeen(const QByteArray& seen, int marks)
{
    return seen.count(kMark) >= marks;
}
}

UnlockCalls::~UnlockCalls()
{
    if (m_monitor.state() != QProcess::NotRunning) {
        m_monitor.kill();
        m_monitor.waitForFinished(5000);
    }
}

bool UnlockCalls::start(const QByteArray& address, QString& error)
{
    m_monitor.start(QStringLiteral("dbus-monitor"),
                    {QStringLiteral("--address"), QString::fromUtf8(address), QStringLiteral("--profile"),
                     QStringLiteral("type='method_call',interface='org.freedesktop.Secret.Service',member='Unlock'"),
                     QStringLiteral("type='method_call',interface='org.freedesktop.Secret.Prompt',member='Prompt'"),
                     QStringLiteral("type='method_call',interface='org.freedesktop.DBus.Peer',member='Ping',"
                                    "destination='org.freedesktop.secrets'")});
    if (!m_monitor.waitForStarted(10000)) {
        error = m_monitor.errorString();
        return false;
    }
    // The bus tells a new monitor that it lost its name once it watches.
    QElapsedTimer clock;
    clock.start();
    while (!m_seen.contains("NameLost") && clock.elapsed() < 10000 && m_monitor.state() == QProcess::Running) {
        m_monitor.waitForReadyRead(500);
        m_seen += m_monitor.readAllStandardOutput();
    }
    if (!m_seen.contains("NameLost")) {
        error = QStringLiteral("dbus-monitor does not watch: ") + QString::fromLocal8Bit(m_monitor.readAllStandardError());
        return false;
    }
    m_seen.clear();
    return true;
}

int UnlockCalls::count(const QString& member)
{
    QDBusMessage ping = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"),
                                                       QStringLiteral("/org/freedesktop/secrets"),
                                                       QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    if (QDBusConnection::sessionBus().call(ping, QDBus::Block, 10000).type() != QDBusMessage::ReplyMessage)
        return -1;
    ++m_marks;
    QElapsedTimer clock;
    clock.start();
    while (!markSeen(m_seen, m_marks) && clock.elapsed() < 10000 && m_monitor.state() == QProcess::Running) {
        m_monitor.waitForReadyRead(500);
        m_seen += m_monitor.readAllStandardOutput();
    }
    if (!markSeen(m_seen, m_marks))
        return -1;
    const QByteArray interface = member == u"Unlock" ? "org.freedesktop.Secret.Service" : "org.freedesktop.Secret.Prompt";
    return int(m_seen.count(interface + '\t' + member.toLatin1()));
}
