#include "KeychainSecretStore.h"

#include "BusyWait.h"
#include "SendingLog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <limits>

namespace {
const QString kService = QStringLiteral("Corvena");
const QString kServicePath = QStringLiteral("/org/freedesktop/secrets");
const QString kServiceInterface = QStringLiteral("org.freedesktop.Secret.Service");
}

KeychainSecretStore::KeychainSecretStore(int timeoutMs) : m_timeoutMs(timeoutMs) {}

KeychainSecretStore& KeychainSecretStore::shared()
{
    static KeychainSecretStore store;
    return store;
}

template <typename Request, typename Signal>
bool KeychainSecretStore::await(Request* request, Signal ended, const std::function<void()>& onEnd,
                                const std::function<void()>& start)
{
    bool answered = false;
    QEventLoop loop;
    QObject::connect(request, ended, &loop, [&] {
        onEnd();
        answered = true;
        loop.quit();
    });
    QTimer::singleShot(m_timeoutMs, &loop, &QEventLoop::quit);
    {
        // What the user gives meanwhile is dropped, never acted on after the wait.
        const BusyWait busy;
        start();
        if (!answered)
            loop.exec();
    }
    if (!answered) {
        qCWarning(CORVENA_SENDING) << "the secret store did not answer within" << m_timeoutMs << "ms";
        ++m_unanswered;
        QObject::connect(request, ended, &m_context, [this] { --m_unanswered; });
    }
    return answered;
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
    await(
        job, &QKeychain::Job::finished,
        [&] {
            switch (job->error()) {
            case QKeychain::NoError:
                result = Result::Done;
                if (secret)
                    if (auto* reading = qobject_cast<QKeychain::ReadPasswordJob*>(job))
                        *secret = reading->textData();
                break;
            case QKeychain::EntryNotFound:
                result = Result::NotFound;
                break;
            default:
                qCWarning(CORVENA_SENDING) << "the secret store refused a request:" << job->errorString();
                result = Result::Failed;
                break;
            }
        },
        [job] { job->start(); });
    return result;
}

std::optional<KeychainSecretStore::Listing> KeychainSecretStore::ask(const QString& path, const QString& interface,
                                                                     const QString& method,
                                                                     const QVariantList& arguments, QDBusMessage& reply)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return Listing::NoBus;
    if (m_unanswered > 0)
        return Listing::Unanswered;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"), path, interface, method);
    call.setArguments(arguments);
    call.setAutoStartService(false); // a store already running, never one started for this
    // The call has no time limit of its own: one not answered in time stays unanswered
    // until the store answers it or leaves the bus.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, std::numeric_limits<int>::max()), &m_context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, &QObject::deleteLater);
    if (!await(watcher, &QDBusPendingCallWatcher::finished, [&] { reply = watcher->reply(); }, [] {}))
        return Listing::Unanswered;
    if (reply.type() == QDBusMessage::ReplyMessage)
        return std::nullopt;
    if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
        || reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return Listing::Elsewhere;
    qCWarning(CORVENA_SENDING) << "the secret store does not tell where it keeps its passwords:" << reply.errorMessage();
    return Listing::Unanswered;
}

KeychainSecretStore::Listing KeychainSecretStore::listing(const QString& key)
{
    using Attributes = QMap<QString, QString>;
    static const QMetaType registered = qDBusRegisterMetaType<Attributes>();
    Q_UNUSED(registered);
    // Every attribute that QtKeychain gives the secrets it stores, its schema's name
    // included, so that no other program's item is taken for one of ours: the key as
    // the user, the service name as the server, and the text kind of our secrets.
    const Attributes attributes{{QStringLiteral("xdg:schema"), QStringLiteral("org.qt.keychain")},
                                {QStringLiteral("user"), key},
                                {QStringLiteral("server"), kService},
                                {QStringLiteral("type"), QStringLiteral("plaintext")}};
    QDBusMessage reply;
    if (const std::optional<Listing> unanswered =
            ask(kServicePath, kServiceInterface, QStringLiteral("SearchItems"), {QVariant::fromValue(attributes)}, reply))
        return *unanswered;
    const QVariantList found = reply.arguments();
    return !qdbus_cast<QList<QDBusObjectPath>>(found.value(0)).isEmpty() ? Listing::Open
        : !qdbus_cast<QList<QDBusObjectPath>>(found.value(1)).isEmpty()  ? Listing::Locked
                                                                         : Listing::None;
}

