/*
 * Runs the controlhost executable as a separate process against an SmtpTestServer, and checks the
 * lines it prints and its exit status. Its arguments name the control's ProgID, set its
 * properties, add an attachment and call Send. One data row uses a recipient the server accepts
 * and the other a recipient it was told to refuse. The test reads the server's stored messages to
 * see what actually arrived.
 */
#include "SmtpTestServer.h"

#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The control through its library, by ProgID, driven by the command-line host against
// a real server: the events it prints and its exit status.
class tst_ControlHost : public QObject {
    Q_OBJECT
private:
    // The host is found through the CORVENA_BUILD_DIR environment variable and may run for up to
    // 60 s; its standard output comes back as non-empty lines.
    static QStringList run(const QStringList& args, int* status)
    {
        QProcess host;
        host.start(qEnvironmentVariable("CORVENA_BUILD_DIR") + QStringLiteral("/controlhost"), args);
        host.waitForFinished(60000);
        *status = host.exitCode();
        return QString::fromUtf8(host.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

private slots:
    void sendsThroughTheLibrary_data()
    {
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("last");
        QTest::addColumn<int>("status");
        QTest::newRow("accepted") << "anna@example.org" << "Sent" << 0;
        QTest::newRow("refused") << "nobody@example.org" << "xError 550 5.1.1 No such user here" << 1;
    }
    void sendsThroughTheLibrary()
    {
        QFETCH(QString, recipient);
        QFETCH(QString, last);
        QFETCH(int, status);
        SmtpTestServer server({QStringLiteral("--refuse"), QStringLiteral("nobody@example.org")});
        QVERIFY(server.isReady());
        QTemporaryDir dir;
        QFile attachment(dir.filePath(QStringLiteral("a.pdf")));
        QVERIFY(attachment.open(QIODevice::WriteOnly));
        attachment.write("%PDF-1.4 prova");
        attachment.close();
        int exit = -1;
        // The arguments use forms built here: "Name=value", "#number=value", "+path=display name"
        // and "call:Send".
        const QStringList lines = run({QStringLiteral("QuilletLib.Quillet"), QStringLiteral("ServerSMTP=127.0.0.1"),
                                       QStringLiteral("#%1=%2").arg(0x68030059).arg(server.port()),
                                       QStringLiteral("FromEmail=me@example.org"), QStringLiteral("MailToEmail=") + recipient,
                                       QStringLiteral("Format=1"), QStringLiteral("BodyHTML=<p>ciao</p>"),
                                       QStringLiteral("+") + attachment.fileName() + QStringLiteral("=offerta.pdf"),
                                       QStringLiteral("call:Send")},
                                      &exit);
        QCOMPARE(exit, status);
        QVERIFY(lines.size() >= 2);
        QCOMPARE(lines.last(), last);
        // The line before the last is Progress 100 in both rows, so progress is reported in full
        // even when the recipient is refused.
        QCOMPARE(lines.at(lines.size() - 2), QStringLiteral("Progress 100"));
        QVERIFY(lines.contains(QStringLiteral("propertyChanged ServerPort")));
        // Exactly one DataArrival line carries a 220 reply.
        QVERIFY(lines.filter(QRegularExpression(QStringLiteral("^DataArrival 220 "))).size() == 1);
        // The server stores only accepted messages, so the refused row leaves it with none.
        QCOMPARE(server.count(), status == 0 ? 1 : 0);
        if (status == 0) {
            // The last part's filename is the display name given after "=", not the file's own
            // name, a.pdf.
            const QJsonArray parts = server.check(1)[u"parts"].toArray();
            QCOMPARE(parts.last()[u"filename"].toString(), QStringLiteral("offerta.pdf"));
        }
    }
};

QTEST_MAIN(tst_ControlHost)
#include "tst_ControlHost.moc"
