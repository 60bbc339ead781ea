/*
 * Drives Quillet end to end against an SMTP test server started for each test, then checks what
 * arrived using the JSON the server reports: envelope, headers, MIME layout, part texts and
 * hashes. initTestCase writes the shared fixtures (a PNG, a GIF, a random binary and a text note)
 * into one temporary directory that lives as long as the test object. Each data-driven test then
 * builds a fresh Quillet through configure(), calls Send once and reads the raised events through
 * EventLog. Outcomes are compared as the strings EventLog records, either "Sent" or "xError
 * <number> <text>".
 */
#include "EventLog.h"
#include "Quillet.h"
#include "SmtpTestServer.h"

#include <QCryptographicHash>
#include <QImage>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

// Sends against a real SMTP server (aiosmtpd) and reads back what it received.
class tst_Send : public QObject {
    Q_OBJECT
private:
    // Holds every fixture file and is removed with the test object, so the paths in png, gif,
    // binary and notes stay valid across all test functions.
    QTemporaryDir files;
    // Full paths of the fixtures; empty until initTestCase fills them, and every later test relies
    // on them.
    QString png, gif, binary, notes;
    // Plain body mixing a line that starts with a dot, a bare LF, a CRLF, an equals sign,
    // non-ASCII letters and a lone CR before the final dot, so one message exercises dot-stuffing,
    // line-end handling and the charset together.
    const QString text = QStringLiteral("Caro Mario,\n.riga che comincia col punto\r\nciao = a presto \u00e0\u00e8\u20ac\r.\n");

    // Writes bytes to a file of that name in the fixture directory and returns its full path. A
    // file that cannot be opened stops the whole run through qFatal instead of failing one check;
    // the QFile closes and flushes when it goes out of scope on return.
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile file(files.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(name));
        file.write(bytes);
        return file.fileName();
    }
    // Hex SHA-256 of a file's whole content, the same form the server reports in each part's
    // sha256 field, so the two strings compare directly.
    static QString sha(const QString& path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
    }
    // With images, the HTML references the PNG as a file URL in double quotes and again in single
    // quotes with an upper-case tag and attribute, and the GIF as a table background. These are
    // the images the send is expected to embed. An http URL and a data URI are also included and
    // must be left as written.
    QString html(bool images) const
    {
        // The accented letter, the equals signs and the line beginning with a dot are checked
        // later in the HTML part as an entity, unchanged text and a preserved line.
        QString h = QStringLiteral("<html><body><p>Citt\u00e0 bella, a=b, size=2</p>\r\n.punto\n");
        if (images)
            h += QStringLiteral("<img src=\"file://%1\"><IMG SRC='%1'><table background=\"%2\"><tr><td>x</td></tr></table>"
                                "<img src=\"http://example.org/remote.png\"><img src=\"data:image/gif;base64,R0lG\">")
                     .arg(png, gif);
        // Text that only looks like an src attribute, outside any tag; layouts checks it comes
        // through unchanged.
        h += QStringLiteral("<p>src=\"/not/a/tag.png\"</p></body></html>");
        return h;
    }
    // InitProperties runs first so each send starts from defaults, then the shared server, a
    // 10-second TimeOut, sender, recipient, subject and plain body are set. The non-ASCII name and
    // subject test header encoding, because the server requires 7-bit headers.
    void configure(Quillet& q, quint16 port)
    {
        q.InitProperties();
        q.setServerSMTP(QStringLiteral("127.0.0.1"));
        q.setServerPort(port);
        q.setTimeOut(10);
        q.setFromEmail(QStringLiteral("mittente@example.org"));
        q.setFromName(QStringLiteral("Ufficio Vendite \u00e8"));
        q.setMailToEmail(QStringLiteral("anna@example.org"));
        q.setMailToName(QStringLiteral("Anna Bianchi"));
        q.setSubject(QStringLiteral("Offerta speciale \u20ac 10"));
        q.setBodyTXT(text);
    }

