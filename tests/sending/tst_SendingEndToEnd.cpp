#include "Dispatch.h"
#include "DnsmasqServer.h"
#include "ScriptedSmtpServer.h"
#include "SendingFixture.h"
#include "SmallDisk.h"
#include "SmtpTestServer.h"
#include "bGlobal.h"
#include "bVAR.h"
#include "frmInvia.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <utility>
#include <sys/stat.h>

namespace {
// The RCPT commands a scripted server received, in order.
QByteArrayList rcptLines(const ScriptedSmtpServer& server)
{
    QByteArrayList found;
    for (const QByteArray& line : server.lines)
        if (line.startsWith("RCPT"))
            found << line;
    return found;
}

QStringList recipientsOf(const SmtpTestServer& server)
{
    QStringList all;
    for (int n = 1; n <= server.count(); ++n) {
        for (const QJsonValue& to : server.envelope(n).value(QStringLiteral("rcpt_tos")).toArray())
            all << to.toString();
    }
    all.sort();
    return all;
}

double value(QWidget* bar)
{
    return Dispatch::get(bar, QStringLiteral("Value")).toDouble();
}

// The addresses of the ticked recipients of a database file, sorted.
QStringList tickedIn(const QString& database)
{
    QStringList list;
    for (const QVariant& email : StoreFixture::columnOf(
             database, QStringLiteral("SELECT email FROM tb_destinatari WHERE sel <> 0 ORDER BY email")))
        list << email.toString();
    return list;
}
}

class tst_SendingEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void throughAnAccountWithLoginAndStartTls();
    void directDeliveryThroughTheExchanger();
    void untickThatCannotBeWrittenEndsTheMailing_data();
    void untickThatCannotBeWrittenEndsTheMailing();
    void aKeptUntickBelongsToItsDatabase();
    void aDatabaseThatCannotRecordASendStartsNoMailing_data();
    void aDatabaseThatCannotRecordASendStartsNoMailing();
    void untickRetriedPastAnotherProgramsLock();
    void unreadableRecipientsEndTheMailingWithAWord();
    void aMailingCoversTheOrderTakenAtItsStart_data();
    void aMailingCoversTheOrderTakenAtItsStart();
    void theBodyThatArrivesIsTheFilesAtTheStart_data();
    void theBodyThatArrivesIsTheFilesAtTheStart();
    void twoMailingsAtOnceSendOnce();
    void aMessageAcceptedLateIsSentOnce();
    void rowsTickedByAnotherProgramDuringTheStart();
    void unsendableAddressesNeverReachTheServer();
    void aRecipientsValueMailsNoLocalFile();
    void stopDuringASend();
    void sendhostPrintsWhatTheWindowShows();
    void namedPipesAnswerAtOnce();
    void killedAtRandomMomentsLosesNobody();
    void killedBeforeTheGoodbyesReplySendsNoDuplicate();
    void benchmarkEndedBySignalLeavesNothing_data();
    void benchmarkEndedBySignalLeavesNothing();
};

void tst_SendingEndToEnd::throughAnAccountWithLoginAndStartTls()
{
    const TestCertificate cert;
    QVERIFY(cert.isValid());
    cert.trust(true);
    SmtpTestServer server({QStringLiteral("--cert"), cert.certPath(), QStringLiteral("--key"), cert.keyPath(),
                           QStringLiteral("--auth"), QStringLiteral("utente:segreto"), QStringLiteral("--refuse"),
                           QStringLiteral("bruno@example.net")});
    QVERIFY(server.isReady());
    SendingFixture s;
    s.writeAccounts({SendingFixture::account(QStringLiteral("localhost"), server.port(), true, QStringLiteral("utente"),
                                             QStringLiteral("segreto"))});
    s.addRecipient(QStringLiteral("Alfa Srl"), QStringLiteral("anna@example.net"), QStringLiteral("Anna"));
    s.addRecipient(QStringLiteral("Beta Spa"), QStringLiteral("bruno@example.net"), QStringLiteral("Bruno"));
    s.addRecipient(QStringLiteral(""), QStringLiteral("carla@example.net"), QStringLiteral("Carla"));
    s.addRecipient(QStringLiteral("Delta"), QStringLiteral("dario@example.net"), QStringLiteral("Dario"), false);
    frmInvia* w = s.prepare(s.writeMessage(QStringLiteral("Offerta per :::nom:::"),
                                           QStringLiteral("<html><body><p>Gentile :::nom::: di :::rgs:::</p></body></html>")));
    QVERIFY(s.runMailing());
    cert.trust(false);
    QCOMPARE(value(w->prgInviate), 2.0);
    QCOMPARE(value(w->prgFallite), 1.0);
    QCOMPARE(value(w->prgDaInviare), 0.0);
    QCOMPARE(w->lblInviate->text(), QStringLiteral("Email inviate: 2"));
    QCOMPARE(w->lblFallite->text(), QStringLiteral("Email non inviate: 1"));
    QCOMPARE(s.tickedAddresses(), QStringList{"bruno@example.net"});
    QVERIFY(w->cmdInvia->isEnabled() && !w->cmdFerma->isEnabled());
    QCOMPARE(server.count(), 2);
    // "" sorts before "Alfa Srl": carla first
    QCOMPARE(server.envelope(1).value(QStringLiteral("rcpt_tos")).toArray().at(0).toString(),
             QStringLiteral("carla@example.net"));
    QCOMPARE(server.envelope(1).value(QStringLiteral("login")).toString(), QStringLiteral("utente"));
    QVERIFY(server.envelope(1).value(QStringLiteral("tls")).toBool());
    const QJsonObject first = server.check(1);
    const QJsonObject headers = first.value(QStringLiteral("headers")).toObject();
    QCOMPARE(headers.value(QStringLiteral("Subject")).toString(), QStringLiteral("Offerta per Carla"));
    QVERIFY2(headers.value(QStringLiteral("To")).toString().contains(QStringLiteral("Carla")),
             qPrintable(headers.value(QStringLiteral("To")).toString()));
    QVERIFY(headers.value(QStringLiteral("From")).toString().contains(QStringLiteral("vendite@example.org")));
    const QByteArray raw = server.raw(2);
    QVERIFY2(raw.contains("Gentile Anna di Alfa Srl"), raw.constData());
    QCOMPARE(server.check(2).value(QStringLiteral("headers")).toObject().value(QStringLiteral("Subject")).toString(),
             QStringLiteral("Offerta per Anna"));
}

