#pragma once
#include "SecretStore.h"

#include <QHash>
#include <QStringList>

// A secret store in memory that can be made to fail, at once or after a number of
// calls, and records its calls.
class MemorySecrets : public SecretStore {
public:
    Result read(const QString& key, QString& secret) override
    {
        calls << QStringLiteral("read ") + key;
        if (refuses())
            return Result::Failed;
        if (!entries.contains(key))
            return Result::NotFound;
        secret = entries.value(key);
        return Result::Done;
    }
    Result write(const QString& key, const QString& secret) override
    {
        calls << QStringLiteral("write ") + key;
        if (refuses())
            return Result::Failed;
        entries.insert(key, secret);
        return Result::Done;
    }
    Result remove(const QString& key) override
    {
        calls << QStringLiteral("remove ") + key;
        if (refuses())
            return Result::Failed;
        return entries.remove(key) ? Result::Done : Result::NotFound;
    }

    QHash<QString, QString> entries;
    QStringList calls;
    bool failing = false;
    // The calls answered before the store fails as failing does; -1: every call.
    int answers = -1;

private:
    bool refuses()
    {
        if (answers == 0)
            return true;
        if (answers > 0)
            --answers;
        return failing;
    }
};
