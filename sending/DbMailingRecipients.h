#pragma once
#include "DbConnection.h"
#include "MailingRecipients.h"

#include <QString>
#include <array>
#include <map>
#include <memory>

// The ticked recipients of the recipient database: a recipient is ticked when its
// sel is not 0. The walk reads on one connection to DbConnectionString, opened by its
// first read and kept, with its prepared queries, until flush(). The walk keeps the
// sort key of the last recipient handed out and asks for the first ticked row after
// it, so a step reads one row through the sending-order index whatever the number of
// ticked recipients; restart() makes that index in a database made without it. An
// untick is written on the same connection and has landed on
// disk when it returns: it comes while the server waits for the client's goodbye, and
// a program killed after it does not send the message again.
class DbMailingRecipients : public MailingRecipients {
public:
    ~DbMailingRecipients() override;

    void restart() override;
    std::optional<RecipientRecord> next() override;
    void untick(qint64 id) override;
    void flush() override;

private:
    DbConnection& connection();

    struct Key {
        std::array<QString, 5> columns; // rgs, email, nom, loc, ind; null for Null
        qint64 id = 0;
    };
    std::optional<Key> m_last;
    std::unique_ptr<DbConnection> m_connection;
    // The walk's query for each pattern of Null in the last key, prepared once on m_connection.
    std::map<QString, std::unique_ptr<DbConnection::Statement>> m_queries;
};
