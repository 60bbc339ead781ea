#pragma once
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// A real SMTP server (python3-aiosmtpd) on 127.0.0.1, started for a test on a free port
// and stopped by its process id, or by the system when the process that started it ends
// without stopping it. Accepted messages land in its output folder.
class SmtpTestServer {
public:
    explicit SmtpTestServer(const QStringList& options = {});
    ~SmtpTestServer();
    bool isReady() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    // Messages accepted so far.
    int count() const;
    // The raw bytes of message n (from 1) and its envelope.
    QByteArray raw(int n) const;
    QJsonObject envelope(int n) const;
    // The message parsed by Python's email package with its transport checks (check_message.py).
    QJsonObject check(int n) const;
    // The arguments of every AUTH command received so far ("LOGIN"...), in order.
    QStringList authCommands() const;

    static QString script(const char* name);

private:
    QTemporaryDir m_out;
    QProcess m_process;
    quint16 m_port = 0;
};

// A key and a certificate for "localhost" and 127.0.0.1, made with openssl for the test.
class TestCertificate {
public:
    TestCertificate();
    bool isValid() const { return m_valid; }
    QString certPath() const { return m_dir.filePath(QStringLiteral("cert.pem")); }
    QString keyPath() const { return m_dir.filePath(QStringLiteral("key.pem")); }
    // Makes the certificate trusted by this process's TLS connections, or no longer.
    void trust(bool trusted) const;

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};
