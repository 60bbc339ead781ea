#pragma once
#include "FieldSlots.h"

#include <QString>
#include <QStringList>
#include <array>

// The text import's reading of a delimited text file: one recipient per line,
// the fields of a line split at the separator text (letter case counts, no
// quoting rule; an empty separator leaves the whole line as field 1). The file is
// read as UTF-8, or as Windows-1252 when it is not valid UTF-8; a line ends at
// CR LF, CR or LF, and a last line without an end is read too.
class TextImportReader {
public:
    // The field number (1 to 18) that fills each slot, 0 for a slot left empty.
    using Columns = std::array<int, FieldSlots::Count>;
    // The text import cuts no e-mail below the column's length.
    static constexpr int EmailCut = 255;

    // The file's lines; throws Failure, worded for the user, when it cannot be read.
    static QStringList readLines(const QString& path);
    static QStringList fields(const QString& line, const QString& separator);
    // The 19 values of one line: field k of the line (empty where the line has no
    // field k), cut to the slot's length, then with every double quote removed and
    // the spaces at both ends trimmed; apostrophes stay.
    static FieldSlots::Texts values(const QStringList& fields, const Columns& columns);
};
