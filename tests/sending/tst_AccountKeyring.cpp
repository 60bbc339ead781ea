#include "AccountFixture.h"
#include "AccountStore.h"
#include "KeychainSecretStore.h"
#include "KeyringSession.h"
#include "TestHome.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QtTest>

#include <csignal>

using AccountFixture::account;
using AccountFixture::bytesOf;
using AccountFixture::withoutPassword;
using AccountFixture::file;
using Result = SecretStore::Result;

// The account store against a real secret store: gnome-keyring in a private
// D-Bus session with its own home, its login keyring unlocked with a password.
class tst_AccountKeyring : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void secretsRoundTrip();
    void passwordLeavesTheFileAndReadsBack();
    void sharedLoginAndDeletion();
    void secretFollowsAnEditedServer();
    void legacyPasswordMovesToTheKeyring();
    void lockedKeyringLeavesThePasswordUnread();
    void unansweredStoreIsNotAskedAgain();

private:
    QString readSecret(const QString& key);
    // The accounts of the file, read with the keyring.
    AccountStore opened(const QString& path);

    KeyringSession m_session;
    KeychainSecretStore m_keychain{10000};
};

void tst_AccountKeyring::initTestCase()
{
    QVERIFY2(KeyringSession::available(),
             "dbus-run-session or gnome-keyring-daemon is not installed (scripts/setup.sh installs dbus and gnome-keyring)");
    QString error;
    const QByteArray address = m_session.start(error);
    QVERIFY2(!address.isEmpty(), qPrintable(error));
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
}

QString tst_AccountKeyring::readSecret(const QString& key)
{
    QString secret;
    const Result result = m_keychain.read(key, secret);
    return result == Result::Done ? secret : QStringLiteral("<%1>").arg(result == Result::NotFound ? "none" : "failed");
}

AccountStore tst_AccountKeyring::opened(const QString& path)
{
    AccountStore store(path, m_keychain);
    store.load();
    return store;
}

void tst_AccountKeyring::secretsRoundTrip()
{
    QCOMPARE(readSecret(QStringLiteral("smtp://nobody@nowhere:25")), QStringLiteral("<none>"));
    QCOMPARE(m_keychain.write(QStringLiteral("k1"), QStringLiteral("è segreto|")), Result::Done);
    QCOMPARE(readSecret(QStringLiteral("k1")), QStringLiteral("è segreto|"));
    QCOMPARE(m_keychain.remove(QStringLiteral("k1")), Result::Done);
    QCOMPARE(readSecret(QStringLiteral("k1")), QStringLiteral("<none>"));
}

void tst_AccountKeyring::passwordLeavesTheFileAndReadsBack()
{
    TestHome home;
    const QString path = home.dataPath() + QStringLiteral("Account.imp");
    AccountStore store = opened(path);
    const AccountRecord a = account(QStringLiteral("Anna"), QStringLiteral("anna"), QStringLiteral("s3cret"));
    store.add(a);
    QCOMPARE(bytesOf(path), file({withoutPassword(a)}));
    QCOMPARE(AccountFixture::mode(path), 0600);
    QCOMPARE(readSecret(AccountStore::loginKey(a)), QStringLiteral("s3cret"));
    AccountStore again = opened(path);
    QCOMPARE(again.at(0).password, QStringLiteral("s3cret"));
}

void tst_AccountKeyring::sharedLoginAndDeletion()
{
    TestHome home;
    const QString path = home.dataPath() + QStringLiteral("Account.imp");
    AccountStore store = opened(path);
    store.add(account(QStringLiteral("Bruno"), QStringLiteral("shared"), QStringLiteral("one")));
    store.add(account(QStringLiteral("Carla"), QStringLiteral("shared"), QStringLiteral("two")));
    const QString login = AccountStore::loginKey(store.at(0));
    QCOMPARE(readSecret(login), QStringLiteral("two"));
    store.remove(0);
    QCOMPARE(readSecret(login), QStringLiteral("two"));
    AccountStore again = opened(path);
    QCOMPARE(again.count(), 1);
    QCOMPARE(again.at(0).password, QStringLiteral("two"));
    again.remove(0);
    QCOMPARE(readSecret(login), QStringLiteral("<none>"));
    QCOMPARE(bytesOf(path), QByteArray(""));
}

void tst_AccountKeyring::secretFollowsAnEditedServer()
{
    TestHome home;
    const QString path = home.dataPath() + QStringLiteral("Account.imp");
    AccountStore store = opened(path);
    store.add(account(QStringLiteral("Dario"), QStringLiteral("dario"), QStringLiteral("pd")));
    const QString before = AccountStore::loginKey(store.at(0));
    AccountRecord moved = store.at(0);
    moved.serverSmtp = QStringLiteral("mail.y.it");
    store.change(0, moved);
    QCOMPARE(readSecret(before), QStringLiteral("<none>"));
    QCOMPARE(readSecret(AccountStore::loginKey(moved)), QStringLiteral("pd"));
    store.remove(0);
    QCOMPARE(readSecret(AccountStore::loginKey(moved)), QStringLiteral("<none>"));
}

