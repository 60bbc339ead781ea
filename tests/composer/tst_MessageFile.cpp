/*
 * Tests MessageFile, which stores a message as marker-delimited blocks for subject, priority,
 * attachments and body. Rows either write a file with MessageFile::write or write raw bytes with
 * fileWith, then read it back with readForEditor and with readForSending in both Unmarked modes.
 * checkReaders expects the same subject, priority and attachments from all three reads, while the
 * editor body and the sending body may differ. Other tests cover files with no marker, unreadable
 * paths and FIFOs, the priority tokens and SMTP numbers, and the missing-attachment text. Every
 * fixture lives in one temporary directory that the test functions share.
 */
#include "Failure.h"
#include "MessageFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using Priority = MessageFile::Priority;
using Unmarked = MessageFile::Unmarked;
// Registers Priority with the metatype system so it can serve as a QTest data column and a QFETCH
// target.
Q_DECLARE_METATYPE(MessageFile::Priority)

class tst_MessageFile : public QObject {
    Q_OBJECT

private:
    // Shared by all test functions; fixtures written under the same name overwrite each other, as
    // every fileWith call does with m.mss.
    QTemporaryDir m_dir;

    // What the editor's reading and the sending window's reading (at the pick and at the
    // start alike) take from a file.
    static void checkReaders(const QString& path, const QString& subject, MessageFile::Priority priority,
                             const QStringList& attachments, const QString& editorBody, const QString& sendingBody)
    {
        const MessageFile::Content content = MessageFile::readForEditor(path);
        QCOMPARE(content.subject, subject);
        QCOMPARE(content.priority, priority);
        QCOMPARE(content.attachments, attachments);
        QCOMPARE(content.body, editorBody);
        // For a file with markers both modes must give the same content; they differ only when a
        // file has no marker at all, as notAMessageFile shows.
        for (const Unmarked unmarked : {Unmarked::Read, Unmarked::Refused}) {
            const MessageFile::Content sent = MessageFile::readForSending(path, unmarked);
            QCOMPARE(sent.subject, subject);
            QCOMPARE(sent.priority, priority);
            QCOMPARE(sent.attachments, attachments);
            QCOMPARE(sent.body, sendingBody);
        }
    }

