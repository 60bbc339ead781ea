#pragma once
#include "SecretStore.h"

#include <QHash>
#include <QSet>
#include <QStringList>

// A secret store in memory that can be made to fail, at once or after a number of
// calls, or to keep some of its secrets locked, and records its calls.
class MemorySecrets : public SecretStore {
public:
    Result read(const QString& key, QString& secret) override
    {
        calls << QStringLiteral("read ") + key;
        return given(key, secret);
    }
    Result readUnprompted(const QString& key, QString& secret) override
    {
        calls << QStringLiteral("readUnprompted ") + key;
        return given(key, secret);
    }
    Result write(const QString& key, const QString& secret) override
    {
        calls << QStringLiteral("write ") + key;
        return stored(key, secret);
    }
    Result writeUnprompted(const QString& key, const QString& secret) override
    {
        calls << QStringLiteral("writeUnprompted ") + key;
        return stored(key, secret);
    }
    Result remove(const QString& key) override
    {
        calls << QStringLiteral("remove ") + key;
        if (refuses())
            return refusal;
        if (locked.contains(key))
            return Result::Locked;
        return entries.remove(key) ? Result::Done : Result::NotFound;
    }

    QHash<QString, QString> entries;
    QSet<QString> locked; // keys of entries kept locked
    QStringList calls;
    bool failing = false;
    // What a failing call answers.
    Result refusal = Result::Failed;
    // The calls answered before the store fails as failing does; -1: every call.
    int answers = -1;

private:
    Result stored(const QString& key, const QString& secret)
    {
        if (refuses())
            return refusal;
        if (locked.contains(key))
            return Result::Locked;
        entries.insert(key, secret);
        return Result::Done;
    }
    Result given(const QString& key, QString& secret)
    {
        if (refuses())
            return refusal;
        if (!entries.contains(key))
            return Result::NotFound;
        if (locked.contains(key))
            return Result::Locked;
        secret = entries.value(key);
        return Result::Done;
    }
    bool refuses()
    {
        if (answers == 0)
            return true;
        if (answers > 0)
            --answers;
        return failing;
    }
};
