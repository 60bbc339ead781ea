#include "Base64File.h"

#include "Base64Encoder.h"
#include "RegularFile.h"

#include <QFileInfo>

namespace {
// Bytes read and encoded at a time: whole lines, large enough for few system calls and
// small enough to stay in the processor's cache.
constexpr qsizetype kBlockBytes = Base64Encoder::kLineBytes * 2048;
}

Base64File::Base64File(const QString& path) : m_file(path) {}

bool Base64File::check(const QString& path, qint64& size, QString& failure)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        failure = QStringLiteral("not a file");
        return false;
    }
    Base64File file(path);
    QByteArray lines;
    qint64 fullLines = 0;
    // The first block of a file not yet ended fails only when its read fails.
    if (!file.open() || !file.next(lines, fullLines)) {
        failure = file.failure();
        return false;
    }
    size = info.size();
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
    m_block.resize(kBlockBytes);
    qsizetype filled = 0;
    while (filled < kBlockBytes) {
        const qint64 n = m_file.read(m_block.data() + filled, kBlockBytes - filled);
        if (n < 0) {
            // A file that fails halfway must not go out cut short.
            m_failure = m_file.errorString();
            m_ended = true;
            return false;
        }
        if (n == 0) {
            m_ended = true;
            break;
        }
        filled += n;
    }
    Base64Encoder::appendLines(m_block.constData(), filled, m_ended, lines);
    fullLines = filled / Base64Encoder::kLineBytes;
    return true;
}
