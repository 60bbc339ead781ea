#pragma once
#include "AccountRecord.h"
#include "SecretStore.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>



// The sender accounts: the account file "Account.imp" of the data folder and the
// table of accounts read from it, indexed by id. Each line of the file is the bit
// text of the eleven fields joined by "|", ended by CR LF; line k holds id k.
//
// The passwords live in the secret store, one secret per login (user name, server
// and port), shared by every account of that login. A password is left out of the
// file only once the store has confirmed it; while the store fails it stays in its
// field. A file holding passwords is made readable by its owner only as soon as it
// is read, and moved to that form. The file is always replaced whole by
// AtomicFile, readable by its owner only from its first byte. A write is all or
// nothing: the secrets go into the store before the file that leaves them out, and
// the secrets that no account uses any more (a deleted account's, a cleared
// password) leave it before the file that no longer names them; where the store
// keeps such a secret (locked, not answering), nothing is written. When the file is
// not written, the store gets back what it held before, and so does the file where
// the new one could not be made to last.
//
// A password that the store holds but could not give (kept locked, or the store did
// not answer) is unread: its accounts keep it, an empty password given for its login
// leaves it as it is, and it leaves the store, by its key, only with the last
// account of its login. A login whose password the file holds while the store holds
// another secret for it is known as such, read or not: the next save that the store
// takes replaces that secret or, where no account uses the login's password any more,
// removes it, and a save that would remove it while the store keeps it is refused.
// A new or changed password that the store keeps from being stored (locked) is never
// written into the file in its place: the save is refused; only while no store
// answers does a password go to the file.
//
// Once the store keeps a secret locked in a reading or a save (the user cancelled its
// unlock, or none could be asked for), it is asked for the rest of that reading or
// save without letting it ask the user again.
class AccountStore {
public:
    // The account file of the data folder and the desktop's secret store.
    AccountStore();
    AccountStore(QString path, SecretStore& secrets);

    static QString defaultPath();
    // The secret store's key of an account's login.
    static QString loginKey(const AccountRecord& account);
    // Whether the file can hold the text: every character has a Windows-1252 code.
    static bool canHold(const QString& text);

    // Reads the file into the table, replacing it; a missing or unreadable file
    // gives no accounts. A line that does not decode to eleven fields is skipped;
    // an account's id is its position among the lines read. The passwords come
    // from their fields or, where a field is empty, from the secret store (empty
    // when the store cannot be read). A password the store keeps locked leaves that
    // login unread; a store that does not answer leaves every login not yet read so.
    void load();
    // Asks the store again, without letting it ask the user, for the unread
    // passwords; the logins whose password it gives now.
    QSet<QString> readUnreadPasswords();

    const QList<AccountRecord>& accounts() const { return m_accounts; }
    // True when the account's password is neither in the file nor given by the
    // secret store, because the store could not be read (locked, not running).
    bool passwordUnread(qsizetype id) const;
    // Whether the store holds a password for the login that it could not give.
    bool loginUnread(const QString& login) const { return m_unread.contains(login); }
    qsizetype count() const { return m_accounts.size(); }
    const AccountRecord& at(qsizetype id) const { return m_accounts.at(id); }
    QStringList listTexts() const;

    // Each writer changes the table only once the file holds the change, and
    // throws Failure when the file could not be written (PathAccess) or the store
    // kept a secret that the change leaves unused, or kept locked where a new or
    // changed password goes (SecretKept); the failure also
    // names the logins whose previous secret the store did not take back. A
    // password given for a login becomes the password of every account of that
    // login.
    static constexpr int SecretKept = 70;
    static constexpr int PathAccess = 75;
    // Appends an account with id count().
    void add(const AccountRecord& account);
    // Replaces fields 1 to 10 of an account and rewrites the file.
    void change(qsizetype id, const AccountRecord& account);
    // Removes an account, the later ones moving up one place, and rewrites the file.
    void remove(qsizetype id);

private:
    struct Plan {
        QList<AccountRecord> accounts;
        QList<QStringList> lines;
        QSet<QString> confirmed; // logins whose password the store holds
        // What the store is known to hold, and could not give, once the file holds the plan.
        QHash<QString, QString> entries;
        QSet<QString> unread;
        QSet<QString> outdated;
        // The logins whose secret the plan wrote into the store, in order, each
        // with the secret it replaced (none: the store had no entry).
        QList<std::pair<QString, std::optional<QString>>> replaced;
    };
    // The password of each login whose accounts with a password all give the same one.
    static QHash<QString, QString> agreedPasswords(const QList<AccountRecord>& accounts);
    // Removes the secrets that no account of the list uses from the store, puts the
    // passwords of the accounts into it and makes the lines of the file; throws
    // Failure SecretKept, with the store put back, where it keeps a secret that no
    // account uses, or keeps a new password from being stored.
    Plan plan(QList<AccountRecord> accounts, std::optional<qsizetype> given);
    // Takes the secret of the login out of the store for the plan, where it holds one.
    void removeSecret(Plan& plan, const QString& login);
    // Puts the store back as it was before the plan and throws Failure SecretKept with
    // the reason, followed by what the store did not take back.
    [[noreturn]] void refuse(const Plan& plan, QString reason);
    // Whether the file holds the password for an account of the login.
    bool fileHolds(const QString& login, const QString& password) const;
    // The store's answers; once it keeps a secret locked, the user is not asked again
    // until the next reading or save.
    SecretStore::Result readSecret(const QString& login, QString& secret);
    SecretStore::Result writeSecret(const QString& login, const QString& secret);
    // Writes the plan's file and takes it as the table; where the file is not
    // written, takes the plan back and throws Failure.
    void commit(Plan plan, bool append);
    // Writes the file; the reason when it does not hold the lines.
    std::optional<QString> writeFile(const QList<QStringList>& lines, bool append);
    // Gives the store back the secrets the plan replaced; the text that tells of
    // those it did not take back, empty when it took them all.
    QString putBackSecrets(const Plan& plan);

    QString m_path;
    SecretStore* m_secrets;
    QList<AccountRecord> m_accounts;
    QList<QStringList> m_lines;         // the fields of the lines read or written, in file order
    QHash<QString, QString> m_entries;  // logins the store is known to hold, with the secret it holds
    QSet<QString> m_unread;             // logins whose secret the store could not give
    QSet<QString> m_outdated;           // logins whose password the file holds, while the store holds
                                        // another secret it could not give
    bool m_mayPrompt = true;            // the store may ask the user to unlock it
};
