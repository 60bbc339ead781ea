#pragma once
#include "DbConnection.h"
#include "MailingClaim.h"
#include "MailingRecipients.h"

#include <QList>
#include <memory>
#include <optional>

// The ticked recipients of the recipient database: a recipient is ticked when its
// sel is not 0. The walk reads on one connection to DbConnectionString, opened by
// restart() and kept, with its prepared query, until release(). restart() claims the
// database for the mailing (MailingClaim: a second mailing on it is refused), then
// takes the ids of the ticked recipients in the sending order, as SQLite sorts the
// stored values whatever their type or bytes, and makes the sending-order index in a
// database made without it; each step then reads one row by its id, so a step costs
// the same whatever the number of ticked recipients. The claim is held until
// release(). Before the walk, restart() makes sure the database records a send: the
// untick of the order's first recipient runs and is undone (DbConnection::takesWrite).
// An untick after which the row is still ticked is no record. An untick is written
// on the walk's connection (one of an earlier walk, or after another database was
// opened, on a connection of its own to its database) and has landed on disk when it
// returns: it comes while the server waits for the client's goodbye, and a program
// killed after it does not send the message again.
class DbMailingRecipients : public MailingRecipients {
public:
    ~DbMailingRecipients() override;

    qsizetype restart() override;
    QString database() const override;
    qsizetype remaining() const override { return m_order.size() - m_position; }
    std::optional<RecipientRecord> next() override;
    void untick(const QString& database, qint64 id) override;
    void release() override;

private:
    DbConnection& connection();
    void takeOrder();
    // Throws Failure UntickRefused when the database cannot record a send.
    void checkUntick(const QString& path);

    MailingClaim m_claim;
    // The database of the walk, while the claim is held.
    QString m_database;
    // The ids of the walk in the sending order; m_position is the next one to read.
    QList<qint64> m_order;
    qsizetype m_position = 0;
    std::unique_ptr<DbConnection> m_connection;
    // The read of one ticked recipient by its id, prepared once on m_connection.
    std::unique_ptr<DbConnection::Statement> m_recipient;
};
