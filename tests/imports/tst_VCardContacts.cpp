/*
 * Tests how VCardContacts turns cards read by VCardReader into ContactEntry rows, using two
 * mappings, fromAddressBookCard and fromOutlookCard, which choose e-mail, name, address and
 * numbers differently. readAll feeds in-memory bytes through the reader, maps each card and joins
 * its eight columns with '|' for comparison. The data rows cover vCard versions 2.1 to 4.0,
 * folding, escapes, quoted-printable, tel: URIs, nested and unfinished cards. The remaining tests
 * open files through AddressBookFile and OutlookDataFile as ContactSource, and expect unreadable
 * or damaged input and a missing readpst to fail with a reason or yield no entries.
 */
#include "AddressBookFile.h"
#include "OutlookDataFile.h"
#include "VCard.h"
#include "VCardContacts.h"
#include "VCardReader.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

namespace {
QString joined(const ContactEntry& e)
{
    // Empty columns still produce separators, so a row with only an e-mail reads "x@…" followed by
    // seven bars.
    return QStringList{e.email, e.nom, e.rgs, e.ind, e.cap, e.loc, e.tel, e.fax}.join(u'|');
}

// mapping is a plain function from VCard to ContactEntry, so both VCardContacts mappings can be
// passed by address.
QStringList readAll(const QByteArray& bytes, VCardContacts::Mapping mapping)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    VCardReader reader(&buffer);
    QStringList cards;
    VCard card;
    // The same VCard object is handed to every readCard call, and each card is mapped before the
    // next read.
    while (reader.readCard(card))
        cards.append(joined(mapping(card)));
    return cards;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // qFatal ends the test program, so later code never runs against a file that was not fully
    // written.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}
}

class tst_VCardContacts : public QObject {
    Q_OBJECT
private slots:
    void addressBook_data();
    void addressBook();
    void outlook_data();
    void outlook();
    void largeValuesAreNotHeld();
    void unreadableFiles_data();
    void unreadableFiles();
    void pstFixtures();
    void readpstMissing();
};

