/*
 * Checks how Quillet reads the server's side of the dialogue, using a scripted server that gives
 * chosen answers to chosen commands: split into chunks, delayed, silent or followed by a close.
 * The server records the commands, lines and data it receives and how many connections it accepts.
 * ScriptedSend bundles one such server, one Quillet configured against it with a 2-second TimeOut,
 * and an EventLog, and times one Send. apply() lets a single data column name an attachment, a
 * scripted reply or a property. Further tests cover refusals before connecting, the From header
 * and envelope, failure logging, a fixed local port, re-entry and Progress.
 */
#include "EventLog.h"
#include "Quillet.h"
#include "ScriptedSmtpServer.h"
#include "SmtpTestServer.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Lets Answer be used as a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(ScriptedSmtpServer::Answer)

// How the dialogue takes the server's replies: whole replies however they arrive, a
// failure at once on a refusal or a close, the time-out only for silence.
class tst_SendReplies : public QObject {
    Q_OBJECT
private:
    // A port that nothing listens on now.
    static quint16 freePort(QHostAddress::SpecialAddress address)
    {
        // Port 0 asks the system for a free port, which is read and then released when probe is
        // destroyed on return; 0 comes back if listening fails.
        QTcpServer probe;
        return probe.listen(address, 0) ? probe.serverPort() : 0;
    }
    // A 2-second TimeOut keeps silence rows short. The body's first line starts with a dot and
    // must arrive stuffed as ".." in the message data.
    static void configure(Quillet& q, quint16 port)
    {
        q.InitProperties();
        q.setServerSMTP(QStringLiteral("127.0.0.1"));
        q.setServerPort(port);
        q.setTimeOut(2);
        q.setFromEmail(QStringLiteral("me@example.org"));
        q.setMailToEmail(QStringLiteral("you@example.org"));
        q.setBodyTXT(QStringLiteral(".prima riga col punto\r\nseconda"));
    }
    using Answer = ScriptedSmtpServer::Answer;
    // One send against a scripted server that gives `answer` to `key`: its events, its length.
    struct ScriptedSend {
        // The answer is set before configure; server and q are both already built at this point,
        // since they are declared ahead of events.
        ScriptedSend(const QByteArray& key, const Answer& answer)
        {
            server.answer(key, answer);
            configure(q, server.port());
        }
        // Times the whole Send into ms, from the call until it returns.
        void send()
        {
            QElapsedTimer clock;
            clock.start();
            q.Send();
            ms = clock.elapsed();
        }
        // Declaration order matters: server and q are built before events, which takes &q, and
        // events is destroyed first.
        ScriptedSmtpServer server;
        Quillet q;
        EventLog events{&q};
        qint64 ms = 0;
    };
    // What a row names: an attachment's path, the server's answer to a command (in capitals;
    // empty for silence), or a property's value.
    static void apply(Quillet& q, ScriptedSmtpServer& server, const QString& what, const QString& value)
    {
        // The lower-case name attachment is tested first, so it is never taken for a command.
        if (what == u"attachment")
            q.Attachments()->Add(value, QStringLiteral("a.bin"));
        else if (what == what.toUpper())
            server.answer(what.toLatin1(), value.isEmpty() ? Answer{} : Answer{{value.toLatin1() + "\r\n"}});
        else
            q.setProperty(what.toLatin1(), value);
    }

private slots:
    void replies_data()
    {
        // key is the command answered (or greeting, or "." for the end of data); then the answer's
        // chunks, the exact outcome, an upper bound in ms, and the commands the server must have
        // seen in order.
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("maxMs");
        QTest::addColumn<QByteArrayList>("commands");
        const QByteArrayList full{"EHLO", "MAIL", "RCPT", "DATA", "QUIT"};
        // One reply written in two pieces must be joined before it is read.
        QTest::newRow("greeting split in two") << QByteArray("greeting") << Answer{{"22", "0 ready\r\n"}} << "Sent" << 1500 << full;
        QTest::newRow("multi-line EHLO line by line")
            << QByteArray("EHLO") << Answer{{"250-one\r\n", "250-two\r\n", "250 three\r\n"}} << "Sent" << 1500 << full;
        // The acceptance split three ways, in the middle of the code and of the text.
        QTest::newRow("acceptance split mid-line") << QByteArray(".") << Answer{{"25", "0 qu", "eued\r\n"}} << "Sent" << 1500 << full;
        // A 502 or 500 to EHLO leads to HELO, and the send goes on to completion.
        QTest::newRow("EHLO unknown: HELO") << QByteArray("EHLO") << Answer{{"502 not implemented\r\n"}} << "Sent" << 1500
                                            << QByteArrayList{"EHLO", "HELO", "MAIL", "RCPT", "DATA", "QUIT"};
        QTest::newRow("EHLO refused: HELO") << QByteArray("EHLO") << Answer{{"500 what\r\n"}} << "Sent" << 1500
                                            << QByteArrayList{"EHLO", "HELO", "MAIL", "RCPT", "DATA", "QUIT"};
        // No greeting at all: 999 after the 2-second TimeOut, so replies() also requires at least
        // 2000 ms.
        QTest::newRow("silent greeting") << QByteArray("greeting") << Answer{} << "xError 999 TimeOut scaduto." << 3000
                                         << QByteArrayList{};
        // A close must end the send at once, well under the TimeOut, with only EHLO and MAIL sent.
        QTest::newRow("close after MAIL FROM") << QByteArray("MAIL") << Answer{{}, true}
                                               << "xError 10053 Connection closed by the server" << 1000
                                               << QByteArrayList{"EHLO", "MAIL"};
        QTest::newRow("421 to RCPT") << QByteArray("RCPT") << Answer{{"421 4.3.2 shutting down\r\n"}, true}
                                     << "xError 421 4.3.2 shutting down" << 1000 << QByteArrayList{"EHLO", "MAIL", "RCPT"};
        QTest::newRow("452 to MAIL") << QByteArray("MAIL") << Answer{{"452 too many\r\n"}} << "xError 452 too many" << 1000
                                     << QByteArrayList{"EHLO", "MAIL"};
        // The texts of a multi-line reply are joined with a space: "no such" and "user" give "no
        // such user".
        QTest::newRow("multi-line refusal") << QByteArray("RCPT") << Answer{{"550-no such\r\n550 user\r\n"}}
                                            << "xError 550 no such user" << 1000 << QByteArrayList{"EHLO", "MAIL", "RCPT"};
        // A code with no text leaves the text empty after the space.
        QTest::newRow("bare refusal code") << QByteArray("DATA") << Answer{{"554\r\n"}} << "xError 554 " << 1000
                                           << QByteArrayList{"EHLO", "MAIL", "RCPT", "DATA"};
        // A line without three digits is no reply, whatever number it starts with.
        QTest::newRow("signed code to MAIL") << QByteArray("MAIL") << Answer{{"-54 no\r\n"}} << "xError 9970 Malformed reply: -54 no" << 1000
                                             << QByteArrayList{"EHLO", "MAIL"};
        QTest::newRow("message refused") << QByteArray(".") << Answer{{"554 5.7.1 spam\r\n"}} << "xError 554 5.7.1 spam"
                                         << 1000 << QByteArrayList{"EHLO", "MAIL", "RCPT", "DATA"};
        // 2000 continuation lines of 66 bytes each, 132000 bytes, never ending the reply.
        QByteArray endless;
        for (int i = 0; i < 2000; ++i)
            endless += "250-" + QByteArray(60, 'x') + "\r\n";
        QTest::newRow("endless multi-line reply") << QByteArray("EHLO") << Answer{{endless}}
                                                  << "xError 10050 The server sent more than any reply holds" << 1500
                                                  << QByteArrayList{"EHLO"};
        // The greeting followed by 500 complete replies that nothing asked for, 4011 bytes in all.
        QByteArray flood = "220 ready\r\n";
        for (int i = 0; i < 500; ++i)
            flood += "250 ok\r\n";
        QTest::newRow("flood of replies") << QByteArray("greeting") << Answer{{flood}}
                                          << "xError 10050 The server sent more than any reply holds" << 1500
                                          << QByteArrayList{};
        // Lines that are no reply count against the same limits as replies.
        QTest::newRow("flood of bare line ends during the message")
            << QByteArray("DATA") << Answer{{"354 go ahead\r\n" + QByteArray(1024 * 1024, '\n')}}
            << "xError 10050 The server sent more than any reply holds" << 1500
            << QByteArrayList{"EHLO", "MAIL", "RCPT", "DATA"};
        // 200000 copies of a 7-byte line, 1.4 MB with no code.
        QTest::newRow("flood of text without a code")
            << QByteArray("MAIL") << Answer{{QByteArray("hello\r\n").repeated(200000)}}
            << "xError 10050 The server sent more than any reply holds" << 1500 << QByteArrayList{"EHLO", "MAIL"};
        // What is no reply fails the send with a number of its own, never 0.
        QTest::newRow("HTTP banner") << QByteArray("greeting") << Answer{{"HTTP/1.1 400 Bad Request\r\n"}}
                                     << "xError 9970 Malformed reply: HTTP/1.1 400 Bad Request" << 1000 << QByteArrayList{};
        QTest::newRow("text without a code") << QByteArray("MAIL") << Answer{{"sender ok\r\n"}}
                                             << "xError 9970 Malformed reply: sender ok" << 1000
                                             << QByteArrayList{"EHLO", "MAIL"};
        // A lone LF is an empty line, so nothing follows "Malformed reply: ".
        QTest::newRow("bare line end") << QByteArray("RCPT") << Answer{{"\n"}} << "xError 9970 Malformed reply: " << 1000
                                       << QByteArrayList{"EHLO", "MAIL", "RCPT"};
        // The lines of one reply carry one code.
        QTest::newRow("multi-line reply, codes differ") << QByteArray("RCPT") << Answer{{"550-no\r\n250 ok\r\n"}}
                                                        << "xError 9970 Malformed reply: 550-no 250 ok" << 1000
                                                        << QByteArrayList{"EHLO", "MAIL", "RCPT"};
        // A reply while the message is being sent is out of its turn: never the outcome.
        QTest::newRow("acceptance with the 354") << QByteArray("DATA") << Answer{{"354 go ahead\r\n250 queued\r\n"}}
                                                 << "xError 9970 Reply out of turn: 250 queued" << 1000
                                                 << QByteArrayList{"EHLO", "MAIL", "RCPT", "DATA"};
        // A refusal arriving with the 354 is the outcome itself, not a malformed reply.
        QTest::newRow("refusal with the 354") << QByteArray("DATA") << Answer{{"354 go ahead\r\n554 no thanks\r\n"}}
                                              << "xError 554 no thanks" << 1000
                                              << QByteArrayList{"EHLO", "MAIL", "RCPT", "DATA"};
    }
    void replies()
    {
        QFETCH(QByteArray, key);
        QFETCH(Answer, answer);
        QFETCH(QString, outcome);
        QFETCH(int, maxMs);
        QFETCH(QByteArrayList, commands);
        ScriptedSend s(key, answer);
        s.send();
        QVERIFY2(s.events.endedOnce(), qPrintable(s.events.lines.join(u'|')));
        QCOMPARE(s.events.outcomes(), QStringList{outcome});
        // The elapsed time shows on failure; bounds of 1000 ms rule out waiting on the 2-second
        // TimeOut.
        QVERIFY2(s.ms < maxMs, qPrintable(QString::number(s.ms)));
        if (outcome.startsWith(u"xError 999"))
            QVERIFY(s.ms >= 2000);
        QCOMPARE(s.server.commands, commands);
        if (outcome == u"Sent")
            QVERIFY(s.server.data.contains("\r\n\r\n..prima riga col punto\r\nseconda\r\n"));
    }

