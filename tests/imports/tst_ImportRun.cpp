/*
 * Drives ImportRun::run and ImportRun::storeInto with reader callbacks against a fresh
 * StoreFixture database and a ScriptedUi, then checks the returned outcome and message, the rows
 * in tb_gruppi and tb_destinatari, and the groupAdded signals. init builds the fixture and UI and
 * clears the selected group, and cleanup undoes this in reverse. The frmScelta tests queue a
 * zero-delay lambda before the blocking showOver call. The lambda clicks the dialog's buttons, and
 * the assertions after showOver depend on it returning only once a button has ended the dialog.
 * Faults are injected through SQLite triggers, a renamed table, a read-only file or a file size
 * limit, and each fault must leave nothing stored.
 */
#include "AsUser.h"
#include "Failure.h"
#include "FileSizeLimit.h"
#include "ImportRun.h"
#include "RecipientEvents.h"
#include "ScriptedUi.h"
#include "SelectedGroupNode.h"
#include "StoreFixture.h"
#include "WindowRegistry.h"
#include "bGlobal.h"
#include "frmScelta.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

// The destination step and the recipient statement shared by every import, and
// the destination choice frmScelta. The run shows nothing itself: its messages are
// asserted as it returns them (the windows' tests assert what they show).
class tst_ImportRun : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sceltaKeepsItsStateAfterACancel();
    void sceltaRefusesCloseEnterAndEscape();
    void noGroupSelected_data();
    void noGroupSelected();
    void rootSelectedStoresUnderGroupZero();
    void newGroupTwiceGivesTwoGroupsToldAfterCommit();
    void failingGroupWriteStoresNothing();
    void failingEntryIsSkippedAlone();
    void failingDatabaseStoresNothing_data();
    void failingDatabaseStoresNothing();
    void failingReaderStoresNothing();
    void hostileTextIsStoredLiterally();
    void emailTest_data();
    void emailTest();

private:
    // Sets only the Email and Rgs slots and leaves every other slot default-constructed;
    // rootSelectedStoresUnderGroupZero checks that those other slots are stored as empty texts.
    static FieldSlots::Texts texts(const QString& email, const QString& rgs = {});
    // Rebuilt for each test function, and for each data row, so that table counts always start
    // from the fixture's empty tables.
    std::unique_ptr<StoreFixture> fx;
    std::unique_ptr<ScriptedUi> ui;
};

FieldSlots::Texts tst_ImportRun::texts(const QString& email, const QString& rgs)
{
    FieldSlots::Texts t;
    t[RecipientRecord::Email] = email;
    t[RecipientRecord::Rgs] = rgs;
    return t;
}

void tst_ImportRun::init()
{
    fx = std::make_unique<StoreFixture>();
    ui = std::make_unique<ScriptedUi>();
    // A selection left by an earlier test would make noGroupSelected find a destination.
    SelectedGroupNode::reset();
}

void tst_ImportRun::cleanup()
{
    // Windows are closed and the selection cleared first, then the UI and fixture are released in
    // the reverse order of init.
    WindowRegistry::closeAll();
    SelectedGroupNode::reset();
    ui.reset();
    fx.reset();
}

