/*
 * Tests the message writer's pieces directly, with no network: QuotedPrintable output is compared
 * byte for byte, HeaderText fields are checked for line length and read back through decodedField,
 * and PreparedBodies is checked for which HTML image references become cid: parts. MimeWriter's
 * pieces are joined into a whole message, with file pieces read through Base64File::next, to check
 * layout, priority headers and the progress estimate. Files that cannot be read fail preparation
 * or writing, with their path in the failure text.
 */
#include "Base64File.h"
#include "HeaderText.h"
#include "MimeWriter.h"
#include "PreparedBodies.h"
#include "QuotedPrintable.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// The pieces of the message writer: quoted-printable, header values, HTML preparation.
class tst_MessageParts : public QObject {
    Q_OBJECT
    // The value of a header field as a reader sees it: unfolded, encoded words decoded
    // (the white space between two encoded words is no part of the value).
    static QString decodedField(const QByteArray& field, const QByteArray& head)
    {
        // Removing the field name and each CR LF undoes folding and keeps the white space that
        // begins a continuation line.
        QByteArray value = field.mid(head.size());
        value.replace("\r\n", "");
        // The pattern captures the payload of UTF-8 "B" encoded words only.
        static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?="));
        // A value with no encoded word is returned as it stands.
        if (!value.contains("=?UTF-8?B?"))
            return QString::fromLatin1(value);
        QByteArray bytes;
        auto it = word.globalMatch(QString::fromLatin1(value));
        // All payloads are joined as bytes before UTF-8 decoding, so a character split across two
        // words comes back whole; anything between the words is dropped.
        while (it.hasNext())
            bytes += QByteArray::fromBase64(it.next().captured(1).toLatin1());
        return QString::fromUtf8(bytes);
    }

private slots:
    void quotedPrintable_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        // The escape is applied once: the '=' in "a=3D" becomes "=3D" and the "3D" after it stays
        // literal.
        QTest::newRow("equals escaped once") << QByteArray("a=3D") << QByteArray("a=3D3D\r\n");
        // A space or tab before a line end is written as =20 or =09.
        QTest::newRow("space at line end") << QByteArray("x \ny\t") << QByteArray("x=20\r\ny=09\r\n");
        // A bare CR and a bare LF each become CR LF, while an existing CR LF stays a single line
        // end.
        QTest::newRow("bare CR and LF") << QByteArray("a\rb\nc\r\n") << QByteArray("a\r\nb\r\nc\r\n");
        QTest::newRow("8-bit") << QString::fromUtf8("\u00e8").toUtf8() << QByteArray("=C3=A8\r\n");
        // 80 letters give a first line of 75 letters plus the soft-break '=', which makes 76
        // characters, and then the remaining 5.
        QTest::newRow("soft break") << QByteArray(80, 'a')
                                    << QByteArray(75, 'a') + "=\r\n" + QByteArray(5, 'a') + "\r\n";
        // "=3D" after 74 letters plus a soft-break '=' would make 78 characters, so the break
        // comes before the escape and no escape is split.
        QTest::newRow("escape not split") << QByteArray(74, 'a') + "==" << QByteArray(74, 'a') + "=\r\n=3D=3D\r\n";
    }
    void quotedPrintable()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, encoded);
        QCOMPARE(QuotedPrintable::encode(text), encoded);
        // Each line, with its CR but not its LF, must stay within 77 bytes.
        for (const QByteArray& line : encoded.split('\n'))
            QVERIFY(line.size() <= 77);
    }

    void headers()
    {
        // CR and LF are removed from the value, so the "Bcc:" text stays inside the Subject
        // instead of starting a header of its own.
        QCOMPARE(HeaderText::unstructured("Subject", QStringLiteral("Ciao\r\nBcc: x@example.org")),
                 QByteArray("Subject: CiaoBcc: x@example.org"));
        // Plain text that looks like an encoded word is encoded, so no reader decodes it.
        QCOMPARE(HeaderText::unstructured("Subject", QStringLiteral("Prezzo =?UTF-8?B?QQ==?=")),
                 QByteArray("Subject: =?UTF-8?B?") + QByteArray("Prezzo =?UTF-8?B?QQ==?=").toBase64() + "?=");
        // Quotes inside a display name are escaped with backslashes within a quoted string.
        QCOMPARE(HeaderText::mailbox("To", QStringLiteral("Rossi \"Mario\""), QStringLiteral("m@example.org")),
                 QByteArray("To: \"Rossi \\\"Mario\\\"\" <m@example.org>"));
        // An empty name gives just the angle address, and CR LF is removed from the address.
        QCOMPARE(HeaderText::mailbox("From", QString(), QStringLiteral("m@example.org\r\n")),
                 QByteArray("From: <m@example.org>"));
        const QByteArray encoded = HeaderText::mailbox("From", QStringLiteral("Nicol\u00f2"), QStringLiteral("n@example.org"));
        QCOMPARE(encoded, QByteArray("From: =?UTF-8?B?") + QStringLiteral("Nicol\u00f2").toUtf8().toBase64() + "?= <n@example.org>");
        // 70 'è' characters take the extended-parameter form with percent-encoded UTF-8; each
        // continuation line stays under 78 bytes, and only the first segment carries the UTF-8
        // prefix.
        const QByteArray name = HeaderText::fileNameParameters(QString(70, u'\u00e8'));
        QVERIFY(name.startsWith("\tfilename*0*=UTF-8''%C3%A8"));
        for (const QByteArray& line : name.split('\n'))
            QVERIFY(line.size() < 78 && !line.contains("*1*=UTF-8"));
    }

    // A display name goes quoted while its line, as written with its escapes, stays within
    // 998 octets; otherwise as encoded words. Either way it reads back as it was.
    void mailboxLineLimit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("encoded");
        // Escaped, 497 quotes take 994 characters; with "From: " and the two surrounding quotes
        // the line reaches 1002, over 998, so encoded words are expected.
        QTest::newRow("497 quotes") << QString(497, u'"') << true;
        QTest::newRow("497 backslashes") << QString(497, u'\\') << true;
        QTest::newRow("quotes and backslashes") << QStringLiteral("a\"\\").repeated(299) << true;
        QTest::newRow("980 letters") << QString(980, u'a') << false;
        QTest::newRow("a quote in a name") << QStringLiteral("Rossi \"Mario\"") << false;
    }
    void mailboxLineLimit()
    {
        QFETCH(QString, name);
        QFETCH(bool, encoded);
        for (const char* head : {"From", "To", "Reply-To"}) {
            const QByteArray field = HeaderText::mailbox(head, name, QStringLiteral("m@example.org"));
            // Each line, without its CR, must fit the 998-octet limit.
            for (QByteArray line : field.split('\n')) {
                if (line.endsWith('\r'))
                    line.chop(1);
                QVERIFY2(line.size() <= 998, qPrintable(QStringLiteral("%1: %2 octets").arg(QLatin1String(head)).arg(line.size())));
            }
            // The address may follow the name on the same line or start a folded line of its own.
            QVERIFY(field.endsWith(" <m@example.org>") || field.endsWith("\r\n <m@example.org>"));
            const QByteArray prefix = QByteArray(head) + ": ";
            QCOMPARE(field.startsWith(prefix + "=?UTF-8?B?"), encoded);
            QString back;
            if (encoded) {
                // Everything before the '<' of the address is decoded as encoded words.
                back = decodedField(field.left(field.lastIndexOf('<')), prefix);
            } else {
                // The quoted name runs from just after the prefix to the last quote. The loop
                // starts at 1 to skip the opening quote, and a backslash makes the next character
                // literal.
                const QByteArray value = field.mid(prefix.size(), field.lastIndexOf('"') - prefix.size());
                for (qsizetype i = 1; i < value.size(); ++i)
                    back += QLatin1Char(value.at(i) == '\\' ? value.at(++i) : value.at(i));
            }
            QCOMPARE(back, name);
        }
    }

    // The writer works without a network: the message is whole before any connection.
    void writerLayouts_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("priority");
        QTest::addColumn<bool>("attach");
        QTest::addColumn<QByteArray>("ending");
        QTest::addColumn<QByteArray>("priorityLines");
        // With priority 2, X-Mailer follows X-Priority directly, so no X-MSMail-Priority line is
        // written; rows B, C and E show that 5, 3 and 1 give Low, Normal and High.
        QTest::newRow("A") << 0 << 2 << false << QByteArray("ciao\r\n") << QByteArray("X-Priority: 2\r\nX-Mailer");
        QTest::newRow("B") << 0 << 5 << true << QByteArray("\r\n------=_NextPart_MultiPart--\r\n")
                           << QByteArray("X-Priority: 5\r\nX-MSMail-Priority: Low\r\n");
        QTest::newRow("C") << 1 << 3 << false << QByteArray("\r\n------=_NextPart_MultiPart_TXT--\r\n\r\n")
                           << QByteArray("X-Priority: 3\r\nX-MSMail-Priority: Normal\r\n");
        QTest::newRow("E") << 7 << 1 << true << QByteArray("\r\n------=_NextPart_MultiPart_ATT--\r\n")
                           << QByteArray("X-Priority: 1\r\nX-MSMail-Priority: High\r\n");
    }
    void writerLayouts()
    {
        QFETCH(int, format);
        QFETCH(int, priority);
        QFETCH(bool, attach);
        QFETCH(QByteArray, ending);
        QFETCH(QByteArray, priorityLines);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("a.bin")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(100, 'x'));
        file.close();
        PreparedBodies bodies;
        QVERIFY(bodies.prepare(format, QStringLiteral("ciao"), QStringLiteral("<p>ciao</p>"), QStringLiteral("h")));
        MimeWriter writer;
        const MimeWriter::Fields fields{QString(), QStringLiteral("me@example.org"), QString(), QStringLiteral("you@example.org"),
                                        QStringLiteral("s"), QStringLiteral("Quillet"), QString(), priority, format,
                                        QStringLiteral("h"), QDateTime::currentDateTime()};
        QList<MimeWriter::Attachment> attachments;
        if (attach)
            attachments = {{file.fileName(), QStringLiteral("a.bin")}, {file.fileName(), QStringLiteral("a.bin")}};
        QVERIFY(writer.write(fields, bodies, attachments));
        QByteArray message;
        qint64 counted = 0;
        // A piece is either a file, encoded line by line only when read here, or ready bytes
        // carrying their own progress amount.
        for (const auto& piece : writer.message.pieces) {
            if (piece.file) {
                // A file's lines are read and encoded as they are sent.
                QByteArray lines;
                qint64 fullLines = 0;
                while (piece.file->next(lines, fullLines)) {
                    message += lines;
                    // Each full encoded line stands for 57 bytes of the file.
                    counted += fullLines * 57;
                }
                continue;
            }
            QVERIFY(piece.bytes.endsWith("\r\n"));
            message += piece.bytes;
            counted += piece.progress;
        }
        QVERIFY(message.startsWith("From: <me@example.org>\r\nTo: <you@example.org>\r\nSubject: s\r\nDate: "));
        QVERIFY(message.contains(priorityLines));
        QVERIFY2(message.endsWith(ending), message.right(60).constData());
        QCOMPARE(message.count("filename=\"a.bin\""), attach ? 2 : 0);
        // The estimate counts each file by its bytes, the sending by its whole encoded lines.
        QCOMPARE(writer.message.estimate, counted + (attach ? 2 * (100 - 57) : 0));
        // An attachment that cannot be read fails the writing.
        QVERIFY(!writer.write(fields, bodies, {{dir.filePath(QStringLiteral("missing")), QStringLiteral("m")}}));
        QVERIFY(writer.failure.contains(QLatin1String("missing")));
    }

    // Only the src and background attributes of tags name images; local files that are
    // images become inline parts, everything else stays as written.
    void htmlReferences()
    {
        QTemporaryDir dir;
        // The two images are real PNG files, while the text file and the directory serve as
        // references that are not images.
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const QString lower = dir.filePath(QStringLiteral("pic.png"));
        const QString upper = dir.filePath(QStringLiteral("PIC.png"));
        QVERIFY(image.save(lower, "PNG") && image.save(upper, "PNG"));
        QFile text(dir.filePath(QStringLiteral("note.txt")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not an image");
        text.close();
        // The cases are "src=" in plain text, a reference inside a comment, a file URL, single
        // quotes after another attribute, an unquoted upper-case tag, a text file, a directory, a
        // relative path, a body background and a remote upper-case HTTP URL.
        const QString html = QStringLiteral(
                                 "<p>src=\"%1\"</p><!-- <img src=\"%1\"> -->"
                                 "<img src=\"file://%1\"><img alt=x src='%1'><IMG SRC=%2>"
                                 "<img src=\"%3\"><img src=\"%4\"><img src=\"rel/pic.png\">"
                                 "<body background=\"%1\"><img src=\"HTTP://x.org/a.png\">")
                                 .arg(lower, upper, text.fileName(), dir.path());
        PreparedBodies bodies;
        QVERIFY(bodies.prepare(1, QString(), html, QStringLiteral("host")));
        // The file URL and the single-quoted reference share one part with cid 001, the upper-case
        // file gets 002, and the background has its own part.
        QCOMPARE(bodies.sourceImages.size(), 2);
        QCOMPARE(bodies.backgroundImages.size(), 1);
        QCOMPARE(bodies.sourceImages[0].path, lower);
        QCOMPARE(bodies.sourceImages[1].path, upper);
        QCOMPARE(bodies.sourceImages[0].mimeType, QStringLiteral("image/png"));
        // Background parts are numbered on their own, with the "00Back" prefix.
        QCOMPARE(bodies.backgroundImages[0].contentId, QByteArray("00Back1@host"));
        const QString expected = QStringLiteral(
                                     "<p>src=\"%1\"</p><!-- <img src=\"%1\"> -->"
                                     "<img src=\"cid:001@host\"><img alt=x src='cid:001@host'><IMG SRC=cid:002@host>"
                                     "<img src=\"%2\"><img src=\"%3\"><img src=\"rel/pic.png\">"
                                     "<body background=\"cid:00Back1@host\"><img src=\"HTTP://x.org/a.png\">")
                                     .arg(lower, text.fileName(), dir.path());
        QCOMPARE(bodies.html, expected);
        // A text message leaves the bodies as they are.
        QVERIFY(bodies.prepare(0, QStringLiteral("t"), html, QStringLiteral("host")));
        QCOMPARE(bodies.html, html);
    }

    // An image reference whose quote is never closed ends the preparation: the HTML goes
    // as it was written, without inline images, and the send goes on.
    void unclosedQuoteEndsThePreparation_data()
    {
        QTest::addColumn<QString>("html");
        QTest::newRow("double quote") << QStringLiteral("<p>Citt\u00e0</p><img src=\"%1><p>fine</p>");
        // The first reference is closed and names a real image, yet no part is made from it,
        // because the unclosed quote later in the HTML ends the whole preparation.
        QTest::newRow("single quote") << QStringLiteral("<img src='%1'><body background='%1>");
    }
    void unclosedQuoteEndsThePreparation()
    {
        QFETCH(QString, html);
        QTemporaryDir dir;
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const QString pic = dir.filePath(QStringLiteral("pic.png"));
        QVERIFY(image.save(pic, "PNG"));
        html = html.arg(pic);
        PreparedBodies bodies;
        // Preparation still succeeds, so the send can go on.
        QVERIFY2(bodies.prepare(1, QStringLiteral("t"), html, QStringLiteral("h")), qPrintable(bodies.failure));
        QCOMPARE(bodies.inlineImageCount(), 0);
        QCOMPARE(bodies.html, html);
        QCOMPARE(bodies.text, QStringLiteral("t"));
    }

    // Header values in encoded words where plain text would not say the same: every line
    // within 76 characters, no line of blanks only, and each value reads back as it was.
    void headerEncoding_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<bool>("encoded");
        QTest::newRow("plain") << QStringLiteral("Offerta speciale di dicembre") << false;
        // The euro sign is not ASCII, so the subject is encoded, and the long value must still
        // keep every line within 76 characters.
        QTest::newRow("long, not ASCII") << QStringLiteral("Offerta \u20ac ").repeated(12) + QStringLiteral("fine") << true;
        QTest::newRow("one long word, not ASCII") << QString(60, u'\u00e8') << true;
        // Text that already looks like an encoded word is itself encoded, so that readers show it
        // literally.
        QTest::newRow("looks like an encoded word") << QStringLiteral("=?UTF-8?B?QQ==?=") << true;
        QTest::newRow("encoded word inside") << QStringLiteral("prezzo =?ISO-8859-1?Q?=E8?= basso") << true;
        // "Subject: " plus 67 letters fills 76 characters, so the trailing blanks could only come
        // after a fold; the expected result is encoded words.
        QTest::newRow("spaces after the fold column") << QString(67, u'a') + QStringLiteral("  ") << true;
        QTest::newRow("double space at the fold") << QString(67, u'a') + QStringLiteral("  b") << true;
        // A leading space right after "Subject: " is expected in encoded form, so it reads back as
        // part of the value.
        QTest::newRow("leading space") << QStringLiteral(" ciao") << true;
    }
    void headerEncoding()
    {
        QFETCH(QString, subject);
        QFETCH(bool, encoded);
        const QByteArray field = HeaderText::unstructured("Subject", subject);
        const QList<QByteArray> lines = field.split('\n');
        for (QByteArray line : lines) {
            if (line.endsWith('\r'))
                line.chop(1);
            // The 76-character limit is checked only for encoded fields.
            QVERIFY2(line.size() <= 76 || !encoded, line.constData());
            // No line may consist of blanks only.
            QVERIFY2(!line.trimmed().isEmpty(), field.constData());
        }
        QCOMPARE(field.contains("=?UTF-8?B?"), encoded);
        QCOMPARE(decodedField(field, "Subject: "), subject);
        // The display name of an address follows the same rule.
        const QByteArray from = HeaderText::mailbox("From", subject.trimmed(), QStringLiteral("a@example.org"));
        // A display name containing "=?" is encoded as well.
        if (subject.trimmed().contains(QLatin1String("=?")))
            QVERIFY(from.startsWith("From: =?UTF-8?B?"));
    }

    // A reference that starts with "//" names a host, not a local file: it stays remote
    // and the message goes out without an inline part.
    void networkPathStaysRemote()
    {
        // Both references begin with "//", the image source in double quotes and the background in
        // single quotes.
        const QString html = QStringLiteral("<img src=\"//cdn.example.org/logo.png\"><td background='//cdn.example.org/b.gif'>");
        PreparedBodies bodies;
        QVERIFY2(bodies.prepare(1, QString(), html, QStringLiteral("host")), qPrintable(bodies.failure));
        QCOMPARE(bodies.inlineImageCount(), 0);
        QCOMPARE(bodies.html, html);
    }

    // A file whose reading fails after it opened (here the process's own memory from
    // address 0, which always reads as an error) fails the message: never a part cut short.
    void readErrorFailsTheMessage()
    {
        // /proc/self/mem opens, but reading from offset 0 fails.
        const QString path = QStringLiteral("/proc/self/mem");
        QFile probe(path);
        if (!QFileInfo(path).isFile() || !probe.open(QIODevice::ReadOnly))
            QSKIP("no /proc/self/mem here");
        PreparedBodies bodies;
        // An image reference to this file fails preparation, and the failure text names the path.
        QVERIFY(!bodies.prepare(1, QString(), QStringLiteral("<img src=\"%1\">").arg(path), QStringLiteral("h")));
        QVERIFY(bodies.failure.contains(path));
        // A plain text body is prepared on its own so the writer can be tried with the file as an
        // attachment.
        QVERIFY(bodies.prepare(0, QStringLiteral("t"), QString(), QStringLiteral("h")));
        MimeWriter writer;
        const MimeWriter::Fields fields{QString(), QStringLiteral("me@example.org"), QString(), QStringLiteral("you@example.org"),
                                        QStringLiteral("s"), QString(), QString(), 3, 0, QStringLiteral("h"),
                                        QDateTime::currentDateTime()};
        // Attaching the same file fails the writing, again naming the path.
        QVERIFY(!writer.write(fields, bodies, {{path, QStringLiteral("mem.bin")}}));
        QVERIFY(writer.failure.contains(path));
    }
};

QTEST_MAIN(tst_MessageParts)
#include "tst_MessageParts.moc"
