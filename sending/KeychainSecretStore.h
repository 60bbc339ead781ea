#pragma once
#include "SecretStore.h"

namespace QKeychain {
class Job;
}

// The desktop's secret store (Secret Service) through QtKeychain, under the
// service name "Corvena". Each call waits for the store's answer in a local event
// loop that handles no user input, at most the time-out; a store that does not
// answer in time counts as failed.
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
    int m_timeoutMs;
};