void tst_ImportRun::sceltaKeepsItsStateAfterACancel()
{
    auto* scelta = WindowRegistry::get<frmScelta>();
    // Initial state: the first option is checked, the name box is disabled and shows its default
    // text, and neither flag is set.
    QCOMPARE(scelta->windowTitle(), QStringLiteral(" Nuovi destinatari"));
    QVERIFY(scelta->opt[0]->isChecked());
    QVERIFY(!scelta->txtCartella->isEnabled());
    QCOMPARE(scelta->txtCartella->text(), QStringLiteral("Nuova cartella"));
    QVERIFY(!scelta->AddToSelectedGroup && !scelta->Cancelled);

    // The user picks a new group, types a name and cancels.
    QTimer::singleShot(0, scelta, [scelta] {
        scelta->opt[1]->click();
        QVERIFY(scelta->txtCartella->isEnabled());
        scelta->txtCartella->setText(QStringLiteral("Clienti 2024"));
        scelta->cmdAnnulla->click();
    });
    scelta->showOver(nullptr);
    QVERIFY(scelta->isHidden());
    QVERIFY(scelta->Cancelled);
    // Picking option 1 and then cancelling sets only Cancelled and never AddToSelectedGroup.
    QVERIFY(!scelta->AddToSelectedGroup);

    // Shown again: the same option, the same name, the box enabled; OK confirms it.
    QTimer::singleShot(0, scelta, [scelta] {
        // The cancelled choice and the typed name survive into the next showing.
        QVERIFY(scelta->opt[1]->isChecked());
        QVERIFY(scelta->txtCartella->isEnabled());
        QCOMPARE(scelta->txtCartella->text(), QStringLiteral("Clienti 2024"));
        scelta->cmdOK->click();
    });
    scelta->showOver(nullptr);
    QVERIFY(!scelta->Cancelled);
    QVERIFY(!scelta->AddToSelectedGroup);
    // With option 1 confirmed, destination() carries the typed name.
    QCOMPARE(scelta->destination().newGroupName, QStringLiteral("Clienti 2024"));

    QTimer::singleShot(0, scelta, [scelta] {
        // Going back to option 0 disables the name box again, and OK then sets AddToSelectedGroup.
        scelta->opt[0]->click();
        QVERIFY(!scelta->txtCartella->isEnabled());
        scelta->cmdOK->click();
    });
    scelta->showOver(nullptr);
    QVERIFY(scelta->AddToSelectedGroup);
}

void tst_ImportRun::sceltaRefusesCloseEnterAndEscape()
{
    auto* scelta = WindowRegistry::get<frmScelta>();
    bool stayed = false;
    // The lambda captures by reference, which holds because showOver returns before this
    // function's locals go out of scope.
    QTimer::singleShot(0, scelta, [&] {
        // close() returns false, and Escape, Return on the focused OK button and Enter all leave
        // the dialog visible. stayed is recorded before Cancel ends the loop.
        QVERIFY(!scelta->close());
        QTest::keyClick(scelta, Qt::Key_Escape);
        scelta->cmdOK->setFocus();
        QTest::keyClick(scelta->cmdOK, Qt::Key_Return);
        QTest::keyClick(scelta, Qt::Key_Enter);
        stayed = scelta->isVisible();
        scelta->cmdAnnulla->click();
    });
    scelta->showOver(nullptr);
    QVERIFY(stayed);
    // Cancelled shows that only the final Cancel click ended the dialog.
    QVERIFY(scelta->Cancelled);
}

void tst_ImportRun::noGroupSelected_data()
{
    QTest::addColumn<bool>("deletedGroup"); // a group selected, then deleted from the database
    QTest::newRow("never clicked") << false;
    QTest::newRow("selected group deleted") << true;
}

void tst_ImportRun::noGroupSelected()
{
    QFETCH(bool, deletedGroup);
    // The selection then names an id with no row, and the run must treat it the same as having no
    // selection at all.
    if (deletedGroup) {
        const qint64 id = fx->addGroup(0, QStringLiteral("Vecchio"));
        SelectedGroupNode::set(id);
        fx->exec(QStringLiteral("DELETE FROM tb_gruppi WHERE id = ?"), {id});
    }
    bool read = false;
    // The first member picks the selected group, and the second names a new group used only when
    // the first is false. The reader must not be called when no destination exists.
    const auto result = ImportRun::run({true, {}}, [&](ImportRun&) { read = true; });
    QCOMPARE(result.outcome, ImportRun::Outcome::NoGroup);
    // The message is returned rather than shown, so ScriptedUi stays empty, and no group or entry
    // is written.
    QCOMPARE(result.message, QStringLiteral("Selezionare una cartella dove aggiungere i destinatari."));
    QVERIFY(!read);
    QVERIFY(ui->messages.isEmpty());
    QCOMPARE(fx->count(QStringLiteral("tb_gruppi")), 0);
    QCOMPARE(fx->count(QStringLiteral("tb_destinatari")), 0);
}

