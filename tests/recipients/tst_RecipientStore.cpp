/*
 * Checks RecipientStore against a fresh fixture database in every test. Rows are seeded and
 * counted through the fixture's own connection, so each result is seen as stored in the file and
 * not only as the store reports it. Triggers added through the fixture make a write fail part way,
 * and the counts after it show whether the whole operation was undone. Rows deleted behind the
 * store's back stand for another user's changes; the store must then throw a Failure whose text
 * names the missing row. Tests that point the program at another file leave the reset to the
 * fixture's destructor.
 */
#include "DbConnection.h"
#include "Failure.h"
#include "RecipientStore.h"
#include "StoreFixture.h"
#include "bGlobal.h"

#include <QFile>
#include <QTest>

class tst_RecipientStore : public QObject {
    Q_OBJECT
private slots:
    void valuesStayData_data();
    void valuesStayData();
    void childGroupsSortedByName();
    void groupNamesSortIgnoringAccents();
    void copyGroupCopiesOwnRecipientsWithTicks();
    void copyGroupIsAllOrNothing();
    void deleteGroupRemovesItsRecipientsOnly();
    void deleteGroupRefusedWithSubgroups();
    void deleteGroupIsAllOrNothing();
    void setGroupParentRefusesOwnSubtree_data();
    void setGroupParentRefusesOwnSubtree();
    void ticks();
    void tickedCountAgreesWithTheGridOnAForeignDatabase();
    void recipientRoundTrip();
    void recipientCommands();
    void writesOfARowNoLongerThereFail_data();
    void writesOfARowNoLongerThereFail();
    void writesIntoAGroupNoLongerThereFail_data();
    void writesIntoAGroupNoLongerThereFail();
    void missingFileIsNeverCreated();
    void notADatabaseFails();
};

// Texts with quotes, a statement, LIKE wildcards and accents must come back unchanged, which holds
// only if the store binds values instead of splicing them into SQL.
void tst_RecipientStore::valuesStayData_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("apostrophe") << QStringLiteral("D'Amico");
    QTest::newRow("statement") << QStringLiteral("x'); DROP TABLE tb_gruppi; --");
    QTest::newRow("quotes and brackets") << QStringLiteral("\"[tb_destinatari]\" % _ ;");
    QTest::newRow("accents") << QStringLiteral("Società Però ßü");
}

// The last count also shows that tb_gruppi still exists and holds the single group, so the quoted
// statement was stored as text and never run.
void tst_RecipientStore::valuesStayData()
{
    QFETCH(QString, text);
    StoreFixture fx;
    const qint64 group = RecipientStore::addGroup(0, text);
    QCOMPARE(RecipientStore::group(group)->nome, text);
    RecipientStore::renameGroup(group, text + text);
    QCOMPARE(RecipientStore::group(group)->nome, text + text);

    RecipientRecord record;
    record.idGrp = group;
    // Every text column gets the same value, so each one is checked by the one comparison of text
    // below.
    for (int i = 0; i < RecipientRecord::TextCount; ++i)
        record.text[size_t(i)] = text;
    const qint64 id = RecipientStore::insertRecipient(record);
    const auto stored = RecipientStore::recipient(id);
    QVERIFY(stored);
    QCOMPARE(stored->text, record.text);
    QCOMPARE(fx.count(QStringLiteral("tb_gruppi")), 1);
}

// The expected order Alfa, alfetta, Beta shows that case plays no part; Figlio, under Beta, is
// left out of the top level.
void tst_RecipientStore::childGroupsSortedByName()
{
    StoreFixture fx;
    const qint64 b = fx.addGroup(0, QStringLiteral("Beta"));
    const qint64 a = fx.addGroup(0, QStringLiteral("Alfa"));
    const qint64 child = fx.addGroup(b, QStringLiteral("Figlio"));
    const qint64 c = fx.addGroup(0, QStringLiteral("alfetta"));
    const QList<GroupRecord> top = RecipientStore::childGroups(0);
    QCOMPARE(top.size(), 3);
    QCOMPARE(top[0].id, a);
    QCOMPARE(top[1].id, c);
    QCOMPARE(top[2].id, b);
    const QList<GroupRecord> below = RecipientStore::childGroups(b);
    QCOMPARE(below.size(), 1);
    QCOMPARE(below[0].id, child);
    QCOMPARE(below[0].idUp, b);
    QVERIFY(RecipientStore::hasSubgroups(b));
    QVERIFY(!RecipientStore::hasSubgroups(a));
    // Id 0, the root, counts as a group here, though no row for it is added.
    QVERIFY(RecipientStore::groupExists(0));
    QVERIFY(!RecipientStore::groupExists(999));
}

