#include "Base64File.h"

#include "Base64Encoder.h"
#include "RegularFile.h"

#include <QFileInfo>

#include <algorithm>

namespace {
// Bytes read and encoded at a time: whole lines, large enough for few system calls and
// small enough to stay in the processor's cache.
constexpr qsizetype kBlockBytes = Base64Encoder::kLineBytes * 2048;
}

Base64File::Base64File(const QString& path, qint64 size) : m_file(path), m_size(size) {}

bool Base64File::check(const QString& path, qint64& size, QString& failure)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        failure = QStringLiteral("not a file");
        return false;
    }
    Base64File file(path, 0);
    if (!file.open()) {
        failure = file.failure();
        return false;
    }
    // A file that opens may still fail to read (a process's memory, a failing disk): its
    // first block is read, whatever size it gives.
    QByteArray block(kBlockBytes, Qt::Uninitialized);
    if (file.m_file.read(block.data(), block.size()) < 0) {
        failure = file.m_file.errorString();
        return false;
    }
    size = file.m_file.size();
    return true;
}

bool Base64File::open()
{
    return RegularFile::open(m_file, m_file.fileName(), QIODevice::ReadOnly | QIODevice::Unbuffered, &m_failure);
}

bool Base64File::next(QByteArray& lines, qint64& fullLines)
{
    lines.resize(0); // keeps its room for the next block
    fullLines = 0;
    if (m_ended)
        return false;
    const qsizetype wanted = qsizetype(std::min<qint64>(kBlockBytes, m_size - m_read));
    m_block.resize(wanted);
    qsizetype filled = 0;
    while (filled < wanted) {
        const qint64 n = m_file.read(m_block.data() + filled, wanted - filled);
        if (n <= 0) {
            // A file that fails halfway, or that lost bytes since its check, must not go
            // out cut short.
            m_failure = n < 0 ? m_file.errorString()
                              : QStringLiteral("the file ended after %1 of the %2 bytes it held when it was checked")
                                    .arg(m_read + filled)
                                    .arg(m_size);
            m_ended = true;
            return false;
        }
        filled += n;
    }
    m_read += filled;
    m_ended = m_read == m_size;
    Base64Encoder::appendLines(m_block.constData(), filled, m_ended, lines);
    fullLines = filled / Base64Encoder::kLineBytes;
    return true;
}
