#include "bMXQuery.h"

#include "Failure.h"
#include "ResolverConfig.h"

#include <QDeadlineTimer>
#include <QHostInfo>
#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QUdpSocket>
#include <QUrl>

namespace bMXQuery {
QStringList DnsServers;
qint32 DnsServerCount = 0;
QString LocalDomain;
QString LocalBaseDomain;
QString QueriedDomain;
QString BestMxHost;
QList<MxRecord> MxRecords;
qint32 MxRecordCount = 0;
}

namespace {
const char kSource[] = "MXQuery";
const char kNoServer[] = "No DNS entries found, MX Query cannot contine.";
const char kNoDomain[] = "No Valid Domain Specified";
const char kSendFailed[] = "Problem sending MX query";
const char kReceiveFailed[] = "Problem receiving MX query";
const char kBadReply[] = "Problem reading MX query reply";

constexpr int kHeaderSize = 12;
constexpr int kReceiveSize = 2048;
constexpr int kMaxNameBytes = 255;
constexpr int kMaxLabel = 63;
constexpr int kMaxDomain = 253;
constexpr int kMinDomain = 5;
constexpr quint16 kTypeMx = 15;
constexpr quint16 kClassIn = 1;

[[noreturn]] void fail(const char* text)
{
    throw Failure(bMXQuery::FailureNumber, QString::fromLatin1(text), QString::fromLatin1(kSource));
}

void need(const QByteArray& reply, int position, int count)
{
    if (position < 0 || count < 0 || position > reply.size() - count)
        fail(kBadReply);
}

quint16 read16(const QByteArray& reply, int position)
{
    need(reply, position, 2);
    return quint16((quint8(reply.at(position)) << 8) | quint8(reply.at(position + 1)));
}

// Reads one name, following compression pointers backwards only; wireBytes counts the
// name's length as it would be written out in full.
void readName(const QByteArray& reply, int& position, QString& name, int& wireBytes)
{
    for (;;) {
        need(reply, position, 1);
        const int b = quint8(reply.at(position));
        if (b == 0) {
            ++position;
            if (++wireBytes > kMaxNameBytes)
                fail(kBadReply);
            return;
        }
        if ((b & 0xC0) == 0xC0) {
            const int target = read16(reply, position) & 0x3FFF;
            if (target >= position)
                fail(kBadReply);
            int at = target;
            readName(reply, at, name, wireBytes);
            position += 2;
            return;
        }
        if (b & 0xC0)
            fail(kBadReply);  // label types 0x40 and 0x80 are not names
        need(reply, position + 1, b);
        wireBytes += b + 1;
        if (wireBytes > kMaxNameBytes)
            fail(kBadReply);
        name += QString::fromLatin1(reply.constData() + position + 1, b);
        position += b + 1;
        need(reply, position, 1);
        if (reply.at(position) != 0)
            name += QLatin1Char('.');
    }
}

// A host name that may reach a connection: letters, digits, hyphens and underscores in
// labels of 1 to 63 bytes, 253 bytes at most.
bool isHostName(const QString& name)
{
    if (name.isEmpty() || name.size() > kMaxDomain)
        return false;
    for (const QString& label : name.split(QLatin1Char('.'))) {
        if (label.isEmpty() || label.size() > kMaxLabel)
            return false;
        for (const QChar c : label) {
            const char16_t u = c.unicode();
            const bool allowed = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                                 u == '-' || u == '_';
            if (!allowed)
                return false;
        }
    }
    return true;
}

// The domain as it goes on the wire: its ASCII (IDNA) form. Empty when it cannot be
// queried: no ASCII form, an empty label, a label over 63 bytes or over 253 in all.
QString queryableDomain(const QString& domain)
{
    QString ascii = domain;
    bool plain = true;
    for (const QChar c : domain)
        plain = plain && c.unicode() < 0x80;
    if (!plain)
        ascii = QString::fromLatin1(QUrl::toAce(domain));
    if (ascii.size() < kMinDomain || ascii.size() > kMaxDomain)
        return {};
    for (const QString& label : ascii.split(QLatin1Char('.'))) {
        if (label.isEmpty() || label.size() > kMaxLabel)
            return {};
    }
    return ascii;
}

QByteArray queryDatagram(quint16 id, const QString& domain)
{
    QByteArray query;
    query.append(char(id >> 8)).append(char(id & 0xFF));
    query.append('\x01').append('\x00');             // standard query, recursion desired
    query.append("\x00\x01\x00\x00\x00\x00\x00\x00", 8);  // one question, no records
    query.append(bMXQuery::EncodeDnsName(domain));
    query.append('\x00');
    query.append("\x00\x0F\x00\x01", 4);  // type MX, class IN
    return query;
}

// Whether a datagram is the answer to the query: its identifier, a response to a
// standard query, and the one question asked (name ignoring case, type MX, class IN).
bool answersQuery(const QByteArray& reply, quint16 id, const QString& domain)
{
    if (reply.size() < kHeaderSize || read16(reply, 0) != id)
        return false;
    const quint8 flags = quint8(reply.at(2));
    if (!(flags & 0x80) || ((flags >> 3) & 0x0F) != 0 || read16(reply, 4) != 1)
        return false;
    try {
        int position = kHeaderSize;
        QString name;
        bMXQuery::ReadDnsName(reply, position, name);
        return name.compare(domain, Qt::CaseInsensitive) == 0 && read16(reply, position) == kTypeMx &&
               read16(reply, position + 2) == kClassIn;
    } catch (const Failure&) {
        return false;
    }
}

// Sorts the records read and sets their count and the preferred exchanger: the first
// of the lowest preference in the order of the reply.
void keepRecords()
{
    bMXQuery::SortMxRecords();
    bMXQuery::MxRecordCount = qint32(bMXQuery::MxRecords.size());
    bMXQuery::BestMxHost = bMXQuery::MxRecords.isEmpty() ? QString() : bMXQuery::MxRecords.first().Host;
}

// Sends the query to the server and returns its answer. Throws the send and receive
// failures; a datagram that does not answer the query is dropped and the wait goes on.
QByteArray exchange(const QHostAddress& server, quint16 port, const QString& domain)
{
    const quint16 id = quint16(QRandomGenerator::system()->bounded(0x10000));
    const QByteArray query = queryDatagram(id, domain);
    QUdpSocket socket;
    socket.connectToHost(server, port);
    if (!socket.waitForConnected(bMXQuery::ReceiveTimeoutMs) || socket.write(query) <= 0)
        fail(kSendFailed);
    const QDeadlineTimer deadline(bMXQuery::ReceiveTimeoutMs);
    for (;;) {
        const QNetworkDatagram datagram = socket.receiveDatagram(kReceiveSize);
        if (datagram.isValid()) {
            if (answersQuery(datagram.data(), id, domain))
                return datagram.data();
            if (deadline.hasExpired())
                fail(kReceiveFailed);  // a stream of forged datagrams does not stretch the wait
            continue;
        }
        if (socket.error() != QAbstractSocket::UnknownSocketError)
            fail(kReceiveFailed);  // such as the server's port being closed
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            fail(kReceiveFailed);
        // Readable with nothing to read: the wait met an error report of the socket.
        if (!socket.hasPendingDatagrams())
            fail(kReceiveFailed);
    }
}
}

