/*
 * Checks MailingPreparation::prepare against a scripted window, row by row. Scene builds a default
 * start in a temporary folder, with a message file and an account. FakeWindow answers as each
 * field tells it and logs every call into `asked`. The refusals rows change the scene and expect a
 * refusal text, a title and the calls made before the start ended. The settings rows edit a
 * baseline outcome and compare it through described(), one line per value. Each row runs its
 * change, stops if a check inside it failed, and only then calls prepare.
 */
#include "Failure.h"
#include "MailingClaim.h"
#include "MailingPreparation.h"
#include "MessageFile.h"
#include "PreparationWindow.h"
#include "bVAR.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>

namespace {
// The sending window's side, scripted: its answers, and what the start asked of it in order.
struct FakeWindow : PreparationWindow {
    QString logAnswer;                // the log dialog's file; empty: cancelled
    std::optional<qint64> ticked = 3; // none: the database cannot be read
    // It is -1 by default, and the refusal then puts "Impossibile contare i destinatari
    // selezionati." before the failure's text. With MailingClaim's numbers the rows expect the
    // text alone.
    int countFailure = -1;            // the number of the count's failure
    bool attachmentsTaken = true;
    bool documentAnswers = true;
    // Every call appends one line here, and the tests compare the whole list, so both the order
    // and the number of calls are checked.
    QStringList asked;