void tst_SendingEndToEnd::directDeliveryThroughTheExchanger()
{
    SmtpTestServer server;
    QVERIFY(server.isReady());
    DnsmasqServer dns({QStringLiteral("--mx-host=consegna.test,localhost,10")});
    QVERIFY2(dns.isReady(), "dnsmasq did not start (scripts/setup.sh installs dnsmasq-base)");
    SendingFixture s;
    s.fx.home().writeFile(QStringLiteral("resolv.conf"), "nameserver 127.0.0.1\n");
    qputenv("CORVENA_RESOLV_CONF", (s.fx.home().path() + QStringLiteral("resolv.conf")).toUtf8());
    qputenv("CORVENA_DNS_SERVER", dns.serverText().toUtf8());
    qputenv("CORVENA_DIRECT_PORT", QByteArray::number(server.port()));
    s.writeAccounts({SendingFixture::account(QString(), 25, false)});
    s.addRecipient(QStringLiteral("A"), QStringLiteral("anna@consegna.test"));
    s.addRecipient(QStringLiteral("B"), QStringLiteral("bruno@senzamx.test"));
    frmInvia* w = s.prepare(s.writeMessage(QStringLiteral("Diretta"), QStringLiteral("<p>ciao :::rgs:::</p>")));
    const bool ended = s.runMailing();
    qunsetenv("CORVENA_DIRECT_PORT");
    qunsetenv("CORVENA_DNS_SERVER");
    qunsetenv("CORVENA_RESOLV_CONF");
    QVERIFY(ended);
    QCOMPARE(value(w->prgInviate), 1.0);
    QCOMPARE(value(w->prgFallite), 1.0);
    QCOMPARE(s.tickedAddresses(), QStringList{"bruno@senzamx.test"});
    QCOMPARE(recipientsOf(server), QStringList{"anna@consegna.test"});
    QCOMPARE(server.envelope(1).value(QStringLiteral("login")), QJsonValue(QJsonValue::Null));
}

// A database that stops recording unticks during a mailing (a trigger refuses one, the
// disk fills) ends the mailing before the next recipient: one recipient at most is sent
// without a record. The word at the end names it and its database, not the one the
// server refused; the window keeps its untick, refuses a start while it cannot write it,
// and writes it before the next start: nobody gets the message twice.
void tst_SendingEndToEnd::untickThatCannotBeWrittenEndsTheMailing_data()
{
    QTest::addColumn<int>("sentBeforeTheEnd"); // messages the server accepted
    QTest::newRow("a trigger refuses the untick of the 4th") << 3;
    QTest::newRow("a trigger ignores the untick of the 4th") << 3;
    QTest::newRow("a trigger ticks the 4th again") << 3;
    QTest::newRow("the disk fills before the 4th message") << 3;
}

void tst_SendingEndToEnd::untickThatCannotBeWrittenEndsTheMailing()
{
    QFETCH(int, sentBeforeTheEnd);
    const QString row = QString::fromLatin1(QTest::currentDataTag());
    SmtpTestServer server({QStringLiteral("--refuse"), QStringLiteral("r1@example.net")});
    QVERIFY(server.isReady());
    SendingFixture s;
    s.writeAccounts({SendingFixture::account(QStringLiteral("127.0.0.1"), server.port())});
    QStringList everyone;
    for (int i = 0; i < 8; ++i) {
        everyone << QStringLiteral("r%1@example.net").arg(i);
        s.addRecipient(QStringLiteral("R%1").arg(i), everyone.last());
    }
    // The database on a small disk of its own.
    SmallDisk disk(2 * 1024 * 1024);
    QVERIFY(disk.isMounted());
    const QString database = disk.path() + QStringLiteral("data.db");
    QVERIFY(QFile::copy(s.fx.databasePath(), database));
    bGlobal::UseDatabase(database);
    const auto ticked = [&] { return tickedIn(database); };
    const QString third = QStringLiteral("OLD.email = 'r3@example.net'");
    if (row.contains(u"refuses"))
        StoreFixture::columnOf(database, StoreFixture::untickTrigger(StoreFixture::UntickTrigger::Refuses, third));
    if (row.contains(u"ignores"))
        StoreFixture::columnOf(database, StoreFixture::untickTrigger(StoreFixture::UntickTrigger::Ignores, third));
    if (row.contains(u"again"))
        StoreFixture::columnOf(database, StoreFixture::untickTrigger(StoreFixture::UntickTrigger::TicksAgain, third));
    frmInvia* w = s.prepare(s.writeMessage(QStringLiteral("Una volta"), QStringLiteral("<p>x</p>")));
    int sends = 0;
    connect(&w->mailing(), &Mailing::sending, w, [&] {
        if (++sends == 4 && row.contains(u"disk"))
            QVERIFY(disk.fill());
    });
    QVERIFY(s.runMailing());
    QCOMPARE(server.count(), sentBeforeTheEnd);
    // The steps run: those accepted and the refused r1.
    const int processed = sentBeforeTheEnd + 1;
    const QString unrecorded = everyone.at(processed - 1);
    QStringList expectedTicked = everyone.mid(processed - 1);
    expectedTicked << everyone.at(1);
    expectedTicked.sort();
    expectedTicked.removeDuplicates();
    QCOMPARE(ticked(), expectedTicked);
    QCOMPARE(value(w->prgInviate), double(sentBeforeTheEnd));
    QCOMPARE(value(w->prgFallite), double(processed - sentBeforeTheEnd));
    QCOMPARE(value(w->prgDaInviare), double(everyone.size() - processed));
    QCOMPARE(s.ui.messages.size(), 1);
    QCOMPARE(s.ui.messages[0].title, QStringLiteral("Attenzione"));
    QCOMPARE(s.ui.messages[0].icon, MessageBox::Icon::Warning);
    const QString text = s.ui.messages[0].text;
    const QString named = QStringLiteral("Database %1:\r\n%2\r\n").arg(QFileInfo(database).canonicalFilePath(), unrecorded);
    QVERIFY2(text.startsWith(QStringLiteral("Il database non ha registrato l'invio a questi destinatari, che hanno "
                                            "ricevuto il messaggio e sono ancora selezionati:\r\n")
                             + named),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("L'invio è stato interrotto")), qPrintable(text));
    QVERIFY2(!text.contains(everyone.at(1)), "the refused recipient is not named as sent");
    QVERIFY(w->cmdInvia->isEnabled());

    // While the untick still cannot be written, no mailing starts, and the window says why.
    s.ui.messages.clear();
    w->cmdInvia->click();
    QVERIFY(!w->mailing().isRunning());
    QCOMPARE(server.count(), sentBeforeTheEnd);
    QCOMPARE(s.ui.messages.size(), 1);
    QVERIFY2(s.ui.messages[0].text.startsWith(
                 QStringLiteral("Impossibile avviare l'invio: il database non registra ancora l'invio ai destinatari "
                                "che hanno già ricevuto il messaggio e sono ancora selezionati:\r\n")
                 + named),
             qPrintable(s.ui.messages[0].text));
    QVERIFY(w->cmdInvia->isEnabled() && w->cmdChiudi->isEnabled());

    // Once it can, the next start writes it first and sends to the others only.
    if (row.contains(u"trigger"))
        StoreFixture::columnOf(database, QStringLiteral("DROP TRIGGER untick"));
    else
        QVERIFY(disk.unfill());
    s.ui.messages.clear();
    QVERIFY(s.runMailing());
    QVERIFY2(s.ui.messages.isEmpty(), qPrintable(s.ui.messages.value(0).text));
    QStringList accepted = everyone;
    accepted.removeAt(1);
    QCOMPARE(recipientsOf(server), accepted);
    QCOMPARE(ticked(), QStringList{everyone.at(1)});
}

