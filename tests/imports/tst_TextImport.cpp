/*
 * Drives the text-file import through frmImpTXT. Each test writes bytes to import.txt in the
 * fixture home, sets the path and the separator, maps combo slots to line fields, clicks import,
 * and then reads the stored rows back through a separate SQLite connection. init selects the root
 * group 0, so successful imports land under id_grp 0. Tests that need no selection clear it again.
 * ScriptedUi collects the messages the window shows: success rows expect none, and failure tests
 * check the single message's text, title and icon. everySlotFillsItsColumn uses TextImportReader
 * directly to check that each slot maps to its record column.
 */
#include "AsUser.h"
#include "ScriptedUi.h"
#include "SelectedGroupNode.h"
#include "StoreFixture.h"
#include "TextImportFields.h"
#include "TextImportReader.h"
#include "WindowRegistry.h"
#include "frmImpTXT.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using Mapping = QList<QPair<int, int>>;

// The text-file import through its window: file lines to stored rows.
class tst_TextImport : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void windowAsDesigned();
    void linesBecomeRecipients_data();
    void linesBecomeRecipients();
    void importHidesAndKeepsTheChoices();
    void noGroupSelectedOpensNoFile();
    void unreadableFileStoresNothing_data();
    void unreadableFileStoresNothing();
    void readOnlyDatabaseKeepsTheWindowOpen();
    void newGroupStaysWhenNoLineIsValid();
    void everySlotFillsItsColumn();

private:
    // Maps field k to slot s for each pair, the others to " ---------- ".
    void map(const QList<QPair<int, int>>& mapping);
    QString writeFile(const QByteArray& bytes);
    // "rgs|nom|email|prov|tel|campo1" of each stored row, in the order stored.
    QStringList stored() const;

    std::unique_ptr<StoreFixture> fx;
    std::unique_ptr<ScriptedUi> ui;
    // Obtained from WindowRegistry in init and closed by closeAll in cleanup.
    frmImpTXT* window = nullptr;
};

void tst_TextImport::init()
{
    fx = std::make_unique<StoreFixture>();
    ui = std::make_unique<ScriptedUi>();
    // Gives every import a destination. noGroupSelectedOpensNoFile clears it.
    SelectedGroupNode::set(0);
    window = WindowRegistry::get<frmImpTXT>();
}

void tst_TextImport::cleanup()
{
    WindowRegistry::closeAll();
    SelectedGroupNode::reset();
    ui.reset();
    fx.reset();
}

void tst_TextImport::map(const QList<QPair<int, int>>& mapping)
{
    // Clearing every combo first means only the listed slots are mapped.
    for (QComboBox* list : window->cmbCmp)
        list->setCurrentIndex(0);
    for (const auto& [slot, field] : mapping)
        window->cmbCmp[size_t(slot)]->setCurrentIndex(field);
}

QString tst_TextImport::writeFile(const QByteArray& bytes)
{
    fx->home().writeFile(QStringLiteral("import.txt"), bytes);
    return fx->home().path() + QStringLiteral("import.txt");
}

QStringList tst_TextImport::stored() const
{
    QStringList rows;
    // A separate named connection "check" reads the file the import wrote.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
    db.setDatabaseName(fx->databasePath());
    db.open();
    {
        // The query lives in an inner scope, so it is destroyed before the connection is closed.
        QSqlQuery q(QStringLiteral("SELECT rgs, nom, email, prov, tel, campo1, sel FROM tb_destinatari ORDER BY id"), db);
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < 6; ++i)
                values << q.value(i).toString();
            // Every imported recipient is ticked.
            rows << values.join(u'|') + (q.value(6).toInt() == 1 ? QString() : QStringLiteral(" (not ticked)"));
        }
    }
    db.close();
    // The last handle is dropped before removeDatabase, because Qt warns and keeps the connection
    // while copies are still in use.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return rows;
}

