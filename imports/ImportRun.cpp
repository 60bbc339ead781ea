#include "ImportRun.h"

#include "DbConnection.h"
#include "Failure.h"
#include "ImportsLog.h"
#include "RecipientEvents.h"
#include "SelectedGroupNode.h"
#include "bFunctions.h"
#include "bGlobal.h"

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

void tellNewGroup(qint64 groupId, const QString& name)
{
    emit RecipientEvents::instance().groupAdded(0, groupId, name);
}

// Opens the database and begins the run's write transaction; false with the
// message.
bool begin(std::optional<DbConnection>& db, QString* message, const QString& database = bGlobal::DbConnectionString)
{
    try {
        db.emplace(database);
        db->run(QStringLiteral("BEGIN IMMEDIATE"));
        return true;
    } catch (const Failure& failure) {
        db.reset();
        *message = kCannotComplete + failure.description();
        return false;
    }
}

// Whether the group is in the database (the root always is). A lookup that
// fails (the database locked or unreadable) throws Failure: it is no answer.
bool groupExists(DbConnection& db, qint64 groupId)
{
    if (groupId == 0)
        return true;
    return db.scalar(QStringLiteral("SELECT 1 FROM tb_gruppi WHERE id = ?"), {groupId}).isValid();
}

// Whether the group (none when there is no id) is in the database, asked on the
// run's open transaction. Otherwise the transaction is rolled back and ended says
// why: no group, or why it could not be looked up.
bool groupThere(DbConnection& db, std::optional<qint64> groupId, ImportRun::Result& ended)
{
    try {
        if (groupId && groupExists(db, *groupId))
            return true;
        ended = {ImportRun::Outcome::NoGroup, kNoGroup};
    } catch (const Failure& failure) {
        ended = {ImportRun::Outcome::Failed, kCannotComplete + failure.description()};
    }
    rollBack(db);
    return false;
}

// The destination step on the open transaction: the selected group's id, or the
// id of the new group, stored. Nullopt, the transaction rolled back, with how
// the import ended here.
std::optional<qint64> destinationStep(DbConnection& db, const ImportRun::Destination& destination,
                                      ImportRun::Result& ended)
{
    if (destination.toSelectedGroup) {
        const std::optional<qint64> selected = SelectedGroupNode::id();
        return groupThere(db, selected, ended) ? selected : std::nullopt;
    }
    try {
        DbConnection::Statement add(db, QStringLiteral("INSERT INTO tb_gruppi (id_up, nome) VALUES (0, ?)"));
        add.bind(1, destination.newGroupName);
        add.run();
        return db.lastInsertId();
    } catch (const Failure& failure) {
        rollBack(db);
        ended = {ImportRun::Outcome::Failed, QStringLiteral("Impossibile creare la nuova cartella.\n") + failure.description()};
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

ImportRun::ImportRun(DbConnection& db) : m_db(db), m_statements(std::make_unique<Statements>(db)) {}

ImportRun::~ImportRun() = default;

ImportRun::Result ImportRun::run(const Destination& destination, const Reader& read)
{
    if (destination.toSelectedGroup && !SelectedGroupNode::id())
        return {Outcome::NoGroup, kNoGroup};
    Result ended{Outcome::Failed, {}};
    std::optional<DbConnection> db;
    if (!begin(db, &ended.message))
        return ended;
    const std::optional<qint64> groupId = destinationStep(*db, destination, ended);
    if (!groupId)
        return ended;
    const Result result = fill(*db, *groupId, read);
    if (result.outcome == Outcome::Stored && !destination.toSelectedGroup)
        tellNewGroup(*groupId, destination.newGroupName);
    return result;
}

bool ImportRun::destinationReady(const Destination& destination, QString* message)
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
            *message = kCannotComplete + failure.description();
            return false;
        }
    }
    if (!exists)
        *message = kNoGroup;
    return exists;
}

std::optional<ImportRun::Target> ImportRun::takeDestination(const Destination& destination, QString* message)
{
    const QString database = bGlobal::DbConnectionString;
    if (destination.toSelectedGroup) {
        if (!destinationReady(destination, message))
            return std::nullopt;
        return Target{*SelectedGroupNode::id(), database};
    }
    std::optional<DbConnection> db;
    if (!begin(db, message, database))
        return std::nullopt;
    Result ended;
    const std::optional<qint64> groupId = destinationStep(*db, destination, ended);
    if (!groupId) {
        *message = ended.message;
        return std::nullopt;
    }
    try {
        db->run(QStringLiteral("COMMIT"));
    } catch (const Failure& failure) {
        rollBack(*db);
        *message = kCannotComplete + failure.description();
        return std::nullopt;
    }
    tellNewGroup(*groupId, destination.newGroupName);
    return Target{*groupId, database};
}

ImportRun::Result ImportRun::storeInto(const Target& target, const Reader& read)
{
    Result ended{Outcome::Failed, {}};
    std::optional<DbConnection> db;
    if (!begin(db, &ended.message, target.database))
        return ended;
    // Other windows may have deleted the group while the source was read.
    if (!groupThere(*db, target.groupId, ended))
        return ended;
    return fill(*db, target.groupId, read);
}

ImportRun::Result ImportRun::fill(DbConnection& db, qint64 groupId, const Reader& read)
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
                return {Outcome::Failed,
                        run.m_databaseFailure ? kCannotComplete + *run.m_databaseFailure : failure.description()};
            }
        }
        db.run(QStringLiteral("COMMIT"));
    } catch (const Failure& failure) {
        rollBack(db);
        return {Outcome::Failed, kCannotComplete + failure.description()};
    }
    return {Outcome::Stored, {}};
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
