#pragma once
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One connection to an SQLite recipient database, opened on a connection string
// "Provider = SQLite; Data Source = <path>" and closed when the object goes.
// Every statement is prepared and takes its values bound, never as SQL text.
// A missing file is never created: opening it fails. Every failure is thrown as
// Failure with the database's own description.
class DbConnection {
public:
    // The provider's "unspecified error", used for every database failure.
    static constexpr int ErrorNumber = -2147467259;
    // How long a statement waits for another connection's lock before it fails.
    static constexpr int BusyTimeoutMs = 5000;

    explicit DbConnection(const QString& connectionString);
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    // Prepares the statement, binds the values in order to its "?" places and runs it.
    QSqlQuery run(const QString& statement, const QVariantList& values = {});
    // The first column of the first row, or an invalid value when there is no row.
    QVariant scalar(const QString& statement, const QVariantList& values = {});
    // Runs a query and hands each row to the reader, read straight from SQLite
    // without a QVariant per value: for reads of many rows. The reader takes the
    // text of a column with text(); a column without a value gives a null QString.
    class Row {
    public:
        explicit Row(sqlite3_stmt* statement) : m_statement(statement) {}
        QString text(int column) const;
        qint64 integer(int column) const;

    private:
        sqlite3_stmt* m_statement;
    };
    void readRows(const QString& statement, const QVariantList& values, const std::function<void(const Row&)>& reader);
    // A statement prepared once on SQLite and run many times with new values (the
    // writes of an import: one statement per row, no QVariant per value; a query
    // asked again and again). Values are bound by place, from 1; run() and read()
    // reset the statement and keep nothing bound.
    class Statement {
    public:
        Statement(DbConnection& connection, const QString& statement);
        ~Statement();
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;
        void bind(int place, const QString& text);
        void bind(int place, qint64 number);
        // Runs it to its end; throws Failure with the database's description.
        void run();
        // Whether the last failed run was refused for the values it was given (a
        // constraint or a trigger of the table, a value too big or of the wrong
        // type), so the statement may still succeed with other values. Any other
        // failure is the database's own: read-only, full, locked, damaged.
        bool refusedValues() const { return m_refusedValues; }
        // Binds the values in order to its "?" places, as readRows() does, runs it
        // and hands each row to the reader; throws Failure as run().
        void read(const QVariantList& values, const std::function<void(const Row&)>& reader);

    private:
        sqlite3* m_db;
        sqlite3_stmt* m_statement = nullptr;
        // The UTF-8 of each bound text, kept until the next run: SQLite reads it
        // in place instead of converting and copying every value.
        std::vector<QByteArray> m_texts;
        bool m_refusedValues = false;
    };
    // The id of the row that the connection's last INSERT stored.
    qint64 lastInsertId();
    // Whether a transaction is open; SQLite ends one by itself when a statement
    // fails with a full disk, an I/O error or a trigger's RAISE(ROLLBACK).
    bool transactionOpen() const;
    // Runs work in one transaction: committed when it returns, rolled back when it
    // throws (the exception passes on), so it never leaves half of its writes.
    void inTransaction(const std::function<void()>& work);
    // Whether the database records the writes that work makes, as it would record them
    // in a transaction of their own, without keeping any of them: work runs in a
    // transaction that holds the write lock, and its writes are undone at a savepoint.
    // With a rollback journal the pages work changed have gone to the journal by then,
    // and the transaction is rolled back. In WAL mode a transaction reaches the disk only
    // when it commits, so the transaction is committed: the pages work changed, back at
    // their old content, are written to the log as a record would write them. Throws
    // Failure with the database's reason when it refuses them (read-only, full), and
    // passes on what work throws. Another connection's write lock is not waited for:
    // false, nothing having been tried.
    bool takesWrite(const std::function<void()>& work);

    // The file named by a connection string; throws Failure for another provider.
    static QString pathOf(const QString& connectionString);

private:
    sqlite3* handle() const;

    QString m_name;
    QSqlDatabase m_db;
};
