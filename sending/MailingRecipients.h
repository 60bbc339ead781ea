#pragma once
#include "RecipientRecord.h"

#include <QString>
#include <QtGlobal>
#include <optional>

// The ticked recipients of a mailing, walked once in the sending order: by rgs,
// email, nom, loc and ind, then id. The walk is of the recipients ticked when it
// starts, in their order then: each is handed out when its turn comes, with its values
// as they are then, unless it is no longer ticked; one ticked later waits for the next
// walk. Each recipient that next() hands out counts as processed: it is never handed
// out again in the same walk, whatever happens to its tick or its values, so a
// recipient whose untick failed is not sent twice.
class MailingRecipients {
public:
    // The number of the Failure thrown by restart() when the database cannot take an
    // untick; its description is the whole message for the user.
    static constexpr int UntickRefused = 76;

    virtual ~MailingRecipients() = default;
    // Starts a new walk from the top of the order, which it takes now, and returns the
    // number of recipients in it. Throws Failure when the recipients cannot be read or
    // are taken by another mailing, and Failure UntickRefused when the database cannot
    // record a send (the untick of the order's first recipient is tried, and not kept);
    // the walk is then over.
    virtual qsizetype restart() = 0;
    // The database of the walk while it runs, otherwise the one that a walk started now
    // would take: one name for one file, whatever name reached it.
    virtual QString database() const = 0;
    // The recipients of the walk not yet handed out nor passed over.
    virtual qsizetype remaining() const = 0;
    // The next recipient of the walk that is still ticked; none when the walk is
    // over. Throws Failure when the recipients cannot be read.
    virtual std::optional<RecipientRecord> next() = 0;
    // Clears the tick of the recipient in the database, named as database() names it
    // (the walk's, or that of an earlier walk); written when this returns. Throws Failure
    // when the write fails or leaves the recipient ticked, and the recipient stays ticked.
    virtual void untick(const QString& database, qint64 id) = 0;
    // Ends the walk: lets go of the database and of the recipients taken for it.
    virtual void release() {}
};