    // Truncates any earlier fixture and stops the whole run with qFatal on a short write, so a row
    // never reads a half-written file.
    QString fileWith(const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("m.mss"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            qFatal("cannot write fixture");
        return path;
    }

    // Ends every line with CRLF, the last one included: {"a", "b"} gives "a\r\nb\r\n", the form
    // that write produces.
    static QByteArray crlf(const QList<QByteArray>& lines)
    {
        QByteArray out;
        for (const QByteArray& line : lines)
            out += line + "\r\n";
        return out;
    }

private slots:
    void writesTheLayout()
    {
        MessageFile::Content content;
        content.subject = QStringLiteral("Offerta per :::nom:::");
        content.priority = Priority::Low;
        content.attachments = {QStringLiteral("/home/u/listino.pdf"), QStringLiteral("/home/u/logo è.png")};
        // The body's CRLFs become separate file lines, and no blank line is added before the
        // closing marker because the body has no trailing break.
        content.body = QStringLiteral("<HTML>\r\n<BODY>\r\n</BODY>\r\n</HTML>");
        const QString path = m_dir.filePath(QStringLiteral("w.mss"));
        MessageFile::write(path, content);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Subject and priority keep their markers on the same line, while attachments and body sit
        // one per line between marker lines; the accented path is stored as UTF-8 bytes.
        QCOMPARE(file.readAll(), crlf({"[<INI-SUBJ>]Offerta per :::nom:::[<END-SUBJ>]", "[<INI-PRIO>]LW[<END-PRIO>]",
                                       "[<INI-ALLG>]", "/home/u/listino.pdf", "/home/u/logo \xC3\xA8.png",
                                       "[<END-ALLG>]", "[<INI-MESS>]", "<HTML>", "<BODY>", "</BODY>", "</HTML>",
                                       "[<END-MESS>]"}));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<Priority>("priority");
        QTest::addColumn<QStringList>("attachments");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("subjectRead");
        QTest::addColumn<QString>("bodyRead");
        // Reading ends the last body line with CRLF even when it was written without one, so
        // "<P>due" comes back as "<P>due\r\n".
        QTest::newRow("full") << "Saluti" << Priority::High << QStringList{"/a/b.pdf", "/a/c.zip"}
                              << "<P>uno</P>\r\n<P>due</P>" << "Saluti" << "<P>uno</P>\r\n<P>due</P>\r\n";
        // The subject is trimmed on reading, so "  Ciao  " returns as "Ciao".
        QTest::newRow("padded subject, no attachment") << "  Ciao  " << Priority::Normal << QStringList{}
                                                       << "<P>x</P>" << "Ciao" << "<P>x</P>\r\n";
        // A body that already ends in a break gains one more: "a\r\n" returns as "a\r\n\r\n".
        QTest::newRow("body ending in a line break") << "s" << Priority::Low << QStringList{} << "a\r\n"
                                                     << "s" << "a\r\n\r\n";
        // A lone LF and a lone CR each count as a line break, so "a\nb\rc" returns as three
        // CRLF-ended lines.
        QTest::newRow("lone LF and CR in the body") << "s" << Priority::Normal << QStringList{} << "a\nb\rc"
                                                    << "s" << "a\r\nb\r\nc\r\n";
        // Even an empty body returns as one empty line, "\r\n".
        QTest::newRow("empty body") << "" << Priority::Normal << QStringList{} << "" << "" << "\r\n";
        // A line break in the subject or a path would otherwise split the line.
        QTest::newRow("line breaks in subject and path")
            << "Ciao\r\nBcc: x@y.it" << Priority::Normal << QStringList{"/a/b\nc.pdf"} << "b"
            << "Ciao Bcc: x@y.it" << "b\r\n";
    }

    void roundTrip()
    {
        QFETCH(QString, subject);
        QFETCH(Priority, priority);
        QFETCH(QStringList, attachments);
        QFETCH(QString, body);
        QFETCH(QString, subjectRead);
        QFETCH(QString, bodyRead);
        const QString path = m_dir.filePath(QStringLiteral("rt.mss"));
        MessageFile::write(path, {subject, priority, attachments, body});

        QStringList paths;
        // Expected paths have each LF replaced by a space; paths without one come back unchanged.
        for (const QString& a : attachments)
            paths << QString(a).replace(u'\n', u' ');
        // Files from write always carry the body opening marker, so the editor body and the
        // sending body are the same value.
        checkReaders(path, subjectRead, priority, paths, bodyRead, bodyRead);
    }

    void readers_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<Priority>("priority");
        QTest::addColumn<QStringList>("attachments");
        QTest::addColumn<QString>("editorBody");
        QTest::addColumn<QString>("sendingBody");

        // Subject "S" and priority "NR" as the first two lines, a prefix for rows that vary only
        // what follows.
        const QByteArray head = "[<INI-SUBJ>]S[<END-SUBJ>]\r\n[<INI-PRIO>]NR[<END-PRIO>]\r\n";
        // "Uno [<END-SUBJ>]due" yields "Uno due": the inner marker is removed, the text is
        // trimmed, and the line's own padding does not matter.
        QTest::newRow("markers inside the subject")
            << crlf({"  [<INI-SUBJ>]Uno [<END-SUBJ>]due[<END-SUBJ>]  ", "[<INI-PRIO>]HI[<END-PRIO>]",
                     "[<INI-ALLG>]", "[<END-ALLG>]", "[<INI-MESS>]", "b", "[<END-MESS>]"})
            << "Uno due" << Priority::High << QStringList{} << "b\r\n" << "b\r\n";
        // The token is trimmed before matching, so " HI " is High; matching is case-sensitive, and
        // the next two rows show that a lower-case or empty token falls back to Normal.
        QTest::newRow("padded HI token")
            << crlf({"[<INI-SUBJ>][<END-SUBJ>]", "[<INI-PRIO>] HI [<END-PRIO>]"})
            << "" << Priority::High << QStringList{} << "" << "";
        QTest::newRow("lower-case token") << crlf({"x", "[<INI-PRIO>]hi[<END-PRIO>]"}) << "x" << Priority::Normal
                                          << QStringList{} << "" << "";
        QTest::newRow("empty token") << crlf({"x", "[<INI-PRIO>][<END-PRIO>]"}) << "x" << Priority::Normal
                                     << QStringList{} << "" << "";
        // The attachment block is taken from the third line without its opening marker; here that
        // line is already the closing marker, so the list is empty.
        QTest::newRow("third line closes the block")
            << head + crlf({"[<END-ALLG>]", "[<INI-MESS>]", "<P>x</P>", "[<END-MESS>]"})
            << "S" << Priority::Normal << QStringList{} << "<P>x</P>\r\n" << "<P>x</P>\r\n";
        // Attachment lines lose only their spaces: "  /tmp/a b.pdf  " is trimmed, the blank line
        // stays as an empty entry, the leading tab is kept, and the space-padded closing marker
        // still ends the block.
        QTest::newRow("padded and blank attachment lines")
            << head + crlf({"[<INI-ALLG>]", "  /tmp/a b.pdf  ", "", "\t/tmp/t", "  [<END-ALLG>] ", "[<INI-MESS>]",
                            "[<END-MESS>]"})
            << "S" << Priority::Normal << QStringList{"/tmp/a b.pdf", "", "\t/tmp/t"} << "" << "";
        // "\t[<END-MESS>]" stays in the body as text, while the space-padded marker ends the body,
        // so "after" is never read.
        QTest::newRow("end marker padded with spaces, not with a tab")
            << head + crlf({"[<INI-ALLG>]", "[<END-ALLG>]", "[<INI-MESS>]", "a", "\t[<END-MESS>]", "  [<END-MESS>]  ",
                            "after"})
            << "S" << Priority::Normal << QStringList{} << "a\r\n\t[<END-MESS>]\r\n" << "a\r\n\t[<END-MESS>]\r\n";
        // CR-only and LF-only files split into the same lines as CRLF files, and the body is
        // rebuilt with CRLF breaks.
        QTest::newRow("CR-only lines")
            << QByteArray("[<INI-SUBJ>]S[<END-SUBJ>]\r[<INI-PRIO>]LW[<END-PRIO>]\r[<INI-ALLG>]\r/p\r[<END-ALLG>]\r"
                          "[<INI-MESS>]\rb1\rb2\r[<END-MESS>]\r")
            << "S" << Priority::Low << QStringList{"/p"} << "b1\r\nb2\r\n" << "b1\r\nb2\r\n";
        QTest::newRow("LF-only lines")
            << QByteArray("[<INI-SUBJ>]S[<END-SUBJ>]\n[<INI-PRIO>]LW[<END-PRIO>]\n[<INI-ALLG>]\n/p\n[<END-ALLG>]\n"
                          "[<INI-MESS>]\nb1\nb2\n[<END-MESS>]\n")
            << "S" << Priority::Low << QStringList{"/p"} << "b1\r\nb2\r\n" << "b1\r\nb2\r\n";
        // A file that ends inside a block keeps what was read so far: the two paths here, and in
        // the next row the body, whose unterminated last line still gets CRLF.
        QTest::newRow("ends inside the attachment block")
            << head + crlf({"[<INI-ALLG>]", "/p1", "/p2"}) << "S" << Priority::Normal << QStringList{"/p1", "/p2"}
            << "" << "";
        QTest::newRow("ends inside the body")
            << head + "[<INI-ALLG>]\r\n[<END-ALLG>]\r\n[<INI-MESS>]\r\n<P>a</P>\r\n<P>b"
            << "S" << Priority::Normal << QStringList{} << "<P>a</P>\r\n<P>b\r\n" << "<P>a</P>\r\n<P>b\r\n";
        // With only subject and priority, the attachments and body are empty and nothing is
        // thrown.
        QTest::newRow("ends after the priority") << head << "S" << Priority::Normal << QStringList{} << "" << "";
        // A closing body marker in the place of the opening one ends the body at once, so "x" and
        // the later marker are ignored.
        QTest::newRow("body opening line closes the body")
            << head + crlf({"[<INI-ALLG>]", "[<END-ALLG>]", "[<END-MESS>]", "x", "[<END-MESS>]"})
            << "S" << Priority::Normal << QStringList{} << "" << "";
        // Without the opening marker, the line in its place is skipped: the editor still reads
        // "y", while the sending read gives an empty body.
        QTest::newRow("no body opening marker")
            << head + crlf({"[<INI-ALLG>]", "[<END-ALLG>]", "<P>x</P>", "y", "[<END-MESS>]"})
            << "S" << Priority::Normal << QStringList{} << "y\r\n" << "";
        // The same readers that return UTF-8 text in the round trip decode these single bytes as
        // Windows-1252, in subject, path and body alike.
        QTest::newRow("Windows-1252 bytes")
            << crlf({"[<INI-SUBJ>]Caff\xE8 \x80 5[<END-SUBJ>]", "[<INI-PRIO>]NR[<END-PRIO>]", "[<INI-ALLG>]",
                     "C:\\Doc\\perch\xE9.pdf", "[<END-ALLG>]", "[<INI-MESS>]", "<P>citt\xE0</P>", "[<END-MESS>]"})
            << QStringLiteral("Caffè € 5") << Priority::Normal << QStringList{QStringLiteral("C:\\Doc\\perché.pdf")}
            << QStringLiteral("<P>città</P>\r\n") << QStringLiteral("<P>città</P>\r\n");
    }

