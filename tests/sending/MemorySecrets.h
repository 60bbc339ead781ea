#pragma once
#include "SecretStore.h"

#include <QHash>
#include <QStringList>

// A secret store in memory that can be made to fail, and records its calls.
class MemorySecrets : public SecretStore {
public:
    Result read(const QString& key, QString& secret) override
    {
        calls << QStringLiteral("read ") + key;
        if (failing)
            return Result::Failed;
        if (!entries.contains(key))
            return Result::NotFound;
        secret = entries.value(key);
        return Result::Done;
    }
    Result write(const QString& key, const QString& secret) override
    {
        calls << QStringLiteral("write ") + key;
        if (failing)
            return Result::Failed;
        entries.insert(key, secret);
        return Result::Done;
    }
    Result remove(const QString& key) override
    {
        calls << QStringLiteral("remove ") + key;
        if (failing)
            return Result::Failed;
        return entries.remove(key) ? Result::Done : Result::NotFound;
    }

    QHash<QString, QString> entries;
    QStringList calls;
    bool failing = false;
};