namespace bMXQuery {

QString MXQuery(const QString& domain)
{
    MxRecordCount = 0;
    BestMxHost.clear();
    MxRecords.clear();

    if (DnsServerCount == 0)
        LoadDnsServers();
    if (DnsServerCount == 0)
        fail(kNoServer);

    const QString asked = queryableDomain(domain.isEmpty() ? LocalDomain : domain);
    if (asked.isEmpty())
        fail(kNoDomain);
    QueriedDomain = asked;

    QString host;
    quint16 port = 0;
    if (!ResolverConfig::splitServer(DnsServers.first(), host, port))
        return {};
    const QHostAddress server = ResolveHostAddress(host);
    if (server.isNull())
        return {};

    const QByteArray reply = exchange(server, port, QueriedDomain);
    const quint16 answerCount = read16(reply, 6);
    if (answerCount != 0)
        return ParseMxAnswers(reply, kHeaderSize, answerCount);

    // No record: ask again for the parent domain while it lies below the base domain.
    if (!LocalBaseDomain.isEmpty() && QueriedDomain.indexOf(LocalBaseDomain) > 0 &&
        QueriedDomain.contains(QLatin1Char('.'))) {
        const QString parent = QueriedDomain.mid(QueriedDomain.indexOf(QLatin1Char('.')) + 1);
        QueriedDomain = parent;
        return MXQuery(parent);
    }
    return {};
}

QString ParseMxAnswers(const QByteArray& reply, int position, quint16 answerCount)
{
    MxRecordCount = 0;
    BestMxHost.clear();
    MxRecords.clear();

    QString question;
    ReadDnsName(reply, position, question);
    need(reply, position, 4);
    position += 4;

    try {
        for (; answerCount != 0; --answerCount) {
            if (position == reply.size())
                break;  // the reply holds fewer records than it counts
            QString owner;
            ReadDnsName(reply, position, owner);
            const quint16 type = read16(reply, position);
            const quint16 klass = read16(reply, position + 2);
            if (type != kTypeMx || klass != kClassIn)
                break;
            const int dataLength = read16(reply, position + 8);
            const int dataStart = position + 10;
            const int dataEnd = dataStart + dataLength;
            need(reply, dataStart, dataLength);
            const quint16 preference = read16(reply, dataStart);
            int namePosition = dataStart + 2;
            QString exchange;
            ReadDnsName(reply, namePosition, exchange);
            if (namePosition > dataEnd)
                fail(kBadReply);
            position = dataEnd;

            // An empty exchange (a null MX) or one that is no host name is passed over.
            if (!isHostName(exchange))
                continue;
            MxRecords.append(MxRecord{exchange, preference});
        }
    } catch (const Failure&) {
        // A reply cut short keeps the records read before it, in preference order too.
        keepRecords();
        throw;
    }
    keepRecords();
    return BestMxHost;
}

void ReadDnsName(const QByteArray& reply, int& position, QString& name)
{
    int wireBytes = 0;
    readName(reply, position, name, wireBytes);
}

QByteArray EncodeDnsName(const QString& domain)
{
    QByteArray encoded;
    for (const QString& label : domain.split(QLatin1Char('.'))) {
        const QByteArray bytes = label.toLatin1();
        encoded.append(char(bytes.size())).append(bytes);
    }
    return encoded;
}

void SortMxRecords()
{
    std::stable_sort(MxRecords.begin(), MxRecords.end(),
                     [](const MxRecord& a, const MxRecord& b) { return a.Preference < b.Preference; });
}

QHostAddress ResolveHostAddress(const QString& host)
{
    const QHostAddress literal(host);
    if (!literal.isNull())
        return literal;
    const QList<QHostAddress> addresses = QHostInfo::fromName(host).addresses();
    return addresses.isEmpty() ? QHostAddress() : addresses.first();
}

void LoadDnsServers()
{
    const ResolverConfig config = ResolverConfig::load();
    if (config.servers.isEmpty())
        return;
    DnsServers = config.servers;
    DnsServerCount = qint32(DnsServers.size());
    LocalDomain = config.domain;
    QString domainText = config.domain;
    if (domainText.isEmpty()) {
        QString host;
        quint16 port = 0;
        if (ResolverConfig::splitServer(DnsServers.first(), host, port))
            domainText = ReverseLookup(host);
        const qsizetype dot = domainText.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            LocalDomain = domainText.mid(dot + 1);
    }
    const QStringList parts = domainText.split(QLatin1Char('.'));
    LocalBaseDomain = parts.size() >= 2 ? parts.mid(parts.size() - 2).join(QLatin1Char('.')) : domainText;
}

QString ReverseLookup(const QString& address)
{
    const QHostAddress parsed(address);
    if (parsed.isNull())
        return {};
    const QHostInfo info = QHostInfo::fromName(address);
    const QString name = info.hostName();
    if (info.error() != QHostInfo::NoError || name.isEmpty() || QHostAddress(name) == parsed)
        return {};
    return name;
}
}