// Groups sort as the recipients do: accents and case play no part.
void tst_RecipientStore::groupNamesSortIgnoringAccents()
{
    StoreFixture fx;
    const qint64 zeta = fx.addGroup(0, QStringLiteral("Zeta"));
    const qint64 evian = fx.addGroup(0, QStringLiteral("Évian"));
    const qint64 eta = fx.addGroup(0, QStringLiteral("eta"));
    const qint64 ecole = fx.addGroup(0, QStringLiteral("école"));
    QList<qint64> order;
    for (const GroupRecord& group : RecipientStore::childGroups(0))
        order << group.id;
    // école sorts as "ecole": before "eta" (c before t), which comes before "evian" (t before v).
    QCOMPARE(order, (QList<qint64>{ecole, eta, evian, zeta}));
}

// The copy keeps the parent and the ticks, adds the suffix "_Copia" to the name, and takes neither
// the subgroup Sotto nor the parent's recipient Altro; the original keeps its two recipients.
void tst_RecipientStore::copyGroupCopiesOwnRecipientsWithTicks()
{
    StoreFixture fx;
    const qint64 parent = fx.addGroup(0, QStringLiteral("Clienti"));
    const qint64 group = fx.addGroup(parent, QStringLiteral("Nord"));
    fx.addGroup(group, QStringLiteral("Sotto"));
    fx.addRecipient(group, QStringLiteral("Alfa"), QStringLiteral("a@x.it"), true);
    fx.addRecipient(group, QStringLiteral("Beta"), QStringLiteral("b@x.it"), false);
    fx.addRecipient(parent, QStringLiteral("Altro"), QStringLiteral("c@x.it"), true);

    const GroupRecord copy = RecipientStore::copyGroup(group);
    QCOMPARE(copy.nome, QStringLiteral("Nord_Copia"));
    QCOMPARE(copy.idUp, parent);
    QCOMPARE(RecipientStore::group(copy.id)->nome, copy.nome);
    QVERIFY(!RecipientStore::hasSubgroups(copy.id));
    const QList<RecipientRecord> copied = RecipientStore::groupRecipients(copy.id);
    QCOMPARE(copied.size(), 2);
    QCOMPARE(copied[0].text[RecipientRecord::Email], QStringLiteral("a@x.it"));
    QVERIFY(copied[0].sel);
    QVERIFY(!copied[1].sel);
    QCOMPARE(RecipientStore::groupRecipients(group).size(), 2);
}

void tst_RecipientStore::copyGroupIsAllOrNothing()
{
    StoreFixture fx;
    const qint64 group = fx.addGroup(0, QStringLiteral("Nord"));
    fx.addRecipient(group, QStringLiteral("Alfa"), QStringLiteral("a@x.it"));
    // Every insert of a recipient now aborts, so the copy fails once its group row could already
    // be written; the count of 1 shows that row was undone too.
    fx.exec(QStringLiteral("CREATE TRIGGER no_insert BEFORE INSERT ON tb_destinatari BEGIN SELECT RAISE(ABORT, 'full'); END"));
    QVERIFY_THROWS_EXCEPTION(Failure, RecipientStore::copyGroup(group));
    QCOMPARE(fx.count(QStringLiteral("tb_gruppi")), 1);
}

void tst_RecipientStore::deleteGroupRemovesItsRecipientsOnly()
{
    StoreFixture fx;
    const qint64 group = fx.addGroup(0, QStringLiteral("Nord"));
    const qint64 other = fx.addGroup(0, QStringLiteral("Sud"));
    fx.addRecipient(group, QStringLiteral("Alfa"), QStringLiteral("a@x.it"));
    fx.addRecipient(other, QStringLiteral("Beta"), QStringLiteral("b@x.it"));
    // Only the deleted group's recipients go: Beta in Sud is left.
    RecipientStore::deleteGroup(group);
    QVERIFY(!RecipientStore::groupExists(group));
    QCOMPARE(fx.count(QStringLiteral("tb_destinatari")), 1);
    QCOMPARE(RecipientStore::groupRecipients(other).size(), 1);
}