private slots:
    void initTestCase()
    {
        // A 16x8 red image saved by Qt; its file hash is what the embedded image part must match.
        QImage image(16, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        png = files.filePath(QStringLiteral("pic.png"));
        QVERIFY(image.save(png, "PNG"));
        // The GIF comes from fixed bytes rather than through QImage, and its file hash is compared
        // against the second image part.
        gif = write(QStringLiteral("back.gif"),
                    QByteArray::fromHex("47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b"));
        // 300 KiB plus 5 bytes, that is 307205 bytes, which leaves 2 over when split into 3-byte
        // groups. The random content means only an exact byte-for-byte transfer can match the
        // hash.
        QByteArray random(300 * 1024 + 5, Qt::Uninitialized);
        for (char& c : random)
            c = char(QRandomGenerator::global()->generate());
        binary = write(QStringLiteral("dati.bin"), random);
        // A short attachment containing a CRLF, a line starting with a dot and a trailing bare LF;
        // its hash must match exactly, so the attachment's bytes must pass through unchanged.
        notes = write(QStringLiteral("note.txt"), QByteArray("riga uno\r\n.riga due\n"));
    }

    // Each row gives the body format (0 plain, 1 HTML), whether to attach the two files, whether
    // the HTML references images, the expected top-level Content-Type, and the leaf part types in
    // the order the server lists them.
    void layouts_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("attach");
        QTest::addColumn<bool>("images");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QStringList>("partTypes");
        const QString att = QStringLiteral("application/octet-stream");
        // Plain text with nothing else is a single part, not a multipart.
        QTest::newRow("A text") << 0 << false << false << "text/plain" << QStringList{"text/plain"};
        QTest::newRow("B text, attachments") << 0 << true << false << "multipart/mixed"
                                             << QStringList{"text/plain", att, att};
        QTest::newRow("C html") << 1 << false << false << "multipart/alternative" << QStringList{"text/plain", "text/html"};
        // With images, the PNG and GIF follow the two alternatives; related_type is checked below
        // to be multipart/alternative.
        QTest::newRow("D html, images") << 1 << false << true << "multipart/related"
                                        << QStringList{"text/plain", "text/html", "image/png", "image/gif"};
        QTest::newRow("E html, attachments") << 1 << true << false << "multipart/mixed"
                                             << QStringList{"text/plain", "text/html", att, att};
        // In the fullest layout the two attachments come after the text, HTML and both images.
        QTest::newRow("F html, images, attachments") << 1 << true << true << "multipart/mixed"
                                                     << QStringList{"text/plain", "text/html", "image/png", "image/gif", att, att};
    }
    void layouts()
    {
        QFETCH(int, format);
        QFETCH(bool, attach);
        QFETCH(bool, images);
        QFETCH(QString, contentType);
        QFETCH(QStringList, partTypes);
        // A fresh server per row, so count() and envelope(1) describe only this row's message.
        SmtpTestServer server;
        QVERIFY(server.isReady());
        Quillet q;
        configure(q, server.port());
        q.setFormat(format);
        q.setBodyHTML(html(images));
        // Priority 1 is expected below as X-Priority 1 together with X-MSMail-Priority High.
        q.setPriority(1);
        if (attach) {
            // A long, non-ASCII display name. With the 78-character line limit checked below, it
            // cannot sit unsplit on one header line, yet the server must read it back whole.
            q.Attachments()->Add(binary, QStringLiteral("listino prezzi \u00e8 2026 con un nome davvero molto lungo.bin"));
            q.Attachments()->Add(notes, QStringLiteral("note.txt"));
        }
        // Attached before Send so every event of the send is recorded.
        EventLog events(&q);
        q.Send();
        // On failure, the message joins every recorded event line with '|' so the whole event
        // sequence shows.
        QVERIFY2(events.endedOnce(), qPrintable(events.lines.join(u'|')));
        QCOMPARE(events.outcomes(), QStringList{QStringLiteral("Sent")});
        QCOMPARE(server.count(), 1);
        QCOMPARE(server.envelope(1)[u"mail_from"].toString(), QStringLiteral("mittente@example.org"));
        QCOMPARE(server.envelope(1)[u"rcpt_tos"].toArray().first().toString(), QStringLiteral("anna@example.org"));

        // The server's analysis of message 1: line-end flags, longest line, whether headers are
        // 7-bit, parser defects, top-level type, decoded headers, and the leaf parts with their
        // text or hash.
        const QJsonObject m = server.check(1);
        QCOMPARE(m[u"bare_lf"].toBool(), false);
        QCOMPARE(m[u"bare_cr"].toBool(), false);
        // Every line of the message, headers and bodies, must be at most 78 characters.
        QVERIFY(m[u"max_line"].toInt() <= 78);
        QVERIFY(m[u"headers_7bit"].toBool());
        QCOMPARE(m[u"defects"].toArray().size(), 0);
        QCOMPARE(m[u"content_type"].toString(), contentType);
        const QJsonObject h = m[u"headers"].toObject();
        QCOMPARE(h[u"Subject"].toString(), QStringLiteral("Offerta speciale \u20ac 10"));
        QCOMPARE(h[u"From"].toString(), QStringLiteral("Ufficio Vendite \u00e8 <mittente@example.org>"));
        QCOMPARE(h[u"To"].toString(), QStringLiteral("Anna Bianchi <anna@example.org>"));
        QCOMPARE(h[u"X-Priority"].toString(), QStringLiteral("1"));
        QCOMPARE(h[u"X-MSMail-Priority"].toString(), QStringLiteral("High"));
        QVERIFY(h.contains(u"Date") && h.contains(u"Message-ID"));

        const QJsonArray parts = m[u"parts"].toArray();
        QStringList types;
        for (const auto& p : parts)
            types.append(p[u"type"].toString());
        QCOMPARE(types, partTypes);
        QString expectedText = text;
        // Normalises the expected text in three steps: CRLF to LF, then lone CR to LF, then every
        // LF to CRLF. The order matters, since turning CR into LF before collapsing CRLF would
        // double that line end. For example, "a\r\nb\rc\n" becomes "a\nb\rc\n", then "a\nb\nc\n",
        // then "a\r\nb\r\nc\r\n".
        expectedText.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n').replace(u'\n', QLatin1String("\r\n"));
        QCOMPARE(parts[0][u"text"].toString(), expectedText);
        QCOMPARE(parts[0][u"charset"].toString(), QStringLiteral("utf-8"));
        if (format == 1) {
            // With format 1, the HTML part always comes second, right after the plain text.
            const QString htmlPart = parts[1][u"text"].toString();
            QVERIFY(htmlPart.contains(QLatin1String("Citt&agrave; bella, a=b, size=2")));
            // The dot line keeps its single dot once read back, with CRLF on both sides.
            QVERIFY(htmlPart.contains(QLatin1String("\r\n.punto\r\n")));
            QVERIFY(htmlPart.contains(QLatin1String("src=\"/not/a/tag.png\"")));
            if (images) {
                QCOMPARE(m[u"related_type"].toString(), QStringLiteral("multipart/alternative"));
                QVERIFY(htmlPart.contains(QLatin1String("http://example.org/remote.png")));
                QVERIFY(htmlPart.contains(QLatin1String("data:image/gif;base64,R0lG")));
                // Collects the Content-IDs of the image parts. There must be two distinct ones,
                // and the cid references in the HTML must name exactly this set, so no reference
                // is dangling and no image is unused.
                QSet<QString> cids;
                for (const auto& p : parts)
                    if (p[u"type"].toString().startsWith(u"image/"))
                        cids.insert(p[u"cid"].toString());
                QSet<QString> refs;
                for (const auto& r : m[u"cid_refs"].toArray())
                    refs.insert(r.toString());
                QCOMPARE(cids.size(), 2);
                QCOMPARE(refs, cids);
                QCOMPARE(m[u"cid_refs"].toArray().size(), 3); // the png twice, the background once
                // The PNG is the third leaf and the GIF the fourth, as in partTypes for rows D and
                // F.
                QCOMPARE(parts[2][u"sha256"].toString(), sha(png));
                QCOMPARE(parts[3][u"sha256"].toString(), sha(gif));
            }
        }
        if (attach) {
            // The attachments are always the last two parts, in the order they were added,
            // whatever comes before them.
            const QJsonObject a = parts[parts.size() - 2].toObject();
            QCOMPARE(a[u"filename"].toString(), QStringLiteral("listino prezzi \u00e8 2026 con un nome davvero molto lungo.bin"));
            QCOMPARE(a[u"disposition"].toString(), QStringLiteral("attachment"));
            QCOMPARE(a[u"sha256"].toString(), sha(binary));
            QCOMPARE(parts.last()[u"filename"].toString(), QStringLiteral("note.txt"));
            QCOMPARE(parts.last()[u"sha256"].toString(), sha(notes));
        }
    }

    // Refusals before connecting and by the server: one xError with its code, nothing delivered.
    void refusals_data()
    {
        // Each row names what to spoil (a property set by name, or the pseudo-name attachment) and
        // the number the xError outcome must start with.
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("number");
        QTest::newRow("recipient refused") << "MailToEmail" << "nobody@example.org" << 550;
        QTest::newRow("recipient with line end") << "MailToEmail" << "a@example.org>\r\nRSET" << 9967;
        QTest::newRow("recipient with space") << "MailToEmail" << "a b@example.org" << 9967;
        QTest::newRow("sender with angle") << "Email" << "x@example.org>" << 9967;
        QTest::newRow("no server") << "ServerSMTP" << "" << 9968;
        QTest::newRow("unknown host") << "ServerSMTP" << "nowhere.invalid" << 11001;
        QTest::newRow("missing attachment") << "attachment" << "/nonexistent/file.pdf" << 53;
        QTest::newRow("folder as attachment") << "attachment" << "/tmp" << 53;
        QTest::newRow("missing image") << "BodyHTML" << "<img src=\"/nonexistent/pic.png\">" << 53;
        QTest::newRow("log cannot be written") << "LogFile" << "/nonexistent/log.xt1" << 75;
    }
    void refusals()
    {
        QFETCH(QString, property);
        QFETCH(QString, value);
        QFETCH(int, number);
        // --refuse makes this server reject that one recipient, which produces the 550 row; the
        // other rows are expected to fail before any message is accepted.
        SmtpTestServer server({QStringLiteral("--refuse"), QStringLiteral("nobody@example.org")});
        QVERIFY(server.isReady());
        Quillet q;
        configure(q, server.port());
        q.setFormat(1);
        if (property == u"attachment")
            q.Attachments()->Add(value, QStringLiteral("x"));
        else
            q.setProperty(property.toLatin1(), value);
        // The log is written only in the LogFile row, so the unwritable log path is that row's
        // only fault.
        q.setLogWrite(property == u"LogFile");
        EventLog events(&q);
        QElapsedTimer clock;
        clock.start();
        q.Send();
        // Under 5 seconds, half the 10-second TimeOut, so no refusal may come from waiting out a
        // time-out.
        QVERIFY(clock.elapsed() < 5000);
        QVERIFY2(events.endedOnce(), qPrintable(events.lines.join(u'|')));
        // Only the prefix is compared, because the error texts vary; the 550 row also checks the
        // server's full reply text.
        QVERIFY2(events.outcomes().first().startsWith(QStringLiteral("xError %1").arg(number)), qPrintable(events.outcomes().first()));
        if (number == 550)
            QCOMPARE(events.outcomes().first(), QStringLiteral("xError 550 5.1.1 No such user here"));
        // Nothing may be delivered in any row, and the error flag must be set afterwards.
        QCOMPARE(server.count(), 0);
        QVERIFY(q.errorFlag());
    }

    // An attachment that changes while it is sent: the message carries the bytes it had
    // when the send began. One that has lost some of them fails the send, which ends
    // without the end of the data, so the server takes nothing cut short.
    void attachmentChangedWhileSent_data()
    {
        // The 2 MiB + 3 byte file is cut to 100000 bytes or grown to 3 MiB during the send; %1 in
        // the outcome is replaced with the file's path.
        QTest::addColumn<int>("newSize");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("cut short") << 100000 << "xError 57 Cannot read %1: the file ended after";
        QTest::newRow("grown") << 3 * 1024 * 1024 << "Sent";
    }
    void attachmentChangedWhileSent()
    {
        QFETCH(int, newSize);
        QFETCH(QString, outcome);
        SmtpTestServer server;
        QVERIFY(server.isReady());
        // 2 MiB + 3 bytes of random data, large enough that the send reports several Progress
        // steps before the end.
        QByteArray content(2 * 1024 * 1024 + 3, Qt::Uninitialized);
        for (char& c : content)
            c = char(QRandomGenerator::global()->generate());
        const QString path = write(QStringLiteral("cambia.bin"), content);
        Quillet q;
        configure(q, server.port());
        q.Attachments()->Add(path, QStringLiteral("cambia.bin"));
        EventLog events(&q);
        // Changed once the message is under way, with a few of its blocks already sent.
        bool changed = false;
        // Resizes once, at the first Progress strictly between 30 and 100, so part of the file has
        // gone out and part has not.
        connect(&q, &Quillet::Progress, this, [&](float p) {
            if (!changed && p > 30 && p < 100) {
                changed = true;
                // QFile::resize truncates or extends the same file in place, so the open file and
                // its name both see the new size.
                QVERIFY(QFile::resize(path, newSize));
            }
        });
        q.Send();
        QVERIFY(changed);
        QVERIFY2(events.endedOnce(), qPrintable(events.lines.join(u'|')));
        // Puts the real path into the expected error text before comparing prefixes.
        outcome.replace(QLatin1String("%1"), path);
        QVERIFY2(events.outcomes().first().startsWith(outcome), qPrintable(events.outcomes().first()));
        if (outcome == u"Sent") {
            QCOMPARE(server.count(), 1);
            // After growth, the last part still hashes to the original 2 MiB + 3 bytes, not the 3
            // MiB file.
            QCOMPARE(server.check(1)[u"parts"].toArray().last()[u"sha256"].toString(),
                     QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()));
        } else {
            QCOMPARE(server.count(), 0);
            QVERIFY(q.errorFlag());
        }
    }

    // An attached file or a local image of the body that another file replaces under its
    // name once the send has checked it (written elsewhere and renamed over it, as most
    // programs save), here while the server's answer to DATA is on its way: the message
    // carries the whole of the file checked, never part of the new one.
    void fileReplacedBeforeItsPart_data()
    {
        QTest::addColumn<bool>("image");
        QTest::newRow("attachment") << false;
        QTest::newRow("image of the body") << true;
    }
    void fileReplacedBeforeItsPart()
    {
        QFETCH(bool, image);
        SmtpTestServer server;
        QVERIFY(server.isReady());
        // Makes content starting with the PNG signature followed by random bytes; resize keeps the
        // first 8 bytes, and the loop starts after them.
        const auto random = [](qsizetype size) {
            QByteArray bytes("\x89PNG\r\n\x1a\n"); // read as an image by its content
            bytes.resize(size);
            for (qsizetype i = 8; i < size; ++i)
                bytes[i] = char(QRandomGenerator::global()->generate());
            return bytes;
        };
        // Sizes of 2 MiB + 3 and 4 MiB, so any mix of old and new content, or the new file alone,
        // gives a different hash.
        const QByteArray checked = random(2 * 1024 * 1024 + 3);
        const QString path = write(image ? QStringLiteral("sostituita.png") : QStringLiteral("sostituito.bin"), checked);
        const QString saved = write(QStringLiteral("salvataggio.tmp"), random(4 * 1024 * 1024));
        Quillet q;
        configure(q, server.port());
        q.setFormat(1);
        if (image)
            q.setBodyHTML(QStringLiteral("<p>foto</p><img src=\"%1\">").arg(path));
        else
            q.Attachments()->Add(path, QStringLiteral("sostituito.bin"));
        EventLog events(&q);
        bool replaced = false;
        // 354 is the go-ahead to DATA. The replacement happens once, when that reply arrives and
        // before the message parts are written.
        connect(&q, &Quillet::DataArrival, this, [&](const QString& text) {
            if (!replaced && text.startsWith(u"354")) {
                replaced = true;
                // rename() points the name at the other file in one step, so the checked content
                // stays reachable only through a descriptor already open on it.
                QVERIFY(::rename(QFile::encodeName(saved).constData(), QFile::encodeName(path).constData()) == 0);
            }
        });
        q.Send();
        QVERIFY(replaced);
        QVERIFY2(events.endedOnce(), qPrintable(events.lines.join(u'|')));
        QCOMPARE(events.outcomes(), QStringList{QStringLiteral("Sent")});
        QCOMPARE(server.count(), 1);
        // The last part, whether the embedded image or the attachment, must hash to the content
        // present when the send checked the file.
        QCOMPARE(server.check(1)[u"parts"].toArray().last()[u"sha256"].toString(),
                 QString::fromLatin1(QCryptographicHash::hash(checked, QCryptographicHash::Sha256).toHex()));
    }

    // Credentials go only over a verified TLS connection when the server offers STARTTLS.
    void startTlsBeforeLogin_data()
    {
        // trusted says whether the test certificate is trusted for this row; the password contains
        // a colon and a non-ASCII letter.
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("verified, right password") << true << "pa:ss\u00e8word" << "Sent";
        QTest::newRow("verified, wrong password") << true << "wrong" << "xError 535";
        QTest::newRow("not verified") << false << "pa:ss\u00e8word" << "xError 10070";
    }
    void startTlsBeforeLogin()
    {
        QFETCH(bool, trusted);
        QFETCH(QString, password);
        QFETCH(QString, outcome);
        const TestCertificate cert;
        QVERIFY(cert.isValid());
        // Trust is set just for the send and withdrawn at 353, before any check can return early,
        // so later tests never inherit it.
        cert.trust(trusted);
        // Long enough that its base64 form exceeds 76 characters; the server must still see
        // exactly this login.
        const QString user = QStringLiteral("utente.con.un.nome.molto.lungo.per.superare.i.cinquantotto.caratteri@example.org");
        SmtpTestServer server({QStringLiteral("--cert"), cert.certPath(), QStringLiteral("--key"), cert.keyPath(),
                               QStringLiteral("--auth"), user + QStringLiteral(":pa:ss\u00e8word")});
        QVERIFY(server.isReady());
        QTemporaryDir logDir;
        Quillet q;
        configure(q, server.port());
        q.setServerSMTP(QStringLiteral("localhost"));
        q.setAuthentic(true);
        q.setUsername(user);
        q.setPassword(password);
        q.setLogWrite(true);
        q.setLogFile(logDir.filePath(QStringLiteral("smtp.xt1")));
        EventLog events(&q);
        q.Send();
        // Trust is withdrawn before any check, because a failing QVERIFY returns early and would
        // otherwise leave the certificate trusted for later tests.
        cert.trust(false);
        QVERIFY2(events.endedOnce(), qPrintable(events.lines.join(u'|')));
        QVERIFY2(events.outcomes().first().startsWith(outcome), qPrintable(events.outcomes().first()));
        QFile log(q.LogFile());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray logged = log.readAll();
        // Neither the login nor the password may appear in the log, in base64 or in plain form.
        QVERIFY(!logged.contains(user.toUtf8().toBase64()));
        QVERIFY(!logged.contains(password.toUtf8().toBase64()));
        QVERIFY(!logged.contains(password.toUtf8()));
        // AUTH LOGIN is logged only when verification succeeds; an unverified certificate must end
        // the send before any credentials are offered.
        QCOMPARE(logged.contains("AUTH LOGIN"), trusted);
        if (outcome == u"Sent") {
            QCOMPARE(server.envelope(1)[u"login"].toString(), user);
            QCOMPARE(server.envelope(1)[u"tls"].toBool(), true);
            // The credential lines are logged masked as eight asterisks.
            QVERIFY(logged.contains("[tx] ********"));
        } else {
            QCOMPARE(server.count(), 0);
        }
    }

    // Port 465 speaks TLS from the first byte.
    void implicitTls()
    {
        const TestCertificate cert;
        QVERIFY(cert.isValid());
        // A fixed port 465, which may already be taken or need privileges, so the test is skipped
        // when the server cannot start.
        SmtpTestServer server({QStringLiteral("--port"), QStringLiteral("465"), QStringLiteral("--cert"), cert.certPath(),
                               QStringLiteral("--key"), cert.keyPath(), QStringLiteral("--implicit-tls")});
        if (!server.isReady())
            QSKIP("port 465 is not free here");
        cert.trust(true);
        Quillet q;
        // Nothing but the port says to use TLS from the first byte.
        configure(q, 465);
        q.setServerSMTP(QStringLiteral("localhost"));
        EventLog events(&q);
        q.Send();
        cert.trust(false);
        QCOMPARE(events.outcomes(), QStringList{QStringLiteral("Sent")});
        QCOMPARE(server.envelope(1)[u"tls"].toBool(), true);
    }

    // The log of a send: its section start, one line per command and per reply line, the end of data.
    void logSection()
    {
        SmtpTestServer server;
        QVERIFY(server.isReady());
        QTemporaryDir logDir;
        Quillet q;
        configure(q, server.port());
        q.setXMailer(QStringLiteral("Corvena Mailer"));
        q.setLogWrite(true);
        q.setLogFile(logDir.filePath(QStringLiteral("smtp.xt1")));
        // Two sends to the same file append two sections, so the name set by setXMailer is
        // expected twice.
        q.Send();
        q.Send();
        QFile log(q.LogFile());
        QVERIFY(log.open(QIODevice::ReadOnly));
        // Split on LF, so each line keeps its CR; the element after the final LF is empty.
        const QList<QByteArray> lines = log.readAll().split('\n');
        QCOMPARE(lines.count("Corvena Mailer\r"), 2);
        // The log starts with an empty CRLF line, then the mailer name, then the section start.
        QCOMPARE(lines[0], QByteArray("\r"));
        QVERIFY(lines[2].startsWith("SMTP Log started at "));
        QVERIFY(lines[3].startsWith("SMTP: ") && lines[3].contains(" [rx] 220 "));
        QVERIFY(lines[4].contains(" [tx] EHLO "));
        QVERIFY(lines[5].contains(" [rx] 250-"));
        // The first ".\r" marks the end of data of the first send. The line before it ends with an
        // empty [tx] entry, and the next line holds the 250 reply.
        const qsizetype end = lines.indexOf(".\r");
        QVERIFY(end > 0 && lines[end - 1].endsWith(" [tx] \r"));
        QVERIFY(lines[end + 1].contains(" [rx] 250 "));
        // Every line ends with CRLF; only the final empty element has no CR.
        for (const QByteArray& l : lines)
            QVERIFY(l.isEmpty() || l.endsWith('\r'));
    }
};

QTEST_MAIN(tst_Send)
#include "tst_Send.moc"
