/*
 * Reads a text file in blocks and splits it into lines at CR, LF or CRLF; a CRLF split between two
 * blocks still makes one line break. Each line's bytes are fed at once to two splitters: one reads
 * them as UTF-8 and stops at the first invalid piece, the other reads them as CP1252. A line that
 * sits whole within a block goes to one reading only. The constructor rejects an empty path, a
 * folder, an unopenable file or a UTF-16 byte order mark, and it skips a UTF-8 one. values() then
 * maps the chosen columns of the current line to the recipient texts.
 */
#include "TextImportReader.h"

#include "Cp1252.h"
#include "Failure.h"
#include "RegularFile.h"
#include "TextFile.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>

namespace {
constexpr int kFileNotFound = 53;
constexpr int kBadFileMode = 54;
constexpr int kPathAccessError = 75;
// Lines longer than a block are fed in several pieces, one per block they span.
constexpr qint64 kBlock = 256 * 1024;

// Every column and the e-mail cut stay below Kept, so a value that is cut at Kept can always be
// told from one that fits.
static_assert(std::ranges::all_of(FieldSlots::All,
                                  [](const FieldSlots::Slot& slot) { return slot.length < TextImportFields::Kept; }));
static_assert(TextImportReader::EmailCut < TextImportFields::Kept);

QString cannotOpen()
{
    return QStringLiteral("Impossibile aprire il file di testo.\n");
}

// Where the byte is in the block from `from` on, or the block's size.
qsizetype find(const QByteArray& block, qsizetype from, char byte)
{
    // For example, in the block "ab\ncd", searching for '\n' from 0 gives 2; searching from 3
    // gives the size, 5.
    const void* at = std::memchr(block.constData() + from, byte, size_t(block.size() - from));
    return at ? static_cast<const char*>(at) - block.constData() : block.size();
}

bool isAscii(QByteArrayView bytes)
{
    // The OR of all bytes stays below 0x80 only when every byte does.
    unsigned char any = 0;
    for (const char byte : bytes)
        any |= static_cast<unsigned char>(byte);
    return any < 0x80;
}

bool isContinuation(char byte)
{
    // UTF-8 continuation bytes have the form 10xxxxxx.
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}
}

TextImportReader::TextImportReader(const QString& path, const QString& separator)
    : m_path(path), m_file(path),
      m_decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom),
      m_utf8(separator), m_cp1252(separator)
{
    if (path.isEmpty())
        throw Failure(kFileNotFound, cannotOpen() + QStringLiteral("Nessun file indicato."));
    if (QFileInfo(path).isDir())
        throw Failure(kPathAccessError, cannotOpen() + QStringLiteral("'%1' è una cartella.").arg(path));
    QString reason;
    if (!RegularFile::open(m_file, path, QIODevice::ReadOnly, &reason))
        throw Failure(kFileNotFound, cannotOpen() + QStringLiteral("'%1': %2").arg(path, reason));
    // peek leaves the bytes in place; only a UTF-8 mark is consumed, so that it does not become
    // part of the first field.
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
    m_block.resize(kBlock);
    const qint64 n = m_file.read(m_block.data(), kBlock);
    // A read error throws from cannotRead and does not return.
    if (n < 0 || m_file.error() != QFileDevice::NoError)
        cannotRead();
    m_block.resize(n);
    m_pos = 0;
    // The cached CR and LF positions belonged to the old block; -1 makes lineEnd search the new
    // one afresh.
    m_cr = m_lf = -1;
    return n > 0;
}

qsizetype TextImportReader::lineEnd()
{
    // A position is searched again only once m_pos has passed it. For example, in "a\r\nb", m_cr
    // is 1 and m_lf is 2, so the line ends at 1 and the LF is found again without a new search.
    if (m_cr < m_pos)
        m_cr = find(m_block, m_pos, '\r');
    if (m_lf < m_pos)
        m_lf = find(m_block, m_pos, '\n');
    return std::min(m_cr, m_lf);
}

bool TextImportReader::nextLine()
{
    // Each line starts both readings afresh and is taken as UTF-8 until one of its pieces fails to
    // decode.
    m_utf8.clear();
    m_cp1252.clear();
    m_utf8Line = true;
    m_decoder.resetState();
    bool started = false;
    for (;;) {
        if (m_pos == m_block.size()) {
            if (readBlock())
                continue;
            // A last line without a line break still counts; a file that ends right after a line
            // break yields no further line.
            if (started)
                endLine();
            return started;
        }
        if (m_afterCr) {
            m_afterCr = false;
            // An LF right after a CR, even at the start of the next block, closes the same line
            // break.
            if (m_block.at(m_pos) == '\n') {
                ++m_pos;
                continue;
            }
        }
        const qsizetype end = lineEnd();
        // whole: the first piece of the line, which also ends within this block, so the line is in
        // one view.
        if (end > m_pos)
            addToLine(QByteArrayView(m_block).sliced(m_pos, end - m_pos), !started && end < m_block.size());
        // Set even for an empty line, so that a blank line is returned as one empty field.
        started = true;
        m_pos = end;
        if (end < m_block.size()) {
            m_afterCr = m_block.at(end) == '\r';
            ++m_pos;
            endLine();
            return true;
        }
    }
}