void tst_AccountKeyring::legacyPasswordMovesToTheKeyring()
{
    TestHome home;
    const QString path = home.dataPath() + QStringLiteral("Account.imp");
    const AccountRecord e = account(QStringLiteral("Elena"), QStringLiteral("elena"), QStringLiteral("clear"));
    home.writeFile(QStringLiteral("data/Account.imp"), file({e}));
    AccountStore store = opened(path);
    QCOMPARE(store.at(0).password, QStringLiteral("clear"));
    QCOMPARE(bytesOf(path), file({withoutPassword(e)}));
    QCOMPARE(AccountFixture::mode(path), 0600);
    QCOMPARE(readSecret(AccountStore::loginKey(e)), QStringLiteral("clear"));
    store.remove(0);
    QCOMPARE(readSecret(AccountStore::loginKey(e)), QStringLiteral("<none>"));
}

// A keyring that stays locked (its unlock prompt cancelled, or none can be shown,
// as here without a display) gives no password: the password it keeps is unread, not
// absent, and a removal it does not carry out is no success. A login it holds no
// secret for is still absent.
void tst_AccountKeyring::lockedKeyringLeavesThePasswordUnread()
{
    TestHome home;
    const QString path = home.dataPath() + QStringLiteral("Account.imp");
    AccountStore store = opened(path);
    const AccountRecord h = account(QStringLiteral("Ilaria"), QStringLiteral("ilaria"), QStringLiteral("pi"));
    store.add(h);
    QString error;
    QVERIFY2(m_session.lock(error), qPrintable(error));
    auto unlock = qScopeGuard([this] {
        QString error;
        if (!m_session.unlock(error))
            qWarning("the keyring stays locked: %s", qPrintable(error));
    });
    QCOMPARE(readSecret(AccountStore::loginKey(h)), QStringLiteral("<failed>"));
    QCOMPARE(readSecret(QStringLiteral("smtp://nobody@nowhere:25")), QStringLiteral("<none>"));
    AccountStore locked = opened(path);
    QVERIFY(locked.at(0).password.isEmpty());
    QVERIFY(locked.passwordUnread(0));
    QCOMPARE(m_keychain.remove(AccountStore::loginKey(h)), Result::Failed);

    unlock.dismiss();
    QVERIFY2(m_session.unlock(error), qPrintable(error));
    AccountStore again = opened(path);
    QCOMPARE(again.at(0).password, QStringLiteral("pi"));
    QVERIFY(!again.passwordUnread(0));
    again.remove(0);
    QCOMPARE(readSecret(AccountStore::loginKey(h)), QStringLiteral("<none>"));
}

// Last: the keyring is stopped while a request waits, then continued.
void tst_AccountKeyring::unansweredStoreIsNotAskedAgain()
{
    KeychainSecretStore keychain(1500);
    QCOMPARE(keychain.write(QStringLiteral("probe"), QStringLiteral("x")), Result::Done);
    const qint64 daemon = m_session.storeProcess();
    QVERIFY(daemon > 0);
    TestHome home;
    const QString path = home.dataPath() + QStringLiteral("Account.imp");
    AccountStore store(path, keychain);
    store.load();
    const AccountRecord a = account(QStringLiteral("Fabio"), QStringLiteral("fabio"), QStringLiteral("pf"));
    const AccountRecord b = account(QStringLiteral("Gaia"), QStringLiteral("gaia"), QStringLiteral("pg"));
    QCOMPARE(::kill(pid_t(daemon), SIGSTOP), 0);
    auto resume = qScopeGuard([daemon] { ::kill(pid_t(daemon), SIGCONT); }); // also when a check fails
    QElapsedTimer clock;
    clock.start();
    store.add(a);
    QVERIFY(clock.restart() >= 1400);
    store.add(b); // the first request has not ended: the store is not asked
    QVERIFY2(clock.elapsed() < 1000, "a store that did not answer is not waited for again");
    resume.dismiss();
    QCOMPARE(::kill(pid_t(daemon), SIGCONT), 0);
    QCOMPARE(bytesOf(path), file({a, b}));

    // Once the request has ended, the store is asked again and the passwords move.
    QTRY_COMPARE_WITH_TIMEOUT(keychain.write(QStringLiteral("probe"), QStringLiteral("y")), Result::Done, 30000);
    AccountStore again(path, keychain);
    again.load();
    QCOMPARE(again.at(1).password, QStringLiteral("pg"));
    QCOMPARE(bytesOf(path), file({withoutPassword(a), withoutPassword(b)}));
    QCOMPARE(keychain.remove(QStringLiteral("probe")), Result::Done);
}

QTEST_MAIN(tst_AccountKeyring)
#include "tst_AccountKeyring.moc"