void tst_ImportRun::rootSelectedStoresUnderGroupZero()
{
    // Id 0 is the root: entries go under id_grp 0 and no group row is created, even though a name
    // is passed.
    SelectedGroupNode::set(0);
    const auto result = ImportRun::run({true, QStringLiteral("ignorato")}, [](ImportRun& run) {
        QCOMPARE(run.groupId(), 0);
        // store takes the slot texts and a cut length, and returns whether the entry was kept.
        QVERIFY(run.store(texts(QStringLiteral("mario@esempio.it"), QStringLiteral("Rossi")), 255));
        // The same address twice: both are kept.
        QVERIFY(run.store(texts(QStringLiteral("mario@esempio.it")), 255));
    });
    QCOMPARE(result.outcome, ImportRun::Outcome::Stored);
    QVERIFY(result.message.isEmpty());
    QVERIFY(ui->messages.isEmpty());
    // Every stored entry is ticked (sel = 1).
    QCOMPARE(fx->count(QStringLiteral("tb_destinatari"), QStringLiteral("id_grp = 0 AND sel = 1")), 2);
    QCOMPARE(fx->count(QStringLiteral("tb_gruppi")), 0);
    // Columns without a value hold empty texts.
    QCOMPARE(fx->count(QStringLiteral("tb_destinatari"), QStringLiteral("nom = '' AND campo9 = ''")), 2);
    // A run into the selected group leaves the selection as it was.
    QCOMPARE(SelectedGroupNode::id(), std::optional<qint64>(0));
}

void tst_ImportRun::newGroupTwiceGivesTwoGroupsToldAfterCommit()
{
    QSignalSpy told(&RecipientEvents::instance(), &RecipientEvents::groupAdded);
    QList<qint64> ids;
    for (int i = 0; i < 2; ++i) {
        // The same name twice still creates two separate groups, each with its own id.
        const auto result = ImportRun::run({false, QStringLiteral("Nuova cartella")}, [&](ImportRun& run) {
            ids << run.groupId();
            // The group is told only once the run is stored.
            QCOMPARE(told.size(), i);
            run.store(texts(QStringLiteral("a%1@esempio.it").arg(i)), 255);
        });
        QCOMPARE(result.outcome, ImportRun::Outcome::Stored);
        // The signal fires exactly once per run, after run returns.
        QCOMPARE(told.size(), i + 1);
    }
    QCOMPARE(ids.size(), 2);
    QVERIFY(ids[0] != ids[1]);
    for (int i = 0; i < 2; ++i) {
        const qint64 id = ids[i];
        // New groups are created at the top level (id_up = 0).
        QCOMPARE(fx->scalar(QStringLiteral("SELECT nome FROM tb_gruppi WHERE id = ? AND id_up = 0"), {id}).toString(),
                 QStringLiteral("Nuova cartella"));
        QCOMPARE(fx->count(QStringLiteral("tb_destinatari"), QStringLiteral("id_grp = %1").arg(id)), 1);
        // The signal arguments are the parent id 0, the new id and the name.
        QCOMPARE(told[i], (QVariantList{qint64(0), id, QStringLiteral("Nuova cartella")}));
    }
    // Creating a group does not select it.
    QVERIFY(!SelectedGroupNode::isSet());
}

void tst_ImportRun::failingGroupWriteStoresNothing()
{
    QSignalSpy told(&RecipientEvents::instance(), &RecipientEvents::groupAdded);
    // Aborts every group insert. The trigger's text becomes the second line of the returned
    // message.
    fx->exec(QStringLiteral("CREATE TRIGGER no_groups BEFORE INSERT ON tb_gruppi "
                            "BEGIN SELECT RAISE(ABORT, 'gruppi in sola lettura'); END"));
    bool read = false;
    const auto result = ImportRun::run({false, QStringLiteral("X")}, [&](ImportRun&) { read = true; });
    QCOMPARE(result.outcome, ImportRun::Outcome::Failed);
    QCOMPARE(result.message, QStringLiteral("Impossibile creare la nuova cartella.\ngruppi in sola lettura"));
    // The reader is never called once group creation fails, and no signal is sent.
    QVERIFY(!read);
    QVERIFY(ui->messages.isEmpty());
    QCOMPARE(fx->count(QStringLiteral("tb_destinatari")), 0);
    QCOMPARE(told.size(), 0);
}

