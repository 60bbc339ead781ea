#include "DbMailingRecipients.h"

#include "DbConnection.h"
#include "Failure.h"
#include "Guard.h"
#include "SendingLog.h"
#include "bGlobal.h"

#include <QFile>
#include <QStringList>

// The statement of the index lives in the program's static library: its resource is
// registered by hand, outside any namespace.
static void registerResources()
{
    Q_INIT_RESOURCE(sending);
}

namespace {
// The index of the sending order over the ticked rows, as the build makes it in a new database.
const QString& sendOrderIndex()
{
    static const QString statement = [] {
        registerResources();
        QFile file(QStringLiteral(":/sending/send_order_index.sql"));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("the statement of the sending-order index is missing from the program");
        return QString::fromUtf8(file.readAll());
    }();
    return statement;
}

const QString& selectedColumns()
{
    static const QString columns = [] {
        QStringList names{QStringLiteral("id")};
        for (const RecipientRecord::Column& column : RecipientRecord::TextColumns)
            names << QLatin1String(column.name);
        return names.join(QStringLiteral(", "));
    }();
    return columns;
}
}


DbMailingRecipients::~DbMailingRecipients()
{
    release();
}

DbConnection& DbMailingRecipients::connection()
{
    if (!m_connection)
        m_connection = std::make_unique<DbConnection>(bGlobal::DbConnectionString);
    return *m_connection;
}

void DbMailingRecipients::release()
{
    m_recipient.reset();
    m_connection.reset();
    m_claim.release();
    m_order.clear();
    m_position = 0;
}

qsizetype DbMailingRecipients::restart()
{
    release();
    try {
        // The database is opened first: a missing one is named as such, and gets no
        // claim's file beside it.
        connection();
        m_claim.take(DbConnection::pathOf(bGlobal::DbConnectionString));
        takeOrder();
    } catch (const Failure&) {
        release();
        throw;
    }
    // A database made before the index existed gets it here, for the next mailings; one
    // that cannot take it (read-only) is still walked.
    Guard::discardFailure(CORVENA_SENDING, "creating the send-order index",
                          [this] { connection().run(sendOrderIndex()); });
    return m_order.size();
}

void DbMailingRecipients::takeOrder()
{
    // SQLite's own order over the stored values: no value is read back into a key, so
    // bytes that are no UTF-8, blobs, numbers and Null all keep their place, and rows
    // whose keys compare equal follow their ids.
    QList<qint64> ids;
    DbConnection::Statement(connection(), QStringLiteral("SELECT id FROM tb_destinatari WHERE sel <> 0 "
                                                         "ORDER BY rgs, email, nom, loc, ind, id"))
        .read({}, [&ids](const DbConnection::Row& row) { ids << row.integer(0); });
    m_order = std::move(ids);
}

std::optional<RecipientRecord> DbMailingRecipients::next()
{
    if (m_position >= m_order.size())
        return std::nullopt;
    if (!m_recipient)
        m_recipient = std::make_unique<DbConnection::Statement>(
            connection(),
            QStringLiteral("SELECT %1 FROM tb_destinatari WHERE id = ? AND sel <> 0 LIMIT 1").arg(selectedColumns()));
    // A recipient unticked or deleted by another program since the order was taken is
    // passed over; one changed is read as it is now, at its place in the order.
    while (m_position < m_order.size()) {
        std::optional<RecipientRecord> found;
        m_recipient->read({m_order.at(m_position)}, [&found](const DbConnection::Row& row) {
            RecipientRecord record;
            record.id = row.integer(0);
            for (int field = 0; field < RecipientRecord::TextCount; ++field)
                record.text[size_t(field)] = row.text(1 + field);
            record.sel = true;
            found = record;
        });
        ++m_position;
        if (found)
            return found;
    }
    return std::nullopt;
}

void DbMailingRecipients::untick(qint64 id)
{
    const QString statement = QStringLiteral("UPDATE tb_destinatari SET sel = 0 WHERE id = ?");
    // Outside a walk (an untick still due from the last mailing) a connection of its
    // own: one kept would stay read-only after the database became writable again.
    if (!m_claim.held())
        DbConnection(bGlobal::DbConnectionString).run(statement, {id});
    else
        connection().run(statement, {id});
}