void tst_TextImport::windowAsDesigned()
{
    QCOMPARE(window->windowTitle(), QStringLiteral(" Importa destinatari da file di testo"));
    QCOMPARE(window->txtSep->text(), QStringLiteral(";"));
    QCOMPARE(window->txtSep->maxLength(), 3);
    QVERIFY(window->txtPath->text().isEmpty());
    for (QComboBox* list : window->cmbCmp) {
        // 19 items: the unmapped entry, then "Campo n.1" to "Campo n.18".
        QCOMPARE(list->count(), 19);
        QCOMPARE(list->itemText(0), QStringLiteral(" ---------- "));
        QCOMPARE(list->itemText(18), QStringLiteral("Campo n.18"));
        QCOMPARE(list->currentIndex(), 0);
    }
    // The label over slot 7 is lblcmp(4), "Indirizzo:".
    QCOMPARE(window->lblcmp[4]->text(), QStringLiteral("Indirizzo:"));
    // The label sits at the same x as combo 7 and above it.
    QCOMPARE(window->lblcmp[4]->x(), window->cmbCmp[7]->x());
    QVERIFY(window->lblcmp[4]->y() < window->cmbCmp[7]->y());
    // Import is enabled only while slot 2 (email) is mapped. Mapping slot 2 enables it, clearing
    // slot 5 changes nothing, and clearing slot 2 disables it again.
    QVERIFY(!window->cmdImportaTXT->isEnabled());
    window->cmbCmp[2]->setCurrentIndex(3);
    QVERIFY(window->cmdImportaTXT->isEnabled());
    window->cmbCmp[5]->setCurrentIndex(0);
    QVERIFY(window->cmdImportaTXT->isEnabled());
    window->cmbCmp[2]->setCurrentIndex(0);
    QVERIFY(!window->cmdImportaTXT->isEnabled());
}

