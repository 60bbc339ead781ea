#include "TextImportReader.h"

#include "Failure.h"
#include "TextFile.h"

#include <QFile>
#include <QFileInfo>

namespace {
constexpr int kFileNotFound = 53;
constexpr int kPathAccessError = 75;
}

QStringList TextImportReader::readLines(const QString& path)
{
    const QString cannot = QStringLiteral("Impossibile aprire il file di testo.\n");
    if (path.isEmpty())
        throw Failure(kFileNotFound, cannot + QStringLiteral("Nessun file indicato."));
    if (QFileInfo(path).isDir())
        throw Failure(kPathAccessError, cannot + QStringLiteral("'%1' è una cartella.").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(kFileNotFound, cannot + QStringLiteral("'%1': %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Failure(kPathAccessError, cannot + QStringLiteral("'%1': %2").arg(path, file.errorString()));
    return TextFile::splitLines(TextFile::decode(bytes));
}

QStringList TextImportReader::fields(const QString& line, const QString& separator)
{
    if (separator.isEmpty())
        return {line};
    return line.split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

FieldSlots::Texts TextImportReader::values(const QStringList& fields, const Columns& columns)
{
    FieldSlots::Texts texts;
    for (int slot = 0; slot < FieldSlots::Count; ++slot) {
        const int k = columns[size_t(slot)];
        FieldSlots::put(texts, slot, k >= 1 && k <= fields.size() ? fields.at(k - 1) : QString());
    }
    for (QString& text : texts) {
        text.remove(u'"');
        text = TextFile::trimSpaces(text);
    }
    return texts;
}