void tst_ImportRun::failingEntryIsSkippedAlone()
{
    SelectedGroupNode::set(0);
    // RAISE(ABORT) undoes only the offending statement, so the entries before and after it stay
    // inside the run.
    fx->exec(QStringLiteral("CREATE TRIGGER no_spam BEFORE INSERT ON tb_destinatari WHEN NEW.email LIKE 'spam%' "
                            "BEGIN SELECT RAISE(ABORT, 'rifiutato'); END"));
    QList<bool> stored;
    const auto result = ImportRun::run({true, {}}, [&](ImportRun& run) {
        stored << run.store(texts(QStringLiteral("uno@esempio.it")), 255)
               << run.store(texts(QStringLiteral("spam@esempio.it")), 255)
               << run.store(texts(QStringLiteral("due@esempio.it")), 255);
        // stored() counts only the entries that store accepted.
        QCOMPARE(run.stored(), 2);
    });
    QCOMPARE(result.outcome, ImportRun::Outcome::Stored);
    QCOMPARE(stored, (QList<bool>{true, false, true}));
    QVERIFY(result.message.isEmpty());
    QCOMPARE(fx->count(QStringLiteral("tb_destinatari")), 2);
}

void tst_ImportRun::failingDatabaseStoresNothing_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    // The file may not be written (the transaction stays open, every entry fails).
    QTest::newRow("read-only database") << "read-only" << "attempt to write a readonly database";
    // The database drops the whole transaction half-way.
    QTest::newRow("trigger rolls back") << "rollback" << "annullata";
    QTest::newRow("disk full") << "full" << "disk I/O error";
    // The selected group cannot be looked up: that is no missing group.
    QTest::newRow("groups cannot be read") << "no-groups" << "no such table: tb_gruppi Unable to execute statement";
}

void tst_ImportRun::failingDatabaseStoresNothing()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    // A real, existing group is selected, so a failure can come only from the injected fault.
    const qint64 group = fx->addGroup(0, QStringLiteral("Clienti"));
    SelectedGroupNode::set(group);
    std::unique_ptr<AsUser> user;
    std::unique_ptr<FileSizeLimit> limit;
    if (fault == u"read-only") {
        fx->makeReadOnly();
        user = std::make_unique<AsUser>(65534); // root would write it all the same
    } else if (fault == u"no-groups") {
        // With the table renamed, the group lookup fails with an error. The run must report Failed
        // with that error, not NoGroup.
        fx->exec(QStringLiteral("ALTER TABLE tb_gruppi RENAME TO tb_gruppi_altrove"));
    } else if (fault == u"rollback") {
        // RAISE(ROLLBACK) on the third entry, e2, ends the whole transaction, not only that
        // statement.
        fx->exec(QStringLiteral("CREATE TRIGGER stop BEFORE INSERT ON tb_destinatari WHEN NEW.email = 'e2@esempio.it' "
                                "BEGIN SELECT RAISE(ROLLBACK, 'annullata'); END"));
    } else {
        // Entries enough to make the database spill its cache to the file.
        limit = std::make_unique<FileSizeLimit>(QFileInfo(fx->databasePath()).size() + 65536);
        // Without the limit in force, this row would test nothing.
        QVERIFY(limit->applied());
    }
    int tried = 0;
    // The loop has no break and ignores store's result, so stopping before 2000 tries can only
    // come from store ending the reader.
    const ImportRun::Reader read = [&](ImportRun& run) {
        FieldSlots::Texts values;
        values.fill(QString(255, u'x'));
        for (int i = 0; i < 2000; ++i) {
            ++tried;
            values[RecipientRecord::Email] = QStringLiteral("e%1@esempio.it").arg(i);
            run.store(values, 255);
        }
    };
    // In one transaction, and in two around a slow source.
    const ImportRun::Result inOne = ImportRun::run({true, {}}, read);
    // Keeps the first run's count and restarts the counter for the second run.
    const int triedInOne = std::exchange(tried, 0);
    // Goes straight to a known group id and connection, skipping the selection step.
    const ImportRun::Result inTwo = ImportRun::storeInto({group, bGlobal::DbConnectionString}, read);
    // The size limit and the user switch are dropped before the checks that read the database
    // through the fixture.
    limit.reset();
    user.reset();
    for (const ImportRun::Result& result : {inOne, inTwo}) {
        QCOMPARE(result.outcome, ImportRun::Outcome::Failed);
        QCOMPARE(result.message, QStringLiteral("Impossibile completare l'importazione.\n") + reason);
    }
    // Each run ended at the entry the database could not take.
    QVERIFY2(triedInOne < 2000 && tried < 2000, qPrintable(QStringLiteral("%1 %2").arg(triedInOne).arg(tried)));
    QVERIFY(ui->messages.isEmpty());
    // Not even the entries accepted before the fault remain: each run keeps all or nothing.
    QCOMPARE(fx->count(QStringLiteral("tb_destinatari")), 0);
}