// An untick kept from a mailing on one database is written in that database alone,
// whatever name reaches it and whatever database is open since: a mailing on another
// database, its recipients under the same ids, sends to all of them and is told of the
// kept one, which waits for its own database.
void tst_SendingEndToEnd::aKeptUntickBelongsToItsDatabase()
{
    SmtpTestServer server;
    QVERIFY(server.isReady());
    SendingFixture s;
    s.writeAccounts({SendingFixture::account(QStringLiteral("127.0.0.1"), server.port())});
    for (int i = 0; i < 4; ++i)
        s.addRecipient(QStringLiteral("B%1").arg(i), QStringLiteral("b%1@example.net").arg(i));
    const QString other = s.fx.home().dataPath() + QStringLiteral("altro.db");
    QVERIFY(QFile::copy(s.fx.databasePath(), other));
    // The first database on a small disk that fills at the first send.
    SmallDisk disk(2 * 1024 * 1024);
    QVERIFY(disk.isMounted());
    const QString first = disk.path() + QStringLiteral("primo.db");
    QVERIFY(QFile::copy(s.fx.databasePath(), first));
    StoreFixture::columnOf(first, QStringLiteral("UPDATE tb_destinatari SET rgs = 'R' || substr(rgs, 2), "
                                                 "email = 'r' || substr(email, 2)"));
    const QString link = s.fx.home().path() + QStringLiteral("collegamento.db");
    QVERIFY(QFile::link(first, link));
    const QString named = QStringLiteral("Database %1:\r\nr0@example.net\r\n").arg(QFileInfo(first).canonicalFilePath());
    bGlobal::UseDatabase(first);
    frmInvia* w = s.prepare(s.writeMessage(QStringLiteral("Due database"), QStringLiteral("<p>x</p>")));
    bool fill = true;
    connect(&w->mailing(), &Mailing::sending, w, [&] {
        if (std::exchange(fill, false))
            QVERIFY(disk.fill());
    });
    QVERIFY(s.runMailing());
    QCOMPARE(recipientsOf(server), QStringList{"r0@example.net"});
    QCOMPARE(s.ui.messages.size(), 1);
    QVERIFY2(s.ui.messages[0].text.contains(named), qPrintable(s.ui.messages[0].text));

    // The same file by another name: no mailing there while it cannot be written.
    bGlobal::UseDatabase(link);
    s.ui.messages.clear();
    w->cmdInvia->click();
    QVERIFY(!w->mailing().isRunning());
    QCOMPARE(s.ui.messages.size(), 1);
    QVERIFY2(s.ui.messages[0].text.startsWith(QStringLiteral("Impossibile avviare l'invio: ")) &&
                 s.ui.messages[0].text.contains(named),
             qPrintable(s.ui.messages[0].text));

    // Another database: every one of its recipients is sent and unticked; the kept
    // untick is told of, before the mailing and at its end, and stays with its database.
    bGlobal::UseDatabase(other);
    s.ui.messages.clear();
    QVERIFY(s.runMailing());
    QCOMPARE(recipientsOf(server),
             (QStringList{"b0@example.net", "b1@example.net", "b2@example.net", "b3@example.net", "r0@example.net"}));
    QVERIFY(tickedIn(other).isEmpty());
    QCOMPARE(tickedIn(first), (QStringList{"r0@example.net", "r1@example.net", "r2@example.net", "r3@example.net"}));
    QCOMPARE(s.ui.messages.size(), 2);
    for (const MessageBox::Request& message : std::as_const(s.ui.messages))
        QVERIFY2(message.text.contains(named), qPrintable(message.text));

    // Once its database takes it, the next start writes it there, whichever database is in use.
    QVERIFY(disk.unfill());
    s.ui.messages.clear();
    bVAR::AddDestinatario = QStringLiteral("Nessun destinatario");
    w->cmdInvia->click();
    QCOMPARE(s.ui.messages.size(), 1);
    QCOMPARE(s.ui.messages[0].text, QStringLiteral("Nessun destinatario"));
    QCOMPARE(tickedIn(first), (QStringList{"r1@example.net", "r2@example.net", "r3@example.net"}));
    QVERIFY(tickedIn(other).isEmpty());
    bGlobal::UseDatabase(first);
    s.ui.messages.clear();
    QVERIFY(s.runMailing());
    QVERIFY(s.ui.messages.isEmpty());
    QVERIFY(tickedIn(first).isEmpty());
    QCOMPARE(server.count(), 8);
}

