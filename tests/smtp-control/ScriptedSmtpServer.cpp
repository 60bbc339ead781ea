#include "ScriptedSmtpServer.h"

#include <QFile>
#include <QPointer>
#include <QSslKey>
#include <QSslSocket>
#include <QTimer>

namespace {
constexpr int kPauseMs = 40;
}

ScriptedSmtpServer::ScriptedSmtpServer()
{
    m_answers = {
        {"greeting", {{"220 scripted ready\r\n"}}},
        {"EHLO", {{"250-scripted\r\n250 SIZE 1000000\r\n"}}},
        {"HELO", {{"250 scripted\r\n"}}},
        {"MAIL", {{"250 sender ok\r\n"}}},
        {"RCPT", {{"250 recipient ok\r\n"}}},
        {"DATA", {{"354 go ahead\r\n"}}},
        {".", {{"250 queued\r\n"}}},
        {"QUIT", {{"221 bye\r\n"}, true}},
    };
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedSmtpServer::onConnection);
}

void ScriptedSmtpServer::Server::incomingConnection(qintptr descriptor)
{
    auto* socket = new QSslSocket(this);
    if (socket->setSocketDescriptor(descriptor))
        addPendingConnection(socket);
    else
        delete socket;
}

void ScriptedSmtpServer::useCertificate(const QString& certPath, const QString& keyPath)
{
    m_certPath = certPath;
    m_keyPath = keyPath;
}

void ScriptedSmtpServer::onConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        ++connections;
        socket->setParent(this);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            m_buffer += socket->readAll();
            qsizetype end;
            while ((end = m_buffer.indexOf("\r\n")) >= 0) {
                const QByteArray line = m_buffer.left(end);
                m_buffer.remove(0, end + 2);
                onLine(socket, line);
            }
        });
        reply(socket, "greeting");
    }
}

void ScriptedSmtpServer::onLine(QTcpSocket* socket, const QByteArray& line)
{
    if (m_inData) {
        if (line == ".") {
            m_inData = false;
            reply(socket, ".");
        } else {
            // The first line of the data has an answer of its own: one that arrives while
            // the client is still sending the message.
            if (data.isEmpty() && m_answers.contains("data"))
                reply(socket, "data");
            data += line + "\r\n";
        }
        return;
    }
    const QByteArray verb = line.split(' ').first().toUpper();
    commands.append(verb);
    lines.append(line);
    if (verb == "DATA" && m_answers.value("DATA").chunks.value(0).startsWith("354"))
        m_inData = true;
    reply(socket, m_answers.contains(verb) ? verb : QByteArray("unknown"));
}

void ScriptedSmtpServer::reply(QTcpSocket* socket, const QByteArray& key)
{
    const Answer a = m_answers.value(key, {{"500 unknown command\r\n"}});
    if (auto* tls = qobject_cast<QSslSocket*>(socket); tls && a.startTls) {
        // At once, so that the client's handshake finds the server ready for it.
        for (const QByteArray& chunk : a.chunks)
            tls->write(chunk);
        tls->flush();
        QFile cert(m_certPath);
        QFile key(m_keyPath);
        if (cert.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly)) {
            tls->setLocalCertificate(QSslCertificate(&cert));
            tls->setPrivateKey(QSslKey(&key, QSsl::Rsa));
            tls->startServerEncryption();
        }
        return;
    }
    QPointer<QTcpSocket> guard(socket);
    // Never early: a late reply comes no sooner than the test says.
    int delay = a.delayMs;
    for (const QByteArray& chunk : a.chunks) {
        QTimer::singleShot(delay, Qt::PreciseTimer, this, [guard, chunk] {
            if (guard) {
                guard->write(chunk);
                guard->flush();
            }
        });
        delay += kPauseMs;
    }
    if (a.close)
        QTimer::singleShot(delay, Qt::PreciseTimer, this, [guard] {
            if (guard)
                guard->disconnectFromHost();
        });
}
