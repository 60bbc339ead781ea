#pragma once
#include "DbConnection.h"
#include "MailingRecipients.h"

#include <QString>
#include <array>
#include <future>
#include <map>
#include <memory>

// The ticked recipients of the recipient database: a recipient is ticked when its
// sel is not 0. The walk reads on one connection to DbConnectionString, opened by its
// first read and kept, with its prepared queries, until flush(). The walk keeps the
// sort key of the last recipient handed out and asks for the first ticked row after
// it, so a step reads one row through the sending-order index whatever the number of
// ticked recipients. An untick is written
// on a connection of its own in the background, so the disk's wait overlaps the pause;
// every other call waits for it first, and only one is ever outstanding.
class DbMailingRecipients : public MailingRecipients {
public:
    ~DbMailingRecipients() override;

    // The index of the sending order over the ticked rows; restart() creates it in a
    // database made without it.
    static const QString SendOrderIndex;

    void restart() override;
    std::optional<RecipientRecord> next() override;
    void untick(qint64 id) override;
    void flush() override;

private:
    void waitForUntick();

    struct Key {
        std::array<QString, 5> columns; // rgs, email, nom, loc, ind; null for Null
        qint64 id = 0;
    };
    std::optional<Key> m_last;
    std::future<void> m_untick;
    std::unique_ptr<DbConnection> m_reader;
    // The walk's query for each pattern of Null in the last key, prepared once on m_reader.
    std::map<QString, std::unique_ptr<DbConnection::Statement>> m_queries;
};
