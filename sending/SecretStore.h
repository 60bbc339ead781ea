#pragma once
#include <QString>

// Where the account passwords are kept out of the account file: one secret per
// key. Every call reports whether the store confirmed it.
class SecretStore {
public:
    enum class Result {
        Done,     // the store confirmed the call
        NotFound, // the store answered that it holds no secret under the key
        Locked,   // the store holds a secret under the key but keeps it locked (a write:
                  // or keeps locked the collection that would take it)
        Failed,   // the store did not answer in time, or answered with an error
        NoStore,  // no store runs to be asked: none holds a secret the program can reach
    };
    virtual ~SecretStore() = default;
    // On Done, secret holds the stored text. A secret kept locked may make the store
    // ask the user to unlock it.
    virtual Result read(const QString& key, QString& secret) = 0;
    // As read, but the user is never asked: a secret kept locked is Locked.
    virtual Result readUnprompted(const QString& key, QString& secret) = 0;
    // Storing into a locked collection may make the store ask the user to unlock it.
    virtual Result write(const QString& key, const QString& secret) = 0;
    // As write, but the user is never asked: where the store would have to be
    // unlocked first, Locked without a change.
    virtual Result writeUnprompted(const QString& key, const QString& secret) = 0;
    // Locked: the store keeps the secret, locked.
    virtual Result remove(const QString& key) = 0;
};
