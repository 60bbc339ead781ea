#include "EventLog.h"
#include "Quillet.h"
#include "ScriptedSmtpServer.h"
#include "SmtpTestServer.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>

Q_DECLARE_METATYPE(ScriptedSmtpServer::Answer)

// How the dialogue takes the server's replies: whole replies however they arrive, a
// failure at once on a refusal or a close, the time-out only for silence.
class tst_SendReplies : public QObject {
    Q_OBJECT
private:
    // A port that nothing listens on now.
    static quint16 freePort(QHostAddress::SpecialAddress address)
    {
        QTcpServer probe;
        return probe.listen(address, 0) ? probe.serverPort() : 0;
    }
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

private slots:
    void replies_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("maxMs");
        QTest::addColumn<QByteArrayList>("commands");
        const QByteArrayList full{"EHLO", "MAIL", "RCPT", "DATA", "QUIT"};
        QTest::newRow("greeting split in two") << QByteArray("greeting") << Answer{{"22", "0 ready\r\n"}} << "Sent" << 1500 << full;
        QTest::newRow("multi-line EHLO line by line")
            << QByteArray("EHLO") << Answer{{"250-one\r\n", "250-two\r\n", "250 three\r\n"}} << "Sent" << 1500 << full;
        QTest::newRow("acceptance split mid-line") << QByteArray(".") << Answer{{"25", "0 qu", "eued\r\n"}} << "Sent" << 1500 << full;
        QTest::newRow("EHLO unknown: HELO") << QByteArray("EHLO") << Answer{{"502 not implemented\r\n"}} << "Sent" << 1500
                                            << QByteArrayList{"EHLO", "HELO", "MAIL", "RCPT", "DATA", "QUIT"};
        QTest::newRow("EHLO refused: HELO") << QByteArray("EHLO") << Answer{{"500 what\r\n"}} << "Sent" << 1500
                                            << QByteArrayList{"EHLO", "HELO", "MAIL", "RCPT", "DATA", "QUIT"};
        QTest::newRow("silent greeting") << QByteArray("greeting") << Answer{} << "xError 999 TimeOut scaduto." << 3000
                                         << QByteArrayList{};
        QTest::newRow("close after MAIL FROM") << QByteArray("MAIL") << Answer{{}, true}
                                               << "xError 10053 Connection closed by the server" << 1000
                                               << QByteArrayList{"EHLO", "MAIL"};
        QTest::newRow("421 to RCPT") << QByteArray("RCPT") << Answer{{"421 4.3.2 shutting down\r\n"}, true}
                                     << "xError 421 4.3.2 shutting down" << 1000 << QByteArrayList{"EHLO", "MAIL", "RCPT"};
        QTest::newRow("452 to MAIL") << QByteArray("MAIL") << Answer{{"452 too many\r\n"}} << "xError 452 too many" << 1000
                                     << QByteArrayList{"EHLO", "MAIL"};
        QTest::newRow("multi-line refusal") << QByteArray("RCPT") << Answer{{"550-no such\r\n550 user\r\n"}}
                                            << "xError 550 no such user" << 1000 << QByteArrayList{"EHLO", "MAIL", "RCPT"};
        QTest::newRow("bare refusal code") << QByteArray("DATA") << Answer{{"554\r\n"}} << "xError 554 " << 1000
                                           << QByteArrayList{"EHLO", "MAIL", "RCPT", "DATA"};
        // A line without three digits is no reply, whatever number it starts with.
        QTest::newRow("signed code to MAIL") << QByteArray("MAIL") << Answer{{"-54 no\r\n"}} << "xError 0 -54 no" << 1000
                                             << QByteArrayList{"EHLO", "MAIL"};
        QTest::newRow("message refused") << QByteArray(".") << Answer{{"554 5.7.1 spam\r\n"}} << "xError 554 5.7.1 spam"
                                         << 1000 << QByteArrayList{"EHLO", "MAIL", "RCPT", "DATA"};
        QByteArray endless;
        for (int i = 0; i < 2000; ++i)
            endless += "250-" + QByteArray(60, 'x') + "\r\n";
        QTest::newRow("endless multi-line reply") << QByteArray("EHLO") << Answer{{endless}}
                                                  << "xError 10050 The server sent more than any reply holds" << 1500
                                                  << QByteArrayList{"EHLO"};
        QByteArray flood = "220 ready\r\n";
        for (int i = 0; i < 500; ++i)
            flood += "250 ok\r\n";
        QTest::newRow("flood of replies") << QByteArray("greeting") << Answer{{flood}}
                                          << "xError 10050 The server sent more than any reply holds" << 1500
                                          << QByteArrayList{};
        // Once the server accepted the message, the goodbye changes nothing.
        QTest::newRow("no goodbye") << QByteArray("QUIT") << Answer{} << "Sent" << 3000 << full;
        QTest::newRow("close instead of goodbye") << QByteArray("QUIT") << Answer{{}, true} << "Sent" << 1000 << full;
    }
    void replies()
    {
        QFETCH(QByteArray, key);
        QFETCH(Answer, answer);
        QFETCH(QString, outcome);
        QFETCH(int, maxMs);
        QFETCH(QByteArrayList, commands);
        ScriptedSmtpServer server;
        server.answer(key, answer);
        Quillet q;
        configure(q, server.port());
        EventLog events(&q);
        QElapsedTimer clock;
        clock.start();
        q.Send();
        const qint64 ms = clock.elapsed();
        QVERIFY2(events.endedOnce(), qPrintable(events.lines.join(u'|')));
        QCOMPARE(events.outcomes(), QStringList{outcome});
        QVERIFY2(ms < maxMs, qPrintable(QString::number(ms)));
        if (outcome.startsWith(u"xError 999"))
            QVERIFY(ms >= 2000);
        QCOMPARE(server.commands, commands);
        if (outcome == u"Sent")
            QVERIFY(server.data.contains("\r\n\r\n..prima riga col punto\r\nseconda\r\n"));
    }

    // What the server sent in the clear behind its 220 to STARTTLS is dropped: over TLS,
    // only what comes through TLS answers the commands.
    void startTlsDropsClearText()
    {
        const TestCertificate cert;
        QVERIFY(cert.isValid());
        ScriptedSmtpServer server;
        server.useCertificate(cert.certPath(), cert.keyPath());
        server.answer("EHLO", {{"250-scripted\r\n250 STARTTLS\r\n"}});
        server.answer("STARTTLS", {{"220 go ahead\r\n250 injected in the clear\r\n"}, false, true});
        server.answer("AUTH", {{"334 VXNlcm5hbWU6\r\n"}});
        server.answer("DQ==", {{"334 UGFzc3dvcmQ6\r\n"}}); // "u"
        server.answer("CA==", {{"235 welcome\r\n"}});      // "p"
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
        QCOMPARE(server.commands, (QByteArrayList{"EHLO", "STARTTLS", "EHLO", "AUTH", "DQ==", "CA==", "MAIL", "RCPT", "DATA", "QUIT"}));
    }

    // Refused before any connection is made.
    void noConnection_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("number");
        QTest::newRow("recipient with CR LF") << "MailToEmail" << "you@example.org\r\nDATA" << 9967;
        QTest::newRow("recipient with control") << "MailToEmail" << QStringLiteral("you@example.org\x01") << 9967;
        QTest::newRow("sender with space") << "Email" << "me @example.org" << 9967;
        QTest::newRow("no sender at all") << "FromEmail" << "" << 9967;
        QTest::newRow("recipient not ASCII") << "MailToEmail" << QStringLiteral("jos\u00e9@example.org") << 9967;
        QTest::newRow("recipient too long") << "MailToEmail" << QString(250, u'a') + QStringLiteral("@example.org") << 9967;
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
        if (property == u"attachment")
            q.Attachments()->Add(value, QStringLiteral("a.bin"));
        else
            q.setProperty(property.toLatin1(), value);
        EventLog events(&q);
        q.Send();
        QVERIFY(events.endedOnce());
        QVERIFY(events.outcomes().first().startsWith(QStringLiteral("xError %1 ").arg(number)));
        QTest::qWait(50);
        QCOMPARE(server.connections, 0);
    }

    void refusedConnection()
    {
        const quint16 port = freePort(QHostAddress::LocalHost);
        Quillet q;
        configure(q, port);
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
        q.setPresentation(Quillet::HELO);
        q.Send();
        QCOMPARE(server.commands.first(), QByteArray("HELO"));
        QCOMPARE(server.lines.mid(1, 2), (QByteArrayList{"MAIL FROM:<me@example.org>", "RCPT TO:<you@example.org>"}));
        q.setEmail(QStringLiteral("bounces@example.org"));
        q.setPresentation(7); // any other value keeps the last verb
        q.Send();
        QCOMPARE(server.commands.mid(5).first(), QByteArray("HELO"));
        QCOMPARE(server.lines.at(6), QByteArray("MAIL FROM:<bounces@example.org>"));
    }

    // A fixed local port serves every send of a mailing, after a refusal too: each send
    // finds it free again.
    void fixedLocalPortServesEverySend()
    {
        const quint16 localPort = freePort(QHostAddress::AnyIPv4);
        ScriptedSmtpServer server;
        Quillet q;
        configure(q, server.port());
        q.setLocalPort(localPort);
        EventLog events(&q);
        q.Send();
        q.Send();
        server.answer("RCPT", {{"550 no such user\r\n"}});
        q.Send();
        server.answer("RCPT", {{"250 recipient ok\r\n"}});
        q.Send();
        QCOMPARE(events.outcomes(), (QStringList{QStringLiteral("Sent"), QStringLiteral("Sent"),
                                                 QStringLiteral("xError 550 no such user"), QStringLiteral("Sent")}));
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
        for (qsizetype i = 1; i + 1 < values.size(); ++i)
            QVERIFY(values[i] >= values[i - 1]);
        QVERIFY2(values[values.size() - 2] > 90.0f && values[values.size() - 2] <= 100.0f, qPrintable(QString::number(values[values.size() - 2])));
        QCOMPARE(values.last(), 100.0f);
    }
};

QTEST_MAIN(tst_SendReplies)
#include "tst_SendReplies.moc"
