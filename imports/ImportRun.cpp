#include "ImportRun.h"

#include "DbConnection.h"
#include "Failure.h"
#include "GroupNodeKey.h"
#include "ImportsLog.h"
#include "MessageBox.h"
#include "Pointer.h"
#include "SelectedGroupNode.h"
#include "WindowRegistry.h"
#include "bFunctions.h"
#include "bGlobal.h"
#include "frmGruppi.h"
#include "frmMain.h"

#include <optional>

namespace {
const QString kNoGroup = QStringLiteral("Selezionare una cartella dove aggiungere i destinatari.");
const QString kCannotComplete = QStringLiteral("Impossibile completare l'importazione.\n");

void rollBack(DbConnection& db)
{
    try {
        db.run(QStringLiteral("ROLLBACK"));
    } catch (const Failure& failure) {
        // SQLite may have ended the transaction itself; nothing is left to undo.
        qCWarning(CORVENA_IMPORTS) << "the import's transaction cannot be rolled back:" << failure.description();
    }
}

// The group tree of the main window, when it is there.
frmGruppi* groupTree()
{
    auto* main = qobject_cast<frmMain*>(WindowRegistry::existing(frmMain::staticMetaObject.className()));
    return main ? main->groupTree() : nullptr;
}

void showNewGroup(qint64 groupId, const QString& name)
{
    if (frmGruppi* tree = groupTree())
        tree->addGroupNode(GroupNodeKey::of(0), groupId, name);
}

// Opens the database and begins the run's write transaction; false after the
// message.
bool begin(QWidget* owner, std::optional<DbConnection>& db, const QString& database = bGlobal::DbConnectionString)
{
    try {
        db.emplace(database);
        db->run(QStringLiteral("BEGIN IMMEDIATE"));
        return true;
    } catch (const Failure& failure) {
        db.reset();
        ImportRun::tell(owner, kCannotComplete + failure.description());
        return false;
    }
}

// Whether the group is in the database (the root always is).
bool groupExists(DbConnection& db, qint64 groupId)
{
    if (groupId == 0)
        return true;
    try {
        return db.scalar(QStringLiteral("SELECT 1 FROM tb_gruppi WHERE id = ?"), {groupId}).isValid();
    } catch (const Failure& failure) {
        qCWarning(CORVENA_IMPORTS) << "the destination group could not be looked up:" << failure.description();
        return false;
    }
}

// The destination step on the open transaction: the selected group's id, or the
// id of the new group, stored. Nullopt, the transaction rolled back and the
// message shown, when the import ends here.
std::optional<qint64> destinationStep(QWidget* owner, DbConnection& db, const ImportRun::Destination& destination,
                                      ImportRun::Outcome& ended)
{
    if (destination.toSelectedGroup) {
        const std::optional<qint64> selected = SelectedGroupNode::id();
        if (selected && groupExists(db, *selected))
            return selected;
        rollBack(db);
        ImportRun::tell(owner, kNoGroup);
        ended = ImportRun::Outcome::NoGroup;
        return std::nullopt;
    }
    try {
        DbConnection::Statement add(db, QStringLiteral("INSERT INTO tb_gruppi (id_up, nome) VALUES (0, ?)"));
        add.bind(1, destination.newGroupName);
        add.run();
        return db.lastInsertId();
    } catch (const Failure& failure) {
        rollBack(db);
        ImportRun::tell(owner, QStringLiteral("Impossibile creare la nuova cartella.\n") + failure.description());
        ended = ImportRun::Outcome::Failed;
        return std::nullopt;
    }
}
}

struct ImportRun::Statements {
    explicit Statements(DbConnection& db)
        : insert(db, ImportRun::Statement()), savepoint(db, QStringLiteral("SAVEPOINT import_entry")),
          release(db, QStringLiteral("RELEASE import_entry")),
          rollBackEntry(db, QStringLiteral("ROLLBACK TO import_entry"))
    {
    }
    DbConnection::Statement insert;
    DbConnection::Statement savepoint;
    DbConnection::Statement release;
    DbConnection::Statement rollBackEntry;
};