void tst_TextImport::linesBecomeRecipients_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<Mapping>("mapping"); // slot, field
    QTest::addColumn<QStringList>("rows");            // rgs|nom|email|prov|tel|campo1
    const Mapping three = {{0, 1}, {1, 2}, {2, 3}};
    QTest::newRow("three fields") << QByteArray("ACME;Mario;mario@esempio.it\r\n") << ";" << three
                                  << QStringList{"ACME|Mario|mario@esempio.it|||"};
    // Email is read from field 4. The first line has only three fields, so its email is empty and
    // the line is skipped.
    QTest::newRow("e-mail in a missing field")
        << QByteArray("ACME;Mario;mario@esempio.it\r\nB;C;b@esempio.it;b@esempio.it\r\n") << ";"
        << Mapping{{0, 1}, {2, 4}} << QStringList{"B||b@esempio.it|||"};
    // Quote characters are removed and the result trimmed, so `  ACME ""S.p.A."" ` becomes "ACME
    // S.p.A." and " Mario " becomes "Mario".
    QTest::newRow("quotes and inner spaces")
        << QByteArray("\"  ACME \"\"S.p.A.\"\" \"; \" Mario \" ;\"mario@esempio.it\"") << ";" << three
        << QStringList{"ACME S.p.A.|Mario|mario@esempio.it|||"};
    QTest::newRow("apostrophes kept") << QByteArray("L'Aquila;D'Amico;d.amico@esempio.it\n") << ";" << three
                                      << QStringList{"L'Aquila|D'Amico|d.amico@esempio.it|||"};
    QTest::newRow("plus and a long last label")
        << QByteArray("A;name+tag@example.online\r\nB;a@example.museum\r\nC;c@example.c\r\n") << ";"
        << Mapping{{0, 1}, {2, 2}} << QStringList{"A||name+tag@example.online|||", "B||a@example.museum|||"};
    QTest::newRow("apostrophe in the e-mail") << QByteArray("X;Y;d'amico@esempio.it\n") << ";" << three
                                              << QStringList{};
    // With ";;" as the separator, "A;B;;Mario;;m@..." splits into "A;B", "Mario" and the address.
    QTest::newRow("separator of two characters")
        << QByteArray("A;B;;Mario;;m@esempio.it\r\n") << ";;" << three << QStringList{"A;B|Mario|m@esempio.it|||"};
    // "xy" does not match "XY", so separator matching is case-sensitive.
    QTest::newRow("separator letter case") << QByteArray("AxyBXYmario@esempio.it\r\n") << "XY"
                                           << Mapping{{0, 1}, {2, 2}}
                                           << QStringList{"AxyB||mario@esempio.it|||"};
    // With no separator the whole line is field 1. The first line's text, with its ";x", is not a
    // valid address, so only the second line is stored.
    QTest::newRow("empty separator takes the whole line")
        << QByteArray("solo@esempio.it;x\r\nsolo@esempio.it\r\n") << "" << Mapping{{2, 1}}
        << QStringList{"||solo@esempio.it|||"};
    // Rgs is cut to 70 characters and prov to 2, so "Milano e provincia" becomes "Mi".
    QTest::newRow("long fields cut") << (QByteArray(80, 'R') + ";Milano e provincia;c@esempio.it") << ";"
                                     << Mapping{{0, 1}, {6, 2}, {2, 3}}
                                     << QStringList{QString(70, u'R') + "||c@esempio.it|Mi||"};
    // Without removing the quotes first, prov would keep a quote as its first character.
    QTest::newRow("quotes removed before the cut")
        << QByteArray("\"MI\";c@esempio.it;\"+39 02 12345678\";\" M I \"") << ";"
        << Mapping{{6, 1}, {2, 2}, {8, 3}, {0, 4}} << QStringList{"M I||c@esempio.it|MI|+39 02 12345678|"};
    // A short line leaves its later slots empty, and the next line still fills them.
    QTest::newRow("short line, then a full one")
        << QByteArray("A;a@esempio.it\r\nB;b@esempio.it;02 1234;libero\r\n") << ";"
        << Mapping{{0, 1}, {2, 2}, {8, 3}, {10, 4}}
        << QStringList{"A||a@esempio.it|||", "B||b@esempio.it||02 1234|libero"};
    QTest::newRow("LF only") << QByteArray("A;a@esempio.it\nB;b@esempio.it\n") << ";"
                             << Mapping{{0, 1}, {2, 2}}
                             << QStringList{"A||a@esempio.it|||", "B||b@esempio.it|||"};
    QTest::newRow("CR only, no final line end") << QByteArray("A;a@esempio.it\rB;b@esempio.it") << ";"
                                                << Mapping{{0, 1}, {2, 2}}
                                                << QStringList{"A||a@esempio.it|||", "B||b@esempio.it|||"};
    // The title line's "Email" is refused as an address, and empty lines yield no row.
    QTest::newRow("header line and empty lines skipped")
        << QByteArray("Ragione;Email\r\n\r\nA;a@esempio.it\r\n\r\n") << ";" << Mapping{{0, 1}, {2, 2}}
        << QStringList{"A||a@esempio.it|||"};
    // Each line's encoding is chosen on its own, as the expected texts below show.
    QTest::newRow("Windows-1252") << QByteArray("Citt\xe0 d'Ol\xe8;a@esempio.it\r\n") << ";"
                                  << Mapping{{0, 1}, {2, 2}}
                                  << QStringList{QStringLiteral("Città d'Olè||a@esempio.it|||")};
    QTest::newRow("UTF-8 with a byte-order mark") << QByteArray("\xEF\xBB\xBF" "Citt\xC3\xA0;a@esempio.it") << ";"
                                                  << Mapping{{0, 1}, {2, 2}}
                                                  << QStringList{QStringLiteral("Città||a@esempio.it|||")};
    QTest::newRow("each line its own encoding")
        << QByteArray("Caff\xC3\xA8;a@esempio.it\r\nCitt\xE0;b@esempio.it\r\n\xE2\x82\xAC \x80;c@esempio.it") << ";"
        << Mapping{{0, 1}, {2, 2}}
        << QStringList{QStringLiteral("Caffè||a@esempio.it|||"), QStringLiteral("Città||b@esempio.it|||"),
                       QStringLiteral("â‚¬ €||c@esempio.it|||")};
    // Lines longer than the reader's blocks.
    constexpr int kLong = 600 * 1000;
    // A 600000-byte first field is still cut to 70, and the line after it is read normally.
    QTest::newRow("a long field cut, its separator far out")
        << (QByteArray(kLong, 'R') + ";a@esempio.it\r\nB;b@esempio.it") << ";" << Mapping{{0, 1}, {2, 2}}
        << QStringList{QString(70, u'R') + "||a@esempio.it|||", "B||b@esempio.it|||"};
    // One byte far along the line changes how its start is read. The following line is unaffected.
    QTest::newRow("a bad byte far out makes the line Windows-1252")
        << ("Citt\xC3\xA0;a@esempio.it;" + QByteArray(kLong, 'x') + "\xE0\nCitt\xC3\xA0;b@esempio.it") << ";"
        << Mapping{{0, 1}, {2, 2}}
        << QStringList{QStringLiteral("CittÃ\u00A0||a@esempio.it|||"), QStringLiteral("Città||b@esempio.it|||")};
    // After 69 letters the cut keeps exactly one whole two-byte character, giving 70.
    QTest::newRow("a long UTF-8 field cut after a character of two bytes")
        << (QByteArray(69, 'a') + QByteArray("\xC3\xA8").repeated(kLong) + ";a@esempio.it") << ";"
        << Mapping{{0, 1}, {2, 2}} << QStringList{QString(69, u'a') + QStringLiteral("è||a@esempio.it|||")};
    // An address followed by spaces and then "x" is refused. One followed only by spaces and
    // quotes is trimmed back to a valid address.
    QTest::newRow("an e-mail that goes on far is skipped, one followed by spaces and quotes is not")
        << ("A;a@esempio.it" + QByteArray(kLong, ' ') + "x\r\nB;b@esempio.it" + QByteArray(" \"").repeated(kLong) +
            "\r\n")
        << ";" << Mapping{{0, 1}, {2, 2}} << QStringList{"B||b@esempio.it|||"};
    QTest::newRow("statement text stays a value")
        << QByteArray("x'); DELETE FROM tb_destinatari; --|a@esempio.it") << "|"
        << Mapping{{0, 1}, {2, 2}} << QStringList{"x'); DELETE FROM tb_destinatari; --||a@esempio.it|||"};
}

