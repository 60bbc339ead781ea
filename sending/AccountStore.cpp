#include "AccountStore.h"

#include "AtomicFile.h"
#include "Cp1252.h"
#include "Failure.h"
#include "KeychainSecretStore.h"
#include "RegularFile.h"
#include "SecretStore.h"
#include "SendingLog.h"
#include "TextFile.h"
#include "bBinary.h"
#include "bImpostazioni.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {
constexpr qsizetype kPasswordField = 7;

QByteArray lineBytes(const QStringList& fields)
{
    return bBinary::ToBitText(fields.join(u'|')).toLatin1() + "\r\n";
}

[[noreturn]] void writeFailed(const QString& path, const QString& reason)
{
    throw Failure(AccountStore::PathAccess,
                  QStringLiteral("Impossibile scrivere il file degli account %1: %2").arg(path, reason));
}
}

QHash<QString, QString> AccountStore::agreedPasswords(const QList<AccountRecord>& accounts)
{
    QHash<QString, QString> agreed;
    QSet<QString> disagreeing;
    for (const AccountRecord& account : accounts) {
        if (account.password.isEmpty())
            continue;
        const QString login = loginKey(account);
        const auto found = agreed.constFind(login);
        if (found == agreed.cend())
            agreed.insert(login, account.password);
        else if (*found != account.password)
            disagreeing.insert(login);
    }
    for (const QString& login : std::as_const(disagreeing))
        agreed.remove(login);
    return agreed;
}

AccountStore::AccountStore() : AccountStore(defaultPath(), KeychainSecretStore::shared()) {}

AccountStore::AccountStore(QString path, SecretStore& secrets) : m_path(std::move(path)), m_secrets(&secrets) {}

QString AccountStore::defaultPath()
{
    return bImpostazioni::DataPath() + QStringLiteral("Account.imp");
}

QString AccountStore::loginKey(const AccountRecord& account)
{
    return QStringLiteral("smtp://") + QString::fromLatin1(QUrl::toPercentEncoding(account.userName)) + u'@'
        + QString::fromLatin1(QUrl::toPercentEncoding(account.serverSmtp)) + u':'
        + QString::fromLatin1(QUrl::toPercentEncoding(account.serverPort));
}

bool AccountStore::canHold(const QString& text)
{
    for (const QChar c : text) {
        if (Cp1252::codeOf(c) < 0)
            return false;
    }
    return true;
}

QStringList AccountStore::listTexts() const
{
    QStringList texts;
    for (const AccountRecord& account : m_accounts)
        texts << account.listText();
    return texts;
}

void AccountStore::load()
{
    m_mayPrompt = true;
    m_accounts.clear();
    m_lines.clear();
    m_entries.clear();
    m_unread.clear();
    m_outdated.clear();
    QFile file;
    QString reason;
    if (!RegularFile::open(file, m_path, QIODevice::ReadOnly, &reason)) {
        // No file is no account yet; a file that is there and cannot be read is logged.
        if (QFileInfo(m_path).exists() || QFileInfo(m_path).isSymLink())
            qCWarning(CORVENA_SENDING) << "the account file cannot be read:" << m_path << reason;
        return;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        qCWarning(CORVENA_SENDING) << "the account file cannot be read:" << m_path << file.errorString();
        return;
    }
    for (const QString& line : TextFile::splitLines(TextFile::decode(bytes))) {
        const QStringList fields = bBinary::FromBitText(line).split(u'|');
        std::optional<AccountRecord> account = AccountRecord::fromFields(fields);
        if (!account)
            continue;
        account->id = QString::number(m_accounts.size());
        m_accounts << *account;
        m_lines << fields;
    }

    // Passwords still in the file: from now on its owner's only, whatever the store does.
    const QHash<QString, QString> inFile = agreedPasswords(m_accounts);
    const bool holdsPasswords = std::any_of(m_accounts.cbegin(), m_accounts.cend(),
                                            [](const AccountRecord& account) { return !account.password.isEmpty(); });
    if (holdsPasswords && ::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0)
        qCWarning(CORVENA_SENDING) << "cannot make the account file its owner's only:" << m_path
                                   << std::strerror(errno);
    file.close();

    QSet<QString> absent;
    bool storeAnswers = true;
    for (AccountRecord& account : m_accounts) {
        if (!account.password.isEmpty())
            continue;
        const QString login = loginKey(account);
        if (inFile.contains(login)) {
            account.password = inFile.value(login);
            continue;
        }
        if (m_entries.contains(login)) {
            account.password = m_entries.value(login);
            continue;
        }
        if (absent.contains(login) || m_unread.contains(login))
            continue;
        if (!storeAnswers) {
            m_unread.insert(login);
            continue;
        }
        QString secret;
        switch (readSecret(login, secret)) {
        case SecretStore::Result::Done:
            m_entries.insert(login, secret);
            account.password = secret;
            break;
        case SecretStore::Result::NotFound:
            absent.insert(login);
            break;
        case SecretStore::Result::Locked:
            m_unread.insert(login); // the others may sit in collections that are open
            break;
        case SecretStore::Result::Failed:
        case SecretStore::Result::NoStore:
            storeAnswers = false;
            m_unread.insert(login);
            break;
        }
    }

    if (inFile.isEmpty())
        return;
    // Move the passwords of the file into the store; the file loses them only
    // where the store confirmed.
    try {
        Plan moved = plan(m_accounts, std::nullopt);
        if (!std::any_of(inFile.keyBegin(), inFile.keyEnd(),
                         [&moved](const QString& login) { return moved.confirmed.contains(login); })) {
            // Nothing moved, and nothing was written into the store; what it showed of
            // the secrets it holds beside the file's passwords is kept for the next save.
            m_entries = std::move(moved.entries);
            m_unread = std::move(moved.unread);
            m_outdated = std::move(moved.outdated);
            return;
        }
        commit(std::move(moved), false);
    } catch (const Failure& failure) {
        // The file keeps its passwords, and the store is put back as it was before the
        // move (a password it could not give back is known, for the next write to settle).
        qCWarning(CORVENA_SENDING) << "the account file keeps its passwords:" << failure.description();
    }
}

