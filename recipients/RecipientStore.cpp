/*
 * Reads and writes the groups (tb_gruppi) and recipients (tb_destinatari) of the recipient
 * database. Every method that reaches the database opens its own connection through open() and
 * reports a refused change by throwing Failure with the connection's error number and an Italian
 * description. A write that puts a recipient into a group checks the group inside the same
 * statement, through groupThere(), so a group deleted meanwhile takes no row. Changes of more than
 * one step run inside inTransaction. Lists of groups and recipients come back in CompanyNameOrder
 * instead of the database's byte order.
 */
#include "RecipientStore.h"

#include "CompanyNameOrder.h"
#include "DbConnection.h"
#include "Failure.h"
#include "bGlobal.h"

#include <QSet>
#include <QSqlRecord>
#include <QStringList>

namespace {
// Each method gets a connection of its own from here, on the global connection string.
DbConnection open()
{
    return DbConnection(bGlobal::DbConnectionString);
}

// The 19 text column names in table order, comma-separated, so every statement lists them in the
// order of RecipientRecord::text.
QString textColumns()
{
    QStringList names;
    for (const auto& column : RecipientRecord::TextColumns)
        names << QLatin1String(column.name);
    return names.join(QStringLiteral(", "));
}

const QString& recipientColumns()
{
    // id and id_grp come first and sel last: readers take id at 0, id_grp at 1, the texts at 2 to
    // 20 and sel at 21.
    static const QString columns = QStringLiteral("id, id_grp, ") + textColumns() + QStringLiteral(", sel");
    return columns;
}

RecipientRecord readRecipient(const QSqlQuery& query)
{
    RecipientRecord record;
    record.id = query.value(0).toLongLong();
    record.idGrp = query.value(1).toLongLong();
    for (int i = 0; i < RecipientRecord::TextCount; ++i)
        record.text[size_t(i)] = query.value(2 + i).toString();
    // Read as an integer, so any non-zero sel counts as ticked, as in tickedCount.
    record.sel = query.value(2 + RecipientRecord::TextCount).toLongLong() != 0;
    return record;
}

// The 19 texts as bound values in textColumns() order, so they line up with its placeholders.
QVariantList textValues(const RecipientRecord& record)
{
    QVariantList values;
    for (const QString& text : record.text)
        values << text;
    return values;
}

GroupRecord readGroup(const QSqlQuery& query)
{
    // The columns must come as id, id_up, nome, as every group SELECT here lists them.
    return {query.value(0).toLongLong(), query.value(1).toLongLong(), query.value(2).toString()};
}

[[noreturn]] void refuse(const QString& description)
{
    // Every refusal carries DbConnection::ErrorNumber; only the description tells one refusal from
    // another.
    throw Failure(DbConnection::ErrorNumber, description);
}

// Runs an UPDATE of one row by its id: when no row was changed the row is gone
// (deleted by another program meanwhile), nothing was saved, and `gone` says so.
void updateRow(DbConnection& db, const QString& statement, const QVariantList& values, const QString& gone)
{
    // With SQLite a row matched by the WHERE counts as changed even when its values stay the same,
    // so rewriting an unchanged row is not taken for a gone one.
    if (db.run(statement, values).numRowsAffected() == 0)
        refuse(gone);
}

void updateRecipientRow(DbConnection& db, const QString& statement, const QVariantList& values)
{
    updateRow(db, statement, values, RecipientStore::recipientGone());
}

const QString& groupGone()
{
    // Used by rename, move, insert and update when the group row is missing.
    static const QString text = QStringLiteral("Il gruppo non è più presente nel database.");
    return text;
}

// The condition of a write that puts a recipient into a group: the group bound to
// its two places is in the database (the root, 0, has no row and always is). The
// statement looks it up itself, so a group that another program deleted meanwhile
// takes no row.
QString groupThere()
{
    // Each use binds the group id twice, once per placeholder: group 0 passes on the first test,
    // group 7 binds 7 and 7 and needs a row with id 7.
    return QStringLiteral("(? = 0 OR EXISTS (SELECT 1 FROM tb_gruppi WHERE id = ?))");
}

// Runs an UPDATE of the recipient row id that puts it into a group, under the
// condition groupThere(): when no row was changed, nothing was written, and the
// failure names what is gone, the recipient or else its new group.
void updateRecipientInGroup(DbConnection& db, const QString& statement, const QVariantList& values, qint64 id)
{
    // The cause is looked up only when the UPDATE changed nothing: if the recipient row is still
    // there, its new group is the one missing.
    db.inTransaction([&] {
        if (db.run(statement, values).numRowsAffected() != 0)
            return;
        // A valid result means the SELECT found the recipient; for example moving recipient 5 to a
        // deleted group 9 finds row 5 and reports groupGone.
        const bool recipientThere =
            db.scalar(QStringLiteral("SELECT 1 FROM tb_destinatari WHERE id = ?"), {id}).isValid();
        refuse(recipientThere ? groupGone() : RecipientStore::recipientGone());
    });
}
}