// Another program holds the database's write lock for 8 s from the start: the first
// untick gives up after the database's 5 s wait and is tried again at the next step,
// which gets it through once the lock is gone. Nothing is left ticked, nothing is said.
void tst_SendingEndToEnd::untickRetriedPastAnotherProgramsLock()
{
    ScriptedSmtpServer server;
    SendingFixture s;
    s.writeAccounts({SendingFixture::account(QStringLiteral("127.0.0.1"), server.port())});
    s.addRecipient(QStringLiteral("a"), QStringLiteral("a@example.net"));
    s.addRecipient(QStringLiteral("b"), QStringLiteral("b@example.net"));
    frmInvia* w = s.prepare(s.writeMessage(QStringLiteral("Blocco"), QStringLiteral("<p>x</p>")));
    QProcess locker;
    locker.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sqlite3, sys, time\n"
                                 "db = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                 "db.execute('BEGIN IMMEDIATE')\n"
                                 "print('locked', flush=True)\n"
                                 "time.sleep(8)\n"
                                 "db.execute('COMMIT')\n"),
                  s.fx.databasePath()});
    QVERIFY(locker.waitForReadyRead(10000));
    QCOMPARE(locker.readLine().trimmed(), QByteArray("locked"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Recipient \\d+ was sent but its tick could not be cleared")));
    QVERIFY(s.runMailing(30000));
    QVERIFY(QTest::qWaitFor([&] { return locker.state() == QProcess::NotRunning; }, 10000));
    QCOMPARE(value(w->prgInviate), 2.0);
    QVERIFY(s.tickedAddresses().isEmpty());
    QVERIFY(s.ui.messages.isEmpty());
}

void tst_SendingEndToEnd::unreadableRecipientsEndTheMailingWithAWord()
{
    ScriptedSmtpServer server;
    SendingFixture s;
    s.writeAccounts({SendingFixture::account(QStringLiteral("127.0.0.1"), server.port())});
    for (const char* name : {"a", "b", "c"})
        s.addRecipient(QLatin1String(name), QLatin1String(name) + QStringLiteral("@example.net"));
    frmInvia* w = s.prepare(s.writeMessage(QStringLiteral("Illeggibile"), QStringLiteral("<p>x</p>")));
    // After the first message the recipients can no longer be read.
    connect(&w->mailing(), &Mailing::sentChanged, w, [&] {
        s.fx.exec(QStringLiteral("ALTER TABLE tb_destinatari RENAME TO tb_altrove"));
    });
    QVERIFY(s.runMailing());
    s.fx.exec(QStringLiteral("ALTER TABLE tb_altrove RENAME TO tb_destinatari"));
    QCOMPARE(value(w->prgInviate), 1.0);
    QCOMPARE(value(w->prgDaInviare), 2.0);
    QCOMPARE(s.ui.messages.size(), 1);
    QCOMPARE(s.ui.messages[0].text,
             QStringLiteral("Impossibile leggere i destinatari dal database: l'invio è stato interrotto."));
    QVERIFY(w->cmdInvia->isEnabled());
}

namespace {
// Runs a step of the test before the scripted answer of each message box.
class MessageHook : public MessageBox::Backend {
public:
    MessageHook(ScriptedUi& ui, std::function<void()> hook) : m_ui(ui), m_hook(std::move(hook))
    {
        MessageBox::setBackend(this);
    }
    ~MessageHook() override { MessageBox::setBackend(&m_ui); }
    MessageBox::Answer ask(const MessageBox::Request& request) override
    {
        m_hook();
        return m_ui.ask(request);
    }

private:
    ScriptedUi& m_ui;
    std::function<void()> m_hook;
};
}

// The mailing walks the order taken at its start to its end, counted from it: a row
// ticked while the start waits for the user (the notice of a missing attachment) waits
// for the next mailing and pushes nobody out; rows unticked or deleted by another
// program on the way are passed over and taken off the count, neither sent nor failed.
void tst_SendingEndToEnd::aMailingCoversTheOrderTakenAtItsStart_data()
{
    QTest::addColumn<QString>("change"); // by another program, after the first message
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("nothing") << "" << QStringList{"b@example.net", "c@example.net", "d@example.net"};
    QTest::newRow("the last unticked") << "UPDATE tb_destinatari SET sel = 0 WHERE email = 'd@example.net'"
                                       << QStringList{"b@example.net", "c@example.net"};
    QTest::newRow("the next deleted") << "DELETE FROM tb_destinatari WHERE email = 'c@example.net'"
                                      << QStringList{"b@example.net", "d@example.net"};
    QTest::newRow("the rest unticked") << "UPDATE tb_destinatari SET sel = 0 WHERE rgs <> 'a'"
                                       << QStringList{"b@example.net"};
}

void tst_SendingEndToEnd::aMailingCoversTheOrderTakenAtItsStart()
{
    QFETCH(QString, change);
    QFETCH(QStringList, sent);
    SmtpTestServer server;
    QVERIFY(server.isReady());
    SendingFixture s;
    s.writeAccounts({SendingFixture::account(QStringLiteral("127.0.0.1"), server.port())});
    for (const char* name : {"b", "c", "d"})
        s.addRecipient(QLatin1String(name), QLatin1String(name) + QStringLiteral("@example.net"));
    frmInvia* w = s.prepare(s.writeMessage(QStringLiteral("Ordine"), QStringLiteral("<p>x</p>"),
                                           {s.fx.home().path() + QStringLiteral("manca.pdf")}));
    // While the notice waits, another program ticks a row that sorts first.
    MessageHook hook(s.ui, [&] { s.addRecipient(QStringLiteral("a"), QStringLiteral("a@example.net")); });
    connect(&w->mailing(), &Mailing::sentChanged, w, [&](int n) {
        if (n == 1 && !change.isEmpty())
            s.fx.exec(change);
    });
    QVERIFY(s.runMailing());
    QCOMPARE(s.ui.messages.size(), 1); // the notice, nothing at the end
    QCOMPARE(recipientsOf(server), sent);
    QCOMPARE(value(w->prgInviate), double(sent.size()));
    QCOMPARE(value(w->prgFallite), 0.0);
    QCOMPARE(value(w->prgDaInviare), 0.0);
    QCOMPARE(w->mailing().toSend(), 0);
    QVERIFY(w->lblDaInviare->text().endsWith(QStringLiteral(": 0")));
    QVERIFY(s.tickedAddresses().contains(QStringLiteral("a@example.net")));
}

// What reaches every recipient is the message file named in the box as the mailing
// starts, its body as well as its subject: a file saved again after its pick, or a
// path typed without the dialog.
void tst_SendingEndToEnd::theBodyThatArrivesIsTheFilesAtTheStart_data()
{
    QTest::addColumn<bool>("typed"); // the path typed into the box, no file picked
    QTest::newRow("saved again after the pick") << false;
    QTest::newRow("typed into the box") << true;
}

void tst_SendingEndToEnd::theBodyThatArrivesIsTheFilesAtTheStart()
{
    QFETCH(bool, typed);
    SmtpTestServer server;
    QVERIFY(server.isReady());
    SendingFixture s;
    s.writeAccounts({SendingFixture::account(QStringLiteral("127.0.0.1"), server.port())});
    s.addRecipient(QStringLiteral("Alfa"), QStringLiteral("a@example.net"));
    s.addRecipient(QStringLiteral("Beta"), QStringLiteral("b@example.net"));
    frmInvia* w = s.window();
    if (typed) {
        w->SetPrgBar();
        w->CaricaDati();
    } else {
        s.prepare(s.writeMessage(QStringLiteral("Vecchio"),
                                 QStringLiteral("<html><body><p>Corpo vecchio</p></body></html>")));
    }
    const QString path = s.writeMessage(
        QStringLiteral("Prova per :::rgs:::"),
        QStringLiteral("<html><body><p>Corpo della prova per :::rgs:::</p></body></html>"));
    if (typed)
        w->txtFile->setText(path);
    QVERIFY(s.runMailing());
    QCOMPARE(s.ui.messages.size(), 0);
    QCOMPARE(value(w->prgInviate), 2.0);
    QCOMPARE(server.count(), 2);
    for (int n = 1; n <= 2; ++n) {
        const QJsonObject message = server.check(n);
        const QString rgs = n == 1 ? QStringLiteral("Alfa") : QStringLiteral("Beta");
        QCOMPARE(message.value(QStringLiteral("headers")).toObject().value(QStringLiteral("Subject")).toString(),
                 QStringLiteral("Prova per ") + rgs);
        QStringList kinds;
        for (const QJsonValue& part : message.value(QStringLiteral("parts")).toArray()) {
            const QString type = part.toObject().value(QStringLiteral("type")).toString();
            const QString text = part.toObject().value(QStringLiteral("text")).toString();
            kinds << type;
            QVERIFY2(text.contains(QStringLiteral("Corpo della prova per ") + rgs) && !text.contains(u"vecchio"),
                     qPrintable(type + u' ' + text));
        }
        QCOMPARE(kinds, (QStringList{"text/plain", "text/html"}));
    }
}

// An address that is no single mailbox is counted as failed before any command, and
// stays ticked; a server that takes anything sees none of them.
void tst_SendingEndToEnd::unsendableAddressesNeverReachTheServer()
{
    ScriptedSmtpServer server;
    SendingFixture s;
    s.writeAccounts({SendingFixture::account(QStringLiteral("127.0.0.1"), server.port())});
    const QStringList refused{"", "name", "a@b@c", "@c", "a@", "a..b@c"};
    for (const QString& address : refused)
        s.addRecipient(QStringLiteral("R"), address);
    s.addRecipient(QStringLiteral("S"), QStringLiteral("name+tag@example.com"));
    frmInvia* w = s.prepare(s.writeMessage(QStringLiteral("Indirizzi"), QStringLiteral("<p>x</p>")));
    QVERIFY(s.runMailing());
    QCOMPARE(server.connections, 1);
    QCOMPARE(rcptLines(server), QByteArrayList{"RCPT TO:<name+tag@example.com>"});
    QCOMPARE(value(w->prgInviate), 1.0);
    QCOMPARE(value(w->prgFallite), double(refused.size()));
    QCOMPARE(s.tickedAddresses().size(), refused.size());
}

// A company name that holds an image tag neither fails the send (a missing file) nor
// mails a file of the user's (an existing one); the message's own image still goes.
void tst_SendingEndToEnd::aRecipientsValueMailsNoLocalFile()
{
    SmtpTestServer server;
    QVERIFY(server.isReady());
    SendingFixture s;
    s.writeAccounts({SendingFixture::account(QStringLiteral("127.0.0.1"), server.port())});
    const QString logo = s.fx.home().path() + QStringLiteral("logo.png");
    const QString secret = s.fx.home().path() + QStringLiteral("segreto.png");
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(logo));
    image.fill(Qt::blue);
    QVERIFY(image.save(secret));
    const auto sha256 = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex())
                                              : QString();
    };
    s.addRecipient(QStringLiteral("Alfa <img src=/nonexistent/id.png>"), QStringLiteral("a@example.net"));
    s.addRecipient(QStringLiteral("Beta <img src=\"file://%1\">").arg(secret), QStringLiteral("b@example.net"));
    frmInvia* w = s.prepare(s.writeMessage(
        QStringLiteral("Logo"), QStringLiteral("<html><body><p>:::rgs:::</p><img src=\"%1\"></body></html>").arg(logo)));
    QVERIFY(s.runMailing());
    QCOMPARE(value(w->prgInviate), 2.0);
    QCOMPARE(server.count(), 2);
    for (int n = 1; n <= 2; ++n) {
        const QJsonObject report = server.check(n);
        QStringList images;
        for (const QJsonValue& part : report.value(QStringLiteral("parts")).toArray())
            if (part[u"type"].toString().startsWith(u"image/"))
                images << part[u"sha256"].toString();
        QCOMPARE(images, QStringList{sha256(logo)});
        QCOMPARE(report.value(QStringLiteral("cid_refs")).toArray().size(), 1);
    }
}