    QString askLogFile() override
    {
        asked << QStringLiteral("log dialog");
        return logAnswer;
    }
    void setLog(const QString& file, bool write) override
    {
        // A start without a log still records "log [] off" first, which is why every expected list
        // that reaches the window begins with it.
        asked << QStringLiteral("log [%1] %2").arg(file, write ? "on" : "off");
    }
    void lock() override { asked << QStringLiteral("lock"); }
    qint64 countRecipients() override
    {
        asked << QStringLiteral("count");
        if (!ticked)
            throw Failure(countFailure, QStringLiteral("database is locked"));
        return *ticked;
    }
    void setPriority(int priority) override { asked << QStringLiteral("priority %1").arg(priority); }
    bool giveAttachments(const QList<Attachment>& attachments) override
    {
        QStringList entries;
        for (const Attachment& attachment : attachments)
            entries << (attachment.missing.isEmpty() ? attachment.path + u'=' + attachment.name : attachment.missing);
        asked << QStringLiteral("attachments [%1]").arg(entries.join(u'|'));
        // Returning false makes prepare refuse with "Impossibile preparare gli allegati del
        // messaggio." after the priority and attachments lines.
        return attachmentsTaken;
    }
    // The document gives back the body it was given, and its text.
    Document loadDocument(const QString& body) override
    {
        asked << QStringLiteral("document");
        if (!documentAnswers)
            throw Failure(-1, QStringLiteral("the page did not answer"));
        // The text part is "text of " plus the body, so the baseline's textTemplate is the body
        // read from the file with that prefix.
        return {body, QStringLiteral("text of ") + body};
    }
};

// A start as the designed window makes it: a message file, an account through an SMTP
// server with a login, the block limit off at 50 every 5 minutes, no log, pause
// "0.0", time-out 5 s, three recipients ticked.
struct Scene {
    Scene()
    {
        // The spaces around the subject are not in the baseline's subjectTemplate, which is the
        // subject trimmed.
        writeMessage(QStringLiteral("  Offerta per :::rgs:::  "));
        input.messageFile = path(QStringLiteral("m.mss"));
        input.account = AccountRecord{QStringLiteral("0"), QStringLiteral("Anna"),  QStringLiteral("anna@x.it"),
                                      QStringLiteral("smtp.x.it"), QStringLiteral("587"), QStringLiteral("1"),
                                      QStringLiteral("io"),        QStringLiteral("pw"),  QStringLiteral("EHLO"),
                                      QStringLiteral("0"),         QStringLiteral("1")};
        // The block values are filled in while blockMode stays off, and the baseline still expects
        // them: 50 messages and 5 minutes × 60 = 300 s.
        input.blockMessages = QStringLiteral("50");
        input.blockMinutes = QStringLiteral("5");
        input.timeoutSeconds = 5;
    }
    // path(QString()) gives the folder followed by "/", which the tests put in place of %1 in
    // expected texts.
    QString path(const QString& name) const { return folder.path() + u'/' + name; }
    void writeMessage(const QString& subject, const QStringList& attachments = {},
                      MessageFile::Priority priority = MessageFile::Priority::Normal) const
    {
        MessageFile::Content content;
        content.subject = subject;
        content.priority = priority;
        content.attachments = attachments;
        content.body = QStringLiteral("<p>Ciao :::rgs:::</p>");
        // This always overwrites m.mss with the same body, so a row can change the subject,
        // attachments or priority of the file made by the constructor.
        MessageFile::write(path(QStringLiteral("m.mss")), content);
    }
    void writeBytes(const QByteArray& bytes) const
    {
        // writeBytes writes raw content, such as an empty file or SQL text, that
        // MessageFile::write would not produce. A failed QVERIFY here only leaves this function,
        // and the caller checks currentTestFailed.
        QFile file(path(QStringLiteral("m.mss")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    MailingPreparation::Outcome prepare() { return preparation.prepare(input, window); }

    QTemporaryDir folder;
    MailingPreparation::Input input;
    FakeWindow window;
    // The same preparation serves every prepare call in a scene. The row on unreadable block
    // values relies on it keeping what an earlier start gave.
    MailingPreparation preparation;
};

// What the start gives the mailing and the control, one line per value.
QStringList described(const MailingPreparation::Outcome& o)
{
    const Mailing::Settings& s = o.settings;
    // An empty optional prints as "none", so a port that is missing and a port of 0 show as
    // different lines.
    const auto port = [](const std::optional<int>& p) { return p ? QString::number(*p) : QStringLiteral("none"); };
    // One line per value lets QCOMPARE point at the value that differs. Fields left out here are
    // not compared.
    return {QStringLiteral("start %1").arg(o.start),
            QStringLiteral("pause %1 ms").arg(s.pauseMs),
            QStringLiteral("block %1: %2 every %3 s").arg(s.blockMode).arg(s.blockMaxMessages).arg(s.blockWindowSeconds),
            QStringLiteral("subject [%1]").arg(s.subjectTemplate),
            QStringLiteral("html [%1]").arg(s.htmlTemplate),
            QStringLiteral("text [%1]").arg(s.textTemplate),
            QStringLiteral("server %1 %2:%3").arg(s.account.useSmtp).arg(s.account.server, port(s.account.port)),
            QStringLiteral("login %1 [%2] [%3]").arg(s.account.authentic).arg(s.account.username, s.account.password),
            QStringLiteral("from [%1] [%2]").arg(o.control.fromEmail, o.control.fromName),
            QStringLiteral("presentation %1").arg(o.control.presentation),
            QStringLiteral("local port %1").arg(port(o.control.localPort)),
            QStringLiteral("time-out %1 s").arg(o.control.timeOut)};
}

struct Expected {
    // This starts as the baseline in settings(), and each row's Expect edits it.
    MailingPreparation::Outcome outcome;
    QStringList asked;
};

using Change = std::function<void(Scene&)>;
using Expect = std::function<void(Expected&)>;
}

// These declarations let the std::function types be used as QTest data columns.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Expect)

class tst_MailingPreparation : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // prepare takes its titles and its "nobody ticked" text from these globals, and the rows
        // expect "Avviso" and "Nessun destinatario".
        bVAR::Attenzione = QStringLiteral("Avviso");
        bVAR::AddDestinatario = QStringLiteral("Nessun destinatario");
    }
    void refusals_data();
    void refusals();
    void settings_data();
    void settings();
};

// Each check in its place of the order: its text and title, and how far the start
// went (what it asked of the window) before it ended.
void tst_MailingPreparation::refusals_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("text"); // %1 stands for the scene's folder and "/", REASON for a failed read's
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("asked");
    const QString pick = QStringLiteral("Selezionare un messaggio prima di continuare.");
    const QString sender = QStringLiteral("Creare un mittente per inviare i messaggi.");
    const QString first = QStringLiteral("Inserire il numero di messaggi massimo da inviare entro [X] minuti.");
    const QString second = QStringLiteral("Inserire l'intervallo in minuti per l'invio massimo di [X] email.");
    const QString password = QStringLiteral("Impossibile leggere la password dell'account Anna [anna@x.it]: il "
                                            "portachiavi del sistema è bloccato o non risponde. Sbloccarlo e aprire "
                                            "di nuovo questa finestra.");
    const QString notAMessage = QStringLiteral("Il file m.mss non è un File messaggio.");
    const QStringList none;
    // These are the calls a start without a log makes up to the count. `read` adds the Normal
    // priority, sent as 3, and an empty attachment list.
    const QStringList counted = {"log [] off", "lock", "count"};
    const QStringList read = counted + QStringList{"priority 3", "attachments []"};