    // A 250 to the end of the data, read in its turn, is the acceptance: Progress 100 and
    // Sent at once, before QUIT goes out; then the goodbye, whose reply or silence or close
    // takes nothing back and raises nothing more, not even DataArrival.
    void acceptanceStands_data()
    {
        // toEnd is the answer to the end of data and toQuit the answer to QUIT.
        QTest::addColumn<Answer>("toEnd");
        QTest::addColumn<Answer>("toQuit");
        QTest::addColumn<int>("maxMs");
        const Answer accepted{{"250 queued\r\n"}};
        // The goodbye reply, followed by the server closing the connection.
        const Answer bye{{"221 bye\r\n"}, true};
        QTest::newRow("221 to QUIT") << accepted << bye << 1000;
        // A 421 in the same packet as the 250, or arriving later, must not undo the acceptance.
        QTest::newRow("421 in the packet of the 250") << Answer{{"250 queued\r\n421 closing\r\n"}} << bye << 1000;
        QTest::newRow("421 after the 250") << Answer{{"250 queued\r\n", "421 closing\r\n"}} << Answer{} << 1000;
        QTest::newRow("500 to QUIT") << accepted << Answer{{"500 what\r\n"}} << 1000;
        QTest::newRow("250 to QUIT") << accepted << Answer{{"250 ok\r\n"}} << 1000;
        // Silence to QUIT may last the 2-second TimeOut, hence the 3000 ms bound.
        QTest::newRow("no reply to QUIT") << accepted << Answer{} << 3000;
        QTest::newRow("close instead of a reply to QUIT") << accepted << Answer{{}, true} << 1000;
        QTest::newRow("close after the 250") << Answer{{"250 queued\r\n"}, true} << Answer{} << 1000;
    }
    void acceptanceStands()
    {
        QFETCH(Answer, toEnd);
        QFETCH(Answer, toQuit);
        QFETCH(int, maxMs);
        ScriptedSmtpServer server;
        server.answer(".", toEnd);
        server.answer("QUIT", toQuit);
        Quillet q;
        configure(q, server.port());
        EventLog events(&q);
        QByteArrayList commandsAtSent;
        qsizetype arrivalsAtSent = -1;
        // Snapshot at Sent: the commands so far and the number of DataArrival events.
        connect(&q, &Quillet::Sent, this, [&] {
            commandsAtSent = server.commands;
            arrivalsAtSent = events.arrivals.size();
        });
        QElapsedTimer clock;
        clock.start();
        q.Send();
        const qint64 ms = clock.elapsed();
        QVERIFY2(events.endedOnce(), qPrintable(events.lines.join(u'|')));
        QCOMPARE(events.outcomes(), QStringList{QStringLiteral("Sent")});
        // QUIT has not been sent yet when Sent is raised.
        QCOMPARE(commandsAtSent, (QByteArrayList{"EHLO", "MAIL", "RCPT", "DATA"}));
        // No DataArrival follows Sent, whatever the server does after the acceptance.
        QCOMPARE(events.arrivals.size(), arrivalsAtSent);
        QVERIFY2(ms < maxMs, qPrintable(QString::number(ms)));
        QVERIFY(server.data.contains("\r\n\r\n..prima riga col punto\r\nseconda\r\n"));
    }

