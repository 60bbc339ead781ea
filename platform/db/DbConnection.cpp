#include "DbConnection.h"

#include "Failure.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlError>
#include <QUrl>
#include <QUrlQuery>

namespace {
const QString kProvider = QStringLiteral("Provider = SQLite;");
const QString kSource = QStringLiteral("Data Source = ");

[[noreturn]] void fail(const QString& description)
{
    throw Failure(DbConnection::ErrorNumber, description);
}

QString nextName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("recipients-%1").arg(++counter);
}
}

QString DbConnection::pathOf(const QString& connectionString)
{
    const qsizetype source = connectionString.indexOf(kSource);
    if (!connectionString.startsWith(kProvider) || source < 0)
        fail(QStringLiteral("Provider non riconosciuto: '%1'.").arg(connectionString));
    return connectionString.mid(source + kSource.size());
}

DbConnection::DbConnection(const QString& connectionString) : m_name(nextName())
{
    const QString path = pathOf(connectionString);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        fail(QStringLiteral("Impossibile trovare il file '%1'.").arg(path));
    // mode=rw: SQLite opens the file for writing but never creates it.
    QUrl uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    uri.setQuery(QStringLiteral("mode=rw"));
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setDatabaseName(uri.toString(QUrl::FullyEncoded));
    m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    if (!m_db.open()) {
        const QString error = m_db.lastError().text();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        fail(error);
    }
}

DbConnection::~DbConnection()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

QSqlQuery DbConnection::run(const QString& statement, const QVariantList& values)
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        fail(query.lastError().text());
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        fail(query.lastError().text());
    return query;
}

QVariant DbConnection::scalar(const QString& statement, const QVariantList& values)
{
    QSqlQuery query = run(statement, values);
    if (!query.next()) {
        if (query.lastError().isValid())
            fail(query.lastError().text());
        return {};
    }
    return query.value(0);
}

void DbConnection::inTransaction(const std::function<void()>& work)
{
    if (!m_db.transaction())
        fail(m_db.lastError().text());
    try {
        work();
    } catch (...) {
        m_db.rollback();
        throw;
    }
    if (!m_db.commit()) {
        const QString error = m_db.lastError().text();
        m_db.rollback();
        fail(error);
    }
}
