#pragma once
#include "RecipientRecord.h"

#include <optional>

// The ticked recipients of a mailing, walked once in the sending order: by rgs,
// email, nom, loc and ind, then id. Each recipient that next() hands out counts as
// processed: it is never handed out again in the same walk, whatever happens to
// its tick, so a recipient whose untick failed is not sent twice.
class MailingRecipients {
public:
    virtual ~MailingRecipients() = default;
    // Starts a new walk from the top of the order.
    virtual void restart() = 0;
    // The first ticked recipient after the last one handed out; none when the walk
    // is over. Throws Failure when the recipients cannot be read.
    virtual std::optional<RecipientRecord> next() = 0;
    // Clears the recipient's tick; written when this returns. Throws Failure when the
    // write fails, and the recipient stays ticked.
    virtual void untick(qint64 id) = 0;
    // Lets go of the database until the walk reads again.
    virtual void flush() {}
};
