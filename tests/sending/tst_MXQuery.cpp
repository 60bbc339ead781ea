/*
 * Exercises the bMXQuery lookup from resolver settings to parsed reply. It covers how settings are
 * read from the file named by CORVENA_RESOLV_CONF or replaced through CORVENA_DNS_SERVER, the
 * bytes of the query sent, the checks on the domain, and how replies are ordered, filtered and
 * rejected. Replies are built byte by byte with the helpers in the anonymous namespace and served
 * by ScriptedDnsServer, which hands each query to a lambda and sends back the datagrams it
 * returns. Later cases use a dnsmasq instance and the built mxquery program. The lookup keeps its
 * settings and results in namespace globals, so init and useSettings clear them before each case
 * and cleanup unsets the variables.
 */
#include "DnsmasqServer.h"
#include "Failure.h"
#include "ResolverConfig.h"
#include "ScriptedDnsServer.h"
#include "bMXQuery.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

#include <sys/stat.h>

using namespace bMXQuery;

namespace {
// Every reply built for a query about kDomain depends on this name's length: 12 header bytes, then
// 1+7+1+4+1 = 14 bytes of encoded name give 26, and 4 bytes of type and class give kAnswersStart,
// 30.
const QString kDomain = QStringLiteral("corvena.test");
// The question of a query for kDomain ends at offset 30, where its answers begin;
// offset 12 holds the domain's name, the target of the usual compression pointer.
constexpr int kAnswersStart = 30;
// The top two bits of the first byte mark a compression pointer and the other fourteen bits hold
// offset 12, so any name ending in kToDomain ends with the queried domain.
const QByteArray kToDomain("\xC0\x0C", 2);

// Writes a 16-bit field high byte first, as DNS does: be16(40000) gives 0x9C 0x40. Bits above the
// low sixteen are masked away.
QByteArray be16(int value)
{
    return QByteArray(1, char((value >> 8) & 0xFF)) + QByteArray(1, char(value & 0xFF));
}

// The length prefix is a single char, so it only holds for texts of up to 255 bytes; rows that
// need a wrong or reserved length byte write it by hand instead.
QByteArray label(const QByteArray& text)
{
    return char(text.size()) + text;
}

// A resource record: owner, type, class IN, a TTL, and its data with its length.
QByteArray record(const QByteArray& owner, int type, const QByteArray& data)
{
    // The length field is computed from data alone. To make a name overrun its record, a caller
    // appends bytes after the record, as the row about an exchange past its record data does.
    return owner + be16(type) + be16(1) + QByteArray("\0\0\x0E\x10", 4) + be16(int(data.size())) + data;
}

// The record data is the 16-bit preference followed by the exchange. mx(10, mx1) is 12 bytes of
// owner, type, class, TTL and length plus 2 + 6 bytes of data, 20 in all, so mx(20, mx2).left(9)
// stops inside the TTL.
QByteArray mx(int preference, const QByteArray& exchange, const QByteArray& owner = kToDomain)
{
    return record(owner, 15, be16(preference) + exchange);
}

// The reply to a query: its identifier and question, the flags of a recursive answer,
// answerCount and the answer bytes.
QByteArray replyTo(const QByteArray& query, int answerCount, const QByteArray& answers)
{
    // Copying the query's identifier (bytes 0 and 1) and everything from offset 12 makes the reply
    // answer exactly what was sent. The header claims one question and answerCount answers with
    // zero authority and additional counts; nothing checks the count against the bytes, which lets
    // a row claim more answers than it carries.
    return query.left(2) + QByteArray("\x81\x80\x00\x01", 4) + be16(answerCount) + QByteArray(4, '\0') +
           query.mid(12) + answers;
}

// Renders MxRecords in their stored order as "preference host", so one list comparison checks both
// the values and the sort.
QStringList recordTexts()
{
    QStringList texts;
    for (const MxRecord& r : MxRecords)
        texts << QString::number(r.Preference) + QLatin1Char(' ') + r.Host;
    return texts;
}

// How the scripted server answers: the row's reply alone, or a datagram to drop first.
enum Mode { Plain, WrongIdFirst, OtherPortFirst, OtherQuestionFirst, QueryEchoFirst, Silence };
}

// The dnsmasq cases need the dnsmasq program, and mxqueryCommand also needs CORVENA_BUILD_DIR to
// name the folder holding mxquery; the other cases need only loopback sockets.
class tst_MXQuery : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void resolverConfiguration_data();
    void resolverConfiguration();
    void resolverFileThatIsNoFile_data();
    void resolverFileThatIsNoFile();
    void serverEntries_data();
    void serverEntries();

    void queryBytes();
    void domainChecks_data();
    void domainChecks();
    void noServer();
    void serverUnreachable();
    void replies_data();
    void replies();
    void ipv6Server();

    void dnsmasqPreferences();
    void dnsmasqLookups_data();
    void dnsmasqLookups();
    void mxqueryCommand();

private:
    // Makes the next lookup read this resolver file (and server replacement), as at the
    // first lookup of a run.
    void useSettings(const QByteArray& resolverText, const QString& server);
    // MXQuery's failure text, or the empty text when it returned.
    static QString lookUp(const QString& domain);

    // Holds the resolv.conf written by useSettings and the named pipe. It lives as long as the
    // test object, so the path left in CORVENA_RESOLV_CONF stays valid across cases.
    QTemporaryDir m_dir;
};

