#pragma once
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// Holds the write lock of a recipient database for its lifetime, as another program
// writing to it would: every other connection finds the file locked.
class DatabaseLock {
public:
    explicit DatabaseLock(const QString& path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name());
        db.setDatabaseName(path);
        m_held = db.open() && QSqlQuery(db).exec(QStringLiteral("BEGIN EXCLUSIVE")) &&
                 QSqlQuery(db).exec(QStringLiteral("UPDATE tb_destinatari SET nom = 'x'"));
    }
    ~DatabaseLock()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(name(), false);
            db.rollback();
            db.close();
        }
        QSqlDatabase::removeDatabase(name());
    }
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;
    bool held() const { return m_held; }

private:
    static QString name() { return QStringLiteral("database-lock"); }
    bool m_held = false;
};