void TextImportReader::addToLine(QByteArrayView bytes, bool whole)
{
    // Bytes below 0x80 are the same characters in both readings, and a whole
    // line is split in the reading that holds only.
    if ((!m_utf8Line || m_unfinished.isEmpty()) && isAscii(bytes)) {
        m_text.resize(0);
        m_text.append(QLatin1StringView(bytes.data(), bytes.size()));
        if (m_utf8Line)
            m_utf8.add(m_text);
        if (!whole)
            m_cp1252.add(m_text);
        return;
    }
    // A whole line cannot end in a cut character, so it is decoded in one go.
    if (whole)
        decodeUtf8(bytes);
    else if (m_utf8Line)
        addUtf8(bytes);
    if (whole && m_utf8Line)
        return;
    // Each byte gives exactly one character in CP1252, so the text has the size of the bytes.
    m_text.resize(bytes.size());
    QChar* out = m_text.data();
    for (const char byte : bytes)
        *out++ = Cp1252::toChar(static_cast<unsigned char>(byte));
    m_cp1252.add(m_text);
}

void TextImportReader::addUtf8(QByteArrayView bytes)
{
    qsizetype from = 0;
    if (!m_unfinished.isEmpty()) {
        // The pending lead byte gathers up to four bytes of continuation; if the piece runs out
        // first, it waits for the next piece.
        while (from < bytes.size() && m_unfinished.size() < 4 && isContinuation(bytes[from]))
            m_unfinished += bytes[from++];
        if (from == bytes.size() && m_unfinished.size() < 4)
            return;
        decodeUtf8(m_unfinished);
        m_unfinished.clear();
    }
    // A character that the end of the block may have cut waits for the next one:
    // the bytes from a lead byte among the last three on.
    qsizetype cut = bytes.size();
    // Looking back at most three bytes: a lead byte marks the cut and an ASCII byte means no cut.
    // For example, a block ending in C3 holds that byte, and the next block's A9 completes it.
    for (qsizetype at = cut - 1; at >= from && at >= cut - 3; --at) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte >= 0xC0) {
            cut = at;
            break;
        }
        if (byte < 0x80)
            break;
    }
    decodeUtf8(bytes.sliced(from, cut - from));
    m_unfinished.append(bytes.sliced(cut));
}

void TextImportReader::decodeUtf8(QByteArrayView bytes)
{
    if (!m_utf8Line || bytes.isEmpty())
        return;
    // Pieces that begin at a character decode as the whole line does: the line
    // is valid UTF-8 exactly when every piece is.
    m_text.resize(m_decoder.requiredSpace(bytes.size()));
    const QChar* end = m_decoder.appendToBuffer(m_text.data(), bytes);
    // Once a piece fails, the line is no longer UTF-8 and its later pieces are not decoded.
    m_utf8Line = !m_decoder.hasError();
    if (m_utf8Line)
        m_utf8.add(QStringView(m_text.constData(), end));
}

void TextImportReader::endLine()
{
    // A character that the line's end cuts makes the line not UTF-8.
    decodeUtf8(m_unfinished);
    m_unfinished.clear();
    m_utf8.end();
    m_cp1252.end();
}

FieldSlots::Texts TextImportReader::values(const Columns& columns) const
{
    const TextImportFields& line = fields();
    FieldSlots::Texts texts;
    for (int slot = 0; slot < FieldSlots::Count; ++slot) {
        const int k = columns[size_t(slot)];
        // 0 (" ---------- ") or a column past the line's fields leaves the slot empty.
        if (k < 1 || k > line.count())
            continue;
        FieldSlots::put(texts, slot, line.kept(k).toString());
        // A cut can end at a space. An e-mail that goes on past what is kept
        // stays longer than the import takes, whatever it ends with.
        QString& text = texts[size_t(FieldSlots::All[size_t(slot)].field)];
        if (slot != FieldSlots::Email || !line.longer(k))
            text = TextFile::trimSpaces(text);
    }
    return texts;
}