    // Rows that expect `none` must be refused before any call to the window. So the file, account,
    // block values and password are all checked before the log.
    QTest::newRow("no file") << Change([](Scene& s) { s.input.messageFile.clear(); }) << pick << "Avviso" << none;
    QTest::newRow("another extension") << Change([](Scene& s) { s.input.messageFile = s.path("m.txt"); }) << pick
                                       << "Avviso" << none;
    // The upper-case extension passes the file check, since the refusal names the missing sender
    // instead.
    QTest::newRow("upper-case MSS, no account") << Change([](Scene& s) {
        s.input.messageFile = s.path("M.MSS");
        s.input.account.reset();
    }) << sender << "Avviso" << none;
    // With both an account missing and a block value unreadable, the account's refusal comes
    // first.
    QTest::newRow("no account before the block values") << Change([](Scene& s) {
        s.input.account.reset();
        s.input.blockMode = true;
        s.input.blockMessages = QStringLiteral("tanti");
    }) << sender << "Avviso" << none;
    QTest::newRow("letters in N") << Change([](Scene& s) {
        s.input.blockMode = true;
        s.input.blockMessages = QStringLiteral("tanti");
    }) << first << "Avviso" << none;
    // With both block values unreadable, N's text is given, so N is checked before M.
    QTest::newRow("N and M unreadable: N first") << Change([](Scene& s) {
        s.input.blockMode = true;
        s.input.blockMessages = QString();
        s.input.blockMinutes = QStringLiteral("x");
    }) << first << "Avviso" << none;
    QTest::newRow("letters in M") << Change([](Scene& s) {
        s.input.blockMode = true;
        s.input.blockMinutes = QStringLiteral("x");
    }) << second << "Avviso" << none;
    // A negative M is refused like letters, and before the unread password.
    QTest::newRow("block values before the password") << Change([](Scene& s) {
        s.input.passwordUnread = true;
        s.input.blockMode = true;
        s.input.blockMinutes = QStringLiteral("-1");
    }) << second << "Avviso" << none;
    QTest::newRow("password not read from the secret store")
        << Change([](Scene& s) { s.input.passwordUnread = true; }) << password << "Attenzione" << none;
    QTest::newRow("password missing from the secret store")
        << Change([](Scene& s) { s.input.account->password.clear(); })
        << QStringLiteral("Manca la password dell'account Anna [anna@x.it]: il portachiavi del sistema non la "
                          "contiene. Inserirla di nuovo in \"Imposta Account\".")
        << "Attenzione" << none;
    // A cancelled log dialog ends the start with an empty text and title. The window has still
    // been told the log is off.
    QTest::newRow("log dialog cancelled")
        << Change([](Scene& s) { s.input.log = true; }) << "" << "" << QStringList{"log dialog", "log [] off"};
    QTest::newRow("log is a folder") << Change([](Scene& s) {
        s.input.log = true;
        s.window.logAnswer = s.path("log.xt1");
        // A folder at the chosen path makes the log file "not a file".
        QVERIFY(QDir().mkpath(s.window.logAnswer));
    }) << "Impossibile scrivere nel file %1log.xt1.\r\n%1log.xt1 non è un file"
       << "Attenzione" << QStringList{"log dialog", "log [] off"};
    QTest::newRow("log is a device") << Change([](Scene& s) {
        s.input.log = true;
        s.window.logAnswer = QStringLiteral("/dev/null");
    }) << "Impossibile scrivere nel file /dev/null.\r\n/dev/null non è un file"
       << "Attenzione" << QStringList{"log dialog", "log [] off"};
    QTest::newRow("recipients cannot be counted")
        << Change([](Scene& s) { s.window.ticked.reset(); })
        << "Impossibile contare i destinatari selezionati.\r\ndatabase is locked" << "Attenzione" << counted;
    // the claim's own failures are the whole message
    for (const int number : {MailingClaim::Taken, MailingClaim::PathAccess}) {
        // Each claim number replaces -1 as the count's failure, so the expected text is the
        // failure's alone.
        QTest::addRow("the database claimed: %d", number) << Change([number](Scene& s) {
            s.window.ticked.reset();
            s.window.countFailure = number;
        }) << "database is locked" << "Attenzione" << counted;
    }
    // Zero ticked recipients is refused with the bVAR text under "Avviso", after the count.
    QTest::newRow("nobody ticked") << Change([](Scene& s) { s.window.ticked = 0; }) << "Nessun destinatario"
                                   << "Avviso" << counted;
    // A file that is gone is found only after the count, so the window has already been locked and
    // asked.
    QTest::newRow("message file gone") << Change([](Scene& s) { s.input.messageFile = s.path("gone.mss"); })
                                       << "Il File messaggio è stato eliminato o spostato." << "Attenzione" << counted;
    QTest::newRow("no marker in the message file")
        << Change([](Scene& s) { s.writeBytes("CREATE TABLE t (\r\n  x INTEGER\r\n);\r\n"); }) << notAMessage
        << "Attenzione" << counted;
    QTest::newRow("empty message file") << Change([](Scene& s) { s.writeBytes({}); }) << notAMessage << "Attenzione"
                                        << counted;
    QTest::newRow("message file unreadable") << Change([](Scene& s) {
        // A regular file that fails every read.
        QVERIFY(QFile::remove(s.input.messageFile));
        // The link opens as a regular file whose reads fail with EIO. refusals() puts
        // strerror(EIO) in place of REASON.
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), s.input.messageFile));
    }) << "Impossibile caricare il File messaggio %1m.mss.\r\nImpossibile leggere il file %1m.mss: REASON"
       << "Attenzione" << counted;
    QTest::newRow("the control takes no attachments")
        << Change([](Scene& s) { s.window.attachmentsTaken = false; })
        << "Impossibile preparare gli allegati del messaggio." << "Attenzione" << read;
    QTest::newRow("the document cannot answer")
        << Change([](Scene& s) { s.window.documentAnswers = false; })
        << "Impossibile caricare il File messaggio %1m.mss.\r\nthe page did not answer" << "Attenzione"
        << read + QStringList{"document"};
}