void tst_SendingEndToEnd::stopDuringASend()
{
    SmtpTestServer server({QStringLiteral("--delay"), QStringLiteral("0.5")});
    QVERIFY(server.isReady());
    SendingFixture s;
    s.writeAccounts({SendingFixture::account(QStringLiteral("127.0.0.1"), server.port())});
    for (const char* name : {"a", "b", "c", "d"})
        s.addRecipient(QLatin1String(name), QLatin1String(name) + QStringLiteral("@example.net"));
    frmInvia* w = s.prepare(s.writeMessage(QStringLiteral("Ferma"), QStringLiteral("<p>x</p>")));
    int sends = 0;
    bool lockedWhileTheSendRuns = false;
    connect(&w->mailing(), &Mailing::sending, w, [&] {
        if (++sends == 2) {
            QTimer::singleShot(100, w, [&] {
                w->cmdFerma->click();
                lockedWhileTheSendRuns = !w->cmdInvia->isEnabled() && !w->cmdChiudi->isEnabled();
            });
        }
    });
    QVERIFY(s.runMailing());
    QVERIFY(lockedWhileTheSendRuns);
    QCOMPARE(server.count(), 2);
    QCOMPARE(value(w->prgInviate), 2.0); // the interrupted send counts
    QCOMPARE(value(w->prgDaInviare), 2.0);
    QCOMPARE(s.tickedAddresses(), (QStringList{"c@example.net", "d@example.net"}));
    QVERIFY(w->cmdInvia->isEnabled() && w->cmdChiudi->isEnabled());
}

void tst_SendingEndToEnd::sendhostPrintsWhatTheWindowShows()
{
    SmtpTestServer server({QStringLiteral("--refuse"), QStringLiteral("b@example.net")});
    QVERIFY(server.isReady());
    SendingFixture s;
    s.writeAccounts({SendingFixture::account(QStringLiteral("127.0.0.1"), server.port())});
    for (const char* name : {"a", "b", "c"})
        s.addRecipient(QLatin1String(name), QLatin1String(name) + QStringLiteral("@example.net"));
    const QString message = s.writeMessage(QStringLiteral("Host"), QStringLiteral("<p>x</p>"),
                                           {s.fx.home().path() + QStringLiteral("manca.pdf")});
    // The program reads its database from the data folder's default file.
    s.fx.home().writeFile(QStringLiteral("data/pathDBase.imp"),
                          ("[Path dabatase Ostrel]\r\n" + s.fx.databasePath() + "\r\n").toUtf8());
    const QString log = s.fx.home().path() + QStringLiteral("smtp.xt1");
    QProcess host;
    host.setProcessEnvironment(s.hostEnvironment());
    host.start(SendingFixture::sendhost(), {"--message", message, "--account", "0", "--pause", "0.0", "--timeout", "10", "--block",
                            "10", "1", "--log", log});
    QVERIFY(host.waitForFinished(60000));
    const QString out = QString::fromUtf8(host.readAllStandardOutput());
    QCOMPARE(host.exitCode(), 0);
    QVERIFY2(out.contains(QStringLiteral("message: Attenzione | Il file manca.pdf allegato non esiste più o è stato "
                                         "spostato.\n")),
             qPrintable(out));
    QVERIFY2(out.endsWith(QStringLiteral("sent 2\nfailed 1\nto-send 0\n")), qPrintable(out));
    QCOMPARE(server.count(), 2);
    QVERIFY(QFile(log).size() > 0);

    // stopped as asked during the first send of the next mailing
    host.start(SendingFixture::sendhost(), {"--message", message, "--account", "0", "--stop-after", "1"});
    QVERIFY(host.waitForFinished(60000));
    QCOMPARE(host.exitCode(), 0);
    QVERIFY2(QString::fromUtf8(host.readAllStandardOutput()).endsWith(QStringLiteral("sent 0\nfailed 1\nto-send 0\n")),
             "the refused recipient is the only one left");

    host.start(SendingFixture::sendhost(), {"--account", "0"});
    QVERIFY(host.waitForFinished(10000));
    QCOMPARE(host.exitCode(), 2);
}

// Named pipes where the program expects its language files, its accounts or the
// SMTP log would block their opening for ever: each is refused as not a file at once.
void tst_SendingEndToEnd::namedPipesAnswerAtOnce()
{
    SendingFixture s;
    s.addRecipient(QStringLiteral("A"), QStringLiteral("a@example.net"));
    const QString message = s.writeMessage(QStringLiteral("Pipe"), QStringLiteral("<p>x</p>"));
    s.fx.home().writeFile(QStringLiteral("data/pathDBase.imp"),
                          ("[Path dabatase Ostrel]\r\n" + s.fx.databasePath() + "\r\n").toUtf8());
    const auto pipe = [&](const QString& name) {
        const QString path = s.fx.home().path() + name;
        QFile::remove(path);
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    };
    pipe(QStringLiteral("LANG.lng"));
    pipe(QStringLiteral("LANGz.lng"));
    pipe(QStringLiteral("data/Account.imp"));
    QProcess host;
    host.setProcessEnvironment(s.hostEnvironment());
    host.start(SendingFixture::sendhost(), {"--message", message, "--account", "0"});
    QVERIFY(host.waitForFinished(30000));
    // The program started and opened the sending window, which has no account.
    QVERIFY2(host.readAllStandardOutput().contains("no account at position 0"), "the program did not start");

    // With an account, the SMTP log as a named pipe refuses the start.
    QVERIFY(QFile::remove(s.fx.home().dataPath() + QStringLiteral("Account.imp")));
    s.writeAccounts({SendingFixture::account(QStringLiteral("127.0.0.1"), 25)});
    pipe(QStringLiteral("smtp.xt1"));
    const QString log = s.fx.home().path() + QStringLiteral("smtp.xt1");
    host.start(SendingFixture::sendhost(), {"--message", message, "--account", "0", "--log", log});
    QVERIFY(host.waitForFinished(30000));
    const QString out = QString::fromUtf8(host.readAllStandardOutput());
    QVERIFY2(out.startsWith(QStringLiteral("message: Attenzione | Impossibile scrivere nel file %1.\r\\n%1 non è un file\n")
                                .arg(log)),
             qPrintable(out));
    QCOMPARE(host.exitCode(), 1);
    QCOMPARE(s.tickedAddresses(), QStringList{"a@example.net"});
}

