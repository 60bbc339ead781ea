#pragma once
#include <QByteArrayList>
#include <QHash>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

// A small SMTP server on 127.0.0.1 whose replies a test chooses, for what a real server
// rarely does: replies split across writes, late replies, silence, a close after a
// given command, 421 and friends. It answers every command of a normal dialogue by default.
class ScriptedSmtpServer : public QObject {
public:
    struct Answer {
        QByteArrayList chunks; // written one after another, with a pause between them
        bool close = false;    // close the connection after the chunks
        bool startTls = false; // the chunks at once in one write, then the server's side of TLS
        int delayMs = 0;       // the pause before the first chunk (or the close)
    };

    ScriptedSmtpServer();
    quint16 port() const { return m_server.serverPort(); }
    // The answer to a command verb ("EHLO", "MAIL", ...), to the greeting ("greeting"), to
    // the first line of the data ("data") or to the end of the data ("."). An answer
    // without chunks nor close is silence.
    void answer(const QByteArray& key, const Answer& a) { m_answers.insert(key, a); }
    // The certificate and key of an answer that starts TLS.
    void useCertificate(const QString& certPath, const QString& keyPath);

    int connections = 0;
    QByteArrayList commands; // the verbs received, in order
    QByteArrayList lines;    // the whole command lines received, in order
    QByteArray data;         // the data received after DATA, up to its end line

private:
    void onConnection();
    void onLine(QTcpSocket* socket, const QByteArray& line);
    void reply(QTcpSocket* socket, const QByteArray& key);

    // Accepts each connection as a socket that can start TLS.
    class Server : public QTcpServer {
    protected:
        void incomingConnection(qintptr descriptor) override;
    };

    Server m_server;
    QString m_certPath;
    QString m_keyPath;
    QHash<QByteArray, Answer> m_answers;
    QByteArray m_buffer;
    bool m_inData = false;
};
