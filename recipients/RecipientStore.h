#pragma once
#include "GroupRecord.h"
#include "RecipientRecord.h"

#include <QList>
#include <optional>

// Every statement of the recipient database. Each operation opens its own
// connection on DbConnectionString at the moment it runs, binds every value, and
// runs its statements in one transaction when it has several. Failures are thrown
// as Failure; nothing is shown.
class RecipientStore {
public:
    // Groups.
    static QList<GroupRecord> childGroups(qint64 parentId); // in CompanyNameOrder of their names
    static std::optional<GroupRecord> group(qint64 id);
    // Group 0 (the root) always exists.
    static bool groupExists(qint64 id);
    static bool hasSubgroups(qint64 id);
    // A new group "nome" under parentId; returns its id.
    static qint64 addGroup(qint64 parentId, const QString& nome);
    // A new group beside the group, named as it followed by "_Copia", holding copies
    // of the group's own recipients (ticks included, subgroups not copied).
    static GroupRecord copyGroup(qint64 groupId);
    // Deletes the group's recipients and then the group; refused (Failure) while
    // the group has subgroups.
    static void deleteGroup(qint64 id);
    // Refused (Failure) when the group is no longer in the database.
    static void renameGroup(qint64 id, const QString& nome);
    // Makes parentId the group's parent; refused (Failure) when parentId is the
    // group itself or one of its descendants, or is no group of the database, and
    // when the group is no longer in it.
    static void setGroupParent(qint64 id, qint64 parentId);

    // Recipients.
    static QList<RecipientRecord> groupRecipients(qint64 groupId); // in CompanyNameOrder
    static std::optional<RecipientRecord> recipient(qint64 id);
    // insertRecipient, updateRecipient and moveRecipient put a recipient into a
    // group only while that group is in the database (the root always is): a group
    // that is gone is refused (Failure, "Il gruppo non è più presente nel
    // database.") and nothing is written.
    static qint64 insertRecipient(const RecipientRecord& record); // returns the new id
    // updateRecipient, moveRecipient and setRecipientSel refuse (Failure) a
    // recipient that is no longer in the database, with this description:
    // nothing was written.
    static const QString& recipientGone();
    static void updateRecipient(const RecipientRecord& record);   // every column but id
    static void deleteRecipient(qint64 id);
    static void emptyGroup(qint64 groupId);
    static void moveRecipient(qint64 id, qint64 groupId);
    static void setRecipientSel(qint64 id, bool sel);
    static void setGroupSel(qint64 groupId, bool sel);
    static void setAllSel(bool sel);
    static qint64 tickedCount();
};