const QString& RecipientStore::recipientGone()
{
    static const QString text = QStringLiteral("Il destinatario non è più presente nel database.");
    return text;
}

QList<GroupRecord> RecipientStore::childGroups(qint64 parentId)
{
    DbConnection db = open();
    // Only the direct children of parentId; 0 lists the top-level groups under the root.
    QSqlQuery query = db.run(QStringLiteral("SELECT id, id_up, nome FROM tb_gruppi WHERE id_up = ?"), {parentId});
    QList<GroupRecord> groups;
    while (query.next())
        groups << readGroup(query);
    // Ties in name, ignoring case and accents, fall back to the id.
    CompanyNameOrder::sort(groups);
    return groups;
}

std::optional<GroupRecord> RecipientStore::group(qint64 id)
{
    DbConnection db = open();
    QSqlQuery query = db.run(QStringLiteral("SELECT id, id_up, nome FROM tb_gruppi WHERE id = ?"), {id});
    // A missing id gives nullopt, and so does 0, since the root has no row.
    if (!query.next())
        return std::nullopt;
    return readGroup(query);
}

bool RecipientStore::groupExists(qint64 id)
{
    // The root is answered without asking the database.
    return id == 0 || group(id).has_value();
}

bool RecipientStore::hasSubgroups(qint64 id)
{
    DbConnection db = open();
    // True only when some group names id as its parent; recipients of the group do not count.
    return db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM tb_gruppi WHERE id_up = ?)"), {id}).toBool();
}

qint64 RecipientStore::addGroup(qint64 parentId, const QString& nome)
{
    DbConnection db = open();
    // parentId is stored as given; the caller must pass an existing parent.
    return db.run(QStringLiteral("INSERT INTO tb_gruppi (id_up, nome) VALUES (?, ?)"), {parentId, nome})
        .lastInsertId()
        .toLongLong();
}

GroupRecord RecipientStore::copyGroup(qint64 groupId)
{
    DbConnection db = open();
    GroupRecord copy;
    // The copy keeps the source's parent and gets "_Copia" appended to its name, for example
    // "Clienti" becomes "Clienti_Copia".
    db.inTransaction([&] {
        QSqlQuery source = db.run(QStringLiteral("SELECT id, id_up, nome FROM tb_gruppi WHERE id = ?"), {groupId});
        if (!source.next())
            refuse(QStringLiteral("Il gruppo %1 non esiste.").arg(groupId));
        const GroupRecord original = readGroup(source);
        copy.idUp = original.idUp;
        copy.nome = original.nome + QStringLiteral("_Copia");
        // The new id is needed before the recipients are copied, since each copied row binds it as
        // id_grp.
        copy.id = db.run(QStringLiteral("INSERT INTO tb_gruppi (id_up, nome) VALUES (?, ?)"), {copy.idUp, copy.nome})
                      .lastInsertId()
                      .toLongLong();
        // Copies every text column and sel of the group's own recipients in one statement, in the
        // source's id order; the copies get new ids, and subgroups are not copied.
        db.run(QStringLiteral("INSERT INTO tb_destinatari (id_grp, %1, sel) SELECT ?, %1, sel FROM tb_destinatari "
                              "WHERE id_grp = ? ORDER BY id")
                   .arg(textColumns()),
               {copy.id, groupId});
    });
    return copy;
}

