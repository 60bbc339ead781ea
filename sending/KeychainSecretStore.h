#pragma once
#include "SecretStore.h"

#include <QObject>
#include <QVariantList>
#include <functional>
#include <optional>

class QDBusMessage;

namespace QKeychain {
class Job;
}

// The desktop's secret store (Secret Service) through QtKeychain, under the
// service name "Corvena". Each request waits for the store's answer in a local
// event loop, at most the time-out, with the hourglass pointer and the user's input
// dropped (BusyWait); a store that does not answer in time counts as failed, and so does
// every call made before that unanswered request has ended (the store may be
// waiting for the user to unlock it). A secret that the store holds in a
// collection that stays locked (its unlock refused, or not asked for) is locked,
// not absent: QtKeychain tells it as "no such entry", so the Secret Service is
// asked, by every attribute of the program's entries, whether it lists the entry
// among its locked items; that question waits as every request does. A new secret
// goes to the collection of the alias "default": a write refused while that
// collection stays locked is locked too. A request that fails where no Secret
// Service runs on the session bus, or there is no session bus, tells that there is
// no store.
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(int timeoutMs = 30000);
    Result read(const QString& key, QString& secret) override;
    Result readUnprompted(const QString& key, QString& secret) override;
    Result write(const QString& key, const QString& secret) override;
    Result writeUnprompted(const QString& key, const QString& secret) override;
    Result remove(const QString& key) override;

    // The store the program uses.
    static KeychainSecretStore& shared();

private:
    // Where the Secret Service lists the entry of a key, or how it keeps a collection.
    enum class Listing {
        Open,       // among its unlocked items (a collection: open)
        Locked,     // among its locked items only (a collection: locked)
        None,       // nowhere (a collection: there is none)
        Elsewhere,  // no Secret Service runs on the session bus: QtKeychain uses another store, or none
        NoBus,      // there is no session bus
        Unanswered, // the Secret Service did not answer in time
    };
    Result run(QKeychain::Job* job, QString* secret);
    // Calls a method of an object of the Secret Service, which is never started for it,
    // and waits for the reply as every request does. Nothing where the reply came;
    // otherwise what its absence tells: no bus, no Secret Service (Elsewhere), or no
    // answer in time or an error (Unanswered).
    std::optional<Listing> ask(const QString& path, const QString& interface, const QString& method,
                               const QVariantList& arguments, QDBusMessage& reply);
    // Where the Secret Service lists the entry of a key; it neither unlocks nor
    // prompts for its search.
    Listing listing(const QString& key);
    // Whether the collection that takes new secrets is open or locked (None: there is
    // no such collection); read without unlocking it.
    Listing newEntries();
    // What the result of a request that failed becomes once the store's listing of
    // the key is known.
    static Result failedAs(Listing listing);
    // Starts a request and waits for its end (the signal ended of request), as every
    // request of the store waits; onEnd runs when it ends in time. False when it did
    // not: it then counts as unanswered until it ends.
    template <typename Request, typename Signal>
    bool await(Request* request, Signal ended, const std::function<void()>& onEnd,
               const std::function<void()>& start);

    int m_timeoutMs;
    QObject m_context;  // receives the end of requests no longer waited for
    int m_unanswered = 0;
};
