#include "AccountFixture.h"
#include "AccountStore.h"
#include "KeychainSecretStore.h"
#include "TestHome.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using AccountFixture::account;
using AccountFixture::file;
using Result = SecretStore::Result;

namespace {
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

AccountRecord withoutPassword(AccountRecord a)
{
    a.password.clear();
    return a;
}
}

// The account store against a real secret store: gnome-keyring in a private
// D-Bus session with its own home, its login keyring unlocked with a password.
class tst_AccountKeyring : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void secretsRoundTrip();
    void passwordLeavesTheFileAndReadsBack();
    void sharedLoginAndDeletion();
    void secretFollowsAnEditedServer();
    void legacyPasswordMovesToTheKeyring();

private:
    QString readSecret(const QString& key);

    QTemporaryDir m_session;
    QProcess m_bus;
    qint64 m_holder = 0; // the process that keeps the session open
    KeychainSecretStore m_keychain{10000};
};

void tst_AccountKeyring::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
        QSKIP("dbus-run-session or gnome-keyring-daemon not installed");
    QVERIFY(m_session.isValid());
    const QString home = m_session.filePath(QStringLiteral("home"));
    const QString runtime = m_session.filePath(QStringLiteral("run"));
    QVERIFY(QDir().mkpath(home));
    QVERIFY(QDir().mkpath(runtime));
    QVERIFY(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("KEYRING_UNLOCK"), QStringLiteral("corvena-test-keyring"));
    m_bus.setProcessEnvironment(env);
    m_bus.setProcessChannelMode(QProcess::SeparateChannels);
    m_bus.start(QStringLiteral("dbus-run-session"),
                {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral("printf '%s' \"$KEYRING_UNLOCK\" | gnome-keyring-daemon --unlock "
                                "--components=secrets >/dev/null || exit 3; "
                                "echo \"$$ $DBUS_SESSION_BUS_ADDRESS\"; exec sleep 600")});
    QVERIFY(m_bus.waitForStarted(10000));
    QByteArray first;
    QElapsedTimer clock;
    clock.start();
    while (!first.contains('\n') && clock.elapsed() < 30000 && m_bus.state() == QProcess::Running) {
        m_bus.waitForReadyRead(1000);
        first += m_bus.readAllStandardOutput();
    }
    QVERIFY2(first.contains('\n'), m_bus.readAllStandardError().constData());
    const QList<QByteArray> parts = first.trimmed().split(' ');
    QCOMPARE(parts.size(), 2);
    m_holder = parts.at(0).toLongLong();
    QVERIFY(m_holder > 0);
    qputenv("DBUS_SESSION_BUS_ADDRESS", parts.at(1));
}

void tst_AccountKeyring::cleanupTestCase()
{
    if (m_holder > 0)
        ::kill(pid_t(m_holder), SIGTERM); // the session, its bus and the keyring end with it
    if (m_bus.state() != QProcess::NotRunning && !m_bus.waitForFinished(10000))
        m_bus.kill();
}

QString tst_AccountKeyring::readSecret(const QString& key)
{
    QString secret;
    const Result result = m_keychain.read(key, secret);
    return result == Result::Done ? secret : QStringLiteral("<%1>").arg(result == Result::NotFound ? "none" : "failed");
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
    AccountStore store(path, m_keychain);
    store.load();
    const AccountRecord a = account(QStringLiteral("Anna"), QStringLiteral("anna"), QStringLiteral("s3cret"));
    store.add(a);
    QCOMPARE(bytesOf(path), file({withoutPassword(a)}));
    QCOMPARE(AccountFixture::mode(path), 0600);
    QCOMPARE(readSecret(AccountStore::loginKey(a)), QStringLiteral("s3cret"));
    AccountStore again(path, m_keychain);
    again.load();
    QCOMPARE(again.at(0).password, QStringLiteral("s3cret"));
}

void tst_AccountKeyring::sharedLoginAndDeletion()
{
    TestHome home;
    const QString path = home.dataPath() + QStringLiteral("Account.imp");
    AccountStore store(path, m_keychain);
    store.load();
    store.add(account(QStringLiteral("Bruno"), QStringLiteral("shared"), QStringLiteral("one")));
    store.add(account(QStringLiteral("Carla"), QStringLiteral("shared"), QStringLiteral("two")));
    const QString login = AccountStore::loginKey(store.at(0));
    QCOMPARE(readSecret(login), QStringLiteral("two"));
    store.remove(0);
    QCOMPARE(readSecret(login), QStringLiteral("two"));
    AccountStore again(path, m_keychain);
    again.load();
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
    AccountStore store(path, m_keychain);
    store.load();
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
    AccountStore store(path, m_keychain);
    store.load();
    QCOMPARE(store.at(0).password, QStringLiteral("clear"));
    QCOMPARE(bytesOf(path), file({withoutPassword(e)}));
    QCOMPARE(AccountFixture::mode(path), 0600);
    QCOMPARE(readSecret(AccountStore::loginKey(e)), QStringLiteral("clear"));
    store.remove(0);
    QCOMPARE(readSecret(AccountStore::loginKey(e)), QStringLiteral("<none>"));
}

QTEST_MAIN(tst_AccountKeyring)
#include "tst_AccountKeyring.moc"