// Columns of the expected text: email|nom|rgs|ind|cap|loc|tel|fax.
void tst_VCardContacts::addressBook_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");

    // In the address-book mapping the HOME address fills ind/cap/loc, WORK,VOICE beats HOME for
    // tel, and WORK,FAX fills fax. FN gives nom, and ORG gives only its first component.
    QTest::newRow("3.0 CR LF, home and work addresses, work voice and fax")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Mario Rossi\r\nN:Rossi;Mario;;;\r\nORG:Dell'Orto S.p.A.;Vendite\r\n"
                      "ADR;TYPE=WORK:;;Via Lavoro 1;Milano;MI;20100;Italia\r\n"
                      "ADR;TYPE=HOME:;;Via Casa 2;Roma;RM;00100;Italia\r\n"
                      "TEL;TYPE=WORK,FAX:02 222\r\nTEL;TYPE=HOME:06 111\r\nTEL;TYPE=WORK,VOICE:02 333\r\n"
                      "EMAIL;TYPE=INTERNET:mario@example.com\r\nEND:VCARD\r\n")
        << QStringList{"mario@example.com|Mario Rossi|Dell'Orto S.p.A.|Via Casa 2|00100|Roma|02 333|02 222"};
    // Bare 2.1 parameters carry TYPE and ENCODING. "=F2" is decoded with the named ISO-8859-1
    // charset, and "=\n" is a soft break joining "Città " to "3".
    QTest::newRow("2.1 bare parameters, quoted-printable with charset, soft breaks")
        << QByteArray("BEGIN:VCARD\nVERSION:2.1\nFN;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:Nicol=F2 Bianchi\n"
                      "ADR;HOME;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:;;Piazza Citt=C3=A0 =\n3;Pavia;;27100;\n"
                      "TEL;WORK;FAX:0382 1\nTEL;WORK:0382 2\nEMAIL;INTERNET:n@example.com\nEND:VCARD\n")
        << QStringList{"n@example.com|Nicolò Bianchi||Piazza Città 3|27100|Pavia|0382 2|0382 1"};
    // A PREF type or a PREF parameter marks the e-mail, and the lower PREF number wins (2 over 5).
    // With no preference the first EMAIL is taken.
    QTest::newRow("several EMAIL, PREF type or 4.0 PREF parameter wins")
        << QByteArray("BEGIN:VCARD\nVERSION:3.0\nEMAIL:first@example.com\nEMAIL;TYPE=INTERNET,PREF:pref@example.com\nEND:VCARD\n"
                      "BEGIN:VCARD\nVERSION:4.0\nEMAIL;PREF=5:five@example.com\nEMAIL:plain@example.com\n"
                      "EMAIL;TYPE=\"work,internet\";PREF=2:two@example.com\nEND:VCARD\n"
                      "BEGIN:VCARD\nVERSION:3.0\nEMAIL:only@example.com\nEMAIL:second@example.com\nEND:VCARD\n")
        << QStringList{"pref@example.com|||||||", "two@example.com|||||||", "only@example.com|||||||"};
    // " mple.com" continues the folded line, the "item1." group is ignored, \, and \; are
    // unescaped, and \n becomes CR LF. A card without EMAIL gives an empty first column.
    QTest::newRow("folded lines, group prefixes, escapes, no EMAIL")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nitem1.EMAIL;type=INTERNET:a@exa\r\n mple.com\r\n"
                      "FN:Rossi\\, Bianchi \\; Verdi\r\nitem2.ADR;type=HOME:;;Riga 1\\nRiga 2;Lecco;;23900;\r\nEND:VCARD\r\n"
                      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Nessuno\r\nEND:VCARD\r\n")
        << QStringList{"a@example.com|Rossi, Bianchi ; Verdi||Riga 1\r\nRiga 2|23900|Lecco||",
               "|Nessuno||||||"};
    // The byte-order mark is skipped. "tel:" is removed whatever its case, and the work,cell
    // number loses to the plain work one.
    QTest::newRow("4.0 with a UTF-8 byte-order mark, numbers as tel: addresses")
        << QByteArray("\xEF\xBB\xBF" "BEGIN:VCARD\nVERSION:4.0\nFN:Zoë\nTEL;TYPE=\"work,cell\";VALUE=uri:tel:+39-1\n"
                      "TEL;VALUE=uri;TYPE=work:tel:+49-30-1234567\nTEL;TYPE=\"work,fax\";VALUE=uri:TEL:+49-30-7\n"
                      "EMAIL:z@example.com\nEND:VCARD")
        << QStringList{"z@example.com|Zoë|||||+49-30-1234567|+49-30-7"};
    // Parameters after ";" such as ext are dropped, %2B and %C3%A8 are percent-decoded, and an
    // invalid "%zz" stays as written. Without VALUE=uri, "02 55;int. 3" is kept whole.
    QTest::newRow("tel: addresses: the number without its parameters, percent-decoded")
        << QByteArray("BEGIN:VCARD\nVERSION:4.0\nTEL;VALUE=uri;TYPE=work:tel:+39-02-1234;ext=12\n"
                      "TEL;TYPE=\"work,fax\";VALUE=uri:tel:+49-30-7654321;ext=5\nEMAIL:a@example.com\nEND:VCARD\n"
                      "BEGIN:VCARD\nVERSION:4.0\nTEL;VALUE=uri;TYPE=work,voice:tel:%2B39%2002%201234\n"
                      "TEL;VALUE=uri;TYPE=work,fax:Tel:%2b39-02-99;phone-context=%2B39;isub=7\nEMAIL:b@example.com\n"
                      "END:VCARD\nBEGIN:VCARD\nVERSION:4.0\nTEL;VALUE=uri;TYPE=work:tel:0382%C3%A8%zz\n"
                      "TEL;TYPE=work,fax:02 55;int. 3\nEMAIL:c@example.com\nEND:VCARD\n")
        << QStringList{"a@example.com||||||+39-02-1234|+49-30-7654321", "b@example.com||||||+39 02 1234|+39-02-99",
               "c@example.com||||||0382è%zz|02 55;int. 3"};
    // A work mobile or pager never fills tel, even when listed first. A card with only a work
    // mobile leaves tel empty.
    QTest::newRow("a work mobile listed first loses to the work voice number")
        << QByteArray("BEGIN:VCARD\nVERSION:3.0\nTEL;TYPE=WORK,CELL:333 1\nTEL;TYPE=WORK:02 1\nEMAIL:a@example.com\n"
                      "END:VCARD\nBEGIN:VCARD\nVERSION:2.1\nTEL;WORK;CELL:333 2\nTEL;WORK;PAGER:333 3\n"
                      "TEL;WORK;VOICE:02 2\nEMAIL:b@example.com\nEND:VCARD\n"
                      "BEGIN:VCARD\nVERSION:3.0\nTEL;TYPE=WORK,CELL:333 4\nEMAIL:c@example.com\nEND:VCARD\n")
        << QStringList{"a@example.com||||||02 1|", "b@example.com||||||02 2|", "c@example.com|||||||"};
    // After a quoted-printable soft break the next line's leading space is content, not a fold, so
    // "Via Roma 12" keeps one space and the name keeps two.
    QTest::newRow("2.1 quoted-printable soft break before a line that begins with a space")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nADR;HOME;ENCODING=QUOTED-PRINTABLE:;;Via Roma=\r\n 12;Pavia;;=\r\n"
                      "27100;\r\nFN;ENCODING=QUOTED-PRINTABLE:Nicol=C3=B2=\r\n  Bianchi\r\nEMAIL:n@example.com\r\n"
                      "END:VCARD\r\n")
        << QStringList{"n@example.com|Nicolò  Bianchi||Via Roma 12|27100|Pavia||"};
    // The card nested after AGENT is skipped up to its END, and its e-mail never replaces the
    // outer card's.
    QTest::newRow("a card nested in AGENT does not mix in")
        << QByteArray("BEGIN:VCARD\nVERSION:2.1\nFN:Capo\nAGENT:\nBEGIN:VCARD\nFN:Agente\nEMAIL:agent@example.com\nEND:VCARD\n"
                      "EMAIL:capo@example.com\nEND:VCARD\n")
        << QStringList{"capo@example.com|Capo||||||"};
    // Lines before BEGIN:VCARD are ignored, and a last card without END:VCARD is still returned.
    QTest::newRow("text outside cards and an unfinished last card")
        << QByteArray("junk\nEMAIL:nobody@example.com\nBEGIN:VCARD\nEMAIL:last@example.com")
        << QStringList{"last@example.com|||||||"};
}

