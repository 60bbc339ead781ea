/*
 * Gives each test a temporary program folder whose database the program uses until the fixture is
 * destroyed. Its helpers open the file on a separate, short-lived SQLite connection to add rows,
 * read values and install triggers. Every helper goes through query, which opens the named
 * connection, runs one bound statement, hands the query to a reader and removes the connection
 * again, so no connection stays open between calls. Any SQL error ends the test process through
 * qFatal.
 */
#include "StoreFixture.h"

#include "bGlobal.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {
// A single connection name is used for every call; query removes it at the end of each call, so
// calls can follow one another.
const QString kConnection = QStringLiteral("store-fixture");
}

// m_path can be read from m_home here because m_home is declared first in the class and so is
// built first.
StoreFixture::StoreFixture() : m_path(m_home.addDatabase())
{
    bGlobal::ProviderPrefix = bGlobal::ProviderText;
    bGlobal::UseDatabase(m_path);
}

StoreFixture::~StoreFixture()
{
    // Undoes UseDatabase, also after tests that pointed the program at another file meanwhile.
    bGlobal::UseDatabase(QString());
}

void StoreFixture::query(const QString& path, const QString& statement, const QVariantList& values,
                         const std::function<void(QSqlQuery&)>& read)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("cannot open the test database");
        QSqlQuery query(db);
        query.prepare(statement);
        for (const QVariant& value : values)
            query.addBindValue(value);
        if (!query.exec())
            qFatal("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
        read(query);
    }
    // Runs only once the inner block has closed, with db and query already destroyed; Qt warns
    // when a connection still in use is removed.
    QSqlDatabase::removeDatabase(kConnection);
}

QVariant StoreFixture::scalar(const QString& statement, const QVariantList& values) const
{
    QVariant result;
    query(m_path, statement, values, [&result](QSqlQuery& q) {
        // The first value of the first row; a statement with no rows that is not a SELECT, such as
        // an INSERT, gives the new row's id instead; a SELECT with no rows leaves the result
        // invalid.
        if (q.next())
            result = q.value(0);
        else if (!q.isSelect())
            result = q.lastInsertId();
    });
    return result;
}

QString StoreFixture::untickTrigger(UntickTrigger how, const QString& when)
{
    // With when "OLD.id = 3" the statement reads "... ON tb_destinatari WHEN OLD.id = 3 BEGIN
    // ..."; the trailing space joins the clause to BEGIN.
    const QString rows = when.isEmpty() ? QString() : QStringLiteral("WHEN %1 ").arg(when);
    switch (how) {
    case UntickTrigger::Refuses:
        // Fires on an update of any column of the row, not only of sel.
        return QStringLiteral("CREATE TRIGGER untick BEFORE UPDATE ON tb_destinatari %1"
                              "BEGIN SELECT RAISE(ABORT, 'untick refused'); END").arg(rows);
    case UntickTrigger::Ignores:
        return QStringLiteral("CREATE TRIGGER untick BEFORE UPDATE OF sel ON tb_destinatari %1"
                              "BEGIN SELECT RAISE(IGNORE); END").arg(rows);
    case UntickTrigger::TicksAgain:
        break;
    }
    // TicksAgain and any other value end here: sel is set back to 1 after the update is made.
    return QStringLiteral("CREATE TRIGGER untick AFTER UPDATE OF sel ON tb_destinatari %1"
                          "BEGIN UPDATE tb_destinatari SET sel = 1 WHERE id = NEW.id; END").arg(rows);
}

QList<QVariant> StoreFixture::columnOf(const QString& path, const QString& statement, const QVariantList& values)
{
    QList<QVariant> result;
    query(path, statement, values, [&result](QSqlQuery& q) {
        while (q.next())
            result << q.value(0);
    });
    return result;
}

void StoreFixture::exec(const QString& statement, const QVariantList& values) const
{
    scalar(statement, values);
}

qint64 StoreFixture::addGroup(qint64 parentId, const QString& name) const
{
    return scalar(QStringLiteral("INSERT INTO tb_gruppi (id_up, nome) VALUES (?, ?)"), {parentId, name}).toLongLong();
}

qint64 StoreFixture::addRecipient(qint64 groupId, const QString& rgs, const QString& email, bool sel) const
{
    return scalar(QStringLiteral("INSERT INTO tb_destinatari (id_grp, rgs, email, sel) VALUES (?, ?, ?, ?)"),
                  {groupId, rgs, email, int(sel)})
        .toLongLong();
}

qint64 StoreFixture::count(const QString& table, const QString& where) const
{
    // table and where are spliced in as text, not bound; the default where "1" counts every row.
    return scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where)).toLongLong();
}

void StoreFixture::makeReadOnly() const
{
    const auto readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const auto searchable = readable | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    // The folders stay readable and searchable by everyone, writable by the owner only; the file
    // loses every write permission.
    if (!QFile::setPermissions(m_home.path(), searchable) || !QFile::setPermissions(m_home.dataPath(), searchable) ||
        !QFile::setPermissions(m_path, readable))
        qFatal("cannot set the permissions of the test database");
}