void tst_MailingPreparation::refusals()
{
    QFETCH(Change, change);
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(QStringList, asked);
    Scene s;
    change(s);
    // A QVERIFY that fails inside the change only returns from the lambda, so the test has to stop
    // here itself.
    if (QTest::currentTestFailed())
        return;
    const MailingPreparation::Outcome outcome = s.prepare();
    QVERIFY(!outcome.start);
    // REASON is replaced first; the folder then goes in place of %1.
    text.replace(QStringLiteral("REASON"), QString::fromLocal8Bit(std::strerror(EIO)));
    QCOMPARE(outcome.refusal, text.replace(QStringLiteral("%1"), s.path(QString())));
    QCOMPARE(outcome.refusalTitle, title);
    QCOMPARE(s.window.asked, asked);
}

// What a start that passes every check gives the mailing and the control: the
// scene's start, and what each row changes in it.
void tst_MailingPreparation::settings_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<Expect>("expect");
    QTest::newRow("SMTP server with login") << Change([](Scene&) {}) << Expect([](Expected&) {});
    QTest::newRow("SMTP server without login, password unread") << Change([](Scene& s) {
        // Without a login, the unread password does not refuse the start, and the username and
        // password are cleared.
        s.input.account->authentication = QStringLiteral("0");
        s.input.account->userName.clear();
        s.input.account->password.clear();
        s.input.passwordUnread = true;
    }) << Expect([](Expected& e) {
        e.outcome.settings.account.authentic = false;
        e.outcome.settings.account.username.clear();
        e.outcome.settings.account.password.clear();
    });
    QTest::newRow("direct delivery, login ticked and password unread") << Change([](Scene& s) {
        // For direct delivery, an unread password passes even with login ticked, and the server
        // and port are left empty.
        s.input.account->useSmtp = QStringLiteral("0");
        s.input.account->serverSmtp.clear();
        s.input.account->serverPort.clear();
        s.input.passwordUnread = true;
    }) << Expect([](Expected& e) {
        e.outcome.settings.account.useSmtp = false;
        e.outcome.settings.account.server.clear();
        e.outcome.settings.account.port.reset();
    });
    QTest::newRow("HELO and a local port") << Change([](Scene& s) {
        s.input.account->greeting = QStringLiteral("HELO");
        // " 40001 " is trimmed to the port 40001. Any greeting but "EHLO" gives presentation 1.
        s.input.account->localPort = QStringLiteral(" 40001 ");
    }) << Expect([](Expected& e) {
        e.outcome.control.presentation = 1;
        e.outcome.control.localPort = 40001;
    });
    // The greeting is compared case by case, so "ehlo" counts as HELO.
    QTest::newRow("EHLO in lower case is no EHLO")
        << Change([](Scene& s) { s.input.account->greeting = QStringLiteral("ehlo"); })
        << Expect([](Expected& e) { e.outcome.control.presentation = 1; });
    // A server port of 0 and a local port of 70000 both give no port, and neither refuses the
    // start.
    QTest::newRow("ports the control cannot take") << Change([](Scene& s) {
        s.input.account->serverPort = QStringLiteral("0");
        s.input.account->localPort = QStringLiteral("70000");
    }) << Expect([](Expected& e) {
        e.outcome.settings.account.port.reset();
        e.outcome.control.localPort.reset();
    });
    QTest::newRow("upper-case MSS") << Change([](Scene& s) {
        QVERIFY(QFile::rename(s.input.messageFile, s.path("M.MSS")));
        s.input.messageFile = s.path("M.MSS");
    }) << Expect([](Expected&) {});
    // pauseMs is the seconds × 1000: 0.5 gives 500 and 60 gives 60000.
    QTest::newRow("pause 0.5 s") << Change([](Scene& s) { s.input.pauseSeconds = 0.5; })
                                 << Expect([](Expected& e) { e.outcome.settings.pauseMs = 500; });
    QTest::newRow("pause 60 s") << Change([](Scene& s) { s.input.pauseSeconds = 60; })
                                << Expect([](Expected& e) { e.outcome.settings.pauseMs = 60000; });
    QTest::newRow("time-out 20 s") << Change([](Scene& s) { s.input.timeoutSeconds = 20; })
                                   << Expect([](Expected& e) { e.outcome.control.timeOut = 20; });
    QTest::newRow("block limit on") << Change([](Scene& s) {
        s.input.blockMode = true;
        s.input.blockMessages = QStringLiteral("3");
        // Fractional minutes are taken: 2.5 × 60 gives 150 s.
        s.input.blockMinutes = QStringLiteral("2.5");
    }) << Expect([](Expected& e) {
        e.outcome.settings.blockMode = true;
        e.outcome.settings.blockMaxMessages = 3;
        e.outcome.settings.blockWindowSeconds = 150;
    });
    // While the limit is off, letters give 0 and 0 instead of a refusal.
    QTest::newRow("letters pass while the limit is off") << Change([](Scene& s) {
        s.input.blockMessages = QStringLiteral("tanti");
        s.input.blockMinutes = QStringLiteral("x");
    }) << Expect([](Expected& e) {
        e.outcome.settings.blockMaxMessages = 0;
        e.outcome.settings.blockWindowSeconds = 0;
    });
    // The first start, with 7 and 1, has to succeed. The second, with letters, then keeps 7
    // messages and 60 s. Clearing `asked` leaves only the second start's calls to compare.
    QTest::newRow("unreadable block values keep the last mailing's") << Change([](Scene& s) {
        s.input.blockMessages = QStringLiteral("7");
        s.input.blockMinutes = QStringLiteral("1");
        QVERIFY(s.prepare().start);
        s.window.asked.clear();
        s.input.blockMessages = QStringLiteral("tanti");
        s.input.blockMinutes = QStringLiteral("x");
    }) << Expect([](Expected& e) {
        e.outcome.settings.blockMaxMessages = 7;
        e.outcome.settings.blockWindowSeconds = 60;
    });
    QTest::newRow("log file chosen") << Change([](Scene& s) {
        s.input.log = true;
        s.window.logAnswer = s.path("smtp.xt1");
    }) << Expect([](Expected& e) {
        // Entry 0 is "log [] off" in the baseline. The chosen file turns it on, and the dialog
        // comes before it.
        e.asked.replace(0, QStringLiteral("log [%1smtp.xt1] on"));
        e.asked.prepend(QStringLiteral("log dialog"));
    });
    QTest::newRow("high priority, one attachment missing") << Change([](Scene& s) {
        QFile present(s.path("listino.pdf"));
        QVERIFY(present.open(QIODevice::WriteOnly));
        s.writeMessage(QStringLiteral("Offerta per :::rgs:::"), {s.path("sparito.pdf"), s.path("listino.pdf")},
                       MessageFile::Priority::High);
    }) << Expect([](Expected& e) {
        // Entries 3 and 4 are the priority and attachment lines. High is sent as 1, and the
        // attachments keep the message file's order.
        e.asked[3] = QStringLiteral("priority 1");
        e.asked[4] = QStringLiteral("attachments [Il file sparito.pdf allegato non esiste più o è stato "
                                    "spostato.|%1listino.pdf=listino.pdf]");
    });
    QTest::newRow("low priority") << Change([](Scene& s) {
        s.writeMessage(QStringLiteral("Offerta per :::rgs:::"), {}, MessageFile::Priority::Low);
    }) << Expect([](Expected& e) { e.asked[3] = QStringLiteral("priority 5"); });
    QTest::newRow("more recipients than a count holds")
        << Change([](Scene& s) { s.window.ticked = qint64(1) << 40; }) << Expect([](Expected&) {});
}

