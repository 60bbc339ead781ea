#include "KeychainSecretStore.h"
#include "KeyringSession.h"
#include "Pointer.h"
#include "ScriptedSecretService.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QtTest>

using Result = SecretStore::Result;

// The keychain store's questions to the Secret Service, against a store of the
// test's own on a private bus: what it asks, and a store that stalls as it answers.
class tst_KeychainSecretStore : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void searchNamesEveryAttributeOfTheEntries();
    void searchThatStallsIsWaitedForOnce();

private:
    // The attributes of the last search sent by this process's own connection.
    QMap<QString, QString> lastOwnSearch() const;

    KeyringSession m_session;
    ScriptedSecretService m_service;
};

void tst_KeychainSecretStore::initTestCase()
{
    QVERIFY2(KeyringSession::available(), "dbus-run-session is not installed (scripts/setup.sh installs dbus)");
    QString error;
    const QByteArray address = m_session.start(error, KeyringSession::Store::None);
    QVERIFY2(!address.isEmpty(), qPrintable(error));
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    QVERIFY2(m_service.start(address, error), qPrintable(error));
}

QMap<QString, QString> tst_KeychainSecretStore::lastOwnSearch() const
{
    const QString own = QDBusConnection::sessionBus().baseService();
    for (auto it = m_service.searches.crbegin(); it != m_service.searches.crend(); ++it) {
        if (it->first == own)
            return it->second;
    }
    return {};
}

// Whether an entry is kept locked is asked with every attribute of the program's
// entries, its schema's name included: another program's item that shares the user
// and the server is not one of them.
void tst_KeychainSecretStore::searchNamesEveryAttributeOfTheEntries()
{
    KeychainSecretStore keychain(10000);
    QString secret;
    QCOMPARE(keychain.read(QStringLiteral("smtp://anna@smtp.x.it:25"), secret), Result::NotFound);
    const QMap<QString, QString> expected{{"xdg:schema", "org.qt.keychain"},
                                          {"user", "smtp://anna@smtp.x.it:25"},
                                          {"server", "Corvena"},
                                          {"type", "plaintext"}};
    QCOMPARE(lastOwnSearch(), expected);
}

// A store that does not answer whether it keeps an entry locked costs one wait, with
// the busy pointer, like any other request: until that search ends, every call
// fails at once.
void tst_KeychainSecretStore::searchThatStallsIsWaitedForOnce()
{
    KeychainSecretStore keychain(1500);
    m_service.holdFrom = QDBusConnection::sessionBus().baseService();
    auto release = qScopeGuard([this] { m_service.release(); });
    bool busy = false;
    m_service.onHold = [&busy] { busy = Pointer::isBusy(); }; // within the search's wait
    auto quiet = qScopeGuard([this] { m_service.onHold = nullptr; });
    QElapsedTimer clock;
    clock.start();
    QString secret;
    // A missing entry cannot be told from a locked one: not read.
    QCOMPARE(keychain.read(QStringLiteral("smtp://bruno@smtp.x.it:25"), secret), Result::Failed);
    QVERIFY2(clock.restart() >= 1400, "the search was waited for");
    QVERIFY(busy);
    QVERIFY(!Pointer::isBusy());
    QCOMPARE(keychain.read(QStringLiteral("smtp://carla@smtp.x.it:25"), secret), Result::Failed);
    QCOMPARE(keychain.remove(QStringLiteral("smtp://carla@smtp.x.it:25")), Result::Failed);
    QVERIFY2(clock.elapsed() < 1000, "a store that did not answer is not waited for again");

    // Once the search has ended, the store is asked again.
    release.dismiss();
    m_service.release();
    QTRY_COMPARE_WITH_TIMEOUT(keychain.read(QStringLiteral("smtp://dario@smtp.x.it:25"), secret), Result::NotFound,
                              10000);
}

QTEST_MAIN(tst_KeychainSecretStore)
#include "tst_KeychainSecretStore.moc"