void tst_MXQuery::init()
{
    // Every case starts from a file with a domain and no server, with the cached settings cleared,
    // so no case sees what an earlier one loaded.
    useSettings("domain lan.corvena.test\n", QString());
}

void tst_MXQuery::cleanup()
{
    // Clears both variables so that the next case's init starts without a server left over from
    // this one.
    qunsetenv("CORVENA_RESOLV_CONF");
    qunsetenv("CORVENA_DNS_SERVER");
}

void tst_MXQuery::useSettings(const QByteArray& resolverText, const QString& server)
{
    QFile file(m_dir.filePath(QStringLiteral("resolv.conf")));
    // A failed QVERIFY returns from useSettings only; the calling case carries on and then fails
    // on its own checks.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(resolverText);
    file.close();
    // The same path is set on every call; rows change only the file's contents, which Truncate
    // replaces in full.
    qputenv("CORVENA_RESOLV_CONF", file.fileName().toLocal8Bit());
    // An empty server unsets the replacement, so one set by an earlier call does not carry over.
    if (server.isEmpty())
        qunsetenv("CORVENA_DNS_SERVER");
    else
        qputenv("CORVENA_DNS_SERVER", server.toLatin1());
    // Clearing the cached servers and domains makes the next lookup load the settings again.
    // noServer shows that once servers are found, lookups keep them without rereading.
    DnsServers.clear();
    DnsServerCount = 0;
    LocalDomain.clear();
    LocalBaseDomain.clear();
}

QString tst_MXQuery::lookUp(const QString& domain)
{
    try {
        // Success is a plain return, with the results left in the globals; any failure comes as a
        // thrown Failure.
        MXQuery(domain);
        return {};
    } catch (const Failure& failure) {
        // A failure with another number or source becomes a text naming both. No row expects such
        // a text, so the case fails and shows where the failure came from.
        if (failure.number() != FailureNumber || failure.source() != QLatin1String("MXQuery"))
            return QStringLiteral("unexpected failure %1 from %2").arg(failure.number()).arg(failure.source());
        return failure.description();
    }
}

void tst_MXQuery::resolverConfiguration_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("server");  // CORVENA_DNS_SERVER
    QTest::addColumn<QStringList>("servers");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("base");

    // The base domain drops the first label of a domain with three or more labels: corp.ab.de
    // gives ab.de, and a two-label domain such as example.org is its own base.
    QTest::newRow("servers in order and a domain")
        << QByteArray("nameserver 10.0.0.1\nnameserver 10.0.0.2\ndomain corp.ab.de\n") << QString()
        << QStringList{"10.0.0.1", "10.0.0.2"} << "corp.ab.de" << "ab.de";
    QTest::newRow("first word of search")
        << QByteArray("search lan.example.org other.org\nnameserver 192.0.2.1\n") << QString()
        << QStringList{"192.0.2.1"} << "lan.example.org" << "example.org";
    // Whichever of search and domain comes last sets LocalDomain, in either order, as this row and
    // the next show.
    QTest::newRow("later search wins over domain")
        << QByteArray("domain a.b.example\nsearch x.y.example q.example\nnameserver 192.0.2.1\n") << QString()
        << QStringList{"192.0.2.1"} << "x.y.example" << "y.example";
    QTest::newRow("later domain wins over search")
        << QByteArray("search x.y.example\ndomain a.b.example\nnameserver 192.0.2.1\n") << QString()
        << QStringList{"192.0.2.1"} << "a.b.example" << "b.example";
    // Lines starting with # or ; are skipped, and a single-label domain is its own base.
    QTest::newRow("comments and a single label")
        << QByteArray("# nameserver 192.0.2.9\n; domain bad.example\nnameserver 192.0.2.1\ndomain office\n")
        << QString() << QStringList{"192.0.2.1"} << "office" << "office";
    // The scope after % stays part of the entry.
    QTest::newRow("IPv6 and link-local with scope")
        << QByteArray("nameserver ::1\nnameserver fe80::1%eth0\nnameserver 192.0.2.1\ndomain example.org\n")
        << QString() << QStringList{"::1", "fe80::1%eth0", "192.0.2.1"} << "example.org" << "example.org";
    // Tabs separate fields like spaces, the CR is dropped, and a final dot is cut from the domain
    // before the base is taken.
    QTest::newRow("CR LF, tabs and a final dot")
        << QByteArray("nameserver\t192.0.2.7\r\ndomain\tcorp.example.com.\r\n") << QString()
        << QStringList{"192.0.2.7"} << "corp.example.com" << "example.com";
    // A hostname is not accepted as a server and is dropped; text after the address, here a
    // comment, is ignored.
    QTest::newRow("unusable server left out")
        << QByteArray("nameserver ns.example.org\nnameserver 192.0.2.1 # main\ndomain ex.org\n") << QString()
        << QStringList{"192.0.2.1"} << "ex.org" << "ex.org";
    // Without a usable server, the domain is not kept either.
    QTest::newRow("no server: nothing is filled")
        << QByteArray("domain example.org\n") << QString() << QStringList() << QString() << QString();
    QTest::newRow("empty file") << QByteArray() << QString() << QStringList() << QString() << QString();
    // No domain: the reverse lookup of the first server ("localhost" has no dot).
    QTest::newRow("no domain: reverse lookup of the first server")
        << QByteArray("nameserver 127.0.0.1\n") << QString() << QStringList{"127.0.0.1"} << QString()
        << "localhost";
    // The environment's server replaces every nameserver line, while the domain still comes from
    // the file.
    QTest::newRow("server replaced by the environment")
        << QByteArray("nameserver 192.0.2.1\nnameserver 192.0.2.2\ndomain corp.ab.de\n")
        << QStringLiteral("127.0.0.1:5353") << QStringList{"127.0.0.1:5353"} << "corp.ab.de" << "ab.de";
    // The replacement needs no file; with nothing to read, the domain and base both stay empty.
    QTest::newRow("replaced server without a file")
        << QByteArray() << QStringLiteral("[::1]:5353") << QStringList{"[::1]:5353"} << QString() << QString();
}

