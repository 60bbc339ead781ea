#pragma once
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMutex>

#include <atomic>
#include <functional>
#include <future>
#include <thread>

// A UDP peer on loopback that answers each query with scripted datagrams. It runs on a
// thread of its own, since the lookup under test blocks the test's thread while it waits.
class ScriptedDnsServer {
public:
    struct Reply {
        QByteArray bytes;
        bool fromOtherPort = false;  // sent from a second socket, not the queried one
    };
    using Script = std::function<QList<Reply>(const QByteArray& query)>;

    explicit ScriptedDnsServer(Script script, const QHostAddress& address = QHostAddress::LocalHost);
    ~ScriptedDnsServer();
    bool isReady() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    // "127.0.0.1:PORT" or "[::1]:PORT", as CORVENA_DNS_SERVER takes it.
    QString serverText() const;
    // The queries received so far.
    QList<QByteArray> queries() const;

private:
    void run(std::promise<quint16>* bound);

    Script m_script;
    QHostAddress m_address;
    quint16 m_port = 0;
    std::atomic_bool m_stop{false};
    mutable QMutex m_mutex;
    QList<QByteArray> m_queries;
    std::thread m_thread;
};