void tst_VCardContacts::addressBook()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    QCOMPARE(readAll(bytes, &VCardContacts::fromAddressBookCard), expected);
}

void tst_VCardContacts::outlook_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");

    // Unlike the address-book mapping, the first EMAIL wins here over a PREF one. nom is "family,
    // given" from N, the work LABEL fills ind, and the work ADR fills cap and loc.
    QTest::newRow("work label wins over the work ADR; home ignored")
        << QByteArray("BEGIN:VCARD\nFN:x\nN:Rossi;Mario;;;\nORG:ACME\nEMAIL:first@example.com\nEMAIL;TYPE=PREF:p@example.com\n"
                      "ADR;TYPE=home:;;Casa;Roma;;00100;\nADR;TYPE=work:;;Via Uno 1;Milano;MI;20100;Italia\n"
                      "LABEL;TYPE=work:Via Uno 1\\n20100 Milano\nTEL;TYPE=work,fax:02 2\nTEL;TYPE=work:02 1\n"
                      "TEL;TYPE=work,cell:333\nVERSION:3.0\nEND:VCARD\n")
        << QStringList{"first@example.com|Rossi, Mario|ACME|Via Uno 1\r\n20100 Milano|20100|Milano|02 1|02 2"};
    // Without a label, ind is built from the work ADR's non-empty parts (extended address, street,
    // locality, postal code), one per CR LF line. The empty region is skipped, and a lone given
    // name stands as nom.
    QTest::newRow("no label: the work ADR's parts one a line; one name part only")
        << QByteArray("BEGIN:VCARD\nN:;Mario;;;\nEMAIL:m@example.com\nADR;TYPE=work:;Piano 2;Via Due 2;Como;;22100;\n"
                      "TEL;TYPE=work,cell:333\nTEL;TYPE=work,voice:031 1\nVERSION:3.0\nEND:VCARD\n")
        << QStringList{"m@example.com|Mario||Piano 2\r\nVia Due 2\r\nComo\r\n22100|22100|Como|031 1|"};
    QTest::newRow("tel: addresses with parameters")
        << QByteArray("BEGIN:VCARD\nVERSION:4.0\nN:Neri;Ugo;;;\nEMAIL:u@example.com\n"
                      "TEL;VALUE=uri;TYPE=work:tel:%2B39-02-1234;ext=12\nTEL;TYPE=\"work,fax\";VALUE=uri:tel:+49-30-7654321;ext=5\n"
                      "END:VCARD\n")
        << QStringList{"u@example.com|Neri, Ugo|||||+39-02-1234|+49-30-7654321"};
    // N "1;contact;name" yields "1, contact": only family and given names are used, and FN is not.
    QTest::newRow("readpst's form: escaped comma, VERSION last")
        << QByteArray("BEGIN:VCARD\nFN:1\\, contact name\nN:1;contact;name;;\nEMAIL:contact1@rjohnson.id.au\nVERSION:3.0\nEND:VCARD\n\n")
        << QStringList{"contact1@rjohnson.id.au|1, contact||||||"};
}

void tst_VCardContacts::outlook()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    QCOMPARE(readAll(bytes, &VCardContacts::fromOutlookCard), expected);
}