KeychainSecretStore::Listing KeychainSecretStore::newEntries()
{
    QDBusMessage reply;
    if (const std::optional<Listing> unanswered =
            ask(kServicePath, kServiceInterface, QStringLiteral("ReadAlias"), {QStringLiteral("default")}, reply))
        return *unanswered;
    const QString collection = qdbus_cast<QDBusObjectPath>(reply.arguments().value(0)).path();
    if (collection.isEmpty() || collection == u"/")
        return Listing::None;
    if (const std::optional<Listing> unanswered =
            ask(collection, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                {QStringLiteral("org.freedesktop.Secret.Collection"), QStringLiteral("Locked")}, reply))
        return *unanswered;
    return qdbus_cast<QDBusVariant>(reply.arguments().value(0)).variant().toBool() ? Listing::Locked
                                                                                      : Listing::Open;
}

SecretStore::Result KeychainSecretStore::failedAs(Listing listing)
{
    switch (listing) {
    case Listing::Locked:
        return Result::Locked;
    case Listing::Elsewhere:
    case Listing::NoBus:
        return Result::NoStore;
    default:
        return Result::Failed;
    }
}

SecretStore::Result KeychainSecretStore::read(const QString& key, QString& secret)
{
    auto* job = new QKeychain::ReadPasswordJob(kService);
    job->setKey(key);
    const Result result = run(job, &secret);
    if (result == Result::Done)
        return result;
    const Listing where = listing(key);
    if (result == Result::Failed)
        return failedAs(where);
    // QtKeychain ends the lookup of an entry whose collection stayed locked (the user
    // cancelled the unlock prompt, or none could be shown) as it ends that of a missing
    // entry: the password is there, but unread.
    if (where == Listing::Locked) {
        qCWarning(CORVENA_SENDING) << "the secret store keeps the password locked:" << key;
        return Result::Locked;
    }
    return where == Listing::Unanswered ? Result::Failed : Result::NotFound;
}

SecretStore::Result KeychainSecretStore::readUnprompted(const QString& key, QString& secret)
{
    switch (listing(key)) {
    case Listing::Open:
        return read(key, secret); // an unlocked secret is given without asking
    case Listing::Locked:
        return Result::Locked;
    case Listing::None:
        return Result::NotFound;
    case Listing::NoBus:
        return Result::NoStore;
    default:
        // Another store (KWallet) may ask the user before it answers: not asked here.
        return Result::Failed;
    }
}

SecretStore::Result KeychainSecretStore::write(const QString& key, const QString& secret)
{
    auto* job = new QKeychain::WritePasswordJob(kService);
    job->setKey(key);
    job->setTextData(secret);
    const Result result = run(job, nullptr);
    if (result == Result::Done)
        return result;
    const Listing where = listing(key);
    // The secret goes to the collection of new entries, whichever collection holds the
    // one it replaces: the store refuses it while that collection stays locked.
    if ((where == Listing::None || where == Listing::Open) && newEntries() == Listing::Locked) {
        qCWarning(CORVENA_SENDING) << "the secret store keeps locked the collection of new passwords:" << key;
        return Result::Locked;
    }
    return failedAs(where);
}

SecretStore::Result KeychainSecretStore::writeUnprompted(const QString& key, const QString& secret)
{
    // Written only while the entry, where there is one, and the collection of new
    // entries are both open.
    const Listing entry = listing(key);
    if (entry != Listing::Open && entry != Listing::None)
        return entry == Listing::Locked ? Result::Locked : failedAs(entry);
    switch (newEntries()) {
    case Listing::Open:
        return write(key, secret);
    case Listing::Locked:
        return Result::Locked;
    case Listing::NoBus:
        return Result::NoStore;
    default:
        // No collection for new entries: the store would ask the user to make one.
        return Result::Failed;
    }
}

SecretStore::Result KeychainSecretStore::remove(const QString& key)
{
    auto* job = new QKeychain::DeletePasswordJob(kService);
    job->setKey(key);
    const Result result = run(job, nullptr);
    const Listing where = listing(key);
    if (result == Result::Failed)
        return failedAs(where);
    // QtKeychain confirms the removal of an entry whose collection is locked, which
    // the store keeps.
    switch (where) {
    case Listing::Locked:
        qCWarning(CORVENA_SENDING) << "the secret store keeps a locked password it was asked to remove:" << key;
        return Result::Locked;
    case Listing::Open:
    case Listing::Unanswered:
        qCWarning(CORVENA_SENDING) << "the secret store does not confirm the removal of a password:" << key;
        return Result::Failed;
    default:
        return result;
    }
}