void RecipientStore::deleteGroup(qint64 id)
{
    DbConnection db = open();
    db.inTransaction([&] {
        // A group with subgroups is refused, so no group is left under a removed parent.
        if (db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM tb_gruppi WHERE id_up = ?)"), {id}).toBool())
            refuse(QStringLiteral("Il gruppo %1 contiene sottogruppi.").arg(id));
        // Recipients go first, then the group row; a missing id deletes nothing and raises no
        // failure.
        db.run(QStringLiteral("DELETE FROM tb_destinatari WHERE id_grp = ?"), {id});
        db.run(QStringLiteral("DELETE FROM tb_gruppi WHERE id = ?"), {id});
    });
}

void RecipientStore::renameGroup(qint64 id, const QString& nome)
{
    DbConnection db = open();
    // A missing group changes no row and is reported with groupGone.
    updateRow(db, QStringLiteral("UPDATE tb_gruppi SET nome = ? WHERE id = ?"), {nome, id}, groupGone());
}

void RecipientStore::setGroupParent(qint64 id, qint64 parentId)
{
    DbConnection db = open();
    db.inTransaction([&] {
        // Walk up from the new parent to the root: meeting the group means the
        // move would make the group its own ancestor.
        QSet<qint64> seen;
        // Walks the id_up links up from parentId; parent 0 skips the walk. Moving 3 under 8 whose
        // parent is 3 meets 3 and is refused.
        for (qint64 step = parentId; step != 0;) {
            if (step == id)
                refuse(QStringLiteral("Il gruppo %1 non può stare dentro se stesso.").arg(id));
            // seen stops a loop already in the stored data, which would otherwise be walked
            // forever.
            if (seen.contains(step))
                refuse(QStringLiteral("I gruppi del database formano un ciclo."));
            seen.insert(step);
            const QVariant up = db.scalar(QStringLiteral("SELECT id_up FROM tb_gruppi WHERE id = ?"), {step});
            // A missing ancestor, parentId itself included, stops the move.
            if (!up.isValid())
                refuse(QStringLiteral("Il gruppo %1 non esiste.").arg(step));
            step = up.toLongLong();
        }
        // A group deleted meanwhile changes no row and is refused with groupGone.
        updateRow(db, QStringLiteral("UPDATE tb_gruppi SET id_up = ? WHERE id = ?"), {parentId, id}, groupGone());
    });
}

QList<RecipientRecord> RecipientStore::groupRecipients(qint64 groupId)
{
    DbConnection db = open();
    QList<RecipientRecord> rows;
    // A group may hold a hundred thousand rows: read straight from SQLite.
    db.readRows(QStringLiteral("SELECT %1 FROM tb_destinatari WHERE id_grp = ?").arg(recipientColumns()), {groupId},
                [&rows](const DbConnection::Row& row) {
                    // Each row is appended in place and filled by column position, in the layout
                    // of recipientColumns().
                    RecipientRecord& record = rows.emplace_back();
                    record.id = row.integer(0);
                    record.idGrp = row.integer(1);
                    for (int i = 0; i < RecipientRecord::TextCount; ++i)
                        record.text[size_t(i)] = row.text(2 + i);
                    record.sel = row.integer(2 + RecipientRecord::TextCount) != 0;
                });
    // SQLite orders text by its bytes; the list is read as a person reads names.
    CompanyNameOrder::sort(rows);
    return rows;
}

std::optional<RecipientRecord> RecipientStore::recipient(qint64 id)
{
    DbConnection db = open();
    // The same columns and reader as the group's rows; a missing id gives nullopt.
    QSqlQuery query = db.run(QStringLiteral("SELECT %1 FROM tb_destinatari WHERE id = ?").arg(recipientColumns()), {id});
    if (!query.next())
        return std::nullopt;
    return readRecipient(query);
}

