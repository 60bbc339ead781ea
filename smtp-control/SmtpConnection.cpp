#include "SmtpConnection.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

#include <sys/socket.h>

namespace {
constexpr int kTimeOut = 999;
constexpr int kHostNotFound = 11001;
constexpr int kRefused = 10061;
constexpr int kClosed = 10053;
constexpr int kNetwork = 10050;
constexpr int kTls = 10070;
// A line longer than this is no SMTP reply: the connection is given up.
constexpr qsizetype kMaxLine = 64 * 1024;
// No reply is longer than this in all its lines, and no server sends this many replies
// ahead of the commands: more is a server that floods the client's memory.
constexpr qsizetype kMaxReply = 64 * 1024;
constexpr qsizetype kMaxQueued = 100;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
}

SmtpConnection::SmtpConnection(QObject* parent) : QObject(parent)
{
    connect(&m_socket, &QSslSocket::readyRead, this, &SmtpConnection::onReadyRead);
    connect(&m_socket, &QSslSocket::errorOccurred, this, &SmtpConnection::onError);
    connect(&m_socket, &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) { m_sslErrors = errors; });
    connect(&m_socket, &QSslSocket::connected, this, &SmtpConnection::wake);
    connect(&m_socket, &QSslSocket::disconnected, this, &SmtpConnection::wake);
    connect(&m_socket, &QSslSocket::encrypted, this, &SmtpConnection::wake);
    connect(&m_socket, &QSslSocket::bytesWritten, this, &SmtpConnection::wake);
    connect(&m_socket, &QSslSocket::encryptedBytesWritten, this, &SmtpConnection::wake);
    connect(&m_socket, &QSslSocket::connected, this,
            [this] { m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1); });
}

SmtpConnection::~SmtpConnection() = default;

void SmtpConnection::open(const QString& host, quint16 port, quint16 localPort, bool tls)
{
    m_host = host;
    m_fixedLocalPort = localPort != 0;
    if (localPort != 0 && !m_socket.bind(QHostAddress::AnyIPv4, localPort)) {
        fail(kNetwork, QStringLiteral("Cannot use the local port %1: %2").arg(localPort).arg(m_socket.errorString()));
        return;
    }
    if (tls)
        m_socket.connectToHostEncrypted(host, port);
    else
        m_socket.connectToHost(host, port);
}

void SmtpConnection::wake()
{
    if (m_loop)
        m_loop->quit();
}

void SmtpConnection::fail(int number, const QString& text)
{
    if (m_errorNumber == 0) {
        m_errorNumber = number;
        m_errorText = text;
    }
    wake();
}

void SmtpConnection::onError(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::HostNotFoundError:
        return fail(kHostNotFound, QStringLiteral("Host not found: %1").arg(m_host));
    case QAbstractSocket::ConnectionRefusedError:
        return fail(kRefused, QStringLiteral("Connection refused by %1").arg(m_host));
    case QAbstractSocket::RemoteHostClosedError:
        return fail(kClosed, QStringLiteral("Connection closed by the server"));
    case QAbstractSocket::SslHandshakeFailedError: {
        QStringList reasons;
        for (const QSslError& e : m_sslErrors)
            reasons.append(e.errorString());
        return fail(kTls, QStringLiteral("TLS failed: %1").arg(reasons.isEmpty() ? m_socket.errorString() : reasons.join(u"; ")));
    }
    default:
        return fail(kNetwork, m_socket.errorString());
    }
}

void SmtpConnection::onReadyRead()
{
    const QByteArray data = m_socket.readAll();
    if (data.isEmpty())
        return;
    QString shown = QString::fromUtf8(data);
    if (shown.endsWith(QLatin1String("\r\n")))
        shown.chop(2);
    emit arrived(shown);

    m_pending.append(data);
    qsizetype start = 0;
    qsizetype end;
    while ((end = m_pending.indexOf('\n', start)) >= 0) {
        QByteArray line = m_pending.mid(start, end - start);
        start = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (!takeLine(line)) {
            discardReceived();
            fail(kNetwork, QStringLiteral("The server sent more than any reply holds"));
            m_socket.abort();
            return;
        }
    }
    m_pending.remove(0, start);
    if (m_pending.size() > kMaxLine) {
        fail(kNetwork, QStringLiteral("The server sent a line that is too long"));
        m_socket.abort();
    }
    wake();
}