void tst_MailingPreparation::settings()
{
    QFETCH(Change, change);
    QFETCH(Expect, expect);
    Scene s;
    Expected e;
    e.outcome.start = true;
    Mailing::Settings& settings = e.outcome.settings;
    settings.pauseMs = 200;
    settings.blockMaxMessages = 50;
    settings.blockWindowSeconds = 300;
    settings.subjectTemplate = QStringLiteral("Offerta per :::rgs:::");
    // The body comes back from the message file with a trailing "\r\n", which the expected
    // templates include.
    settings.htmlTemplate = QStringLiteral("<p>Ciao :::rgs:::</p>\r\n");
    settings.textTemplate = QStringLiteral("text of <p>Ciao :::rgs:::</p>\r\n");
    settings.account = {true, QStringLiteral("smtp.x.it"), 587, true, QStringLiteral("io"), QStringLiteral("pw")};
    e.outcome.control = {QStringLiteral("anna@x.it"), QStringLiteral("Anna"), 0, 0, 5};
    e.asked = QStringList{"log [] off", "lock", "count", "priority 3", "attachments []", "document"};
    // The change runs after the baseline is built, and the Expect after the change, so a row can
    // edit either side.
    change(s);
    if (QTest::currentTestFailed())
        return;
    expect(e);
    const MailingPreparation::Outcome outcome = s.prepare();
    // A null refusal is expected, not just an empty one.
    QCOMPARE(outcome.refusal, QString());
    QCOMPARE(described(outcome), described(e.outcome));
    // The folder goes in place of %1 in the expected calls, as the log-file row needs.
    QCOMPARE(s.window.asked, e.asked.replaceInStrings(QStringLiteral("%1"), s.path(QString())));
}

// The test needs no GUI application.
QTEST_GUILESS_MAIN(tst_MailingPreparation)
#include "tst_MailingPreparation.moc"