    // TimeOut is the wait for every reply but the answer to the end of the message, which a
    // server may give late (it checks what it got first): a time-out there would fail a
    // message that the server delivers. That wait lasts at least a minute; a refusal or a
    // close still ends it when it comes, and a stop asked during it stops nothing.
    void lateReplies_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<int>("stopMs"); // StopSends this long after the start; 0: none
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("minMs");
        QTest::addColumn<int>("maxMs");
        constexpr int late = 3000; // TimeOut is 1 s
        // after() scripts text that the server writes late ms after the command, with no close.
        const auto after = [](const QByteArray& text) { return Answer{{text}, false, false, late}; };
        QTest::newRow("acceptance of the message after TimeOut")
            << QByteArray(".") << after("250 queued\r\n") << 0 << "Sent" << late << late + 1000;
        // StopSends at 1.5 seconds falls inside the long wait for the end-of-data answer and must
        // not stop it.
        QTest::newRow("acceptance after TimeOut, a stop asked meanwhile")
            << QByteArray(".") << after("250 queued\r\n") << 1500 << "Sent" << late << late + 1000;
        QTest::newRow("refusal of the message after TimeOut")
            << QByteArray(".") << after("451 4.3.0 try again later\r\n") << 0 << "xError 451 4.3.0 try again later"
            << late << late + 1000;
        QTest::newRow("close instead of the answer after TimeOut")
            << QByteArray(".") << Answer{{}, true, false, late} << 0 << "xError 10053 Connection closed by the server"
            << late << late + 1000;
        // A late reply to MAIL or RCPT fails at the 1-second TimeOut, between 1 and 2 seconds in.
        QTest::newRow("reply to MAIL after TimeOut")
            << QByteArray("MAIL") << after("250 sender ok\r\n") << 0 << "xError 999 TimeOut scaduto." << 1000 << 2000;
        QTest::newRow("reply to RCPT after TimeOut")
            << QByteArray("RCPT") << after("250 recipient ok\r\n") << 0 << "xError 999 TimeOut scaduto." << 1000 << 2000;
    }
    void lateReplies()
    {
        QFETCH(QByteArray, key);
        QFETCH(Answer, answer);
        QFETCH(int, stopMs);
        QFETCH(QString, outcome);
        QFETCH(int, minMs);
        QFETCH(int, maxMs);
        ScriptedSend s(key, answer);
        // Overrides the 2 seconds set by configure, so the 3-second delay exceeds the TimeOut.
        s.q.setTimeOut(1);
        QTemporaryDir dir;
        s.q.setLogWrite(true);
        s.q.setLogFile(dir.filePath(QStringLiteral("smtp.xt1")));
        bool stopped = false;
        // The timer has &s.q as context, so it cannot fire after the Quillet is gone.
        if (stopMs > 0)
            QTimer::singleShot(stopMs, &s.q, [&] {
                s.q.StopSends();
                stopped = true;
            });
        s.send();
        QVERIFY2(s.events.endedOnce(), qPrintable(s.events.lines.join(u'|')));
        QCOMPARE(s.events.outcomes(), QStringList{outcome});
        QVERIFY2(s.ms >= minMs && s.ms < maxMs, qPrintable(QString::number(s.ms)));
        // The stop must actually have been asked during the send in that row.
        QCOMPARE(stopped, stopMs > 0);
        if (outcome != u"Sent")
            return;
        QCOMPARE(s.server.commands, (QByteArrayList{"EHLO", "MAIL", "RCPT", "DATA", "QUIT"}));
        QFile log(s.q.LogFile());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray logged = log.readAll();
        // The log holds the end of data as its own [tx] entry, then the late 250, and no [error]
        // line.
        QVERIFY2(logged.contains(" [tx] \r\n.\r\nSMTP: ") && logged.contains(" [rx] 250 queued\r\n") &&
                     !logged.contains("[error]"),
                 logged.constData());
    }

    // What the server sent in the clear behind its 220 to STARTTLS is dropped: over TLS,
    // only what comes through TLS answers the commands.
    void startTlsDropsClearText()
    {
        const TestCertificate cert;
        QVERIFY(cert.isValid());
        ScriptedSmtpServer server;
        server.useCertificate(cert.certPath(), cert.keyPath());
        // EHLO offers STARTTLS, so the client upgrades before authenticating.
        server.answer("EHLO", {{"250-scripted\r\n250 STARTTLS\r\n"}});
        // 220 plus an extra 250 line written in the same clear-text chunk.
        server.answer("STARTTLS", {{"220 go ahead\r\n250 injected in the clear\r\n"}, false, true});
        // Each key that follows is the base64 line the client sends; the answers move AUTH LOGIN
        // on to 235.
        server.answer("AUTH", {{"334 VXNlcm5hbWU6\r\n"}});
        server.answer("DQ==", {{"334 UGFzc3dvcmQ6\r\n"}}); // "u"
        server.answer("CA==", {{"235 welcome\r\n"}});      // "p"
        // Trust is withdrawn right after Send, before any check can return early.
        cert.trust(true);
        Quillet q;
        configure(q, server.port());
        q.setAuthentic(true);
        q.setUsername(QStringLiteral("u"));
        q.setPassword(QStringLiteral("p"));
        EventLog events(&q);
        q.Send();
        cert.trust(false);
        QCOMPARE(events.outcomes(), QStringList{QStringLiteral("Sent")});
        // A second EHLO after STARTTLS, then the full dialogue; the injected 250 answers none of
        // it.
        QCOMPARE(server.commands, (QByteArrayList{"EHLO", "STARTTLS", "EHLO", "AUTH", "DQ==", "CA==", "MAIL", "RCPT", "DATA", "QUIT"}));
    }

    // A server that answers 250 right after 354, or while the message is still coming, and
    // refuses the message at its end: the early acceptance is no outcome, whichever way it
    // arrives.
    void earlyAcceptanceIsNoOutcome_data()
    {
        // chunks answer DATA; atFirstDataLine, if set, is sent when the first line of message data
        // arrives. attachmentBytes makes the message large.
        QTest::addColumn<QByteArrayList>("chunks");
        QTest::addColumn<QByteArrayList>("atFirstDataLine");
        QTest::addColumn<int>("attachmentBytes");
        QTest::newRow("together") << QByteArrayList{"354 go ahead\r\n250 ok\r\n"} << QByteArrayList{} << 0;
        QTest::newRow("apart, short message") << QByteArrayList{"354 go ahead\r\n", "250 ok\r\n"}
                                              << QByteArrayList{} << 0;
        // 8 MiB of attachment, so the 250 arrives while the message is still going out.
        QTest::newRow("while a long message is sent") << QByteArrayList{"354 go ahead\r\n"}
                                                      << QByteArrayList{"250 ok\r\n"} << 8 * 1024 * 1024;
    }
    void earlyAcceptanceIsNoOutcome()
    {
        QFETCH(QByteArrayList, chunks);
        QFETCH(QByteArrayList, atFirstDataLine);
        QFETCH(int, attachmentBytes);
        ScriptedSmtpServer server;
        server.answer("DATA", {chunks});
        // The lower-case key data scripts the answer given at the first data line.
        if (!atFirstDataLine.isEmpty())
            server.answer("data", {atFirstDataLine});
        // The end of data is refused in every row.
        server.answer(".", {{"554 5.7.1 refused\r\n"}});
        Quillet q;
        configure(q, server.port());
        QTemporaryDir dir;
        if (attachmentBytes > 0) {
            QFile file(dir.filePath(QStringLiteral("big.bin")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(attachmentBytes, 'x'));
            file.close();
            q.Attachments()->Add(file.fileName(), QStringLiteral("big.bin"));
        }
        EventLog events(&q);
        q.Send();
        QVERIFY2(events.endedOnce(), qPrintable(events.lines.join(u'|')));
        const QString outcome = events.outcomes().first();
        // Either the 554 refusal or the out-of-turn error is accepted; Sent never is.
        QVERIFY2(outcome.startsWith(QLatin1String("xError 554 ")) || outcome.startsWith(QLatin1String("xError 9970 ")),
                 qPrintable(outcome));
    }

    // Every message has one From: the sender's own address, or the account's when it has none.
    void fromHeader_data()
    {
        QTest::addColumn<QString>("fromEmail");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("fromName");
        QTest::addColumn<QByteArray>("from");
        // The columns are FromEmail, Email (the account), FromName and the exact From line
        // expected first.
        QTest::newRow("account only, with a name") << "" << "account@example.org" << "Mario"
                                                   << QByteArray("From: \"Mario\" <account@example.org>");
        QTest::newRow("account only") << "" << "account@example.org" << "" << QByteArray("From: <account@example.org>");
        QTest::newRow("both") << "me@example.org" << "account@example.org" << "Mario"
                              << QByteArray("From: \"Mario\" <me@example.org>");
        QTest::newRow("sender only") << "me@example.org" << "" << "" << QByteArray("From: <me@example.org>");
    }
    void fromHeader()
    {
        QFETCH(QString, fromEmail);
        QFETCH(QString, email);
        QFETCH(QString, fromName);
        QFETCH(QByteArray, from);
        ScriptedSmtpServer server;
        Quillet q;
        configure(q, server.port());
        q.setFromEmail(fromEmail);
        q.setEmail(email);
        q.setFromName(fromName);
        EventLog events(&q);
        q.Send();
        QCOMPARE(events.outcomes(), QStringList{QStringLiteral("Sent")});
        // The headers up to and including the CRLF that ends the last one; indexOf finds the blank
        // line and +2 keeps its first CRLF.
        const QByteArray headers = server.data.left(server.data.indexOf("\r\n\r\n") + 2);
        // Counts From: only at the start of a line, after a CRLF or at the very beginning.
        QCOMPARE(headers.count("\r\nFrom:") + (headers.startsWith("From:") ? 1 : 0), 1);
        // From must be the first header, in exactly the expected form.
        QVERIFY2(headers.startsWith(from + "\r\n"), headers.constData());
    }

    // Refused before any connection is made.
    void noConnection_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("number");
        QTest::newRow("From address with CR LF") << "FromEmail" << "me@example.org\r\nBcc: x@example.org" << 9967;
        // 1200 letters before the domain.
        QTest::newRow("From address too long") << "FromEmail" << QString(1200, u'a') + QStringLiteral("@example.org") << 9967;
        QTest::newRow("From address not ASCII") << "FromEmail" << QStringLiteral("jos\u00e9@example.org") << 9967;
        QTest::newRow("Reply-To with CR LF") << "ReplyTo" << "r@example.org\r\nX: y" << 9967;
        // 250 letters plus a 12-character domain, 262 characters.
        QTest::newRow("Reply-To too long") << "ReplyTo" << QString(250, u'r') + QStringLiteral("@example.org") << 9967;
        QTest::newRow("Reply-To not ASCII") << "ReplyTo" << QStringLiteral("r\u00e8@example.org") << 9967;
        // A comma would give two addresses where one is allowed.
        QTest::newRow("two recipients") << "MailToEmail" << "you@example.org,other@example.org" << 9967;
        QTest::newRow("comma in the account") << "Email" << "a@example.org,b@example.org" << 9967;
        QTest::newRow("comma in Reply-To") << "ReplyTo" << "a@example.org,b@example.org" << 9967;
        QTest::newRow("recipient with CR LF") << "MailToEmail" << "you@example.org\r\nDATA" << 9967;
        QTest::newRow("recipient with control") << "MailToEmail" << QStringLiteral("you@example.org\x01") << 9967;
        QTest::newRow("sender with space") << "Email" << "me @example.org" << 9967;
        QTest::newRow("no sender at all") << "FromEmail" << "" << 9967;
        QTest::newRow("recipient not ASCII") << "MailToEmail" << QStringLiteral("jos\u00e9@example.org") << 9967;
        QTest::newRow("recipient too long") << "MailToEmail" << QString(250, u'a') + QStringLiteral("@example.org") << 9967;
        // An unreadable attachment is refused with 53, also before connecting.
        QTest::newRow("unreadable attachment") << "attachment" << "/nonexistent" << 53;
    }
    void noConnection()
    {
        QFETCH(QString, property);
        QFETCH(QString, value);
        QFETCH(int, number);
        ScriptedSmtpServer server;
        Quillet q;
        configure(q, server.port());
        apply(q, server, property, value);
        EventLog events(&q);
        q.Send();
        QVERIFY(events.endedOnce());
        QVERIFY(events.outcomes().first().startsWith(QStringLiteral("xError %1 ").arg(number)));
        // Gives any stray connection attempt time to reach the server before counting.
        QTest::qWait(50);
        QCOMPARE(server.connections, 0);
    }

    // Every failure is in the log when it is on, those before connecting too: the log is
    // where the user finds why a message was not sent.
    void failuresAreLogged_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("number");
        QTest::newRow("bad address") << "FromEmail" << "a b@example.org" << 9967;
        QTest::newRow("no server") << "ServerSMTP" << "" << 9968;
        // Port 0 is refused with 9969 before connecting.
        QTest::newRow("no port") << "ServerPort" << "0" << 9969;
        QTest::newRow("unreadable attachment") << "attachment" << "/nonexistent/a.pdf" << 53;
        QTest::newRow("missing image") << "BodyHTML" << "<img src=\"/nonexistent/pic.png\">" << 53;
        // Upper-case names go through apply() to the server: a 550 to RCPT, or silence to MAIL
        // ending in 999.
        QTest::newRow("refused recipient") << "RCPT" << "550 no such user" << 550;
        QTest::newRow("silent server") << "MAIL" << "" << 999;
    }
    void failuresAreLogged()
    {
        QFETCH(QString, property);
        QFETCH(QString, value);
        QFETCH(int, number);
        ScriptedSmtpServer server;
        Quillet q;
        configure(q, server.port());
        q.setFormat(Quillet::HTML);
        QTemporaryDir dir;
        q.setLogWrite(true);
        q.setLogFile(dir.filePath(QStringLiteral("smtp.xt1")));
        apply(q, server, property, value);
        EventLog events(&q);
        q.Send();
        QVERIFY(events.endedOnce());
        const QString outcome = events.outcomes().first();
        QVERIFY2(outcome.startsWith(QStringLiteral("xError %1 ").arg(number)), qPrintable(outcome));
        QFile log(q.LogFile());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray logged = log.readAll();
        // The section header comes before anything else, even for failures before connecting.
        QVERIFY2(logged.startsWith("\r\nQuillet\r\nSMTP Log started at "), logged.constData());
        // mid(7) drops "xError ", so "xError 9968 ..." must end the log as " [error] 9968
        // ...\r\n".
        const QByteArray failureLine = " [error] " + outcome.mid(7).toUtf8() + "\r\n";
        QVERIFY2(logged.endsWith(failureLine), logged.constData());
    }

    void refusedConnection()
    {
        // A port just released, so the connection is refused at once.
        const quint16 port = freePort(QHostAddress::LocalHost);
        Quillet q;
        configure(q, port);
        // A 30-second TimeOut, yet the send must end under 2 seconds: a refusal is not a time-out.
        q.setTimeOut(30);
        EventLog events(&q);
        QElapsedTimer clock;
        clock.start();
        q.Send();
        QVERIFY(clock.elapsed() < 2000);
        QVERIFY(events.endedOnce());
        QVERIFY(events.outcomes().first().startsWith(QLatin1String("xError 10061 ")));
    }

    // The envelope sender is the From address when Email is empty; the recipient goes in RCPT TO.
    void envelope()
    {
        ScriptedSmtpServer server;
        Quillet q;
        configure(q, server.port());
        // HELO replaces EHLO for this and later sends.
        q.setPresentation(Quillet::HELO);
        q.Send();
        QCOMPARE(server.commands.first(), QByteArray("HELO"));
        // With Email empty, the envelope sender is FromEmail.
        QCOMPARE(server.lines.mid(1, 2), (QByteArrayList{"MAIL FROM:<me@example.org>", "RCPT TO:<you@example.org>"}));
        q.setEmail(QStringLiteral("bounces@example.org"));
        q.setPresentation(7); // any other value keeps the last verb
        q.Send();
        // The first send took 5 commands, so index 5 is the second send's greeting command, still
        // HELO.
        QCOMPARE(server.commands.mid(5).first(), QByteArray("HELO"));
        // Index 6 is the second send's MAIL, now carrying the Email address.
        QCOMPARE(server.lines.at(6), QByteArray("MAIL FROM:<bounces@example.org>"));
    }

    // A fixed local port serves every send of a mailing, after a refusal too: each send
    // finds it free again.
    void fixedLocalPortServesEverySend()
    {
        // A port just released on any IPv4 address, used as the local end of every connection.
        const quint16 localPort = freePort(QHostAddress::AnyIPv4);
        ScriptedSmtpServer server;
        Quillet q;
        configure(q, server.port());
        q.setLocalPort(localPort);
        EventLog events(&q);
        q.Send();
        q.Send();
        // The answer changes between sends, so the third send is refused and the fourth goes
        // through again.
        server.answer("RCPT", {{"550 no such user\r\n"}});
        q.Send();
        server.answer("RCPT", {{"250 recipient ok\r\n"}});
        q.Send();
        QCOMPARE(events.outcomes(), (QStringList{QStringLiteral("Sent"), QStringLiteral("Sent"),
                                                 QStringLiteral("xError 550 no such user"), QStringLiteral("Sent")}));
        // Each send made its own connection through the same local port.
        QCOMPARE(server.connections, 4);
    }

    // A second Send from a handler inside a running send is refused; the first goes on.
    void reentryRefused()
    {
        ScriptedSmtpServer server;
        Quillet q;
        configure(q, server.port());
        EventLog events(&q);
        bool tried = false;
        // On the first DataArrival, the greeting, StopSends and a second Send are tried inside the
        // handler.
        connect(&q, &Quillet::DataArrival, this, [&] {
            if (!tried) {
                tried = true;
                q.StopSends();
                q.Send();
            }
        });
        q.Send();
        QCOMPARE(events.outcomes(), (QStringList{QStringLiteral("xError 9966 Connection already open"), QStringLiteral("Sent")}));
        // The refused call raised nothing else: it came at the greeting, before any progress.
        QCOMPARE(events.lines.first(), QStringLiteral("xError 9966 Connection already open"));
        // The refused Send never connected.
        QCOMPARE(server.connections, 1);
    }

    // Progress climbs through the send and ends at 100 once.
    void progressClimbs()
    {
        ScriptedSmtpServer server;
        Quillet q;
        configure(q, server.port());
        QList<float> values;
        connect(&q, &Quillet::Progress, this, [&](float p) { values.append(p); });
        q.Send();
        QVERIFY(values.size() > 10);
        // Every value but the last is at least the one before it; the loop stops before the last
        // pair.
        for (qsizetype i = 1; i + 1 < values.size(); ++i)
            QVERIFY(values[i] >= values[i - 1]);
        // The next-to-last value is already above 90 and at most 100.
        QVERIFY2(values[values.size() - 2] > 90.0f && values[values.size() - 2] <= 100.0f, qPrintable(QString::number(values[values.size() - 2])));
        QCOMPARE(values.last(), 100.0f);
    }
};

QTEST_MAIN(tst_SendReplies)
#include "tst_SendReplies.moc"