bool SmtpConnection::takeLine(const QByteArray& line)
{
    // A reply line is a code of three digits (the first 1 to 5), then a space (the last
    // line), a hyphen (more lines to come) or nothing.
    const bool shaped = line.size() >= 3 && line.at(0) >= '1' && line.at(0) <= '5' && isDigit(line.at(1)) &&
                        isDigit(line.at(2)) && (line.size() == 3 || line.at(3) == ' ' || line.at(3) == '-');
    const int code = shaped ? line.left(3).toInt() : 0;
    const bool more = shaped && line.size() > 3 && line.at(3) == '-';
    // A line that is no reply line ends the reply under way; lines of one reply carry one code.
    if (!shaped || (!m_partial.lines.isEmpty() && m_partial.code != code)) {
        if (m_partial.code != 0) {
            for (QString& earlier : m_partial.lines)
                earlier.prepend(QString::number(m_partial.code) + u'-');
            m_partial.code = 0;
        }
        m_partial.lines.append(QString::fromUtf8(line));
    } else {
        m_partial.code = code;
        m_partial.lines.append(QString::fromUtf8(line.mid(4)));
    }
    m_partialBytes += line.size();
    if (!more || m_partial.code == 0) {
        m_replies.append(m_partial);
        m_partial = {};
        m_partialBytes = 0;
    }
    // Every line counts, reply or not, against the same limits.
    return m_partialBytes <= kMaxReply && m_replies.size() <= kMaxQueued;
}

bool SmtpConnection::waitUntil(const std::function<bool()>& done, int seconds)
{
    QElapsedTimer clock;
    clock.start();
    if (seconds < 0) {
        fail(kTimeOut, QStringLiteral("TimeOut scaduto."));
        return false;
    }
    const qint64 limit = qint64(seconds) * 1000;
    while (true) {
        if (done())
            return true;
        if (m_errorNumber != 0)
            return false;
        const qint64 left = limit - clock.elapsed();
        if (left <= 0) {
            fail(kTimeOut, QStringLiteral("TimeOut scaduto."));
            return false;
        }
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(int(std::min<qint64>(left, 1000)));
        m_loop = &loop;
        loop.exec();
        m_loop = nullptr;
    }
}

bool SmtpConnection::nextReply(Reply& reply, int seconds)
{
    if (!waitUntil([this] { return !m_replies.isEmpty(); }, seconds))
        return false;
    reply = m_replies.takeFirst();
    return true;
}

bool SmtpConnection::takeArrivedReply(Reply& reply)
{
    if (m_replies.isEmpty())
        return false;
    reply = m_replies.takeFirst();
    return true;
}

void SmtpConnection::write(const QByteArray& bytes)
{
    m_socket.write(bytes);
    // As much as the system takes at once, without waiting for the event loop.
    m_socket.flush();
}

bool SmtpConnection::drain(int seconds, qint64 backlog)
{
    // Silence here means nothing leaves: each move of the data restarts the wait.
    while (true) {
        const qint64 before = m_socket.bytesToWrite() + m_socket.encryptedBytesToWrite();
        if (before <= backlog)
            return true;
        if (!waitUntil([&] { return m_socket.bytesToWrite() + m_socket.encryptedBytesToWrite() < before; }, seconds))
            return false;
    }
}

void SmtpConnection::discardReceived()
{
    m_pending.clear();
    m_partial = {};
    m_partialBytes = 0;
    m_replies.clear();
}

bool SmtpConnection::startTls(int seconds)
{
    // Nothing the server sent in the clear may pass for a reply over TLS (RFC 3207 5):
    // text that follows the 220 in the same packet is an injection, not an answer.
    discardReceived();
    m_socket.setPeerVerifyName(m_host);
    m_socket.startClientEncryption();
    return waitUntil([this] { return m_socket.isEncrypted(); }, seconds);
}

void SmtpConnection::close()
{
    if (m_fixedLocalPort && m_socket.socketDescriptor() != -1) {
        // A connection from a fixed local port ends with a reset: a normal close would
        // hold that port for the same server in TIME_WAIT for a minute, and every next
        // send from it would fail to connect.
        const linger reset{1, 0};
        ::setsockopt(int(m_socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    m_socket.abort();
    discardReceived();
}
