#include "KeychainSecretStore.h"

#include "Pointer.h"
#include "SendingLog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {
const QString kService = QStringLiteral("Corvena");
}

KeychainSecretStore::KeychainSecretStore(int timeoutMs) : m_timeoutMs(timeoutMs) {}

KeychainSecretStore& KeychainSecretStore::shared()
{
    static KeychainSecretStore store;
    return store;
}

SecretStore::Result KeychainSecretStore::run(QKeychain::Job* job, QString* secret)
{
    // The job deletes itself once it has finished, also after a time-out here.
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    if (m_unanswered > 0) {
        delete job;
        return Result::Failed;
    }
    Result result = Result::Failed;
    bool answered = false;
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* done) {
        switch (done->error()) {
        case QKeychain::NoError:
            result = Result::Done;
            if (secret)
                if (auto* reading = qobject_cast<QKeychain::ReadPasswordJob*>(done))
                    *secret = reading->textData();
            break;
        case QKeychain::EntryNotFound:
            result = Result::NotFound;
            break;
        default:
            result = Result::Failed;
            break;
        }
        answered = true;
        loop.quit();
    });
    QTimer::singleShot(m_timeoutMs, &loop, &QEventLoop::quit);
    const bool wasBusy = Pointer::isBusy();
    Pointer::setBusy(true);
    job->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    Pointer::setBusy(wasBusy);
    if (!answered) {
        ++m_unanswered;
        QObject::connect(job, &QKeychain::Job::finished, &m_context, [this] { --m_unanswered; });
    }
    return result;
}

bool KeychainSecretStore::lockedEntry(const QString& key)
{
    using Attributes = QMap<QString, QString>;
    static const QMetaType registered = qDBusRegisterMetaType<Attributes>();
    Q_UNUSED(registered);
    QDBusMessage search = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
    search.setAutoStartService(false); // a store already running, never one started for this
    // The attributes under which QtKeychain keeps a secret: the key as the user, the
    // service name as the server.
    search << QVariant::fromValue(Attributes{{QStringLiteral("user"), key}, {QStringLiteral("server"), kService}});
    QDBusPendingCallWatcher watcher(QDBusConnection::sessionBus().asyncCall(search, m_timeoutMs));
    if (!watcher.isFinished()) {
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    const QDBusPendingReply<QList<QDBusObjectPath>, QList<QDBusObjectPath>> reply = watcher;
    if (reply.isError()) {
        // No store on the bus: QtKeychain used another one (KWallet), which it answers for.
        if (reply.error().type() != QDBusError::ServiceUnknown
            && reply.error().name() != QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
            qCWarning(CORVENA_SENDING) << "the secret store does not tell whether it keeps a password locked:"
                                       << reply.error().message();
        return false;
    }
    return !reply.argumentAt<1>().isEmpty();
}

SecretStore::Result KeychainSecretStore::read(const QString& key, QString& secret)
{
    auto* job = new QKeychain::ReadPasswordJob(kService);
    job->setKey(key);
    const Result result = run(job, &secret);
    // QtKeychain ends the lookup of an entry whose collection stayed locked (the user
    // cancelled the unlock prompt, or none could be shown) as it ends that of a missing
    // entry: the password is there, but unread.
    if (result == Result::NotFound && lockedEntry(key)) {
        qCWarning(CORVENA_SENDING) << "the secret store keeps the password locked:" << key;
        return Result::Failed;
    }
    return result;
}

SecretStore::Result KeychainSecretStore::write(const QString& key, const QString& secret)
{
    auto* job = new QKeychain::WritePasswordJob(kService);
    job->setKey(key);
    job->setTextData(secret);
    return run(job, nullptr);
}

SecretStore::Result KeychainSecretStore::remove(const QString& key)
{
    auto* job = new QKeychain::DeletePasswordJob(kService);
    job->setKey(key);
    const Result result = run(job, nullptr);
    // QtKeychain confirms the removal of an entry whose collection is locked, which
    // the store keeps.
    if (result == Result::Done && lockedEntry(key)) {
        qCWarning(CORVENA_SENDING) << "the secret store keeps a locked password it was asked to remove:" << key;
        return Result::Failed;
    }
    return result;
}