qint64 RecipientStore::insertRecipient(const RecipientRecord& record)
{
    DbConnection db = open();
    // One placeholder per text column, 19 in all.
    QStringList places(RecipientRecord::TextCount, QStringLiteral("?"));
    // The INSERT takes its row from a SELECT whose WHERE is groupThere(), so a missing group
    // inserts nothing.
    QSqlQuery insert = db.run(QStringLiteral("INSERT INTO tb_destinatari (id_grp, %1, sel) SELECT ?, %2, ? WHERE %3")
                                  .arg(textColumns(), places.join(QStringLiteral(", ")), groupThere()),
                              QVariantList{record.idGrp} + textValues(record) +
                                  QVariantList{int(record.sel), record.idGrp, record.idGrp});
    // With no FROM the SELECT yields one row unless groupThere() fails, so zero rows means the
    // group is missing.
    if (insert.numRowsAffected() == 0)
        refuse(groupGone());
    return insert.lastInsertId().toLongLong();
}

void RecipientStore::updateRecipient(const RecipientRecord& record)
{
    // Builds "rgs = ?, nom = ?, ..." in table order so the texts bind in textColumns() order.
    QStringList assignments;
    for (const auto& column : RecipientRecord::TextColumns)
        assignments << QLatin1String(column.name) + QStringLiteral(" = ?");
    DbConnection db = open();
    // Binds idGrp, the 19 texts, sel, id for the WHERE, then idGrp twice: 24 values in placeholder
    // order.
    updateRecipientInGroup(db,
                           QStringLiteral("UPDATE tb_destinatari SET id_grp = ?, %1, sel = ? WHERE id = ? AND %2")
                               .arg(assignments.join(QStringLiteral(", ")), groupThere()),
                           QVariantList{record.idGrp} + textValues(record) +
                               QVariantList{int(record.sel), record.id, record.idGrp, record.idGrp},
                           record.id);
}

void RecipientStore::deleteRecipient(qint64 id)
{
    DbConnection db = open();
    // A missing id deletes nothing and is not reported.
    db.run(QStringLiteral("DELETE FROM tb_destinatari WHERE id = ?"), {id});
}

void RecipientStore::emptyGroup(qint64 groupId)
{
    DbConnection db = open();
    // Removes the group's recipients but keeps the group row and its subgroups.
    db.run(QStringLiteral("DELETE FROM tb_destinatari WHERE id_grp = ?"), {groupId});
}

void RecipientStore::moveRecipient(qint64 id, qint64 groupId)
{
    DbConnection db = open();
    // Binds groupId, id, then groupId twice for groupThere().
    updateRecipientInGroup(db, QStringLiteral("UPDATE tb_destinatari SET id_grp = ? WHERE id = ? AND %1").arg(groupThere()),
                           {groupId, id, groupId, groupId}, id);
}

void RecipientStore::setRecipientSel(qint64 id, bool sel)
{
    DbConnection db = open();
    // Only the recipient row is checked; a missing one is refused with recipientGone.
    updateRecipientRow(db, QStringLiteral("UPDATE tb_destinatari SET sel = ? WHERE id = ?"), {int(sel), id});
}

void RecipientStore::setGroupSel(qint64 groupId, bool sel)
{
    DbConnection db = open();
    // Only the direct recipients of groupId, not those of its subgroups; no matching row is not an
    // error.
    db.run(QStringLiteral("UPDATE tb_destinatari SET sel = ? WHERE id_grp = ?"), {int(sel), groupId});
}

void RecipientStore::setAllSel(bool sel)
{
    DbConnection db = open();
    // Every recipient of every group.
    db.run(QStringLiteral("UPDATE tb_destinatari SET sel = ?"), {int(sel)});
}

qint64 RecipientStore::tickedCount()
{
    DbConnection db = open();
    // Any non-zero sel is ticked, as the grid shows it (Access wrote True as -1).
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM tb_destinatari WHERE sel <> 0")).toLongLong();
}
