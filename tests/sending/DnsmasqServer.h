#pragma once
#include <QProcess>
#include <QStringList>

// A real DNS server (dnsmasq) on 127.0.0.1, started for a test on a free port with the
// records given as its options (--mx-host, --cname...) and stopped by its process id.
// It answers the names under "test" from those records alone.
class DnsmasqServer {
public:
    explicit DnsmasqServer(const QStringList& records);
    ~DnsmasqServer();
    bool isReady() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    // "127.0.0.1:PORT", as CORVENA_DNS_SERVER takes it.
    QString serverText() const;
    // The program's path, empty when it is not installed.
    static QString program();

private:
    bool start(const QStringList& records, quint16 port);
    void stop();

    QProcess m_process;
    quint16 m_port = 0;
};
