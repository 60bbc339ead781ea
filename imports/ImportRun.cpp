#include "ImportRun.h"

#include "DbConnection.h"
#include "Failure.h"
#include "GroupNodeKey.h"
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
void rollBack(DbConnection& db)
{
    try {
        db.run(QStringLiteral("ROLLBACK"));
    } catch (const Failure&) {
        // SQLite may have ended the transaction itself; nothing is left to undo.
    }
}

// The group tree of the main window, when it is there.
frmGruppi* groupTree()
{
    auto* main = qobject_cast<frmMain*>(WindowRegistry::existing(frmMain::staticMetaObject.className()));
    return main ? main->groupTree() : nullptr;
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
    const QString noGroup = QStringLiteral("Selezionare una cartella dove aggiungere i destinatari.");
    const std::optional<qint64> selected = SelectedGroupNode::id();
    if (destination.toSelectedGroup && !selected) {
        tell(owner, noGroup);
        return Outcome::NoGroup;
    }

    std::optional<DbConnection> db;
    try {
        db.emplace(bGlobal::DbConnectionString);
        db->run(QStringLiteral("BEGIN IMMEDIATE"));
    } catch (const Failure& failure) {
        tell(owner, QStringLiteral("Impossibile completare l'importazione.\n") + failure.description());
        return Outcome::Failed;
    }

    qint64 groupId = 0;
    if (destination.toSelectedGroup) {
        groupId = *selected;
        bool exists = groupId == 0;
        try {
            exists = exists || db->scalar(QStringLiteral("SELECT 1 FROM tb_gruppi WHERE id = ?"), {groupId}).isValid();
        } catch (const Failure&) {
            exists = false;
        }
        if (!exists) {
            rollBack(*db);
            tell(owner, noGroup);
            return Outcome::NoGroup;
        }
    } else {
        try {
            DbConnection::Statement add(*db, QStringLiteral("INSERT INTO tb_gruppi (id_up, nome) VALUES (0, ?)"));
            add.bind(1, destination.newGroupName);
            add.run();
            groupId = db->lastInsertId();
        } catch (const Failure& failure) {
            rollBack(*db);
            tell(owner, QStringLiteral("Impossibile creare la nuova cartella.\n") + failure.description());
            return Outcome::Failed;
        }
    }

    try {
        {
            ImportRun run(*db);
            run.m_groupId = groupId;
            try {
                read(run);
            } catch (const Failure& failure) {
                rollBack(*db);
                tell(owner, failure.description());
                return Outcome::Failed;
            }
        }
        db->run(QStringLiteral("COMMIT"));
    } catch (const Failure& failure) {
        rollBack(*db);
        tell(owner, QStringLiteral("Impossibile completare l'importazione.\n") + failure.description());
        return Outcome::Failed;
    }

    if (!destination.toSelectedGroup) {
        if (frmGruppi* tree = groupTree())
            tree->addGroupNode(GroupNodeKey::of(0), groupId, destination.newGroupName);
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
    s.savepoint.run();
    try {
        s.insert.bind(1, m_groupId);
        for (int i = 0; i < RecipientRecord::TextCount; ++i)
            s.insert.bind(i + 2, texts[size_t(order[size_t(i)])]);
        s.insert.run();
    } catch (const Failure&) {
        // Only this entry is undone; a transaction that is gone ends the run here.
        s.rollBackEntry.run();
        s.release.run();
        return false;
    }
    s.release.run();
    ++m_stored;
    return true;
}
