#pragma once
#include "FieldSlots.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class DbConnection;

// One import run into the recipient database, shared by every import: the
// destination step, then one recipient statement per accepted source entry.
//
//     ImportRun::Destination where{window->opt[0]->isChecked(), window->txtCartella->text()};
//     const ImportRun::Result result = ImportRun::run(where, [&](ImportRun& run) {
//         for (each source entry) {
//             FieldSlots::Texts texts;       // table order; empty texts where nothing maps
//             ...                             // cut each value to its column's length
//             run.store(texts, 255);          // false: skipped (e-mail) or refused
//         }
//     });
//     if (result.outcome != ImportRun::Outcome::Stored)
//         ImportDialog::tell(window, result.message);
//
// The whole run is one transaction on DbConnectionString: nothing of it is stored
// until the reader returns, and nothing at all when it throws or the database
// fails. Each entry stands under a savepoint of its own, so an entry whose values
// the database refuses (a constraint or a trigger of the table) is skipped alone
// and the run goes on; an entry that fails for the database's sake (read-only,
// full, locked, its transaction gone) ends the run. A new group is told to
// RecipientEvents (groupAdded under the root) only once the run is committed. The
// selected group is read from SelectedGroupNode; a group that is no longer in the
// database counts as none. Values are bound, never put into statement text: every
// character (apostrophes included) is stored as given.
//
// A source that is slow to read (an Outlook data file through readpst, while the
// windows go on handling events) is read between two transactions instead, so
// that no write lock is held meanwhile: destinationReady() before the file is
// asked for, takeDestination() stores a new group and tells it before the file is
// read, and storeInto() stores the entries in the run's transaction. The new group
// then stays, empty, when the file cannot be read or nothing is stored.
//
// The run shows nothing: it returns the message that the import shows over its
// window (ImportDialog::tell) when it ends without storing:
// - no group selected (or the selected group is gone): "Selezionare una cartella
//   dove aggiungere i destinatari.", outcome NoGroup; the reader does not run;
// - the new group cannot be stored: "Impossibile creare la nuova cartella." and the
//   database's description, outcome Failed; the reader does not run;
// - the reader throws Failure: its description as it stands (the reader words it
//   for its source), outcome Failed; nothing is stored;
// - the database fails otherwise (opening, looking the selected group up, an
//   entry it cannot take, commit):
//   "Impossibile completare l'importazione." and the database's description,
//   outcome Failed; nothing is stored.
// There is no other message: no count, no closing message. The grid is not
// reloaded and SelectedGroupNode does not change.
class ImportRun {
public:
    struct Destination {
        bool toSelectedGroup = true; // false: a new top-level group named newGroupName
        QString newGroupName;        // stored exactly as typed (may be empty)
    };
    enum class Outcome { Stored, NoGroup, Failed };
    // How a run ended, and the message to show when it stored nothing (empty when
    // it stored).
    struct Result {
        Outcome outcome = Outcome::Stored;
        QString message;
    };
    // Where a run in two transactions stores: the group, in the database that was
    // in use when the destination was taken (another may be opened meanwhile).
    struct Target {
        qint64 groupId = 0;
        QString database; // its connection string
    };
    using Reader = std::function<void(ImportRun&)>;

    // The statement's statement text, with its 21 places in this order: id_grp,
    // then the 19 texts e-mail, rgs, nom, piva, ind, cap, loc, prov, tel, fax,
    // campo1 .. campo9 (sel is stored ticked).
    static const QString& Statement();

    // Runs one import.
    static Result run(const Destination& destination, const Reader& read);
    // The run in two transactions around a slow source. Whether the destination
    // can be taken (false with the no-group message, or with the database's
    // reason when the group cannot be looked up); the target, a new group stored
    // and told (nullopt with the message); the entries stored into the target.
    static bool destinationReady(const Destination& destination, QString* message);
    static std::optional<Target> takeDestination(const Destination& destination, QString* message);
    static Result storeInto(const Target& target, const Reader& read);

    // The destination's group id (0 for the root).
    qint64 groupId() const { return m_groupId; }
    // Stores one recipient, ticked, when its e-mail (texts[Email], taken as it is)
    // is at most emailCut characters long and passes IsValidEmail; returns whether
    // it was stored. Values that the database refuses skip the entry; a database
    // that cannot take it throws Failure (the run ends, nothing stored).
    bool store(const FieldSlots::Texts& texts, int emailCut);
    // Entries stored so far in this run.
    int stored() const { return m_stored; }

    ~ImportRun();

private:
    struct Statements;
    explicit ImportRun(DbConnection& db);
    // Runs the reader on the open transaction and commits it.
    static Result fill(DbConnection& db, qint64 groupId, const Reader& read);

    DbConnection& m_db;
    std::unique_ptr<Statements> m_statements;
    qint64 m_groupId = 0;
    int m_stored = 0;
    // Why the database could take no more entries, once it could not.
    std::optional<QString> m_databaseFailure;
};