void tst_RecipientStore::deleteGroupRefusedWithSubgroups()
{
    StoreFixture fx;
    const qint64 group = fx.addGroup(0, QStringLiteral("Nord"));
    fx.addGroup(group, QStringLiteral("Sotto"));
    fx.addRecipient(group, QStringLiteral("Alfa"), QStringLiteral("a@x.it"));
    // A group with subgroups is refused before anything is removed: both the group and its
    // recipient stay.
    QVERIFY_THROWS_EXCEPTION(Failure, RecipientStore::deleteGroup(group));
    QVERIFY(RecipientStore::groupExists(group));
    QCOMPARE(fx.count(QStringLiteral("tb_destinatari")), 1);
}

void tst_RecipientStore::deleteGroupIsAllOrNothing()
{
    StoreFixture fx;
    const qint64 group = fx.addGroup(0, QStringLiteral("Nord"));
    fx.addRecipient(group, QStringLiteral("Alfa"), QStringLiteral("a@x.it"));
    // Deleting any group aborts, so the recipient count of 1 shows the removal of the recipients
    // was undone as well.
    fx.exec(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON tb_gruppi BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    QVERIFY_THROWS_EXCEPTION(Failure, RecipientStore::deleteGroup(group));
    QCOMPARE(fx.count(QStringLiteral("tb_destinatari")), 1);
}

// A group may not move under itself, any group of its own subtree or an id with no row; a sibling
// and the root are allowed.
void tst_RecipientStore::setGroupParentRefusesOwnSubtree_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("itself") << "a" << false;
    QTest::newRow("its child") << "child" << false;
    QTest::newRow("its grandchild") << "grandchild" << false;
    QTest::newRow("missing group") << "missing" << false;
    QTest::newRow("a sibling") << "sibling" << true;
    QTest::newRow("the root") << "root" << true;
}

void tst_RecipientStore::setGroupParentRefusesOwnSubtree()
{
    QFETCH(QString, target);
    QFETCH(bool, accepted);
    StoreFixture fx;
    const qint64 a = fx.addGroup(0, QStringLiteral("A"));
    const qint64 child = fx.addGroup(a, QStringLiteral("B"));
    // The members of a braced list are evaluated in order, so child exists before the grandchild
    // is added under it.
    const QHash<QString, qint64> ids = {{"a", a},
                                        {"child", child},
                                        {"grandchild", fx.addGroup(child, QStringLiteral("C"))},
                                        {"sibling", fx.addGroup(0, QStringLiteral("D"))},
                                        {"missing", 999},
                                        {"root", 0}};
    fx.exec(QStringLiteral("UPDATE tb_gruppi SET id_up = 0 WHERE id = ?"), {a});
    bool done = true;
    try {
        RecipientStore::setGroupParent(a, ids.value(target));
    } catch (const Failure&) {
        done = false;
    }
    QCOMPARE(done, accepted);
    // A refused move leaves idUp at 0; an accepted one stores the target, which for the root is 0
    // as well.
    QCOMPARE(RecipientStore::group(a)->idUp, accepted ? ids.value(target) : 0);
}

void tst_RecipientStore::ticks()
{
    StoreFixture fx;
    const qint64 g1 = fx.addGroup(0, QStringLiteral("Uno"));
    const qint64 g2 = fx.addGroup(0, QStringLiteral("Due"));
    const qint64 r1 = fx.addRecipient(g1, QStringLiteral("A"), QStringLiteral("a@x.it"));
    fx.addRecipient(g1, QStringLiteral("B"), QStringLiteral("b@x.it"));
    fx.addRecipient(g2, QStringLiteral("C"), QStringLiteral("c@x.it"));
    // The tick count follows each step: 0, then 2 for Uno's two recipients, 1 after unticking r1,
    // 3 after ticking all, 2 after unticking Due.
    QCOMPARE(RecipientStore::tickedCount(), 0);
    RecipientStore::setGroupSel(g1, true);
    QCOMPARE(RecipientStore::tickedCount(), 2);
    QCOMPARE(fx.count(QStringLiteral("tb_destinatari"), QStringLiteral("sel = 1 AND id_grp = %1").arg(g1)), 2);
    RecipientStore::setRecipientSel(r1, false);
    QCOMPARE(RecipientStore::tickedCount(), 1);
    RecipientStore::setAllSel(true);
    QCOMPARE(RecipientStore::tickedCount(), 3);
    RecipientStore::setGroupSel(g2, false);
    QCOMPARE(RecipientStore::tickedCount(), 2);
    RecipientStore::setAllSel(false);
    QCOMPARE(fx.count(QStringLiteral("tb_destinatari"), QStringLiteral("sel = 0")), 3);
}

