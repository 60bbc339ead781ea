#include "DbMailingRecipients.h"

#include "DbConnection.h"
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
// The sort columns in order; id follows them.
constexpr std::array<RecipientRecord::Field, 5> kSortFields = {RecipientRecord::Rgs, RecipientRecord::Email,
                                                               RecipientRecord::Nom, RecipientRecord::Loc,
                                                               RecipientRecord::Ind};
const QString kOrder = QStringLiteral("rgs, email, nom, loc, ind, id");

QLatin1String sortColumn(size_t i)
{
    return QLatin1String(RecipientRecord::TextColumns[size_t(kSortFields[i])].name);
}

// A Null column value binds as Null, an empty text as an empty text.
QVariant bound(const QString& value)
{
    return value.isNull() ? QVariant() : QVariant(value);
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
    flush();
}

DbConnection& DbMailingRecipients::connection()
{
    if (!m_connection)
        m_connection = std::make_unique<DbConnection>(bGlobal::DbConnectionString);
    return *m_connection;
}

void DbMailingRecipients::flush()
{
    m_queries.clear();
    m_connection.reset();
}

void DbMailingRecipients::restart()
{
    flush();
    m_last.reset();
    // A database made before the index existed gets it here; one that cannot take it
    // (read-only) is still walked, only more slowly.
    Guard::discardFailure(CORVENA_SENDING, "creating the send-order index", [] {
        DbConnection db(bGlobal::DbConnectionString);
        db.run(sendOrderIndex());
    });
}

std::optional<RecipientRecord> DbMailingRecipients::next()
{
    const QString& columns = selectedColumns();
    QString statement;
    QVariantList values;
    if (!m_last) {
        statement = QStringLiteral("SELECT %1 FROM tb_destinatari WHERE sel <> 0 ORDER BY %2 LIMIT 1").arg(columns, kOrder);
    } else {
        // "After the last key" spelled as one branch per sort column, each a seek in the
        // index: the same leading columns and a greater value in column i (a Null sorts
        // first, so every value is greater than Null), or the same five and a greater id.
        // The branch with the longest equal prefix holds the nearest row.
        QStringList branches;
        for (int i = int(kSortFields.size()); i >= 0; --i) {
            QStringList conditions{QStringLiteral("sel <> 0")};
            for (int j = 0; j < i; ++j) {
                conditions << QStringLiteral("%1 IS ?").arg(sortColumn(size_t(j)));
                values << bound(m_last->columns[size_t(j)]);
            }
            if (i == int(kSortFields.size())) {
                conditions << QStringLiteral("id > ?");
                values << m_last->id;
            } else if (m_last->columns[size_t(i)].isNull()) {
                conditions << QStringLiteral("%1 IS NOT NULL").arg(sortColumn(size_t(i)));
            } else {
                conditions << QStringLiteral("%1 > ?").arg(sortColumn(size_t(i)));
                values << bound(m_last->columns[size_t(i)]);
            }
            branches << QStringLiteral("SELECT %1 AS branch, * FROM (SELECT %2 FROM tb_destinatari WHERE %3 "
                                       "ORDER BY %4 LIMIT 1)")
                            .arg(QString::number(branches.size()), columns,
                                 conditions.join(QStringLiteral(" AND ")), kOrder);
        }
        statement = QStringLiteral("SELECT %1 FROM (%2) ORDER BY branch LIMIT 1")
                        .arg(columns, branches.join(QStringLiteral(" UNION ALL ")));
    }

    std::unique_ptr<DbConnection::Statement>& query = m_queries[statement];
    if (!query)
        query = std::make_unique<DbConnection::Statement>(connection(), statement);
    std::optional<RecipientRecord> found;
    query->read(values, [&found](const DbConnection::Row& row) {
        RecipientRecord record;
        record.id = row.integer(0);
        for (int field = 0; field < RecipientRecord::TextCount; ++field)
            record.text[size_t(field)] = row.text(1 + field);
        record.sel = true;
        found = record;
    });
    if (found) {
        Key key;
        for (size_t i = 0; i < kSortFields.size(); ++i)
            key.columns[i] = found->text[size_t(kSortFields[i])];
        key.id = found->id;
        m_last = key;
    }
    return found;
}

void DbMailingRecipients::untick(qint64 id)
{
    connection().run(QStringLiteral("UPDATE tb_destinatari SET sel = 0 WHERE id = ?"), {id});
}
