#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// What the machine's resolver configuration says the DNS lookups use: the name servers
// in order and the local domain.
//
// The file is /etc/resolv.conf, or the one CORVENA_RESOLV_CONF names. CORVENA_DNS_SERVER,
// when set, replaces its servers with one server: ADDRESS, ADDRESS:PORT or [IPV6]:PORT.
struct ResolverConfig {
    QStringList servers;  // IPv4 or IPv6 addresses (link-local ones with their %scope)
    QString domain;       // the "domain" or first "search" word, the later line winning

    // The configuration in a resolver file's text.
    static ResolverConfig parse(const QByteArray& text);
    // The machine's configuration, with the environment's replacements applied.
    static ResolverConfig load();

    // Splits a server entry into its host and port (53 unless the entry names one).
    // False for an entry without a host or with a port that is not 1 to 65535.
    static bool splitServer(const QString& entry, QString& host, quint16& port);
};
