#include "TextImportReader.h"

#include "Cp1252.h"
#include "Failure.h"
#include "RegularFile.h"
#include "TextFile.h"

#include <QFileInfo>

namespace {
constexpr int kFileNotFound = 53;
constexpr int kBadFileMode = 54;
constexpr int kPathAccessError = 75;
constexpr qint64 kBlock = 256 * 1024;

QString cannotOpen()
{
    return QStringLiteral("Impossibile aprire il file di testo.\n");
}

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}
}

TextImportReader::TextImportReader(const QString& path)
    : m_path(path), m_file(path),
      m_utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom)
{
    if (path.isEmpty())
        throw Failure(kFileNotFound, cannotOpen() + QStringLiteral("Nessun file indicato."));
    if (QFileInfo(path).isDir())
        throw Failure(kPathAccessError, cannotOpen() + QStringLiteral("'%1' è una cartella.").arg(path));
    QString reason;
    if (!RegularFile::open(m_file, path, QIODevice::ReadOnly, &reason))
        throw Failure(kFileNotFound, cannotOpen() + QStringLiteral("'%1': %2").arg(path, reason));
    const QByteArray start = m_file.peek(3);
    if (start.startsWith("\xFF\xFE") || start.startsWith("\xFE\xFF"))
        throw Failure(kBadFileMode, cannotOpen() + QStringLiteral("'%1' è scritto in UTF-16: salvarlo in UTF-8 o "
                                                                  "in ANSI e ripetere l'importazione.")
                                                       .arg(path));
    if (start == QByteArrayLiteral("\xEF\xBB\xBF"))
        m_file.read(3);
}

void TextImportReader::cannotRead() const
{
    throw Failure(kPathAccessError, cannotOpen() + QStringLiteral("'%1': %2").arg(m_path, m_file.errorString()));
}

bool TextImportReader::readBlock()
{
    // What was handed out goes; the pending line moves to the front.
    if (m_pos > 0) {
        m_bytes.remove(0, m_pos);
        m_scanned -= m_pos;
        m_pos = 0;
    }
    const qsizetype kept = m_bytes.size();
    m_bytes.resize(kept + kBlock);
    const qint64 n = m_file.read(m_bytes.data() + kept, kBlock);
    if (n < 0 || m_file.error() != QFileDevice::NoError)
        cannotRead();
    m_bytes.resize(kept + n);
    return n > 0;
}

void TextImportReader::decodeLine(qsizetype from, qsizetype size)
{
    const QByteArrayView bytes(m_bytes.constData() + from, size);
    m_line.resize(m_utf8.requiredSpace(size));
    m_utf8.resetState();
    const QChar* end = m_utf8.appendToBuffer(m_line.data(), bytes);
    if (!m_utf8.hasError()) {
        m_line.resize(end - m_line.constData());
        return;
    }
    m_line.resize(size);
    QChar* out = m_line.data();
    for (const char byte : bytes)
        *out++ = Cp1252::toChar(static_cast<unsigned char>(byte));
}

bool TextImportReader::nextLine(QStringView& line)
{
    for (;;) {
        const char* bytes = m_bytes.constData();
        const qsizetype size = m_bytes.size();
        qsizetype i = m_scanned;
        while (i < size && !isLineEnd(bytes[i]))
            ++i;
        m_scanned = i;
        // A CR at the end of what was read may have its LF in the next block.
        if (i < size && (bytes[i] == '\n' || i + 1 < size || m_end)) {
            decodeLine(m_pos, i - m_pos);
            m_pos = i + 1 + (bytes[i] == '\r' && i + 1 < size && bytes[i + 1] == '\n' ? 1 : 0);
            m_scanned = m_pos;
            line = m_line;
            return true;
        }
        if (!m_end) {
            m_end = !readBlock();
            continue;
        }
        // The end of the file, and no line end after m_pos.
        if (m_pos >= size)
            return false;
        decodeLine(m_pos, size - m_pos);
        m_pos = m_scanned = size;
        line = m_line;
        return true;
    }
}

void TextImportReader::fields(QStringView line, const QString& separator, QList<QStringView>& out)
{
    out.clear();
    if (separator.isEmpty()) {
        out << line;
        return;
    }
    qsizetype start = 0;
    while (out.size() < FieldCount) {
        const qsizetype at = line.indexOf(separator, start, Qt::CaseSensitive);
        if (at < 0) {
            out << line.mid(start);
            break;
        }
        out << line.mid(start, at - start);
        start = at + separator.size();
    }
}

FieldSlots::Texts TextImportReader::values(const QList<QStringView>& fields, const Columns& columns)
{
    FieldSlots::Texts texts;
    for (int slot = 0; slot < FieldSlots::Count; ++slot) {
        const int k = columns[size_t(slot)];
        QString text = k >= 1 && k <= fields.size() ? fields.at(k - 1).toString() : QString();
        // The quotes go before the cut, so they take no room from the value.
        text.remove(u'"');
        FieldSlots::put(texts, slot, TextFile::trimSpaces(text));
    }
    // A cut can end at a space.
    for (QString& text : texts)
        text = TextFile::trimSpaces(text);
    return texts;
}
