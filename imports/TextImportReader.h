#pragma once
#include "FieldSlots.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringView>
#include <array>

// The text import's reading of a delimited text file, one line at a time: one
// recipient per line, the fields of a line split at the separator text (letter
// case counts, no quoting rule; an empty separator leaves the whole line as
// field 1). A line ends at CR LF, CR or LF, and a last line without an end is
// read too. Each line is read as UTF-8 when its bytes are valid UTF-8, otherwise
// as Windows-1252, so a file whose lines were gathered from several sources keeps
// the accents of every line; a leading UTF-8 byte-order mark is dropped, and a
// file in UTF-16 is refused. The file is read in blocks, never whole, and every
// byte is looked at once, however long its line.
class TextImportReader {
public:
    // The field number (1 to 18) that fills each slot, 0 for a slot left empty.
    using Columns = std::array<int, FieldSlots::Count>;
    // The text import cuts no e-mail below the column's length.
    static constexpr int EmailCut = 255;
    // The fields of a line that the lists can name ("Campo n.1" to "Campo n.18").
    static constexpr int FieldCount = 18;

    // Opens the file; throws Failure, worded for the user, when it cannot be read.
    explicit TextImportReader(const QString& path);
    // The next line, valid until the next call; false after the last line.
    // Throws Failure when the file cannot be read further.
    bool nextLine(QStringView& line);

    // The first FieldCount fields of a line, as views into it; the rest of a
    // longer line is not split.
    static void fields(QStringView line, const QString& separator, QList<QStringView>& out);
    // The 19 values of one line: field k of the line (empty where the line has no
    // field k) without its double quotes and the spaces at both ends, then cut to
    // the slot's length; apostrophes stay.
    static FieldSlots::Texts values(const QList<QStringView>& fields, const Columns& columns);

private:
    bool readBlock(); // appends the next block to m_bytes; false at the end
    void decodeLine(qsizetype from, qsizetype size);
    [[noreturn]] void cannotRead() const;

    QString m_path;
    QFile m_file;
    QStringDecoder m_utf8;
    QByteArray m_bytes;      // bytes read; from m_pos on not yet handed out
    qsizetype m_pos = 0;
    qsizetype m_scanned = 0; // the bytes from m_pos to here hold no line end
    bool m_end = false;
    QString m_line;          // the line handed out last
};
