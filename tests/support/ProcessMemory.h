#pragma once
#include <QByteArray>
#include <QFile>
#include <QList>
#include <cstring>

// This process's memory as the kernel counts it (/proc/self/status).
namespace ProcessMemory {
// A field of the status in bytes ("VmRSS:" resident now, "VmHWM:" its peak since
// the last reset), or -1.
inline qint64 statusBytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

// Makes the peak the resident memory of now.
inline bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}
}
