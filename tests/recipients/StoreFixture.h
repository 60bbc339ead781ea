#pragma once
#include "TestHome.h"

#include <QString>
#include <QVariantList>
#include <functional>

class QSqlQuery;

// A temporary program folder whose recipient database is in use, with helpers that
// look at the file with a connection of their own.
class StoreFixture {
public:
    StoreFixture();
    ~StoreFixture();

    const TestHome& home() const { return m_home; }
    QString databasePath() const { return m_path; }

    // Runs a statement on the database file directly; fails the test on an error.
    void exec(const QString& statement, const QVariantList& values = {}) const;
    QVariant scalar(const QString& statement, const QVariantList& values = {}) const;
    // The first column of a statement's rows in any database file (fails the test on an error).
    static QList<QVariant> columnOf(const QString& path, const QString& statement, const QVariantList& values = {});
    // The statement that makes the trigger "untick", on the untick of a recipient (its
    // tick set to 0) for the rows that when names ("OLD.id = 3"; empty: every row):
    // Refuses aborts it with the reason "untick refused", Ignores skips it, TicksAgain
    // ticks the row again after it.
    enum class UntickTrigger { Refuses, Ignores, TicksAgain };
    static QString untickTrigger(UntickTrigger how, const QString& when = {});
    qint64 addGroup(qint64 parentId, const QString& name) const;
    qint64 addRecipient(qint64 groupId, const QString& rgs, const QString& email, bool sel = false) const;
    qint64 count(const QString& table, const QString& where = QStringLiteral("1")) const;
    // Makes the database file read-only for everyone and the folders down to it
    // searchable by every user: another user (AsUser, where the test runs as
    // root) can then open the database but not write it.
    void makeReadOnly() const;

private:
    // Runs a statement on its own connection to the file at path and hands the query to read.
    static void query(const QString& path, const QString& statement, const QVariantList& values,
                      const std::function<void(QSqlQuery&)>& read);

    TestHome m_home;
    QString m_path;
};
