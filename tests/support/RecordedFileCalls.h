#pragma once
#include "AtomicFile.h"

#include <QFile>
#include <QStringList>
#include <cerrno>
#include <functional>
#include <sys/stat.h>

// The file writer's calls to the system, recorded in order for the object's
// lifetime: a file's sync with the size the file has then, a rename with its target,
// a folder's sync with the folder. Every call named failing ("sync file", "rename",
// "sync folder") fails with error instead, as a failing disk would.
class RecordedFileCalls : public AtomicFile::SystemCalls {
public:
    explicit RecordedFileCalls(const QString& failing = QString(), int error = 0) : m_failing(failing), m_error(error)
    {
        AtomicFile::setSystemCalls(this);
    }
    ~RecordedFileCalls() override { AtomicFile::setSystemCalls(nullptr); }
    RecordedFileCalls(const RecordedFileCalls&) = delete;
    RecordedFileCalls& operator=(const RecordedFileCalls&) = delete;

    int syncFile(int handle) override
    {
        struct stat info {};
        ::fstat(handle, &info);
        return call(QStringLiteral("sync file"), QString::number(info.st_size),
                    [&] { return SystemCalls::syncFile(handle); });
    }
    int rename(const QByteArray& from, const QByteArray& to) override
    {
        return call(QStringLiteral("rename"), QFile::decodeName(to), [&] { return SystemCalls::rename(from, to); });
    }
    int syncFolder(const QByteArray& folder) override
    {
        return call(QStringLiteral("sync folder"), QFile::decodeName(folder),
                    [&] { return SystemCalls::syncFolder(folder); });
    }

    QStringList calls;

private:
    int call(const QString& name, const QString& what, const std::function<int()>& real)
    {
        calls << name + u' ' + what;
        if (name != m_failing)
            return real();
        errno = m_error;
        return -1;
    }
    QString m_failing;
    int m_error;
};
