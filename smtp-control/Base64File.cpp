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

Base64File::Base64File(const QString& path) : m_path(path) {}

bool Base64File::check()
{
    const QFileInfo info(m_path);
    if (info.exists() && !info.isFile()) {
        m_failure = QStringLiteral("not a file");
        return false;
    }
    if (!RegularFile::open(m_file, m_path, QIODevice::ReadOnly | QIODevice::Unbuffered, &m_failure))
        return false;
    // A file that opens may still fail to read (a process's memory, a failing disk): its
    // first block is read, whatever size it gives, and the part then starts again from
    // the file's first byte.
    QByteArray block(kBlockBytes, Qt::Uninitialized);
    if (m_file.read(block.data(), block.size()) < 0 || !m_file.seek(0)) {
        m_failure = m_file.errorString();
        m_file.close();
        return false;
    }
    m_size = m_file.size();
    return true;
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
