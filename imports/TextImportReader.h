#pragma once
#include "FieldSlots.h"
#include "TextImportFields.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <array>

// The text import's reading of a delimited text file, one line at a time: one
// recipient per line, the fields of a line split at the separator text
// (TextImportFields). A line ends at CR LF, CR or LF, and a last line without an
// end is read too. Each line is read as UTF-8 when its bytes are valid UTF-8,
// otherwise as Windows-1252, so a file whose lines were gathered from several
// sources keeps the accents of every line; a leading UTF-8 byte-order mark is
// dropped, and a file in UTF-16 is refused. The file is read in blocks. A line
// that a block holds whole is split in the reading that holds; a longer one is
// split as its blocks come, in both readings until its end tells which one
// holds. Every byte is looked at once, and no more of a line is kept than its
// values can take, however long it is.
class TextImportReader {
public:
    // The field number (1 to 18) that fills each slot, 0 for a slot left empty.
    using Columns = std::array<int, FieldSlots::Count>;
    // The text import cuts no e-mail below the column's length.
    static constexpr int EmailCut = 255;

    // Opens the file; throws Failure, worded for the user, when it cannot be read.
    TextImportReader(const QString& path, const QString& separator);
    // Reads the next line; false after the last line. Throws Failure when the
    // file cannot be read further.
    bool nextLine();
    // The fields of the line read last, until the next line is read.
    const TextImportFields& fields() const { return m_utf8Line ? m_utf8 : m_cp1252; }
    // The 19 values of the line read last: field k of the line (empty where the
    // line has no field k) without its double quotes and the spaces at both
    // ends, then cut to the slot's length; apostrophes stay. An e-mail longer
    // than TextImportFields::Kept is given by its first Kept characters, longer
    // than EmailCut all the same.
    FieldSlots::Texts values(const Columns& columns) const;

private:
    bool readBlock(); // the next block from the start of m_block; false at the end
    qsizetype lineEnd(); // the next CR or LF in m_block from m_pos, or its size
    // The next bytes of the line; whole: they are the whole line.
    void addToLine(QByteArrayView bytes, bool whole);
    void addUtf8(QByteArrayView bytes);
    void decodeUtf8(QByteArrayView bytes);
    void endLine();
    [[noreturn]] void cannotRead() const;

    QString m_path;
    QFile m_file;
    QByteArray m_block;
    qsizetype m_pos = 0;     // the bytes of m_block from here on are not read yet
    qsizetype m_cr = -1;     // the next CR in m_block from m_pos (its size when none)
    qsizetype m_lf = -1;     // the next LF likewise
    bool m_afterCr = false;  // the last line ended at a CR: a LF next is its end too
    QStringDecoder m_decoder;
    QByteArray m_unfinished; // UTF-8: the last bytes added, a character the next block may end
    QString m_text;          // the characters of the bytes decoded last
    bool m_utf8Line = true;  // the line's bytes so far are valid UTF-8
    TextImportFields m_utf8;
    TextImportFields m_cp1252;
};