void tst_TextImport::linesBecomeRecipients()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, separator);
    QFETCH(Mapping, mapping);
    QFETCH(QStringList, rows);
    window->txtPath->setText(writeFile(bytes));
    window->txtSep->setText(separator);
    map(mapping);
    window->cmdImportaTXT->click();
    // Prints the first message when one appears, which explains a failed row.
    QVERIFY2(ui->messages.isEmpty(), ui->messages.isEmpty() ? "" : qPrintable(ui->messages[0].text));
    QCOMPARE(stored(), rows);
    // Every row lands under the root group.
    QCOMPARE(fx->count(QStringLiteral("tb_destinatari"), QStringLiteral("id_grp <> 0")), 0);
}

void tst_TextImport::importHidesAndKeepsTheChoices()
{
    const QString path = writeFile("A|a@esempio.it\r\n");
    window->txtPath->setText(path);
    window->txtSep->setText(QStringLiteral("|"));
    map({{0, 1}, {2, 2}});
    window->show();
    window->cmdImportaTXT->click();
    // A successful import hides the window but keeps the path, the separator, the mapping and the
    // enabled button.
    QVERIFY(window->isHidden());
    QCOMPARE(stored(), QStringList{"A||a@esempio.it|||"});
    QCOMPARE(window->txtPath->text(), path);
    QCOMPARE(window->txtSep->text(), QStringLiteral("|"));
    QCOMPARE(window->cmbCmp[2]->currentIndex(), 2);
    QCOMPARE(window->cmbCmp[0]->currentIndex(), 1);
    QVERIFY(window->cmdImportaTXT->isEnabled());
}

void tst_TextImport::noGroupSelectedOpensNoFile()
{
    SelectedGroupNode::reset();
    // The path names no file, yet the message is the no-group one: the group check comes before
    // the file is opened.
    window->txtPath->setText(fx->home().path() + QStringLiteral("missing.txt"));
    map({{2, 1}});
    window->show();
    window->cmdImportaTXT->click();
    QCOMPARE(ui->messages.size(), 1);
    QCOMPARE(ui->messages[0].text, QStringLiteral("Selezionare una cartella dove aggiungere i destinatari."));
    // The window stays open, and no group is created.
    QVERIFY(window->isVisible());
    QCOMPARE(fx->count(QStringLiteral("tb_gruppi")), 0);
}

void tst_TextImport::unreadableFileStoresNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    // The missing file has an empty reason, so the contains check passes for any text.
    QTest::newRow("missing") << "missing.txt" << QByteArray() << "";
    QTest::newRow("UTF-16, little-endian") << "utf16le.txt" << QByteArray("\xFF\xFE" "a\0@\0b\0.\0i\0t\0", 14) << "UTF-16";
    QTest::newRow("UTF-16, big-endian") << "utf16be.txt" << QByteArray("\xFE\xFF\0a\0@\0b\0.\0i\0t", 14) << "UTF-16";
}

