#include "ResolverConfig.h"

#include "RegularFile.h"

#include <QFile>
#include <QHostAddress>

#include <optional>

namespace {
const char kDefaultPath[] = "/etc/resolv.conf";
constexpr quint16 kDnsPort = 53;

// "example.org." and "example.org" name the same domain; "." alone names none.
QString withoutFinalDot(QString domain)
{
    if (domain.endsWith(QLatin1Char('.')))
        domain.chop(1);
    return domain;
}
}

ResolverConfig ResolverConfig::parse(const QByteArray& text)
{
    ResolverConfig config;
    for (const QByteArray& rawLine : text.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#') || line.startsWith(';'))
            continue;
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() < 2)
            continue;
        const QByteArray& keyword = words.at(0);
        const QString value = QString::fromLatin1(words.at(1));
        if (keyword == "nameserver") {
            // Entries the resolver could not use are left out, as it does.
            if (!QHostAddress(value).isNull())
                config.servers.append(value);
        } else if (keyword == "domain" || keyword == "search") {
            config.domain = withoutFinalDot(value);
        }
    }
    return config;
}

ResolverConfig ResolverConfig::load()
{
    QString path = qEnvironmentVariable("CORVENA_RESOLV_CONF");
    if (path.isEmpty())
        path = QString::fromLatin1(kDefaultPath);
    QFile file;
    ResolverConfig config = RegularFile::open(file, path, QIODevice::ReadOnly) ? parse(file.readAll()) : ResolverConfig();
    const QString server = qEnvironmentVariable("CORVENA_DNS_SERVER").trimmed();
    if (!server.isEmpty())
        config.servers = QStringList{server};
    return config;
}

bool ResolverConfig::splitServer(const QString& entry, QString& host, quint16& port)
{
    const QString text = entry.trimmed();
    std::optional<QString> portText; // set when the entry names a port, empty or not
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close < 0)
            return false;
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(QLatin1Char(':')))
            return false;
        host = text.mid(1, close - 1);
        if (!rest.isEmpty())
            portText = rest.mid(1);
    } else if (text.count(QLatin1Char(':')) == 1) {
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        host = text.left(colon);
        portText = text.mid(colon + 1);
    } else {
        host = text;  // a name, an IPv4 address or an IPv6 address without brackets
    }
    port = kDnsPort;
    if (portText) {
        bool ok = false;
        const uint number = portText->toUInt(&ok); // an empty port is no number
        if (!ok || number == 0 || number > 65535)
            return false;
        port = quint16(number);
    }
    return !host.isEmpty();
}