QSet<QString> AccountStore::readUnreadPasswords()
{
    QSet<QString> read;
    QSet<QString> asked;
    for (const AccountRecord& account : std::as_const(m_accounts)) {
        const QString login = loginKey(account);
        if (!m_unread.contains(login) || asked.contains(login))
            continue;
        asked.insert(login);
        QString secret;
        const SecretStore::Result result = m_secrets->readUnprompted(login, secret);
        if (result == SecretStore::Result::Locked)
            continue;
        if (result != SecretStore::Result::Done && result != SecretStore::Result::NotFound)
            break; // a store that does not answer is not asked for the rest
        if (result == SecretStore::Result::Done) {
            m_entries.insert(login, secret);
            read.insert(login);
        }
        m_unread.remove(login);
    }
    for (AccountRecord& account : m_accounts) {
        if (account.password.isEmpty() && read.contains(loginKey(account)))
            account.password = m_entries.value(loginKey(account));
    }
    return read;
}

bool AccountStore::passwordUnread(qsizetype id) const
{
    if (id < 0 || id >= m_accounts.size())
        return false;
    const AccountRecord& account = m_accounts.at(id);
    return account.password.isEmpty() && m_unread.contains(loginKey(account));
}

AccountStore::Plan AccountStore::plan(QList<AccountRecord> accounts, std::optional<qsizetype> given)
{
    Plan result;
    // No field may hold the separator of the line.
    for (AccountRecord& account : accounts) {
        for (QString* field : {&account.displayName, &account.email, &account.serverSmtp, &account.serverPort,
                               &account.authentication, &account.userName, &account.password, &account.greeting,
                               &account.localPort, &account.useSmtp})
            field->remove(u'|');
    }
    if (given && !accounts.at(*given).password.isEmpty()) {
        const QString login = loginKey(accounts.at(*given));
        const QString password = accounts.at(*given).password;
        for (AccountRecord& account : accounts) {
            if (loginKey(account) == login)
                account.password = password;
        }
    }

    result.entries = m_entries;
    result.unread = m_unread;
    result.outdated = m_outdated;
    // The secrets no account uses any more leave the store first: a login is used by
    // an account that has a password, and by every account of it while the store
    // could not give its password.
    QSet<QString> used;
    for (const AccountRecord& account : std::as_const(accounts)) {
        const QString login = loginKey(account);
        if (!account.password.isEmpty() || m_unread.contains(login))
            used.insert(login);
    }
    QSet<QString> held(m_entries.keyBegin(), m_entries.keyEnd());
    held += m_unread;
    held += m_outdated;
    QStringList unused = (held - used).values();
    unused.sort();
    for (const QString& login : std::as_const(unused))
        removeSecret(result, login);

    // A new or changed password goes to the store, or the save is refused where the
    // store keeps it from being stored; one the file holds already stays there.
    const auto lockedOut = [&](const QString& login) {
        const auto owner = std::find_if(accounts.cbegin(), accounts.cend(), [&login](const AccountRecord& account) {
            return loginKey(account) == login;
        });
        const QString name = given && loginKey(accounts.at(*given)) == login ? accounts.at(*given).listText()
                                                                             : owner->listText();
        qCWarning(CORVENA_SENDING) << "the secret store keeps locked where a new password goes:" << login;
        refuse(result, QStringLiteral("Impossibile salvare la password dell'account %1 nel portachiavi del "
                                      "sistema, che è bloccato: sbloccarlo e riprovare.")
                           .arg(name));
    };
    // Logins whose accounts disagree keep their passwords in the file.
    const QHash<QString, QString> wanted = agreedPasswords(accounts);
    QStringList logins = wanted.keys();
    logins.sort();
    bool storeAnswers = true;
    for (const QString& login : std::as_const(logins)) {
        const QString password = wanted.value(login);
        const auto known = m_entries.constFind(login);
        if (known != m_entries.cend() && *known == password) {
            result.confirmed.insert(login);
            continue;
        }
        if (!storeAnswers)
            continue;
        const bool filed = fileHolds(login, password);
        // What the store holds, given back should the file not be written.
        std::optional<QString> before;
        if (known != m_entries.cend()) {
            before = *known;
        } else {
            QString secret;
            const SecretStore::Result read = readSecret(login, secret);
            if (read == SecretStore::Result::Locked) {
                if (!filed)
                    lockedOut(login);
                result.outdated.insert(login);
                continue;
            }
            if (read == SecretStore::Result::Failed || read == SecretStore::Result::NoStore) {
                storeAnswers = false;
                continue;
            }
            if (read == SecretStore::Result::Done) {
                // Known from now on, also where it cannot be replaced.
                before = secret;
                result.entries.insert(login, secret);
                result.unread.remove(login);
                result.outdated.remove(login);
            }
        }
        if (before != password) {
            const SecretStore::Result written = writeSecret(login, password);
            if (written == SecretStore::Result::Locked) {
                if (!filed)
                    lockedOut(login);
                continue;
            }
            if (written != SecretStore::Result::Done) {
                storeAnswers = false;
                continue;
            }
            result.replaced.append({login, before});
        }
        result.entries.insert(login, password);
        result.unread.remove(login);
        result.outdated.remove(login);
        result.confirmed.insert(login);
    }

    for (qsizetype i = 0; i < accounts.size(); ++i) {
        AccountRecord account = accounts.at(i);
        account.id = QString::number(i);
        QStringList fields = account.fields();
        if (result.confirmed.contains(loginKey(account)))
            fields[kPasswordField].clear();
        result.accounts << account;
        result.lines << fields;
    }
    return result;
}