void tst_TextImport::unreadableFileStoresNothing()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    // The missing row writes nothing, so the path really does not exist.
    if (!bytes.isEmpty())
        fx->home().writeFile(name, bytes);
    // A new group is requested, and the zero group count below shows it is not created when the
    // file cannot be opened.
    window->opt[1]->click();
    window->txtPath->setText(fx->home().path() + name);
    map({{2, 1}});
    window->show();
    window->cmdImportaTXT->click();
    QCOMPARE(ui->messages.size(), 1);
    QVERIFY(ui->messages[0].text.startsWith(QStringLiteral("Impossibile aprire il file di testo.\n")));
    QVERIFY(ui->messages[0].text.contains(name));
    QVERIFY(ui->messages[0].text.contains(reason));
    QCOMPARE(ui->messages[0].title, QStringLiteral("Attenzione"));
    QCOMPARE(ui->messages[0].icon, MessageBox::Icon::Information);
    QVERIFY(window->isVisible());
    QCOMPARE(fx->count(QStringLiteral("tb_gruppi")), 0);
}

// A database the user may read but not write: the import says so, stores nothing
// and the window stays open with its choices.
void tst_TextImport::readOnlyDatabaseKeepsTheWindowOpen()
{
    const qint64 group = fx->addGroup(0, QStringLiteral("Clienti"));
    SelectedGroupNode::set(group);
    window->txtPath->setText(writeFile("A;a@esempio.it\r\nB;b@esempio.it\r\n"));
    map({{0, 1}, {2, 2}});
    fx->makeReadOnly();
    window->show();
    {
        // The user switch lasts only for the click. The checks afterwards run as the original
        // user.
        AsUser user(65534); // root would write it all the same
        window->cmdImportaTXT->click();
    }
    QCOMPARE(ui->messages.size(), 1);
    QCOMPARE(ui->messages[0].text,
             QStringLiteral("Impossibile completare l'importazione.\nattempt to write a readonly database"));
    QVERIFY(window->isVisible());
    QCOMPARE(fx->count(QStringLiteral("tb_destinatari")), 0);
}

void tst_TextImport::newGroupStaysWhenNoLineIsValid()
{
    // A new group "Vuota" is created, and it stays even though the only line's email, "email", is
    // refused and no message is shown.
    window->opt[1]->click();
    window->txtCartella->setText(QStringLiteral("Vuota"));
    window->txtPath->setText(writeFile("nessuna;email\r\n"));
    map({{2, 2}});
    window->cmdImportaTXT->click();
    QVERIFY(ui->messages.isEmpty());
    QCOMPARE(fx->count(QStringLiteral("tb_gruppi"), QStringLiteral("nome = 'Vuota' AND id_up = 0")), 1);
    QCOMPARE(fx->count(QStringLiteral("tb_destinatari")), 0);
}

// Slots 10 to 18 fill campo1 to campo9, columns past the last named field: they
// are values of the field type only because it has a fixed type.
void tst_TextImport::everySlotFillsItsColumn()
{
    // Campo1 + slot - 10 below is int arithmetic on the field type.
    static_assert(std::is_same_v<std::underlying_type_t<RecipientRecord::Field>, int>);
    QStringList fields;
    // One line whose fields read "1" to "Count", so each field's text is its own position.
    for (int k = 1; k <= TextImportFields::Count; ++k)
        fields << QString::number(k);
    TextImportReader reader(writeFile(fields.join(u';').toUtf8()), QStringLiteral(";"));
    QVERIFY(reader.nextLine());
    // Slot s reads field s for slots 1 to Count - 1. Slot 0 stays 0, which means unmapped.
    TextImportReader::Columns columns{};
    for (int slot = 1; slot < FieldSlots::Count; ++slot)
        columns[size_t(slot)] = slot;
    const FieldSlots::Texts texts = reader.values(columns);
    // Slot 10 lands in Campo1 with "10", slot 11 in the next column, and so on.
    for (int slot = 10; slot < FieldSlots::Count; ++slot)
        QCOMPARE(texts[size_t(RecipientRecord::Campo1 + slot - 10)], QString::number(slot));
    // Slot 2 feeds Email, so it holds "2".
    QCOMPARE(texts[size_t(RecipientRecord::Email)], QStringLiteral("2"));
}

QTEST_MAIN(tst_TextImport)
#include "tst_TextImport.moc"