void tst_ImportRun::failingReaderStoresNothing()
{
    QSignalSpy told(&RecipientEvents::instance(), &RecipientEvents::groupAdded);
    const auto result = ImportRun::run({false, QStringLiteral("Parziale")}, [](ImportRun& run) {
        run.store(texts(QStringLiteral("uno@esempio.it")), 255);
        // A Failure thrown by the reader becomes the run's message as it stands. The entry already
        // stored and the new group are both undone, and no signal is sent.
        throw Failure(5, QStringLiteral("Il file si è interrotto."));
    });
    QCOMPARE(result.outcome, ImportRun::Outcome::Failed);
    QCOMPARE(result.message, QStringLiteral("Il file si è interrotto."));
    QVERIFY(ui->messages.isEmpty());
    QCOMPARE(fx->count(QStringLiteral("tb_gruppi")), 0);
    QCOMPARE(fx->count(QStringLiteral("tb_destinatari")), 0);
    QCOMPARE(told.size(), 0);
}

void tst_ImportRun::hostileTextIsStoredLiterally()
{
    // Both texts hold quotes and statement text. They must come back unchanged, and the table must
    // still exist for the count to work.
    const QString name = QStringLiteral("Dell'Orto'); DROP TABLE tb_destinatari; --");
    const QString rgs = QStringLiteral("L'Aquila \"S.p.A.\" ', 1); --");
    const auto result = ImportRun::run({false, name}, [&](ImportRun& run) {
        QVERIFY(run.store(texts(QStringLiteral("d.amico@esempio.it"), rgs), 255));
    });
    QCOMPARE(result.outcome, ImportRun::Outcome::Stored);
    QCOMPARE(fx->scalar(QStringLiteral("SELECT nome FROM tb_gruppi")).toString(), name);
    QCOMPARE(fx->scalar(QStringLiteral("SELECT rgs FROM tb_destinatari")).toString(), rgs);
}

void tst_ImportRun::emailTest_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<int>("cut");
    QTest::addColumn<bool>("stored");
    // 58 letters plus the 11 characters of "@esempio.it" make 69.
    const QString local70 = QString(58, u'a') + QStringLiteral("@esempio.it"); // 69 characters
    QTest::newRow("valid") << "mario.rossi@esempio.it" << 255 << true;
    QTest::newRow("empty") << "" << 255 << false;
    // The literal column title "Email" is refused as an address.
    QTest::newRow("column title") << "Email" << 255 << false;
    QTest::newRow("apostrophe") << "d'amico@esempio.it" << 255 << false;
    // Adding "b" makes 70 characters, which fits a cut of 70. "bb" makes 71, and that entry is
    // refused outright rather than shortened.
    QTest::newRow("at the cut") << (QStringLiteral("b") + local70) << 70 << true;
    QTest::newRow("over the cut is skipped, not cut") << (QStringLiteral("bb") + local70) << 70 << false;
}

void tst_ImportRun::emailTest()
{
    QFETCH(QString, email);
    QFETCH(int, cut);
    QFETCH(bool, stored);
    SelectedGroupNode::set(0);
    // Starting from the opposite of the expected value makes a reader that never ran fail the
    // comparison.
    bool result = !stored;
    ImportRun::run({true, {}}, [&](ImportRun& run) { result = run.store(texts(email), cut); });
    QCOMPARE(result, stored);
    QCOMPARE(fx->count(QStringLiteral("tb_destinatari")), stored ? 1 : 0);
    // The stored address is the input exactly, not shortened.
    if (stored)
        QCOMPARE(fx->scalar(QStringLiteral("SELECT email FROM tb_destinatari")).toString(), email);
}

QTEST_MAIN(tst_ImportRun)
#include "tst_ImportRun.moc"
