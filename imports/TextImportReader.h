#pragma once
#include "FieldSlots.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringView>
#include <array>

// The text import's reading of a delimited text file, one line at a time: one
// recipient per line, the fields of a line split at the separator text (letter
// case counts, no quoting rule; an empty separator leaves the whole line as
// field 1). The file is read as UTF-8 (a byte-order mark dropped), or as
// Windows-1252 when it is not valid UTF-8; a line ends at CR LF, CR or LF, and a
// last line without an end is read too. The file is read in blocks, never whole.
class TextImportReader {
public:
    // The field number (1 to 18) that fills each slot, 0 for a slot left empty.
    using Columns = std::array<int, FieldSlots::Count>;
    // The text import cuts no e-mail below the column's length.
    static constexpr int EmailCut = 255;

    // Opens the file; throws Failure, worded for the user, when it cannot be read.
    explicit TextImportReader(const QString& path);
    // The next line, valid until the next call; false after the last line.
    // Throws Failure when the file cannot be read further.
    bool nextLine(QStringView& line);

    // The fields of a line, as views into it.
    static void fields(QStringView line, const QString& separator, QList<QStringView>& out);
    // The 19 values of one line: field k of the line (empty where the line has no
    // field k), cut to the slot's length, then with every double quote removed and
    // the spaces at both ends trimmed; apostrophes stay.
    static FieldSlots::Texts values(const QList<QStringView>& fields, const Columns& columns);

private:
    bool readBlock(); // appends the next decoded block to m_text; false at the end
    [[noreturn]] void cannotRead() const;

    QString m_path;
    QFile m_file;
    bool m_utf8 = true;
    QStringDecoder m_decoder;
    QByteArray m_block;
    QString m_text; // decoded text from m_pos on not yet handed out
    qsizetype m_pos = 0;
    bool m_end = false;
};