// A database written by another program may hold Access's True (-1) or no value
// in sel: what the grid shows ticked is what the send command counts.
void tst_RecipientStore::tickedCountAgreesWithTheGridOnAForeignDatabase()
{
    StoreFixture fx;
    QStringList columns;
    // The rebuilt table keeps every text column the store reads, but sel becomes BOOLEAN with no
    // default.
    for (const auto& column : RecipientRecord::TextColumns)
        columns << QLatin1String(column.name) + QStringLiteral(" TEXT");
    fx.exec(QStringLiteral("DROP TABLE tb_destinatari"));
    fx.exec(QStringLiteral("CREATE TABLE tb_destinatari (id INTEGER PRIMARY KEY, id_grp INTEGER, %1, sel BOOLEAN)")
                .arg(columns.join(QStringLiteral(", "))));
    // The rows hold -1, 1, 0 and NULL in sel: the expected 2 below means -1 and 1 show as ticked,
    // 0 and NULL do not.
    fx.exec(QStringLiteral("INSERT INTO tb_destinatari (id_grp, rgs, sel) VALUES (0, 'A', -1), (0, 'B', 1), "
                           "(0, 'C', 0), (0, 'D', NULL)"));
    int shownTicked = 0;
    for (const RecipientRecord& record : RecipientStore::groupRecipients(0))
        shownTicked += record.sel ? 1 : 0;
    QCOMPARE(shownTicked, 2);
    QCOMPARE(RecipientStore::tickedCount(), shownTicked);
}

void tst_RecipientStore::recipientRoundTrip()
{
    StoreFixture fx;
    const qint64 first = fx.addGroup(0, QStringLiteral("Uno"));
    const qint64 second = fx.addGroup(0, QStringLiteral("Due"));
    RecipientRecord record;
    record.idGrp = first;
    for (int i = 0; i < RecipientRecord::TextCount; ++i)
        record.text[size_t(i)] = QStringLiteral("v%1").arg(i);
    record.sel = true;
    record.id = RecipientStore::insertRecipient(record);
    // Text index 18 is expected in column campo9, and a true tick is expected to be stored as 1.
    QCOMPARE(fx.scalar(QStringLiteral("SELECT campo9 FROM tb_destinatari WHERE id = ?"), {record.id}).toString(),
             QStringLiteral("v18"));
    QCOMPARE(fx.scalar(QStringLiteral("SELECT sel FROM tb_destinatari WHERE id = ?"), {record.id}).toInt(), 1);
    record.text[RecipientRecord::Nom] = QStringLiteral("Nuovo");
    record.sel = false;
    record.idGrp = second;
    RecipientStore::updateRecipient(record);
    const auto stored = RecipientStore::recipient(record.id);
    QVERIFY(stored);
    QCOMPARE(stored->text, record.text);
    QCOMPARE(stored->idGrp, second);
    QVERIFY(!stored->sel);
    // An id with no row gives an empty result instead of throwing.
    QVERIFY(!RecipientStore::recipient(record.id + 1));
}

void tst_RecipientStore::recipientCommands()
{
    StoreFixture fx;
    const qint64 group = fx.addGroup(0, QStringLiteral("Uno"));
    const qint64 keep = fx.addRecipient(group, QStringLiteral("B"), QStringLiteral("same@x.it"));
    const qint64 gone = fx.addRecipient(group, QStringLiteral("A"), QStringLiteral("same@x.it"));
    const qint64 moved = fx.addRecipient(group, QStringLiteral("C"), QStringLiteral("c@x.it"));
    QList<RecipientRecord> rows = RecipientStore::groupRecipients(group);
    QCOMPARE(rows.size(), 3);
    // A and B share an email yet are two rows, and deleting A leaves B.
    QCOMPARE(rows[0].id, gone); // sorted by company name
    RecipientStore::deleteRecipient(gone);
    RecipientStore::moveRecipient(moved, 0);
    rows = RecipientStore::groupRecipients(group);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].id, keep);
    // Moving to id 0 puts C at the root, so after emptyGroup the only row left in the table is C.
    QCOMPARE(RecipientStore::groupRecipients(0).size(), 1);
    RecipientStore::emptyGroup(group);
    QVERIFY(RecipientStore::groupRecipients(group).isEmpty());
    QCOMPARE(fx.count(QStringLiteral("tb_destinatari")), 1);
}