    void readers()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, subject);
        QFETCH(Priority, priority);
        QFETCH(QStringList, attachments);
        QFETCH(QString, editorBody);
        QFETCH(QString, sendingBody);
        checkReaders(fileWith(bytes), subject, priority, attachments, editorBody, sendingBody);
    }

    // A file without any marker is no message file: the start's reading refuses it
    // (it would mail a blank message to everyone), the choice and the editor read it
    // as empty. One marker anywhere makes it a message file, read as far as it goes.
    void notAMessageFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("refused");
        QTest::newRow("empty file") << QByteArray() << true;
        QTest::newRow("blank lines") << QByteArray("\r\n  \r\n") << true;
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18) << true;
        QTest::newRow("another kind of text") << crlf({"CREATE TABLE tb_gruppi (", "  nome VARCHAR(255)", ");"}) << true;
        // Markers match only in upper case and only with their brackets, so both of these rows
        // count as having no marker.
        QTest::newRow("markers in lower case") << crlf({"[<ini-subj>]x[<end-subj>]", "[<ini-mess>]", "b"}) << true;
        QTest::newRow("marker without its brackets") << crlf({"INI-MESS", "<P>x</P>"}) << true;
        // One marker is enough for the file to be accepted, even without a line break or after
        // other text on the same line.
        QTest::newRow("subject line only") << QByteArray("[<INI-SUBJ>]Solo oggetto[<END-SUBJ>]") << false;
        QTest::newRow("a marker inside a line") << crlf({"x", "y", "z [<END-ALLG>]"}) << false;
        QTest::newRow("body closing marker only") << crlf({"a", "[<END-MESS>]"}) << false;
    }

    void notAMessageFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, refused);
        const QString path = fileWith(bytes);
        // Whatever the file, the editor read and the Read-mode sending read must agree on the
        // body.
        QCOMPARE(MessageFile::readForEditor(path).body, MessageFile::readForSending(path, Unmarked::Read).body);
        if (!refused) {
            // An accepted file must not throw here; any exception fails the row.
            MessageFile::readForSending(path, Unmarked::Refused);
            return;
        }
        try {
            MessageFile::readForSending(path, Unmarked::Refused);
            QFAIL("read as a message file");
        } catch (const Failure& failure) {
            QCOMPARE(failure.number(), MessageFile::NotAMessageFile);
            // The description names only the file name m.mss, not the temporary directory around
            // it.
            QCOMPARE(failure.description(), QStringLiteral("Il file m.mss non è un File messaggio."));
        }
    }

    void unreadableFile()
    {
        const QString missing = m_dir.filePath(QStringLiteral("none.mss"));
        // Reported, never read as an empty message that a save would write over it.
        QVERIFY_THROWS_EXCEPTION(Failure, MessageFile::readForEditor(missing));
        // A directory fails the same way as a missing file.
        QVERIFY_THROWS_EXCEPTION(Failure, MessageFile::readForEditor(m_dir.path()));
        // A FIFO would block every reader for ever.
        const QString fifo = m_dir.filePath(QStringLiteral("pipe.mss"));
        // mkfifo returns 0 on success, so this check stops the test if the FIFO could not be made.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY_THROWS_EXCEPTION(Failure, MessageFile::readForEditor(fifo));
        for (const Unmarked unmarked : {Unmarked::Read, Unmarked::Refused}) {
            QVERIFY_THROWS_EXCEPTION(Failure, MessageFile::readForSending(fifo, unmarked));
            QVERIFY_THROWS_EXCEPTION(Failure, MessageFile::readForSending(missing, unmarked));
        }
        // Writing into a folder that does not exist throws too, here with a default Content.
        QVERIFY_THROWS_EXCEPTION(Failure, MessageFile::write(m_dir.filePath(QStringLiteral("no/dir/x.mss")), {}));
    }

    void priorities()
    {
        // Each priority has the two-letter token stored between the priority markers, and an SMTP
        // number: 1 for High, 3 for Normal, 5 for Low.
        QCOMPARE(MessageFile::PriorityToken(Priority::High), QStringLiteral("HI"));
        QCOMPARE(MessageFile::PriorityToken(Priority::Normal), QStringLiteral("NR"));
        QCOMPARE(MessageFile::PriorityToken(Priority::Low), QStringLiteral("LW"));
        QCOMPARE(MessageFile::smtpPriority(Priority::High), 1);
        QCOMPARE(MessageFile::smtpPriority(Priority::Normal), 3);
        QCOMPARE(MessageFile::smtpPriority(Priority::Low), 5);
    }

    void attachmentNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text");
        // The text keeps only the part after the last slash or backslash, so POSIX, Windows and
        // bare paths all give the bare name, and an empty path leaves two spaces in a row.
        QTest::newRow("posix") << "/home/u/a.pdf" << "Il file a.pdf allegato non esiste più o è stato spostato.";
        QTest::newRow("windows") << "C:\\Doc\\b.doc" << "Il file b.doc allegato non esiste più o è stato spostato.";
        QTest::newRow("bare") << "c.txt" << "Il file c.txt allegato non esiste più o è stato spostato.";
        QTest::newRow("blank") << "" << "Il file  allegato non esiste più o è stato spostato.";
    }

    void attachmentNames()
    {
        QFETCH(QString, path);
        QFETCH(QString, text);
        QCOMPARE(MessageFile::missingAttachmentText(path), text);
    }
};

QTEST_GUILESS_MAIN(tst_MessageFile)
#include "tst_MessageFile.moc"
