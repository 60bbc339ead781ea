#include "SmtpTestServer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

QString SmtpTestServer::script(const char* name)
{
    return qEnvironmentVariable("CORVENA_SOURCE_DIR") + QStringLiteral("/tests/smtp-control/") + QLatin1String(name);
}

SmtpTestServer::SmtpTestServer(const QStringList& options)
{
    m_process.setProgram(QStringLiteral("/usr/bin/python3"));
    m_process.setArguments(QStringList{script("smtp_server.py"), QStringLiteral("--out"), m_out.path()} + options);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The server ends with the process that started it, however that ends: a test or a
    // benchmark that is killed never leaves it behind.
    const pid_t parent = ::getpid();
    m_process.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(1);
    });
    m_process.start();
    if (!m_process.waitForStarted(5000))
        return;
    while (m_process.canReadLine() || m_process.waitForReadyRead(10000)) {
        if (!m_process.canReadLine())
            continue;
        const QByteArray line = m_process.readLine().trimmed();
        if (line.startsWith("READY ")) {
            m_port = quint16(line.mid(6).toUInt());
            break;
        }
    }
}

SmtpTestServer::~SmtpTestServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        ::kill(pid_t(m_process.processId()), SIGTERM);
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }
}

int SmtpTestServer::count() const
{
    return int(QDir(m_out.path()).entryList({QStringLiteral("*.eml")}, QDir::Files).size());
}

QByteArray SmtpTestServer::raw(int n) const
{
    QFile file(m_out.filePath(QString::number(n) + QStringLiteral(".eml")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QJsonObject SmtpTestServer::envelope(int n) const
{
    QFile file(m_out.filePath(QString::number(n) + QStringLiteral(".json")));
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

QStringList SmtpTestServer::authCommands() const
{
    QFile file(m_out.filePath(QStringLiteral("auth.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QJsonObject SmtpTestServer::check(int n) const
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {script("check_message.py"), m_out.filePath(QString::number(n) + QStringLiteral(".eml"))});
    python.waitForFinished(30000);
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

TestCertificate::TestCertificate()
{
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(
        QStringLiteral("openssl"),
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
         QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
         QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
         QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1"), QStringLiteral("-keyout"), keyPath(),
         QStringLiteral("-out"), certPath()});
    m_valid = openssl.waitForFinished(60000) && openssl.exitCode() == 0 && QFile::exists(certPath());
}

void TestCertificate::trust(bool trusted) const
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> cas = QSslConfiguration::systemCaCertificates();
    if (trusted)
        cas += QSslCertificate::fromPath(certPath());
    tls.setCaCertificates(cas);
    QSslConfiguration::setDefaultConfiguration(tls);
}
