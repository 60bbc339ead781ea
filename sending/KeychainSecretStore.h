#pragma once
#include "SecretStore.h"

#include <QObject>

namespace QKeychain {
class Job;
}

// The desktop's secret store (Secret Service) through QtKeychain, under the
// service name "Corvena". Each call waits for the store's answer in a local event
// loop that handles no user input, at most the time-out, with the hourglass
// pointer; a store that does not answer in time counts as failed, and so does
// every call made before that unanswered request has ended (the store may be
// waiting for the user to unlock it). A secret that the store holds in a
// collection that stays locked (its unlock refused, or not asked for) is failed,
// not absent: QtKeychain tells it as "no such entry", so the Secret Service is
// asked whether it lists the entry among its locked items.
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(int timeoutMs = 30000);
    Result read(const QString& key, QString& secret) override;
    Result write(const QString& key, const QString& secret) override;
    Result remove(const QString& key) override;

    // The store the program uses.
    static KeychainSecretStore& shared();

private:
    Result run(QKeychain::Job* job, QString* secret);
    // Whether the Secret Service holds the entry of key in a locked collection. Its
    // search neither unlocks nor prompts; a store that is not running or does not
    // answer in time tells nothing (false).
    bool lockedEntry(const QString& key);
    int m_timeoutMs;
    QObject m_context;  // receives the end of requests no longer waited for
    int m_unanswered = 0;
};
