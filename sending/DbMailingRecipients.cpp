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
const QString kUntick = QStringLiteral("UPDATE tb_destinatari SET sel = 0 WHERE id = ?");

// Clears the recipient's tick on the connection. A row still there and still ticked
// afterwards (a trigger ignored the change or ticked the row again) holds no record of
// the send: that is a failure as the database's own refusal is. A row that is gone
// (another program deleted it) is no longer ticked either.
void clearTick(DbConnection& db, qint64 id)
{
    db.readRows(kUntick, {id}, [](const DbConnection::Row&) {});
    bool ticked = false;
    db.readRows(QStringLiteral("SELECT 1 FROM tb_destinatari WHERE id = ? AND sel <> 0"), {id},
                [&ticked](const DbConnection::Row&) { ticked = true; });
    if (ticked)
        throw Failure(DbConnection::ErrorNumber,
                      QStringLiteral("Il destinatario resta selezionato dopo la modifica: un trigger del database la "
                                     "ignora o la annulla."));
}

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
    m_database.clear();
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
        const QString path = DbConnection::pathOf(bGlobal::DbConnectionString);
        m_claim.take(path);
        m_database = MailingClaim::databaseOf(path);
        takeOrder();
        if (!m_order.isEmpty())
            checkUntick(path);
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

QString DbMailingRecipients::database() const
{
    if (m_claim.held())
        return m_database;
    try {
        return MailingClaim::databaseOf(DbConnection::pathOf(bGlobal::DbConnectionString));
    } catch (const Failure&) {
        return {}; // no file: the walk's start says why
    }
}

void DbMailingRecipients::checkUntick(const QString& path)
{
    // A database that does not take the untick (read-only, full, a trigger) would have
    // every mailing send to the first recipient again: it is tried before the first
    // send, on a row that it changes (a write that changes nothing finds no full disk),
    // and written to the disk as far as a record is, without keeping it.
    try {
        if (!connection().takesWrite([this] { clearTick(connection(), m_order.first()); }))
            qCWarning(CORVENA_SENDING) << "The database is locked by another program: whether it records a send "
                                          "is found at the first one";
    } catch (const Failure& failure) {
        qCWarning(CORVENA_SENDING) << "The database cannot record a send:" << failure.description();
        throw Failure(UntickRefused, QStringLiteral("Impossibile avviare l'invio: il database %1 non può togliere la "
                                                    "selezione ai destinatari a cui invia il messaggio, che lo "
                                                    "riceverebbero di nuovo a ogni invio.\r\n%2")
                                         .arg(path, failure.description()));
    }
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

void DbMailingRecipients::untick(const QString& database, qint64 id)
{
    const auto write = [id](DbConnection& db) { db.inTransaction([&db, id] { clearTick(db, id); }); };
    if (m_claim.held() && database == m_database) {
        write(connection());
        return;
    }
    // Outside its walk a connection of its own, to the untick's database whatever
    // database is in use now: one kept would stay read-only after the database became
    // writable again.
    DbConnection other(bGlobal::ProviderText + database);
    write(other);
}