void tst_MXQuery::resolverConfiguration()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, server);
    useSettings(text, server);
    LoadDnsServers();
    QTEST(DnsServers, "servers");
    // The count has to match the list in every row, the empty ones included.
    QCOMPARE(DnsServerCount, DnsServers.size());
    QTEST(LocalDomain, "domain");
    QTEST(LocalBaseDomain, "base");
}

// A named pipe would block the reading for ever and a device never end it: both
// are read as no settings, at once.
void tst_MXQuery::resolverFileThatIsNoFile_data()
{
    QTest::addColumn<QString>("path"); // "fifo": a named pipe in the test's folder
    QTest::newRow("named pipe") << "fifo";
    QTest::newRow("endless device") << "/dev/zero";
    QTest::newRow("folder") << "/tmp";
}

void tst_MXQuery::resolverFileThatIsNoFile()
{
    QFETCH(QString, path);
    if (path == u"fifo") {
        path = m_dir.filePath(QStringLiteral("resolv.fifo"));
        QFile::remove(path);
        // The earlier remove clears a pipe left by an earlier run, since mkfifo fails when the
        // path already exists.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    // Called first only to clear the cache; the path set next replaces the resolv.conf it wrote.
    useSettings(QByteArray(), QString());
    qputenv("CORVENA_RESOLV_CONF", QFile::encodeName(path));
    QElapsedTimer clock;
    clock.start();
    LoadDnsServers();
    // Two seconds is the bound: waiting for a writer on the pipe or reading /dev/zero until it
    // ends would never finish.
    QVERIFY(clock.elapsed() < 2000);
    QCOMPARE(DnsServerCount, 0);
    QCOMPARE(LocalDomain, QString());
}

void tst_MXQuery::serverEntries_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");

    QTest::newRow("IPv4") << "192.0.2.1" << true << "192.0.2.1" << 53;
    // A bare IPv6 address such as ::1 has no port, so a port after the last colon is read only for
    // IPv4; IPv6 takes a port only after brackets.
    QTest::newRow("IPv4 and port") << "127.0.0.1:5353" << true << "127.0.0.1" << 5353;
    QTest::newRow("IPv6") << "::1" << true << "::1" << 53;
    QTest::newRow("link-local") << "fe80::1%eth0" << true << "fe80::1%eth0" << 53;
    QTest::newRow("IPv6 in brackets") << "[::1]" << true << "::1" << 53;
    QTest::newRow("IPv6 and port") << "[::1]:5353" << true << "::1" << 5353;
    // Ports must lie from 1 to 65535, so 0 and 65536 are both refused.
    QTest::newRow("port 0") << "127.0.0.1:0" << false << QString() << 0;
    QTest::newRow("port too high") << "127.0.0.1:65536" << false << QString() << 0;
    QTest::newRow("port not a number") << "127.0.0.1:dns" << false << QString() << 0;
    // The bracket must close and be followed by nothing or by a colon and a port.
    QTest::newRow("no closing bracket") << "[::1:53" << false << QString() << 0;
    QTest::newRow("text after bracket") << "[::1]53" << false << QString() << 0;
    QTest::newRow("empty") << "" << false << QString() << 0;
}

void tst_MXQuery::serverEntries()
{
    QFETCH(QString, entry);
    QFETCH(bool, valid);
    QString host;
    quint16 port = 0;
    QCOMPARE(ResolverConfig::splitServer(entry, host, port), valid);
    // Host and port are only compared on success; failing rows leave them unspecified.
    if (valid) {
        QTEST(host, "host");
        QTEST(int(port), "port");
    }
}