void AccountStore::removeSecret(Plan& plan, const QString& login)
{
    std::optional<QString> before;
    SecretStore::Result result = SecretStore::Result::Done;
    if (const auto known = m_entries.constFind(login); known != m_entries.cend()) {
        before = *known;
        result = m_secrets->remove(login);
    } else {
        // Never read: read now, to be given back should the file not be written. No
        // running store holds anything the program could reach.
        QString secret;
        result = readSecret(login, secret);
        if (result == SecretStore::Result::Done) {
            before = secret;
            result = m_secrets->remove(login);
        } else if (result == SecretStore::Result::NoStore) {
            result = SecretStore::Result::NotFound;
        }
    }
    if (result == SecretStore::Result::Done || result == SecretStore::Result::NotFound) {
        if (before)
            plan.replaced.append({login, before});
        plan.entries.remove(login);
        plan.unread.remove(login);
        plan.outdated.remove(login);
        return;
    }
    const auto owner = std::find_if(m_accounts.cbegin(), m_accounts.cend(),
                                    [&login](const AccountRecord& account) { return loginKey(account) == login; });
    const QString name = owner == m_accounts.cend() ? login : owner->listText();
    qCWarning(CORVENA_SENDING) << "the secret store keeps a password that no account uses any more:" << login;
    refuse(plan, result == SecretStore::Result::Locked
                     ? QStringLiteral("Impossibile eliminare la password dell'account %1 dal portachiavi del sistema, "
                                      "che è bloccato: sbloccarlo e riprovare.")
                           .arg(name)
                     : QStringLiteral("Impossibile eliminare la password dell'account %1 dal portachiavi del sistema, "
                                      "che non risponde: riprovare più tardi.")
                           .arg(name));
}

void AccountStore::refuse(const Plan& plan, QString reason)
{
    if (const QString kept = putBackSecrets(plan); !kept.isEmpty())
        reason += QStringLiteral("\r\n") + kept;
    throw Failure(SecretKept, reason);
}

bool AccountStore::fileHolds(const QString& login, const QString& password) const
{
    return std::any_of(m_lines.cbegin(), m_lines.cend(), [&](const QStringList& fields) {
        const std::optional<AccountRecord> account = AccountRecord::fromFields(fields);
        return account && account->password == password && loginKey(*account) == login;
    });
}

