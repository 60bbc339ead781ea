#include "KeychainSecretStore.h"

#include "Pointer.h"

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

SecretStore::Result KeychainSecretStore::read(const QString& key, QString& secret)
{
    auto* job = new QKeychain::ReadPasswordJob(kService);
    job->setKey(key);
    return run(job, &secret);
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
    return run(job, nullptr);
}
