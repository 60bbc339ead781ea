#include "DnsmasqServer.h"

#include <QFileInfo>
#include <QUdpSocket>

#include <csignal>

namespace {
quint16 freeUdpPort()
{
    QUdpSocket probe;
    return probe.bind(QHostAddress::LocalHost, 0) ? probe.localPort() : 0;
}
}

QString DnsmasqServer::program()
{
    for (const char* path : {"/usr/sbin/dnsmasq", "/usr/bin/dnsmasq"}) {
        if (QFileInfo(QString::fromLatin1(path)).isExecutable())
            return QString::fromLatin1(path);
    }
    return {};
}

DnsmasqServer::DnsmasqServer(const QStringList& records)
{
    // Another process may take the free port before dnsmasq does: try a few.
    for (int attempt = 0; attempt < 5 && m_port == 0; ++attempt) {
        const quint16 port = freeUdpPort();
        if (port != 0 && start(records, port))
            m_port = port;
    }
}

DnsmasqServer::~DnsmasqServer()
{
    stop();
}

QString DnsmasqServer::serverText() const
{
    return QStringLiteral("127.0.0.1:") + QString::number(m_port);
}

bool DnsmasqServer::start(const QStringList& records, quint16 port)
{
    if (program().isEmpty())
        return false;
    m_process.setProgram(program());
    m_process.setArguments(QStringList{QStringLiteral("--keep-in-foreground"), QStringLiteral("--conf-file=/dev/null"),
                                       QStringLiteral("--no-resolv"), QStringLiteral("--no-hosts"),
                                       QStringLiteral("--port=") + QString::number(port),
                                       QStringLiteral("--listen-address=127.0.0.1"), QStringLiteral("--bind-interfaces"),
                                       QStringLiteral("--pid-file="),
                                       QStringLiteral("--local=/test/"), QStringLiteral("--log-facility=-")} +
                           records);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start();
    if (!m_process.waitForStarted(5000))
        return false;
    // dnsmasq logs "started" once its sockets are bound, or ends when it cannot bind.
    QByteArray log;
    while (m_process.waitForReadyRead(5000)) {
        log += m_process.readAll();
        if (log.contains("started"))
            return true;
    }
    stop();
    return false;
}

void DnsmasqServer::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        ::kill(pid_t(m_process.processId()), SIGTERM);
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }
}
