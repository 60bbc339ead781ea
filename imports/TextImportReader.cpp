#include "TextImportReader.h"

#include "Cp1252.h"
#include "Failure.h"
#include "RegularFile.h"
#include "TextFile.h"

#include <QFileInfo>

namespace {
constexpr int kFileNotFound = 53;
constexpr int kPathAccessError = 75;
constexpr qint64 kBlock = 256 * 1024;

QString cannotOpen()
{
    return QStringLiteral("Impossibile aprire il file di testo.\n");
}

// Whether the bytes end in the middle of a UTF-8 sequence.
bool endsInsideCharacter(const QByteArray& bytes)
{
    for (qsizetype k = 1; k <= 4 && k <= bytes.size(); ++k) {
        const auto c = static_cast<unsigned char>(bytes.at(bytes.size() - k));
        if ((c & 0xC0) == 0x80)
            continue; // a continuation byte
        const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return length > k;
    }
    return false;
}

// The number of bytes of a leading UTF-8 byte-order mark.
qint64 byteOrderMark(QFile& file)
{
    const QByteArray start = file.peek(3);
    return start == QByteArrayLiteral("\xEF\xBB\xBF") ? 3 : 0;
}
}

TextImportReader::TextImportReader(const QString& path)
    : m_path(path), m_file(path), m_decoder(QStringDecoder::Utf8)
{
    if (path.isEmpty())
        throw Failure(kFileNotFound, cannotOpen() + QStringLiteral("Nessun file indicato."));
    if (QFileInfo(path).isDir())
        throw Failure(kPathAccessError, cannotOpen() + QStringLiteral("'%1' è una cartella.").arg(path));
    QString reason;
    if (!RegularFile::open(m_file, path, QIODevice::ReadOnly, &reason))
        throw Failure(kFileNotFound, cannotOpen() + QStringLiteral("'%1': %2").arg(path, reason));
    // Whether the whole file is UTF-8 decides how every line is read.
    QStringDecoder check(QStringDecoder::Utf8);
    QString scratch(check.requiredSpace(kBlock), Qt::Uninitialized);
    m_file.read(byteOrderMark(m_file));
    bool cut = false;
    for (;;) {
        m_block = m_file.read(kBlock);
        if (m_file.error() != QFileDevice::NoError)
            cannotRead();
        if (m_block.isEmpty())
            break;
        check.appendToBuffer(scratch.data(), m_block);
        if (check.hasError())
            break;
        cut = endsInsideCharacter(m_block);
    }
    m_utf8 = !check.hasError() && !cut;
    if (!m_file.seek(0))
        cannotRead();
    m_file.read(byteOrderMark(m_file));
}

void TextImportReader::cannotRead() const
{
    throw Failure(kPathAccessError, cannotOpen() + QStringLiteral("'%1': %2").arg(m_path, m_file.errorString()));
}

bool TextImportReader::readBlock()
{
    m_block = m_file.read(kBlock);
    if (m_file.error() != QFileDevice::NoError)
        cannotRead();
    if (m_block.isEmpty())
        return false;
    // What was handed out goes; the rest moves to the front.
    m_text.remove(0, m_pos);
    m_pos = 0;
    const qsizetype kept = m_text.size();
    if (m_utf8) {
        m_text.resize(kept + m_decoder.requiredSpace(m_block.size()));
        const QChar* end = m_decoder.appendToBuffer(m_text.data() + kept, m_block);
        m_text.resize(end - m_text.constData());
    } else {
        m_text.resize(kept + m_block.size());
        QChar* out = m_text.data() + kept;
        for (const char byte : std::as_const(m_block))
            *out++ = Cp1252::toChar(static_cast<unsigned char>(byte));
    }
    return true;
}

bool TextImportReader::nextLine(QStringView& line)
{
    for (;;) {
        const qsizetype size = m_text.size();
        const QChar* text = m_text.constData();
        qsizetype i = m_pos;
        while (i < size && text[i] != u'\r' && text[i] != u'\n')
            ++i;
        // A CR at the end of what was read may have its LF in the next block.
        const bool complete = i < size && (text[i] == u'\n' || i + 1 < size || m_end);
        if (complete) {
            line = QStringView(text + m_pos, i - m_pos);
            m_pos = i + 1 + (text[i] == u'\r' && i + 1 < size && text[i + 1] == u'\n' ? 1 : 0);
            return true;
        }
        if (!m_end && readBlock())
            continue;
        m_end = true;
        if (i < size)
            continue; // the CR that ended the file ends its last line
        if (m_pos >= size)
            return false;
        line = QStringView(text + m_pos, size - m_pos);
        m_pos = size;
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
    for (;;) {
        const qsizetype at = line.indexOf(separator, start, Qt::CaseSensitive);
        if (at < 0)
            break;
        out << line.mid(start, at - start);
        start = at + separator.size();
    }
    out << line.mid(start);
}

FieldSlots::Texts TextImportReader::values(const QList<QStringView>& fields, const Columns& columns)
{
    FieldSlots::Texts texts;
    for (int slot = 0; slot < FieldSlots::Count; ++slot) {
        const int k = columns[size_t(slot)];
        FieldSlots::put(texts, slot, k >= 1 && k <= fields.size() ? fields.at(k - 1).toString() : QString());
    }
    for (QString& text : texts) {
        text.remove(u'"');
        text = TextFile::trimSpaces(text);
    }
    return texts;
}