void tst_RecipientStore::writesOfARowNoLongerThereFail_data()
{
    QTest::addColumn<QString>("write");
    QTest::addColumn<bool>("gone");
    // Each write is tried once on a deleted row and once on a row it leaves unchanged.
    for (const char* write : {"update", "tick", "move", "group rename", "group move"}) {
        QTest::addRow("%s of a row deleted meanwhile", write) << write << true;
        // A write that stores the values the row holds already is a save all the same.
        QTest::addRow("%s that changes no value", write) << write << false;
    }
}

void tst_RecipientStore::writesOfARowNoLongerThereFail()
{
    QFETCH(QString, write);
    QFETCH(bool, gone);
    StoreFixture fx;
    const qint64 parent = fx.addGroup(0, QStringLiteral("Padre"));
    const qint64 group = fx.addGroup(parent, QStringLiteral("Uno"));
    const qint64 id = fx.addRecipient(group, QStringLiteral("A"), QStringLiteral("a@x.it"), true);
    const qint64 other = fx.addRecipient(group, QStringLiteral("B"), QStringLiteral("b@x.it"));
    const bool ofAGroup = write.startsWith(u"group");
    // For group writes the group row is deleted and its recipients stay in tb_destinatari; for the
    // others the recipient row is deleted.
    if (gone && ofAGroup)
        fx.exec(QStringLiteral("DELETE FROM tb_gruppi WHERE id = ?"), {group});
    else if (gone)
        fx.exec(QStringLiteral("DELETE FROM tb_destinatari WHERE id = ?"), {id});
    // The record is copied from other and given the id, name, email and tick of row id, so when
    // nothing was deleted the update stores exactly what the row holds; that must still succeed
    // and not be reported as a missing row.
    RecipientRecord record = *RecipientStore::recipient(other);
    record.id = id;
    record.text[RecipientRecord::Rgs] = QStringLiteral("A");
    record.text[RecipientRecord::Email] = QStringLiteral("a@x.it");
    record.sel = true;
    QString failed;
    try {
        if (write == u"update")
            RecipientStore::updateRecipient(record);
        else if (write == u"tick")
            RecipientStore::setRecipientSel(id, true);
        else if (write == u"move")
            RecipientStore::moveRecipient(id, group);
        else if (write == u"group rename")
            RecipientStore::renameGroup(group, QStringLiteral("Uno"));
        else
            RecipientStore::setGroupParent(group, parent);
    } catch (const Failure& failure) {
        failed = failure.description();
    }
    const QString goneText = ofAGroup ? QStringLiteral("Il gruppo non è più presente nel database.")
                                      : QStringLiteral("Il destinatario non è più presente nel database.");
    QCOMPARE(failed, gone ? goneText : QString());
    // Nothing was written anywhere, and no row came back.
    QCOMPARE(fx.count(QStringLiteral("tb_gruppi")), gone && ofAGroup ? 1 : 2);
    QCOMPARE(fx.count(QStringLiteral("tb_destinatari")), gone && !ofAGroup ? 1 : 2);
    // B is still unticked, so no write through the copied record reached the row it was copied
    // from.
    QCOMPARE(fx.count(QStringLiteral("tb_destinatari"), QStringLiteral("rgs = 'B' AND sel = 0")), 1);
}

void tst_RecipientStore::writesIntoAGroupNoLongerThereFail_data()
{
    QTest::addColumn<QString>("write");
    // The group is deleted after the record has been read, so the record still carries its id.
    QTest::addColumn<QString>("into");       // "deleted": a group deleted meanwhile; "root"
    QTest::addColumn<bool>("recipientGone"); // the recipient was deleted meanwhile too
    for (const char* write : {"insert", "update", "move"}) {
        QTest::addRow("%s into a group deleted meanwhile", write) << write << "deleted" << false;
        QTest::addRow("%s into the root", write) << write << "root" << false;
    }
    // The recipient, the row the write is about, is named first.
    QTest::newRow("update of a recipient deleted meanwhile into a group deleted meanwhile")
        << "update" << "deleted" << true;
    QTest::newRow("move of a recipient deleted meanwhile into a group deleted meanwhile")
        << "move" << "deleted" << true;
}

