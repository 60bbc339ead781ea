#pragma once
#include <QString>

// Where the account passwords are kept out of the account file: one secret per
// key. Every call reports whether the store confirmed it.
class SecretStore {
public:
    enum class Result {
        Done,     // the store confirmed the call
        NotFound, // the store answered that it holds no secret under the key
        Failed,   // the store did not answer, or answered with an error
    };
    virtual ~SecretStore() = default;
    // On Done, secret holds the stored text.
    virtual Result read(const QString& key, QString& secret) = 0;
    virtual Result write(const QString& key, const QString& secret) = 0;
    virtual Result remove(const QString& key) = 0;
};
