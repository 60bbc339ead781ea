#pragma once
#include <QString>
#include <QStringList>

// The program's own text files: written in UTF-8 with CR LF after every line;
// read as UTF-8 when the bytes are valid UTF-8 (a byte-order mark dropped),
// otherwise as Windows-1252. A line ends at CR LF, CR or LF.
namespace TextFile {
// Throws Failure when the file cannot be opened or read, with the system's reason.
QStringList readLines(const QString& path);
// Decodes bytes by the rules above.
QString decode(const QByteArray& bytes);
QStringList splitLines(const QString& text);
// Writes each line followed by CR LF as the whole new content of the file, by
// writeBytes. Throws Failure.
void writeLines(const QString& path, const QStringList& lines);
// Replaces the file's content with bytes by AtomicFile::write, which never
// destroys the old file (permissions kept). Throws Failure 75 naming the reason
// when the file cannot be written.
void writeBytes(const QString& path, const QByteArray& bytes);
// Removes leading and trailing spaces (only the space character).
QString trimSpaces(const QString& text);
}