void tst_MXQuery::queryBytes()
{
    // Every query is answered with no records, so each lookup returns with no result and its query
    // recorded.
    ScriptedDnsServer server([](const QByteArray& q) { return QList<ScriptedDnsServer::Reply>{{replyTo(q, 0, {})}}; });
    QVERIFY(server.isReady());
    useSettings("domain lan.corvena.test\n", server.serverText());

    QCOMPARE(lookUp(QStringLiteral("ab.cde")), QString());
    QCOMPARE(server.queries().size(), 1);
    const QByteArray query = server.queries().first();
    // These are the bytes after the identifier: the header fields, the labels 2 "ab" and 3 "cde",
    // the zero byte ending the name, then type 15 and class 1. The identifier is left out because
    // it changes.
    const QByteArray expected("\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00"
                              "\x02"
                              "ab\x03"
                              "cde\x00\x00\x0F\x00\x01",
                              22);
    // 2 identifier bytes plus these 22.
    QCOMPARE(query.size(), 24);
    QCOMPARE(query.mid(2), expected);

    // A new query per call, each with its own identifier.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(lookUp(QStringLiteral("ab.cde")), QString());
    QCOMPARE(server.queries().size(), 4);
    QSet<QByteArray> ids;
    for (const QByteArray& q : server.queries())
        ids.insert(q.left(2));
    // Four queries need not all differ, but at least two must, so a fixed identifier is caught
    // while a chance repeat is not.
    QVERIFY2(ids.size() > 1, "every query carries the same identifier");

    // A domain in another script goes out in its ASCII form.
    QCOMPARE(lookUp(QStringLiteral("bücher.example")), QString());
    QCOMPARE(server.queries().last().mid(12),
             label("xn--bcher-kva") + label("example") + QByteArray("\x00\x00\x0F\x00\x01", 5));
    QCOMPARE(QueriedDomain, QStringLiteral("xn--bcher-kva.example"));
}

void tst_MXQuery::domainChecks_data()
{
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("queried");  // empty: refused before anything is sent

    // Domains shorter than five characters are refused: "a.bc" has four.
    QTest::newRow("four characters") << "a.bc" << QString();
    QTest::newRow("five characters") << "ab.cd" << "ab.cd";
    // An empty domain falls back to LocalDomain, here read from the file useSettings writes.
    QTest::newRow("empty: the local domain") << "" << "lan.corvena.test";
    QTest::newRow("empty label") << "mail..corvena.test" << QString();
    QTest::newRow("leading dot") << ".corvena.test" << QString();
    // A final dot is refused here, though in the resolver file it is cut from the domain instead.
    QTest::newRow("final dot") << "corvena.test." << QString();
    // 63 bytes is the longest label; the next row's 64 is refused.
    QTest::newRow("label of 63") << QString(63, QLatin1Char('a')) + ".test" << QString(63, QLatin1Char('a')) + ".test";
    QTest::newRow("label of 64") << QString(64, QLatin1Char('a')) + ".test" << QString();
    // Four labels of 61, four dots and a label of 5 give 4*61 + 4 + 5 = 253 characters, the
    // longest name accepted; one more character makes 254, which is refused.
    const QString name253 = QString(61, 'a') + '.' + QString(61, 'b') + '.' + QString(61, 'c') + '.' +
                            QString(61, 'd') + '.' + QString(5, 'e');
    QTest::newRow("253 characters") << name253 << name253;
    QTest::newRow("254 characters") << name253 + "e" << QString();
}

void tst_MXQuery::domainChecks()
{
    QFETCH(QString, domain);
    QFETCH(QString, queried);
    ScriptedDnsServer server([](const QByteArray& q) { return QList<ScriptedDnsServer::Reply>{{replyTo(q, 0, {})}}; });
    useSettings("domain lan.corvena.test\n", server.serverText());
    const QString failure = lookUp(domain);
    // A refused domain fails before any socket sends, so the server sees no query.
    if (queried.isEmpty()) {
        QCOMPARE(failure, QStringLiteral("No Valid Domain Specified"));
        QCOMPARE(server.queries().size(), 0);
    } else {
        QCOMPARE(failure, QString());
        QVERIFY(!server.queries().isEmpty());
        // EncodeDnsName gives the label form of queried, so this checks both the name sent and
        // that an empty domain was replaced by the local one.
        QCOMPARE(server.queries().first().mid(12), bMXQuery::EncodeDnsName(queried) + QByteArray("\0\0\x0F\0\x01", 5));
    }
    // Either way BestMxHost ends empty: a refused lookup or one whose reply holds no answers must
    // not leave a host from an earlier case.
    QCOMPARE(BestMxHost, QString());
}