const QString& ImportRun::Statement()
{
    static const QString text = QStringLiteral(
        "INSERT INTO tb_destinatari (id_grp, sel, email, rgs, nom, piva, ind, cap, loc, prov, tel, fax, "
        "campo1, campo2, campo3, campo4, campo5, campo6, campo7, campo8, campo9) "
        "VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    return text;
}

void ImportRun::tell(QWidget* owner, const QString& text)
{
    Pointer::setBusy(false);
    MessageBox::show(owner, text, QStringLiteral("Attenzione"), MessageBox::Icon::Information);
}

ImportRun::ImportRun(DbConnection& db) : m_db(db), m_statements(std::make_unique<Statements>(db)) {}

ImportRun::~ImportRun() = default;

ImportRun::Outcome ImportRun::run(QWidget* owner, const Destination& destination, const Reader& read)
{
    if (destination.toSelectedGroup && !SelectedGroupNode::id()) {
        tell(owner, kNoGroup);
        return Outcome::NoGroup;
    }
    std::optional<DbConnection> db;
    if (!begin(owner, db))
        return Outcome::Failed;
    Outcome ended = Outcome::Failed;
    const std::optional<qint64> groupId = destinationStep(owner, *db, destination, ended);
    if (!groupId)
        return ended;
    const Outcome outcome = fill(owner, *db, *groupId, read);
    if (outcome == Outcome::Stored && !destination.toSelectedGroup)
        showNewGroup(*groupId, destination.newGroupName);
    return outcome;
}

bool ImportRun::destinationReady(QWidget* owner, const Destination& destination)
{
    if (!destination.toSelectedGroup)
        return true;
    const std::optional<qint64> selected = SelectedGroupNode::id();
    bool exists = false;
    if (selected) {
        try {
            DbConnection db(bGlobal::DbConnectionString);
            exists = groupExists(db, *selected);
        } catch (const Failure& failure) {
            tell(owner, kCannotComplete + failure.description());
            return false;
        }
    }
    if (!exists)
        tell(owner, kNoGroup);
    return exists;
}

std::optional<ImportRun::Target> ImportRun::takeDestination(QWidget* owner, const Destination& destination)
{
    const QString database = bGlobal::DbConnectionString;
    if (destination.toSelectedGroup) {
        if (!destinationReady(owner, destination))
            return std::nullopt;
        return Target{*SelectedGroupNode::id(), database};
    }
    std::optional<DbConnection> db;
    if (!begin(owner, db, database))
        return std::nullopt;
    Outcome ended = Outcome::Failed;
    const std::optional<qint64> groupId = destinationStep(owner, *db, destination, ended);
    if (!groupId)
        return std::nullopt;
    try {
        db->run(QStringLiteral("COMMIT"));
    } catch (const Failure& failure) {
        rollBack(*db);
        tell(owner, kCannotComplete + failure.description());
        return std::nullopt;
    }
    showNewGroup(*groupId, destination.newGroupName);
    return Target{*groupId, database};
}

ImportRun::Outcome ImportRun::storeInto(QWidget* owner, const Target& target, const Reader& read)
{
    std::optional<DbConnection> db;
    if (!begin(owner, db, target.database))
        return Outcome::Failed;
    // Other windows may have deleted the group while the source was read.
    if (!groupExists(*db, target.groupId)) {
        rollBack(*db);
        tell(owner, kNoGroup);
        return Outcome::NoGroup;
    }
    return fill(owner, *db, target.groupId, read);
}

ImportRun::Outcome ImportRun::fill(QWidget* owner, DbConnection& db, qint64 groupId, const Reader& read)
{
    try {
        {
            ImportRun run(db);
            run.m_groupId = groupId;
            try {
                read(run);
            } catch (const Failure& failure) {
                rollBack(db);
                // An entry that the database could not take gives the database's
                // reason; any other failure is the reader's, worded for its source.
                tell(owner, run.m_databaseFailure ? kCannotComplete + *run.m_databaseFailure : failure.description());
                return Outcome::Failed;
            }
        }
        db.run(QStringLiteral("COMMIT"));
    } catch (const Failure& failure) {
        rollBack(db);
        tell(owner, kCannotComplete + failure.description());
        return Outcome::Failed;
    }
    return Outcome::Stored;
}

bool ImportRun::store(const FieldSlots::Texts& texts, int emailCut)
{
    const QString& email = texts[RecipientRecord::Email];
    if (email.size() > emailCut || !bFunctions::IsValidEmail(email))
        return false;
    // The statement's order: e-mail first, then the other columns in table order.
    static const std::array<RecipientRecord::Field, RecipientRecord::TextCount> order = [] {
        std::array<RecipientRecord::Field, RecipientRecord::TextCount> fields{};
        fields[0] = RecipientRecord::Email;
        int next = 1;
        for (int field = 0; field < RecipientRecord::TextCount; ++field) {
            if (field != RecipientRecord::Email)
                fields[size_t(next++)] = RecipientRecord::Field(field);
        }
        return fields;
    }();
    Statements& s = *m_statements;
    try {
        s.savepoint.run();
        try {
            s.insert.bind(1, m_groupId);
            for (int i = 0; i < RecipientRecord::TextCount; ++i)
                s.insert.bind(i + 2, texts[size_t(order[size_t(i)])]);
            s.insert.run();
        } catch (const Failure& failure) {
            if (!m_db.transactionOpen() || !s.insert.refusedValues())
                throw;
            // The database refused this entry's values: only it is undone.
            qCWarning(CORVENA_IMPORTS) << "an entry refused by the database was skipped:" << failure.description();
            s.rollBackEntry.run();
            s.release.run();
            return false;
        }
        s.release.run();
    } catch (const Failure& failure) {
        m_databaseFailure = failure.description();
        throw;
    }
    ++m_stored;
    return true;
}
