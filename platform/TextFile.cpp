#include "TextFile.h"

#include "Cp1252.h"
#include "Failure.h"
#include "RegularFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {
constexpr int kFileNotFound = 53;
constexpr int kBadFileMode = 54;
constexpr int kPathAccessError = 75;
}

QString TextFile::decode(const QByteArray& bytes)
{
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    // The mark dropped above is the only one: a second one is text (U+FEFF).
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(data);
    if (!utf8.hasError())
        return text;
    return Cp1252::decode(data);
}

QStringList TextFile::splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QStringList TextFile::readLines(const QString& path)
{
    QFile file;
    if (RegularFile::isOther(path))
        throw Failure(kBadFileMode, RegularFile::notAFile(path));
    if (!RegularFile::open(file, path, QIODevice::ReadOnly))
        throw Failure(kFileNotFound, QStringLiteral("File not found: %1").arg(path));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Failure(kPathAccessError, QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return splitLines(decode(bytes));
}

void TextFile::writeLines(const QString& path, const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    writeBytes(path, bytes);
}

void TextFile::writeBytes(const QString& path, const QByteArray& bytes)
{
    const auto failed = [&path](const QString& reason) {
        return Failure(kPathAccessError, QStringLiteral("Impossibile scrivere '%1': %2").arg(path, reason));
    };
    if (path.isEmpty())
        throw failed(QStringLiteral("nessun nome di file"));
    if (RegularFile::isOther(path))
        throw failed(QStringLiteral("non è un file"));
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    // Unbuffered: every failing write is seen here, none is left to a flush
    // whose failure the commit would not notice.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw failed(file.errorString());
    QString reason;
    if (file.write(bytes) != bytes.size())
        reason = file.errorString();
    else if (::fsync(file.handle()) != 0)
        reason = QString::fromLocal8Bit(std::strerror(errno));
    if (!reason.isEmpty()) {
        file.cancelWriting();
        throw failed(reason);
    }
    if (!file.commit())
        throw failed(file.errorString());
}

QString TextFile::trimSpaces(const QString& text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text.at(b) == u' ')
        ++b;
    while (e > b && text.at(e - 1) == u' ')
        --e;
    return text.mid(b, e - b);
}
