#include "ScriptedDnsServer.h"

#include <QMutexLocker>
#include <QNetworkDatagram>
#include <QUdpSocket>

ScriptedDnsServer::ScriptedDnsServer(Script script, const QHostAddress& address)
    : m_script(std::move(script)), m_address(address)
{
    std::promise<quint16> bound;
    std::future<quint16> port = bound.get_future();
    m_thread = std::thread([this, &bound] { run(&bound); });
    m_port = port.get();
}

ScriptedDnsServer::~ScriptedDnsServer()
{
    m_stop = true;
    m_thread.join();
}

QString ScriptedDnsServer::serverText() const
{
    const QString host = m_address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QStringLiteral("[%1]").arg(m_address.toString())
                             : m_address.toString();
    return host + QLatin1Char(':') + QString::number(m_port);
}

QList<QByteArray> ScriptedDnsServer::queries() const
{
    QMutexLocker lock(&m_mutex);
    return m_queries;
}

void ScriptedDnsServer::run(std::promise<quint16>* bound)
{
    QUdpSocket socket;
    QUdpSocket other;
    if (!socket.bind(m_address, 0) || !other.bind(m_address, 0)) {
        bound->set_value(0);
        return;
    }
    bound->set_value(socket.localPort());
    while (!m_stop) {
        if (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(50))
            continue;
        while (socket.hasPendingDatagrams()) {
            const QNetworkDatagram query = socket.receiveDatagram();
            {
                QMutexLocker lock(&m_mutex);
                m_queries.append(query.data());
            }
            for (const Reply& reply : m_script(query.data())) {
                QUdpSocket& from = reply.fromOtherPort ? other : socket;
                from.writeDatagram(reply.bytes, query.senderAddress(), query.senderPort());
            }
        }
    }
}