SecretStore::Result AccountStore::readSecret(const QString& login, QString& secret)
{
    const SecretStore::Result result =
        m_mayPrompt ? m_secrets->read(login, secret) : m_secrets->readUnprompted(login, secret);
    // The user cancelled the store's unlock, or it could not be asked for.
    if (result == SecretStore::Result::Locked)
        m_mayPrompt = false;
    return result;
}

SecretStore::Result AccountStore::writeSecret(const QString& login, const QString& secret)
{
    const SecretStore::Result result =
        m_mayPrompt ? m_secrets->write(login, secret) : m_secrets->writeUnprompted(login, secret);
    if (result == SecretStore::Result::Locked)
        m_mayPrompt = false;
    return result;
}

void AccountStore::commit(Plan plan, bool append)
{
    if (const std::optional<QString> reason = writeFile(plan.lines, append)) {
        const QString kept = putBackSecrets(plan);
        writeFailed(m_path, kept.isEmpty() ? *reason : *reason + QStringLiteral("\r\n") + kept);
    }
    m_accounts = std::move(plan.accounts);
    m_lines = std::move(plan.lines);
    m_entries = std::move(plan.entries);
    m_unread = std::move(plan.unread);
    m_outdated = std::move(plan.outdated);
}

std::optional<QString> AccountStore::writeFile(const QList<QStringList>& lines, bool append)
{
    // What the file holds: an append keeps it, and it goes back where the new file
    // could not be made to last (an empty file, as no file, holds no account).
    QByteArray before;
    QByteArray bytes;
    if (append) {
        if (QFileInfo::exists(m_path)) {
            QFile file;
            QString reason;
            if (!RegularFile::open(file, m_path, QIODevice::ReadOnly, &reason))
                return reason;
            before = file.readAll();
            if (file.error() != QFileDevice::NoError)
                return file.errorString();
        }
        bytes = before;
        if (!bytes.isEmpty() && !bytes.endsWith('\r') && !bytes.endsWith('\n'))
            bytes += "\r\n";
        bytes += lineBytes(lines.last());
    } else {
        for (const QStringList& line : std::as_const(m_lines))
            before += lineBytes(line);
        for (const QStringList& line : lines)
            bytes += lineBytes(line);
    }
    const std::optional<AtomicFile::Error> error = AtomicFile::write(m_path, bytes, AtomicFile::Access::OwnerOnly);
    if (!error)
        return std::nullopt;
    if (error->step != AtomicFile::Error::Step::Sync)
        return error->reason;
    const std::optional<AtomicFile::Error> back = AtomicFile::write(m_path, before, AtomicFile::Access::OwnerOnly);
    if (!back || back->step == AtomicFile::Error::Step::Sync)
        return error->reason;
    qCWarning(CORVENA_SENDING) << "the account file keeps a change that was not saved:" << m_path << back->reason;
    return error->reason + QStringLiteral("\r\nIl file degli account contiene la modifica non salvata: %1").arg(back->reason);
}

QString AccountStore::putBackSecrets(const Plan& plan)
{
    QStringList kept;
    for (const auto& [login, before] : plan.replaced) {
        const SecretStore::Result result = before ? writeSecret(login, *before) : m_secrets->remove(login);
        if (result == SecretStore::Result::Done || result == SecretStore::Result::NotFound)
            continue;
        // The store keeps what the plan gave it, a new secret or none: known as such,
        // so that the next write settles it.
        qCWarning(CORVENA_SENDING) << "the secret store keeps the password of a change that was not saved:" << login;
        if (plan.entries.contains(login))
            m_entries.insert(login, plan.entries.value(login));
        else
            m_entries.remove(login);
        m_unread.remove(login);
        m_outdated.remove(login);
        kept << login;
    }
    if (kept.isEmpty())
        return QString();
    return QStringLiteral("Impossibile rimettere nel portachiavi la password precedente di %1.")
        .arg(kept.join(QStringLiteral(", ")));
}

void AccountStore::add(const AccountRecord& account)
{
    m_mayPrompt = true;
    QList<AccountRecord> accounts = m_accounts;
    accounts << account;
    Plan next = plan(accounts, accounts.size() - 1);
    // The lines before it stay as they are when none of them changes.
    const bool append = next.lines.mid(0, m_lines.size()) == m_lines;
    commit(std::move(next), append);
}

void AccountStore::change(qsizetype id, const AccountRecord& account)
{
    if (id < 0 || id >= m_accounts.size())
        return;
    m_mayPrompt = true;
    QList<AccountRecord> accounts = m_accounts;
    accounts[id] = account;
    commit(plan(accounts, id), false);
}

void AccountStore::remove(qsizetype id)
{
    if (id < 0 || id >= m_accounts.size())
        return;
    m_mayPrompt = true;
    QList<AccountRecord> accounts = m_accounts;
    accounts.removeAt(id);
    commit(plan(accounts, std::nullopt), false);
}