namespace {
// A data folder whose default database is the fixture's, with recipients r00 ... and a message.
QString hostFolder(SendingFixture& s, const SmtpTestServer& server, int recipients, QStringList& everyone)
{
    s.writeAccounts({SendingFixture::account(QStringLiteral("127.0.0.1"), server.port())});
    for (int i = 0; i < recipients; ++i) {
        everyone << QStringLiteral("r%1@example.net").arg(i, 2, 10, QLatin1Char('0'));
        s.addRecipient(QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0')), everyone.last());
    }
    s.fx.home().writeFile(QStringLiteral("data/pathDBase.imp"),
                          ("[Path dabatase Ostrel]\r\n" + s.fx.databasePath() + "\r\n").toUtf8());
    return s.writeMessage(QStringLiteral("Due"), QStringLiteral("<p>x</p>"));
}

const QString kTaken = QStringLiteral("message: Attenzione | Un altro invio di messaggi è in corso sul database %1: "
                                      "attendere che finisca prima di avviarne uno nuovo.\n");
}

// Two programs started together on one data folder, with a server slow to accept: one
// mailing runs, the other is refused with a word; nobody gets two messages. The claim
// goes with the program, however it ends: after a program killed during its mailing,
// the next mailing runs.
void tst_SendingEndToEnd::twoMailingsAtOnceSendOnce()
{
    SmtpTestServer server({QStringLiteral("--delay"), QStringLiteral("0.15")});
    QVERIFY(server.isReady());
    SendingFixture s;
    QStringList everyone;
    const QString message = hostFolder(s, server, 20, everyone);
    QProcess first;
    QProcess second;
    for (QProcess* host : {&first, &second}) {
        host->setProcessEnvironment(s.hostEnvironment());
        host->start(SendingFixture::sendhost(), {"--message", message, "--account", "0", "--pause", "0.0"});
    }
    QVERIFY(first.waitForFinished(120000) && second.waitForFinished(120000));
    const QString outFirst = QString::fromUtf8(first.readAllStandardOutput());
    const QString outSecond = QString::fromUtf8(second.readAllStandardOutput());
    const QString taken = kTaken.arg(s.fx.databasePath());
    QVERIFY2(outFirst.contains(taken) != outSecond.contains(taken), qPrintable(outFirst + outSecond));
    const QString& ran = outFirst.contains(taken) ? outSecond : outFirst;
    QVERIFY2(ran.endsWith(QStringLiteral("sent 20\nfailed 0\nto-send 0\n")), qPrintable(ran));
    QCOMPARE((outFirst.contains(taken) ? first : second).exitCode(), 1);
    QCOMPARE((outFirst.contains(taken) ? second : first).exitCode(), 0);
    QCOMPARE(recipientsOf(server), everyone);
    QVERIFY(s.tickedAddresses().isEmpty());

    s.fx.exec(QStringLiteral("UPDATE tb_destinatari SET sel = 1"));
    first.start(SendingFixture::sendhost(), {"--message", message, "--account", "0", "--pause", "0.0"});
    QVERIFY(QTest::qWaitFor([&] { return server.count() >= 22; }, 60000));
    ::kill(pid_t(first.processId()), SIGKILL);
    QVERIFY(first.waitForFinished(5000));
    QVERIFY(!s.tickedAddresses().isEmpty());
    first.start(SendingFixture::sendhost(), {"--message", message, "--account", "0", "--pause", "0.0"});
    QVERIFY(first.waitForFinished(60000));
    const QString out = QString::fromUtf8(first.readAllStandardOutput());
    QVERIFY2(!out.contains(taken), qPrintable(out));
    QCOMPARE(first.exitCode(), 0);
    QVERIFY(s.tickedAddresses().isEmpty());
}

// A server that answers the end of each message after the window's time-out (it checks
// what it got first) has the message: the send counts sent and unticks its recipient, and
// the next mailing sends only to the others. A stop during that long wait takes effect
// once the send has ended, as during any send.
void tst_SendingEndToEnd::aMessageAcceptedLateIsSentOnce()
{
    SmtpTestServer server({QStringLiteral("--late-answer"), QStringLiteral("8")});
    QVERIFY(server.isReady());
    SendingFixture s;
    QStringList everyone;
    const QString message = hostFolder(s, server, 2, everyone);
    frmInvia* w = s.prepare(message);
    QCOMPARE(w->cmbTimeout->currentData().toInt(), 5); // as the window opens
    // "Ferma" once the server has kept the first message and the window's time-out has
    // passed since, well before the answer comes.
    QElapsedTimer kept;
    bool stopped = false;
    bool lockedWhileTheSendRuns = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, w, [&] {
        if (!kept.isValid() && server.count() >= 1)
            kept.start();
        if (stopped || !kept.isValid() || kept.elapsed() < 5500)
            return;
        stopped = true;
        w->cmdFerma->click();
        // The send goes on to its end: the window stays locked.
        lockedWhileTheSendRuns = !w->cmdInvia->isEnabled() && !w->cmdChiudi->isEnabled();
    });
    watch.start(50);
    QVERIFY(s.runMailing());
    QVERIFY2(stopped && lockedWhileTheSendRuns, "the stop came in the wait for the late answer");
    QCOMPARE(value(w->prgInviate), 1.0);
    QCOMPARE(value(w->prgFallite), 0.0);
    QCOMPARE(value(w->prgDaInviare), 1.0);
    QCOMPARE(s.tickedAddresses(), QStringList{everyone.at(1)});

    // The next mailing, through the program as it starts, with the time-out as it comes.
    QProcess host;
    host.setProcessEnvironment(s.hostEnvironment());
    host.start(SendingFixture::sendhost(), {"--message", message, "--account", "0"});
    QVERIFY(host.waitForFinished(60000));
    const QString out = QString::fromUtf8(host.readAllStandardOutput());
    QCOMPARE(host.exitCode(), 0);
    QVERIFY2(out.endsWith(QStringLiteral("sent 1\nfailed 0\nto-send 0\n")), qPrintable(out));
    QCOMPARE(recipientsOf(server), everyone);
    QVERIFY(s.tickedAddresses().isEmpty());
}

