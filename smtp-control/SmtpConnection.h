#pragma once
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslSocket>
#include <QStringList>

#include <functional>

class QEventLoop;
class QTimer;

// The TCP connection of one send. Whole replies are assembled from what arrives
// (multi-line replies, replies split across reads); every wait runs the event loop, so
// the host's handlers run meanwhile, and ends on its condition, on a failure of the
// connection, or after the given seconds of waiting.
class SmtpConnection : public QObject {
    Q_OBJECT
public:
    // A reply whose code is 0 is none: a line that is no reply line, or lines of one
    // reply with different codes; its lines are then kept whole.
    struct Reply {
        int code = 0;
        QStringList lines; // the text of each line after its code and separator
        QString text() const { return lines.join(u' '); }
    };

    explicit SmtpConnection(QObject* parent = nullptr);
    ~SmtpConnection() override;

    // TLS from the start when `tls` is set, the certificate verified against `host`.
    void open(const QString& host, quint16 port, quint16 localPort, bool tls);
    // The next whole reply. False on a failure (see number and description).
    bool nextReply(Reply& reply, int seconds);
    // A whole reply that already arrived, if any: the server's word when the connection failed.
    bool takeArrivedReply(Reply& reply);
    void write(const QByteArray& bytes);
    // Waits until what was written has gone out, or holds at most `backlog` bytes.
    bool drain(int seconds, qint64 backlog = 0);
    // STARTTLS after the server's 220: the certificate verified against the server's name.
    bool startTls(int seconds);
    void close();
    bool isEncrypted() const { return m_socket.isEncrypted(); }
    QHostAddress localAddress() const { return m_socket.localAddress(); }

    int errorNumber() const { return m_errorNumber; }
    QString errorText() const { return m_errorText; }

signals:
    // Raised at every arrival with its text, one trailing CR LF removed.
    void arrived(const QString& text);

private:
    bool waitUntil(const std::function<bool()>& done, int seconds);
    void onReadyRead();
    // Adds one line to the replies; false when the server passed the limits.
    bool takeLine(const QByteArray& line);
    void onError(QAbstractSocket::SocketError error);
    void fail(int number, const QString& text);
    void wake();
    // Forgets what arrived and was not taken yet.
    void discardReceived();

    QSslSocket m_socket;
    QString m_host;
    QByteArray m_pending;  // received text not yet a whole line
    Reply m_partial;       // lines of a multi-line reply so far
    qsizetype m_partialBytes = 0;
    QList<Reply> m_replies;
    QList<QSslError> m_sslErrors;
    QEventLoop* m_loop = nullptr;
    bool m_fixedLocalPort = false;
    int m_errorNumber = 0;
    QString m_errorText;
};
