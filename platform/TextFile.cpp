#include "TextFile.h"

#include "AtomicFile.h"
#include "Cp1252.h"
#include "Failure.h"
#include "RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {
constexpr int kFileNotFound = 53;
constexpr int kBadFileMode = 54;
constexpr int kPathAccessError = 75;

QString cannotRead(const QString& path, const QString& reason)
{
    return QStringLiteral("Impossibile leggere il file %1: %2").arg(path, reason);
}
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
    // The system's reason: a file that is there may still refuse to open (no read right).
    QString reason;
    if (!RegularFile::open(file, path, QIODevice::ReadOnly, &reason))
        throw Failure(QFileInfo::exists(path) ? kPathAccessError : kFileNotFound, cannotRead(path, reason));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Failure(kPathAccessError, cannotRead(path, file.errorString()));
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
    if (const std::optional<AtomicFile::Error> error = AtomicFile::write(path, bytes))
        throw Failure(kPathAccessError, QStringLiteral("Impossibile scrivere '%1': %2").arg(path, error->reason));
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
