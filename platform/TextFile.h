#pragma once
#include <QString>
#include <QStringList>

// The program's own text files: written in UTF-8 with CR LF after every line;
// read as UTF-8 when the bytes are valid UTF-8 (a byte-order mark dropped),
// otherwise as Windows-1252. A line ends at CR LF, CR or LF.
namespace TextFile {
// Throws Failure when the file cannot be opened or read.
QStringList readLines(const QString& path);
// Decodes bytes by the rules above.
QString decode(const QByteArray& bytes);
QStringList splitLines(const QString& text);
// Writes each line followed by CR LF as the whole new content of the file, by
// writeBytes. Throws Failure.
void writeLines(const QString& path, const QStringList& lines);
// Replaces the file's content with bytes without ever destroying the old file:
// the bytes go into a new file beside it, which is renamed over the old one only
// once it is complete and on disk; a failure removes the new file and leaves the
// old one whole. A link is followed, so the link stays and its target gets the
// new content (permissions kept). Where the folder allows no new file, the file
// itself is rewritten in place (then a failure half-way can leave it cut short).
// Throws Failure 75 naming the reason when the file cannot be written.
void writeBytes(const QString& path, const QByteArray& bytes);
// Removes leading and trailing spaces (only the space character).
QString trimSpaces(const QString& text);
}