// A recipient is never written into a group that is no longer there: it would
// stay ticked where no group of the tree shows it.
void tst_RecipientStore::writesIntoAGroupNoLongerThereFail()
{
    QFETCH(QString, write);
    QFETCH(QString, into);
    QFETCH(bool, recipientGone);
    StoreFixture fx;
    const qint64 home = fx.addGroup(0, QStringLiteral("Casa"));
    // The root target is 0 and is never deleted; otherwise a new group is made to be deleted
    // later.
    const qint64 target = into == u"root" ? 0 : fx.addGroup(0, QStringLiteral("Milano"));
    const qint64 id = fx.addRecipient(home, QStringLiteral("A"), QStringLiteral("a@x.it"), true);
    RecipientRecord record = *RecipientStore::recipient(id);
    record.idGrp = target;
    record.text[RecipientRecord::Nom] = QStringLiteral("Nuovo");
    if (into == u"deleted")
        fx.exec(QStringLiteral("DELETE FROM tb_gruppi WHERE id = ?"), {target});
    if (recipientGone)
        fx.exec(QStringLiteral("DELETE FROM tb_destinatari WHERE id = ?"), {id});
    QString failed;
    try {
        if (write == u"insert")
            RecipientStore::insertRecipient(record);
        else if (write == u"update")
            RecipientStore::updateRecipient(record);
        else
            RecipientStore::moveRecipient(id, target);
    } catch (const Failure& failure) {
        failed = failure.description();
    }
    // Only a deleted target is refused; when the recipient is gone too, that row is named first.
    const bool refused = into == u"deleted";
    QCOMPARE(failed, !refused         ? QString()
                     : recipientGone ? QStringLiteral("Il destinatario non è più presente nel database.")
                                     : QStringLiteral("Il gruppo non è più presente nel database."));
    // A refused write wrote nothing.
    QCOMPARE(fx.count(QStringLiteral("tb_destinatari"), QStringLiteral("id_grp = %1").arg(target)), refused ? 0 : 1);
    // For example an insert into the root leaves the original and the new row, 2; an update into a
    // deleted group after deleting the recipient leaves 0.
    QCOMPARE(fx.count(QStringLiteral("tb_destinatari")),
             (recipientGone ? 0 : 1) + (write == u"insert" && !refused ? 1 : 0));
    // The new name is stored only by an insert or update that goes through: a move changes the
    // group alone.
    QCOMPARE(fx.count(QStringLiteral("tb_destinatari"), QStringLiteral("nom = 'Nuovo'")),
             !refused && write != u"move" ? 1 : 0);
}

void tst_RecipientStore::missingFileIsNeverCreated()
{
    StoreFixture fx;
    // Both a read and a write must fail on the missing file and neither may create it.
    const QString missing = fx.home().dataPath() + QStringLiteral("missing.db");
    bGlobal::UseDatabase(missing);
    QVERIFY_THROWS_EXCEPTION(Failure, RecipientStore::childGroups(0));
    QVERIFY_THROWS_EXCEPTION(Failure, RecipientStore::addGroup(0, QStringLiteral("x")));
    QVERIFY(!QFile::exists(missing));
}

void tst_RecipientStore::notADatabaseFails()
{
    StoreFixture fx;
    const QString text = fx.home().dataPath() + QStringLiteral("text.db");
    // 40 copies of a 38-byte line make a file that is not empty, which SQLite would otherwise open
    // as a new, empty database.
    fx.home().writeFile(QStringLiteral("data/text.db"), QByteArray("not a database at all, just some text\n").repeated(40));
    bGlobal::UseDatabase(text);
    try {
        RecipientStore::childGroups(0);
        QFAIL("a text file was read as a database");
    } catch (const Failure& failure) {
        // The failure is reported under the connection's own error number, with a description.
        QCOMPARE(failure.number(), DbConnection::ErrorNumber);
        QVERIFY(!failure.description().isEmpty());
    }
}

// The store needs no windows, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(tst_RecipientStore)
#include "tst_RecipientStore.moc"
