#include "AttachmentFile.h"

#include "Failure.h"

#include <QFileInfo>

namespace {
constexpr int kFileNotFound = 53;
}

qint64 AttachmentFile::size(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || path.contains(u'\r') || path.contains(u'\n') || !info.isFile())
        throw Failure(kFileNotFound, QStringLiteral("File non trovato: '%1'.").arg(path));
    return info.size();
}

QString AttachmentFile::sizeText(qint64 bytes, const QLocale& locale)
{
    return locale.toString(double(bytes) / 1024.0, 'f', 2) + QStringLiteral(" Kb");
}
