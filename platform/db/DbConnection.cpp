#include "DbConnection.h"

#include "Failure.h"

#include <QAtomicInteger>
#include <QSqlDriver>
#include <QFileInfo>
#include <QSqlError>
#include <QScopeGuard>
#include <QStringEncoder>
#include <QUrl>
#include <QUrlQuery>
#include <sqlite3.h>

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
    m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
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

bool DbConnection::takesWrite(const std::function<void()>& work)
{
    sqlite3* db = handle();
    const auto exec = [db](const char* statement) {
        if (sqlite3_exec(db, statement, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(QString::fromUtf8(sqlite3_errmsg(db)));
    };
    sqlite3_busy_timeout(db, 0);
    const auto restore = qScopeGuard([db] {
        // SQLite has ended the transaction itself after some failures (a full disk).
        if (sqlite3_get_autocommit(db) == 0)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_busy_timeout(db, BusyTimeoutMs);
    });
    const int begun = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if ((begun & 0xff) == SQLITE_BUSY || (begun & 0xff) == SQLITE_LOCKED)
        return false;
    if (begun != SQLITE_OK)
        fail(QString::fromUtf8(sqlite3_errmsg(db)));
    QString mode;
    readRows(QStringLiteral("PRAGMA journal_mode"), {}, [&mode](const Row& row) { mode = row.text(0); });
    exec("SAVEPOINT takes_write");
    work();
    exec("ROLLBACK TO takes_write");
    exec("RELEASE takes_write");
    if (mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0)
        exec("COMMIT");
    return true;
}

QString DbConnection::Row::text(int column) const
{
    // SQLite keeps the text in UTF-8: decoding it here is cheaper than asking
    // SQLite for UTF-16 and copying that.
    const unsigned char* text = sqlite3_column_text(m_statement, column);
    if (!text)
        return {};
    const int bytes = sqlite3_column_bytes(m_statement, column);
    if (bytes == 0)
        return QStringLiteral(""); // an empty text, not a missing one
    return QString::fromUtf8(reinterpret_cast<const char*>(text), bytes);
}

qint64 DbConnection::Row::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

sqlite3* DbConnection::handle() const
{
    const QVariant handle = m_db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        fail(QStringLiteral("Connessione al database non disponibile."));
    return *static_cast<sqlite3* const*>(handle.constData());
}

bool DbConnection::transactionOpen() const
{
    return sqlite3_get_autocommit(handle()) == 0;
}

qint64 DbConnection::lastInsertId()
{
    return sqlite3_last_insert_rowid(handle());
}

DbConnection::Statement::Statement(DbConnection& connection, const QString& statement) : m_db(connection.handle())
{
    if (sqlite3_prepare16_v3(m_db, statement.constData(), int(statement.size() * sizeof(QChar)),
                             SQLITE_PREPARE_PERSISTENT, &m_statement, nullptr) != SQLITE_OK) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        fail(error);
    }
}

DbConnection::Statement::~Statement()
{
    sqlite3_finalize(m_statement);
}

void DbConnection::Statement::bind(int place, const QString& text)
{
    if (place < 1 || place > sqlite3_bind_parameter_count(m_statement))
        fail(QStringLiteral("Nessun valore %1 nell'istruzione.").arg(place));
    if (m_texts.size() < size_t(place))
        m_texts.resize(size_t(place));
    QByteArray& utf8 = m_texts[size_t(place - 1)];
    QStringEncoder encoder(QStringEncoder::Utf8);
    utf8.resize(encoder.requiredSpace(text.size()));
    const char* end = encoder.appendToBuffer(utf8.data(), text);
    utf8.resize(end - utf8.constData());
    if (sqlite3_bind_text(m_statement, place, utf8.constData(), int(utf8.size()), SQLITE_STATIC) != SQLITE_OK)
        fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
}

void DbConnection::Statement::bind(int place, qint64 number)
{
    if (sqlite3_bind_int64(m_statement, place, number) != SQLITE_OK)
        fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
}

void DbConnection::Statement::run()
{
    int step = SQLITE_ROW;
    while (step == SQLITE_ROW)
        step = sqlite3_step(m_statement);
    const QString error = step == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(m_db));
    const int primary = step & 0xff;
    m_refusedValues = primary == SQLITE_CONSTRAINT || primary == SQLITE_TOOBIG || primary == SQLITE_MISMATCH;
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    if (step != SQLITE_DONE)
        fail(error);
}

void DbConnection::Statement::read(const QVariantList& values, const std::function<void(const Row&)>& reader)
{
    const auto reset = qScopeGuard([this] {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    });
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& value = values.at(i);
        int bound = SQLITE_OK;
        if (value.isNull()) {
            bound = sqlite3_bind_null(m_statement, i + 1);
        } else if (value.typeId() == QMetaType::Double) {
            bound = sqlite3_bind_double(m_statement, i + 1, value.toDouble());
        } else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong ||
                   value.typeId() == QMetaType::UInt || value.typeId() == QMetaType::Bool) {
            bound = sqlite3_bind_int64(m_statement, i + 1, value.toLongLong());
        } else {
            const QString text = value.toString();
            bound = sqlite3_bind_text16(m_statement, i + 1, text.constData(), int(text.size() * sizeof(QChar)),
                                        SQLITE_TRANSIENT);
        }
        if (bound != SQLITE_OK)
            fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
    }
    const Row row(m_statement);
    for (;;) {
        const int step = sqlite3_step(m_statement);
        if (step == SQLITE_DONE)
            return;
        if (step != SQLITE_ROW)
            fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
        reader(row);
    }
}

void DbConnection::readRows(const QString& statement, const QVariantList& values,
                            const std::function<void(const Row&)>& reader)
{
    Statement(*this, statement).read(values, reader);
}