// A database that cannot record a send (a read-only folder where the claim's file is
// already, a full disk, a trigger) refuses the start with its reason before anybody is
// sent, run after run of the program; once it can, each recipient gets one message.
void tst_SendingEndToEnd::aDatabaseThatCannotRecordASendStartsNoMailing_data()
{
    QTest::addColumn<QString>("reason");
    QTest::newRow("a read-only folder, the claim's file there") << "attempt to write a readonly database";
    QTest::newRow("a full disk") << "database or disk is full";
    // In WAL mode a transaction reaches the disk only when it commits.
    QTest::newRow("WAL, room for the shared memory, not for the log") << "database or disk is full";
    QTest::newRow("WAL, a full disk, another program keeps the database open") << "database or disk is full";
    QTest::newRow("a trigger refuses every untick") << "untick refused";
    QTest::newRow("a trigger ignores every untick")
        << "Il destinatario resta selezionato dopo la modifica: un trigger del database la ignora o la annulla.";
}

void tst_SendingEndToEnd::aDatabaseThatCannotRecordASendStartsNoMailing()
{
    QFETCH(QString, reason);
    const QString row = QString::fromLatin1(QTest::currentDataTag());
    SmtpTestServer server;
    QVERIFY(server.isReady());
    SendingFixture s;
    QStringList everyone;
    const QString message = hostFolder(s, server, 4, everyone);
    SmallDisk disk(2 * 1024 * 1024);
    QVERIFY(disk.isMounted());
    const QString database = disk.path() + QStringLiteral("data.db");
    QVERIFY(QFile::copy(s.fx.databasePath(), database));
    QVERIFY(QFile(database + QStringLiteral("-invio")).open(QIODevice::WriteOnly));
    s.fx.home().writeFile(QStringLiteral("data/pathDBase.imp"),
                          ("[Path dabatase Ostrel]\r\n" + database + "\r\n").toUtf8());
    if (row.contains(u"refuses"))
        StoreFixture::columnOf(database, StoreFixture::untickTrigger(StoreFixture::UntickTrigger::Refuses));
    if (row.contains(u"ignores"))
        StoreFixture::columnOf(database, StoreFixture::untickTrigger(StoreFixture::UntickTrigger::Ignores));
    if (row.startsWith(u"WAL"))
        StoreFixture::columnOf(database, QStringLiteral("PRAGMA journal_mode = WAL"));
    // Another program's connection, kept open with its shared memory and its log.
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
    const auto closeOther = qScopeGuard([&other] {
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    });
    if (row.contains(u"keeps")) {
        other.setDatabaseName(database);
        QVERIFY(other.open());
        QVERIFY(QSqlQuery(other).exec(QStringLiteral("SELECT count(*) FROM tb_destinatari")));
    }
    if (row.contains(u"full"))
        QVERIFY(disk.fill());
    if (row.contains(u"room"))
        QVERIFY(disk.fill(36 * 1024));
    if (row.contains(u"read-only"))
        QVERIFY(disk.setReadOnly(true));
    const QString refusal = QStringLiteral("message: Attenzione | Impossibile avviare l'invio: il database %1 non può "
                                           "togliere la selezione ai destinatari a cui invia il messaggio, che lo "
                                           "riceverebbero di nuovo a ogni invio.\r\\n%2\n")
                                .arg(database, reason);
    QProcess host;
    host.setProcessEnvironment(s.hostEnvironment());
    for (int run = 0; run < 3; ++run) {
        host.start(SendingFixture::sendhost(), {"--message", message, "--account", "0", "--pause", "0.0"});
        QVERIFY(host.waitForFinished(60000));
        const QString out = QString::fromUtf8(host.readAllStandardOutput());
        QVERIFY2(out.contains(refusal), qPrintable(out));
        QVERIFY2(out.endsWith(QStringLiteral("sent 0\nfailed 0\nto-send 4\n")), qPrintable(out));
        QCOMPARE(host.exitCode(), 1);
    }
    QCOMPARE(server.count(), 0);
    if (row.contains(u"full") || row.contains(u"room"))
        QVERIFY(disk.unfill());
    QCOMPARE(tickedIn(database), everyone);

    if (row.contains(u"trigger"))
        StoreFixture::columnOf(database, QStringLiteral("DROP TRIGGER untick"));
    if (row.contains(u"read-only"))
        QVERIFY(disk.setReadOnly(false));
    host.start(SendingFixture::sendhost(), {"--message", message, "--account", "0", "--pause", "0.0"});
    QVERIFY(host.waitForFinished(60000));
    const QString out = QString::fromUtf8(host.readAllStandardOutput());
    QVERIFY2(out.endsWith(QStringLiteral("sent 4\nfailed 0\nto-send 0\n")), qPrintable(out));
    QCOMPARE(recipientsOf(server), everyone);
    QVERIFY(tickedIn(database).isEmpty());
    QCOMPARE(StoreFixture::columnOf(database, QStringLiteral("PRAGMA journal_mode")).value(0).toString(),
             row.startsWith(u"WAL") ? QStringLiteral("wal") : QStringLiteral("delete"));
}

// Another program ticks a row that sorts first every 30 ms while a program starts and
// runs its mailing: every row ticked before the start is sent once, the counters end
// at "to-send 0", and the rows ticked later wait for the next mailing.
void tst_SendingEndToEnd::rowsTickedByAnotherProgramDuringTheStart()
{
    SmtpTestServer server;
    QVERIFY(server.isReady());
    SendingFixture s;
    QStringList everyone;
    const QString message = hostFolder(s, server, 10, everyone);
    QProcess ticker;
    ticker.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sqlite3, sys, time\n"
                                 "db = sqlite3.connect(sys.argv[1], timeout=5, isolation_level=None)\n"
                                 "n = 0\n"
                                 "while True:\n"
                                 "    db.execute(\"INSERT INTO tb_destinatari (id_grp, rgs, email, sel) VALUES (0, ?, ?, 1)\",\n"
                                 "               ('A%05d' % n, 'a%05d@example.net' % n))\n"
                                 "    n += 1\n"
                                 "    time.sleep(0.03)\n"),
                  s.fx.databasePath()});
    QVERIFY(ticker.waitForStarted());
    QProcess host;
    host.setProcessEnvironment(s.hostEnvironment());
    host.start(SendingFixture::sendhost(), {"--message", message, "--account", "0", "--pause", "0.0"});
    QVERIFY(host.waitForFinished(60000));
    ::kill(pid_t(ticker.processId()), SIGTERM);
    ticker.waitForFinished(5000);
    const QString out = QString::fromUtf8(host.readAllStandardOutput());
    QCOMPARE(host.exitCode(), 0);
    QVERIFY2(out.endsWith(QStringLiteral("failed 0\nto-send 0\n")), qPrintable(out));
    const QStringList received = recipientsOf(server);
    QVERIFY2(out.endsWith(QStringLiteral("sent %1\nfailed 0\nto-send 0\n").arg(received.size())), qPrintable(out));
    QCOMPARE(QSet<QString>(received.begin(), received.end()).size(), received.size());
    for (const QString& address : everyone)
        QVERIFY2(received.contains(address), qPrintable(address));
    for (const QString& address : received)
        QVERIFY2(!s.tickedAddresses().contains(address), qPrintable(address));
}