void tst_MXQuery::noServer()
{
    useSettings("domain corvena.test\n", QString());
    // With no server, the lookup fails and nothing is kept, so the next lookup looks again.
    QCOMPARE(lookUp(kDomain), QStringLiteral("No DNS entries found, MX Query cannot contine."));
    QCOMPARE(DnsServerCount, 0);
    QCOMPARE(LocalDomain, QString());

    // While none is found, each lookup reads the settings again.
    ScriptedDnsServer server([](const QByteArray& q) {
        return QList<ScriptedDnsServer::Reply>{{replyTo(q, 1, mx(10, label("mx") + kToDomain))}};
    });
    // The file is rewritten in place without useSettings, so the test clears no cache; the lookup
    // must read it again by itself.
    QFile file(qEnvironmentVariable("CORVENA_RESOLV_CONF"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The nameserver line gives the file a server; the environment then replaces it with the
    // scripted one.
    file.write("nameserver 127.0.0.1\ndomain corvena.test\n");
    file.close();
    qputenv("CORVENA_DNS_SERVER", server.serverText().toLatin1());
    QCOMPARE(lookUp(kDomain), QString());
    QCOMPARE(BestMxHost, QStringLiteral("mx.corvena.test"));
    QCOMPARE(LocalDomain, QStringLiteral("corvena.test"));

    // Once found, they are kept for the rest of the run.
    qputenv("CORVENA_DNS_SERVER", "127.0.0.1:1");
    QCOMPARE(lookUp(kDomain), QString());
    QCOMPARE(BestMxHost, QStringLiteral("mx.corvena.test"));
}

void tst_MXQuery::serverUnreachable()
{
    // A server entry without an address ends the lookup quietly, with an empty result.
    useSettings("domain corvena.test\n", QStringLiteral("127.0.0.1:0"));
    QCOMPARE(lookUp(kDomain), QString());
    QCOMPARE(BestMxHost, QString());
    // QueriedDomain is set even so, so the lookup got as far as naming the domain before it ended.
    QCOMPARE(QueriedDomain, kDomain);

    // A closed port reports itself at once: no wait for the time-out.
    quint16 closedPort = 0;
    {
        // Binding port 0 lets the system pick a free port. The socket closes at the end of the
        // block, leaving a port nothing listens on.
        QUdpSocket probe;
        QVERIFY(probe.bind(QHostAddress::LocalHost, 0));
        closedPort = probe.localPort();
    }
    useSettings("domain corvena.test\n", QStringLiteral("127.0.0.1:%1").arg(closedPort));
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(lookUp(kDomain), QStringLiteral("Problem receiving MX query"));
    // The closed port makes the receive fail well before the time-out; two seconds bounds that.
    QVERIFY(clock.elapsed() < 2000);
    QCOMPARE(BestMxHost, QString());
}

void tst_MXQuery::replies_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("answerCount");
    QTest::addColumn<QByteArray>("answers");
    QTest::addColumn<QString>("best");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QString>("failure");

    const QString badReply = QStringLiteral("Problem reading MX query reply");
    // mx1, mx2 and mx3 end in the pointer to the queried domain, so they read as mxN.corvena.test;
    // inFull spells mx1.corvena.test without a pointer.
    const QByteArray mx1 = label("mx1") + kToDomain;
    const QByteArray mx2 = label("mx2") + kToDomain;
    const QByteArray mx3 = label("mx3") + kToDomain;
    const QByteArray inFull = label("mx1") + label("corvena") + label("test") + QByteArray(1, '\0');
    const QString host1 = QStringLiteral("mx1.corvena.test");
    const QString host2 = QStringLiteral("mx2.corvena.test");
    const QString host3 = QStringLiteral("mx3.corvena.test");

    // Records come out sorted by preference, with equal ones in reply order, and the best host is
    // the first of the lowest.
    QTest::newRow("preferences 20 10 10") << int(Plain) << 3 << mx(20, mx1) + mx(10, mx2) + mx(10, mx3) << host2
                                          << QStringList{"10 " + host2, "10 " + host3, "20 " + host1} << QString();
    // 40000 is above 32767, so reading the preference as a signed 16-bit number would make it
    // negative and wrongly the best.
    QTest::newRow("preference 40000 worse than 10")
        << int(Plain) << 2 << mx(40000, mx1) + mx(10, mx2) << host2 << QStringList{"10 " + host2, "40000 " + host1}
        << QString();
    // A preference-0 record whose exchange is the root name is left out even though 0 is the
    // lowest.
    QTest::newRow("null MX passed over") << int(Plain) << 2 << mx(0, QByteArray(1, '\0')) + mx(10, mx2) << host2
                                         << QStringList{"10 " + host2} << QString();
    // A CNAME as the first answer ends the reading with no records and no failure, so the MX after
    // it is not taken.
    QTest::newRow("CNAME first") << int(Plain) << 2 << record(kToDomain, 5, mx1) + mx(10, mx2) << QString()
                                 << QStringList() << QString();
    // Type 0x010F has 15 only in its low byte; reading the full 16 bits keeps it from counting as
    // MX.
    QTest::newRow("type 0x010F") << int(Plain) << 1 << record(kToDomain, 0x010F, be16(10) + mx1) << QString()
                                 << QStringList() << QString();
    // Built by hand to put class 3 where IN goes; such a record is not taken.
    QTest::newRow("class other than IN")
        << int(Plain) << 1 << kToDomain + be16(15) + be16(3) + QByteArray(4, '\0') + be16(2 + int(mx1.size())) + be16(10) + mx1
        << QString() << QStringList() << QString();
    // The owner need not be a pointer; a spelled-out owner must be skipped to its end.
    QTest::newRow("owner name in full") << int(Plain) << 1 << mx(10, mx1, label("corvena") + label("test") + '\0')
                                        << host1 << QStringList{"10 " + host1} << QString();
    // After a name spelled in full, the next record must still start where the first ends.
    QTest::newRow("exchange in full, then a second record")
        << int(Plain) << 2 << mx(20, inFull) + mx(10, mx2) << host2 << QStringList{"10 " + host2, "20 " + host1}
        << QString();
    // A count above the records present stops at the end of the data without a failure.
    QTest::newRow("answer count above the records present")
        << int(Plain) << 5 << mx(10, mx1) + mx(20, mx2) << host1 << QStringList{"10 " + host1, "20 " + host2}
        << QString();
    // A host with control characters is left out and the next record is kept.
    QTest::newRow("exchange with control characters")
        << int(Plain) << 2 << mx(5, label("m\x01x\x7F") + kToDomain) + mx(10, mx2) << host2
        << QStringList{"10 " + host2} << QString();
    // A space also drops the record; with it the only one, there is no result.
    QTest::newRow("exchange with a space")
        << int(Plain) << 1 << mx(5, label("mx 1") + kToDomain) << QString() << QStringList() << QString();

    // The exchange of the second record starts at offset 263; the third record points there.
    const QByteArray longExchange = label(QByteArray(63, 'a')) + label(QByteArray(63, 'b')) +
                                    label(QByteArray(63, 'c')) + label(QByteArray(10, 'd')) + kToDomain;
    const QByteArray first = mx(40, longExchange);
    const QByteArray second = mx(30, label("far") + kToDomain);
    // longExchange is 64*3 + 11 + 2 = 205 bytes, so first is 12 + 2 + 205 = 219, and the second
    // exchange sits at 30 + 219 + 12 + 2 = 263.
    const int farOffset = kAnswersStart + int(first.size()) + 12 + 2;
    // An offset above 255 uses the pointer's upper six bits; reading only the low byte would land
    // elsewhere.
    QVERIFY(farOffset > 255);
    // 263 is 0x107, so the pointer's bytes are 0xC1 and 0x07.
    const QByteArray third = mx(5, QByteArray(1, char(0xC0 | (farOffset >> 8))) + char(farOffset & 0xFF));
    const QString farHost = QStringLiteral("far.corvena.test");
    const QString longHost = QString(63, 'a') + '.' + QString(63, 'b') + '.' + QString(63, 'c') + '.' +
                             QString(10, 'd') + ".corvena.test";
    // The third record's preference 5 makes far.corvena.test, reached through the pointer, the
    // best.
    QTest::newRow("pointer beyond offset 255")
        << int(Plain) << 3 << first + second + third << farHost
        << QStringList{"5 " + farHost, "30 " + farHost, "40 " + longHost} << QString();

    // Malformed names end the lookup; what the records read before had set stays.
    const int exchangeAt = kAnswersStart + 12 + 2;  // the first record's exchange
    // The exchange at offset 44 points at 44 itself, a loop that must end in a failure rather than
    // be followed.
    QTest::newRow("self pointer") << int(Plain) << 1 << mx(10, be16(0xC000 | exchangeAt)) << QString()
                                  << QStringList() << badReply;
    // Pointers at 44 and 46 point at each other.
    QTest::newRow("two pointers to each other")
        << int(Plain) << 1 << mx(10, be16(0xC000 | (exchangeAt + 2)) + be16(0xC000 | exchangeAt)) << QString()
        << QStringList() << badReply;
    // A pointer to a later offset is refused, though a good name lies there.
    QTest::newRow("forward pointer") << int(Plain) << 1 << mx(10, be16(0xC000 | (exchangeAt + 2)) + mx1) << QString()
                                     << QStringList() << badReply;
    // Length byte 63 claims more bytes than the three that remain, running past the end of the
    // reply.
    QTest::newRow("label past the end")
        << int(Plain) << 1 << mx(10, QByteArray("\x3F" "abc")) << QString() << QStringList() << badReply;
    // Length byte 0x41 has top bits 01, neither a plain label nor a pointer.
    QTest::newRow("reserved label type")
        << int(Plain) << 1 << mx(10, QByteArray("\x41" "abc") + kToDomain) << QString() << QStringList() << badReply;
    // The name's closing pointer lies outside the record's stated length, so the name overruns its
    // data.
    QTest::newRow("exchange past its record data")
        << int(Plain) << 2 << record(kToDomain, 15, be16(10) + label("mx1")) + kToDomain << QString()
        << QStringList() << badReply;
    // The second record is cut inside its TTL; the failure is reported, yet the first record and
    // best host stay.
    QTest::newRow("record cut short after a good one")
        << int(Plain) << 2 << mx(10, mx1) + mx(20, mx2).left(9) << host1 << QStringList{"10 " + host1} << badReply;
    // The records read before the cut are still sorted.
    QTest::newRow("records cut short keep their order")
        << int(Plain) << 3 << mx(20, mx1) + mx(10, mx2) + mx(30, mx3).left(9) << host2
        << QStringList{"10 " + host2, "20 " + host1} << badReply;
    QByteArray longName;
    for (int i = 0; i < 5; ++i)
        longName += label(QByteArray(60, 'x'));
    // Five labels of 61 bytes each make 305 bytes before the pointer is reached, over the 255-byte
    // limit for a name.
    QTest::newRow("name over 255 bytes")
        << int(Plain) << 1 << mx(10, longName + kToDomain) << QString() << QStringList() << badReply;

    // Datagrams that do not answer the query are dropped; the answer that follows is taken.
    QTest::newRow("wrong identifier first") << int(WrongIdFirst) << 1 << mx(10, mx1) << host1
                                            << QStringList{"10 " + host1} << QString();
    QTest::newRow("reply from another port first") << int(OtherPortFirst) << 1 << mx(10, mx1) << host1
                                                   << QStringList{"10 " + host1} << QString();
    QTest::newRow("answer to another question first") << int(OtherQuestionFirst) << 1 << mx(10, mx1) << host1
                                                      << QStringList{"10 " + host1} << QString();
    QTest::newRow("query echoed first") << int(QueryEchoFirst) << 1 << mx(10, mx1) << host1
                                        << QStringList{"10 " + host1} << QString();
    // No datagram at all: the wait runs to ReceiveTimeoutMs and then fails.
    QTest::newRow("silence") << int(Silence) << 0 << QByteArray() << QString() << QStringList()
                             << QStringLiteral("Problem receiving MX query");
}

void tst_MXQuery::replies()
{
    QFETCH(int, mode);
    QFETCH(int, answerCount);
    QFETCH(QByteArray, answers);

    // The lambda builds the datagrams for each query it receives from the row's values, captured
    // by copy.
    ScriptedDnsServer server([=](const QByteArray& query) {
        QList<ScriptedDnsServer::Reply> replies;
        const QByteArray answer = replyTo(query, answerCount, answers);
        // A forged answer naming another exchanger, dropped by the lookup.
        QByteArray forged = replyTo(query, 1, mx(1, label("evil") + kToDomain));
        switch (Mode(mode)) {
        case Silence:
            return replies;
        case WrongIdFirst:
            // Flipping bits of the first byte makes the identifier differ from the query's.
            forged[0] = char(forged.at(0) ^ 0x5A);
            replies.append({forged});
            break;
        case OtherPortFirst:
            // The flag set on this reply sends it from another port, as the OtherPortFirst mode
            // requires.
            replies.append({forged, true});
            break;
        case OtherQuestionFirst:
            // Offset 12 holds the length 7 and 13 the "c", so 14 is the first "o".
            forged[14] = 'x';  // the answer to "cxrvena.test"
            replies.append({forged});
            break;
        case QueryEchoFirst:
            // The query carries the right identifier and question but no answer; it must not be
            // taken as the reply.
            replies.append({query});
            break;
        case Plain:
            break;
        }
        replies.append({answer});
        return replies;
    });
    QVERIFY(server.isReady());
    useSettings("domain lan.corvena.test\n", server.serverText());

    QElapsedTimer clock;
    clock.start();
    QTEST(lookUp(kDomain), "failure");
    if (mode == Silence) {
        // Silence must wait out the full time-out, allowing up to 100 ms early and two seconds
        // late.
        QVERIFY(clock.elapsed() >= ReceiveTimeoutMs - 100);
        QVERIFY(clock.elapsed() < ReceiveTimeoutMs + 2000);
    } else {
        QVERIFY2(clock.elapsed() < 2000, "the lookup waited for a datagram it should have taken or failed on");
    }
    QTEST(BestMxHost, "best");
    QTEST(recordTexts(), "records");
    // The count global must follow the list in every row, including those cut short by a failure.
    QCOMPARE(MxRecordCount, MxRecords.size());
    // Only one query: dropped datagrams must not make the lookup ask again.
    QCOMPARE(server.queries().size(), 1);
}

void tst_MXQuery::ipv6Server()
{
    ScriptedDnsServer server(
        [](const QByteArray& q) {
            return QList<ScriptedDnsServer::Reply>{{replyTo(q, 1, mx(10, label("mx6") + kToDomain))}};
        },
        QHostAddress::LocalHostIPv6);
    // Without an IPv6 loopback the server cannot bind, so the case is skipped instead of failing.
    if (!server.isReady())
        QSKIP("no IPv6 loopback on this machine");
    useSettings("domain corvena.test\n", server.serverText());
    QCOMPARE(lookUp(kDomain), QString());
    QCOMPARE(BestMxHost, QStringLiteral("mx6.corvena.test"));
}

void tst_MXQuery::dnsmasqPreferences()
{
    QVERIFY2(!DnsmasqServer::program().isEmpty(), "dnsmasq is not installed (scripts/setup.sh installs dnsmasq-base)");
    DnsmasqServer dnsmasq({"--mx-host=corvena.test,mx1.corvena.test,10", "--mx-host=corvena.test,mx2.corvena.test,10",
                           "--mx-host=corvena.test,mx0.corvena.test,5", "--mx-host=corvena.test,mx3.corvena.test,20"});
    QVERIFY(dnsmasq.isReady());

    // Through a relay that keeps dnsmasq's reply, so the two tens can be expected in the
    // order the reply gives them.
    QByteArray reply;
    // reply is written in the relay's handler and read after the lookup; the mutex guards both.
    QMutex replyLock;
    ScriptedDnsServer relay([&](const QByteArray& query) {
        QUdpSocket upstream;
        upstream.connectToHost(QHostAddress::LocalHost, dnsmasq.port());
        upstream.write(query);
        QList<ScriptedDnsServer::Reply> replies;
        // If dnsmasq does not answer within 3 s, the relay sends nothing and the lookup ends on
        // its time-out.
        if (upstream.waitForReadyRead(3000)) {
            const QByteArray bytes = upstream.receiveDatagram().data();
            QMutexLocker lock(&replyLock);
            reply = bytes;
            replies.append({bytes});
        }
        return replies;
    });
    useSettings("domain lan.corvena.test\n", relay.serverText());
    QCOMPARE(lookUp(kDomain), QString());
    QMutexLocker lock(&replyLock);
    // Where the two labels sit in dnsmasq's reply gives the order of the equal tens, whichever
    // order dnsmasq chose.
    const qsizetype at1 = reply.indexOf(label("mx1"));
    const qsizetype at2 = reply.indexOf(label("mx2"));
    QVERIFY(at1 > 0 && at2 > 0);
    const QString first = at1 < at2 ? QStringLiteral("mx1.corvena.test") : QStringLiteral("mx2.corvena.test");
    const QString second = at1 < at2 ? QStringLiteral("mx2.corvena.test") : QStringLiteral("mx1.corvena.test");
    QCOMPARE(BestMxHost, QStringLiteral("mx0.corvena.test"));
    QCOMPARE(recordTexts(), (QStringList{"5 mx0.corvena.test", "10 " + first, "10 " + second, "20 mx3.corvena.test"}));
}

void tst_MXQuery::dnsmasqLookups_data()
{
    QTest::addColumn<QByteArray>("resolver");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("best");
    QTest::addColumn<QString>("queried");

    const QByteArray underCorvena("domain lan.corvena.test\n");
    const QByteArray elsewhere("domain lan.example.org\n");
    QTest::newRow("MX records") << elsewhere << "corvena.test" << "mx1.corvena.test" << "corvena.test";
    // a.b.corvena.test has no MX; below the base corvena.test, the lookup retries with parent
    // domains and stops at corvena.test, which answers.
    QTest::newRow("parent retry below the base domain")
        << underCorvena << "a.b.corvena.test" << "mx1.corvena.test" << "corvena.test";
    // With base example.org, names under corvena.test get no retry.
    QTest::newRow("no retry outside the base domain") << elsewhere << "a.b.corvena.test" << QString()
                                                      << "a.b.corvena.test";
    // nomail.test has no MX; the retry reaches the base, asks it, and stops there.
    QTest::newRow("retry stops at the base domain")
        << QByteArray("domain lan.nomail.test\n") << "a.b.nomail.test" << QString() << "nomail.test";
    // The CNAME answer ends the lookup for alias, with no retry towards corvena.test.
    QTest::newRow("CNAME first: no result, no retry")
        << underCorvena << "alias.corvena.test" << QString() << "alias.corvena.test";
    QTest::newRow("no such domain") << elsewhere << "nosuch.test" << QString() << "nosuch.test";
    QTest::newRow("second-level name of the mail host") << underCorvena << "mail.corvena.test"
                                                        << "mxm.corvena.test" << "mail.corvena.test";
}

void tst_MXQuery::dnsmasqLookups()
{
    QVERIFY2(!DnsmasqServer::program().isEmpty(), "dnsmasq is not installed (scripts/setup.sh installs dnsmasq-base)");
    QFETCH(QByteArray, resolver);
    QFETCH(QString, domain);
    DnsmasqServer dnsmasq({"--mx-host=corvena.test,mx1.corvena.test,10", "--mx-host=corvena.test,mx2.corvena.test,20",
                           "--mx-host=mail.corvena.test,mxm.corvena.test,10",
                           "--host-record=mail.corvena.test,192.0.2.25",
                           "--cname=alias.corvena.test,mail.corvena.test"});
    QVERIFY(dnsmasq.isReady());
    useSettings(resolver, dnsmasq.serverText());
    QCOMPARE(lookUp(domain), QString());
    QTEST(BestMxHost, "best");
    QTEST(QueriedDomain, "queried");
    // A second call asks again and finds the same.
    const QString best = BestMxHost;
    // The second lookup sends a new query to dnsmasq and must find the same best host.
    QCOMPARE(lookUp(domain), QString());
    QCOMPARE(BestMxHost, best);
}

void tst_MXQuery::mxqueryCommand()
{
    QVERIFY2(!DnsmasqServer::program().isEmpty(), "dnsmasq is not installed (scripts/setup.sh installs dnsmasq-base)");
    DnsmasqServer dnsmasq({"--mx-host=corvena.test,mx2.corvena.test,20", "--mx-host=corvena.test,mx1.corvena.test,10"});
    QVERIFY(dnsmasq.isReady());
    useSettings("domain lan.example.org\n", dnsmasq.serverText());
    const QString program = qEnvironmentVariable("CORVENA_BUILD_DIR") + QStringLiteral("/mxquery");

    // The child inherits CORVENA_RESOLV_CONF and CORVENA_DNS_SERVER set with qputenv, so it asks
    // this dnsmasq. It prints the best host, then each record as "preference host" in preference
    // order, though dnsmasq was given 20 first.
    QProcess found;
    found.start(program, {kDomain});
    QVERIFY(found.waitForFinished(10000));
    QCOMPARE(found.exitCode(), 0);
    QCOMPARE(found.readAllStandardOutput(), QByteArray("mx1.corvena.test\n10 mx1.corvena.test\n20 mx2.corvena.test\n"));

    // A refused domain makes the program exit with 1 and print the failure text on standard error.
    QProcess refused;
    refused.start(program, {QStringLiteral("a.bc")});
    QVERIFY(refused.waitForFinished(10000));
    QCOMPARE(refused.exitCode(), 1);
    QCOMPARE(refused.readAllStandardError(), QByteArray("No Valid Domain Specified\n"));
}

// Runs with a core application and no GUI.
QTEST_GUILESS_MAIN(tst_MXQuery)
#include "tst_MXQuery.moc"