void tst_VCardContacts::largeValuesAreNotHeld()
{
    // A photo of 64 MB folded over many lines, and an e-mail longer than any
    // column: the reader keeps neither whole, and the address stays too long.
    QByteArray bytes("BEGIN:VCARD\nVERSION:3.0\nPHOTO;ENCODING=b;TYPE=JPEG:");
    const QByteArray line = " " + QByteArray(75, 'A') + "\n";
    // Reserving space up front keeps the 64 MB build from reallocating again and again.
    bytes.reserve(70 * 1024 * 1024);
    while (bytes.size() < 64 * 1024 * 1024)
        bytes += line;
    bytes += "EMAIL:" + QByteArray(200000, 'x') + "@example.com\nFN:Dopo la foto\nEND:VCARD\n";
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    VCardReader reader(&buffer);
    VCard card;
    QVERIFY(reader.readCard(card));
    const ContactEntry entry = VCardContacts::fromAddressBookCard(card);
    QCOMPARE(entry.nom, QStringLiteral("Dopo la foto"));
    // The address is still longer than 255 characters, so the mapping does not cut it to a column
    // width. It must also stay within 64 KiB, so the reader does not hold all 200000 characters.
    QVERIFY(entry.email.size() > 255);
    QVERIFY(entry.email.size() <= 64 * 1024);
    // The oversized PHOTO property must not appear among the card's properties at all.
    for (const VCardProperty& property : card.properties())
        QVERIFY(property.name != u"PHOTO");
}

void tst_VCardContacts::unreadableFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The explicit length keeps the embedded zero bytes in the data.
    QTest::newRow("binary file posing as .vcf") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18);
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("text without cards") << QByteArray("nome;email\nRossi;r@example.com\n");
}

void tst_VCardContacts::unreadableFiles()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("posing.vcf"), bytes);
    AddressBookFile addressBook(path);
    OutlookDataFile outlook(path);
    // Both sources are driven through the ContactSource interface. A failed open must name the
    // path in its reason and leave count() at 0.
    for (ContactSource* source : {static_cast<ContactSource*>(&addressBook), static_cast<ContactSource*>(&outlook)}) {
        QString reason;
        QVERIFY(!source->open(&reason));
        QVERIFY2(reason.contains(path), qPrintable(reason));
        QCOMPARE(source->count(), 0);
    }
    QString reason;
    // A directory is refused too; only a non-empty reason is required here.
    AddressBookFile folder(dir.path());
    QVERIFY(!folder.open(&reason));
    QVERIFY(!reason.isEmpty());
}

void tst_VCardContacts::pstFixtures()
{
    // The fixture directory comes from an environment variable, so the test fails with that path
    // printed if the variable is unset or wrong.
    const QString fixtures = qEnvironmentVariable("CORVENA_FIXTURES_DIR") + QStringLiteral("/outlook/");
    QVERIFY2(QFileInfo::exists(fixtures + QStringLiteral("dist-list.pst")), qPrintable(fixtures));
    for (const char* name : {"dist-list.pst", "passworded.pst"}) {
        OutlookDataFile source(fixtures + QLatin1String(name));
        QString reason;
        QVERIFY2(source.open(&reason), qPrintable(reason));
        QCOMPARE(source.count(), 1); // the distribution list is no contact
        QCOMPARE(joined(source.entry(0)), QStringLiteral("contact1@rjohnson.id.au|1, contact||||||"));
        source.close();
    }
    QTemporaryDir dir;
    QByteArray damaged;
    {
        QFile file(fixtures + QStringLiteral("dist-list.pst"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        damaged = file.read(4096);
    }
    // XORing every seventh byte after the first 512 leaves the start of the file intact and
    // damages what follows.
    for (int i = 512; i < damaged.size(); i += 7)
        damaged[i] = char(damaged.at(i) ^ 0x5A);
    for (const QByteArray& bytes : {damaged, QByteArray(8192, '\xff'), QByteArray("!BDN")}) {
        OutlookDataFile source(writeFile(dir, QStringLiteral("damaged.pst"), bytes));
        // The limit is 20 s and the check allows 25 s, so opening a damaged file must stop near
        // the limit instead of hanging.
        source.setTimeLimit(20000);
        QString reason;
        QElapsedTimer clock;
        clock.start();
        const bool opened = source.open(&reason);
        QVERIFY(clock.elapsed() < 25000);
        // A damaged file may fail to open or open empty, but it must never produce entries.
        QVERIFY2(!opened || source.count() == 0, qPrintable(reason));
    }
}

void tst_VCardContacts::readpstMissing()
{
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    // With PATH set to an empty directory, readpst cannot be found, so open() must fail and say
    // so.
    qputenv("PATH", empty.path().toLocal8Bit());
    OutlookDataFile source(writeFile(empty, QStringLiteral("x.pst"), QByteArray("!BDN")));
    QString reason;
    const bool opened = source.open(&reason);
    // PATH is restored before the checks, because a failing QVERIFY returns at once and would
    // leave it broken for later tests.
    qputenv("PATH", path);
    QVERIFY(!opened);
    QVERIFY2(reason.contains(QStringLiteral("readpst")), qPrintable(reason));
}

QTEST_GUILESS_MAIN(tst_VCardContacts)
#include "tst_VCardContacts.moc"