void tst_SendingEndToEnd::killedAtRandomMomentsLosesNobody()
{
    SmtpTestServer server({QStringLiteral("--delay"), QStringLiteral("0.3")});
    QVERIFY(server.isReady());
    SendingFixture s;
    s.writeAccounts({SendingFixture::account(QStringLiteral("127.0.0.1"), server.port())});
    QStringList everyone;
    for (int i = 0; i < 8; ++i) {
        everyone << QStringLiteral("r%1@example.net").arg(i);
        s.addRecipient(QStringLiteral("R%1").arg(i), everyone.last());
    }
    const QString message = s.writeMessage(QStringLiteral("Kill"), QStringLiteral("<p>x</p>"));
    s.fx.home().writeFile(QStringLiteral("data/pathDBase.imp"),
                          ("[Path dabatase Ostrel]\r\n" + s.fx.databasePath() + "\r\n").toUtf8());
    QRandomGenerator random(1616);
    int kills = 0;
    bool finished = false;
    for (int run = 0; run < 20 && !finished; ++run) {
        QProcess host;
        host.setProcessEnvironment(s.hostEnvironment());
        host.start(SendingFixture::sendhost(), {"--message", message, "--account", "0", "--pause", "0.0"});
        QVERIFY(host.waitForStarted());
        // The first runs are killed somewhere between the start and the end of the mailing.
        const int life = run < 5 ? 800 + int(random.bounded(2500)) : 60000;
        if (!host.waitForFinished(life)) {
            ::kill(pid_t(host.processId()), SIGKILL);
            host.waitForFinished(5000);
            ++kills;
            // nobody the server did not accept is unticked
            const QStringList unticked = [&] {
                QStringList list = everyone;
                for (const QString& ticked : s.tickedAddresses())
                    list.removeAll(ticked);
                return list;
            }();
            const QStringList received = recipientsOf(server);
            for (const QString& address : unticked)
                QVERIFY2(received.contains(address), qPrintable(address));
            continue;
        }
        finished = host.exitCode() == 0 || s.tickedAddresses().isEmpty();
    }
    QVERIFY(finished);
    QVERIFY(s.tickedAddresses().isEmpty());
    const QStringList received = recipientsOf(server);
    for (const QString& address : everyone)
        QVERIFY2(received.contains(address), qPrintable(address));
    QVERIFY2(received.size() - everyone.size() <= kills,
             qPrintable(QStringLiteral("%1 messages for %2 recipients after %3 kills")
                            .arg(received.size()).arg(everyone.size()).arg(kills)));
    qInfo("%d kills, %d messages for %d recipients", kills, int(received.size()), int(everyone.size()));
}

// Killed the moment the server has the goodbye of an accepted message (a server slow to
// answer QUIT): the recipient is already unticked, and the next mailing does not send to
// it again.
void tst_SendingEndToEnd::killedBeforeTheGoodbyesReplySendsNoDuplicate()
{
    ScriptedSmtpServer server;
    server.answer("QUIT", {});
    SendingFixture s;
    s.writeAccounts({SendingFixture::account(QStringLiteral("127.0.0.1"), server.port())});
    for (const char* name : {"a", "b", "c"})
        s.addRecipient(QLatin1String(name), QLatin1String(name) + QStringLiteral("@example.net"));
    const QString message = s.writeMessage(QStringLiteral("Kill"), QStringLiteral("<p>x</p>"));
    s.fx.home().writeFile(QStringLiteral("data/pathDBase.imp"),
                          ("[Path dabatase Ostrel]\r\n" + s.fx.databasePath() + "\r\n").toUtf8());
    const QStringList arguments{"--message", message, "--account", "0", "--pause", "0.0", "--timeout", "10"};
    QProcess host;
    host.setProcessEnvironment(s.hostEnvironment());
    host.start(SendingFixture::sendhost(), arguments);
    QVERIFY(host.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return server.commands.contains("QUIT"); }, 30000));
    ::kill(pid_t(host.processId()), SIGKILL);
    QVERIFY(host.waitForFinished(5000));
    QCOMPARE(s.tickedAddresses(), (QStringList{"b@example.net", "c@example.net"}));

    server.answer("QUIT", {{"221 bye\r\n"}, true});
    host.start(SendingFixture::sendhost(), arguments);
    // The server answers in this process: wait with its event loop running.
    QVERIFY(QTest::qWaitFor([&] { return host.state() == QProcess::NotRunning; }, 60000));
    QCOMPARE(host.exitCode(), 0);
    QVERIFY(s.tickedAddresses().isEmpty());
    QCOMPARE(rcptLines(server),
             (QByteArrayList{"RCPT TO:<a@example.net>", "RCPT TO:<b@example.net>", "RCPT TO:<c@example.net>"}));
}

namespace {
// The process's state letter from /proc, or 0 when there is no such process.
char processState(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = file.readAll();
    const qsizetype end = stat.lastIndexOf(')');
    return end > 0 && end + 2 < stat.size() ? stat.at(end + 2) : 0;
}

// A running child of `parent` whose command line holds `name`, or 0.
qint64 childRunning(qint64 parent, const QByteArray& name)
{
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!number || !stat.open(QIODevice::ReadOnly) || !cmdline.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toLongLong() == parent && cmdline.readAll().contains(name))
            return pid;
    }
    return 0;
}
}

// The benchmark ended by a signal leaves neither its SMTP server nor a folder behind.
void tst_SendingEndToEnd::benchmarkEndedBySignalLeavesNothing_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("whileSending");
    QTest::newRow("SIGINT while it times the step") << int(SIGINT) << false;
    QTest::newRow("SIGTERM while it sends") << int(SIGTERM) << true;
}

void tst_SendingEndToEnd::benchmarkEndedBySignalLeavesNothing()
{
    QFETCH(int, signal);
    QFETCH(bool, whileSending);
    QTemporaryDir temporary;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), temporary.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu"));
    QProcess bench;
    bench.setProcessEnvironment(env);
    bench.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bench.start(qEnvironmentVariable("CORVENA_BUILD_DIR") + QStringLiteral("/bench_sending"));
    QVERIFY(bench.waitForStarted());
    const qint64 pid = bench.processId();
    qint64 server = 0;
    if (whileSending) {
        QVERIFY(QTest::qWaitFor([&] { return (server = childRunning(pid, "smtp_server.py")) != 0; }, 180000));
    } else {
        // its private folder holds the first fixture's
        QVERIFY(QTest::qWaitFor([&] {
            const QStringList own = QDir(temporary.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            return !own.isEmpty() && !QDir(temporary.filePath(own.first())).isEmpty();
        }, 30000));
    }
    ::kill(pid_t(pid), signal);
    QVERIFY(bench.waitForFinished(30000));
    QCOMPARE(bench.exitStatus(), QProcess::CrashExit);
    if (server != 0)
        QVERIFY(QTest::qWaitFor([&] { const char state = processState(server); return state == 0 || state == 'Z'; }, 10000));
    const auto left = [&] {
        return QDir(temporary.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    QVERIFY(QTest::qWaitFor([&] { return left().isEmpty(); }, 10000));
}

QTEST_MAIN(tst_SendingEndToEnd)
#include "tst_SendingEndToEnd.moc"
