#pragma once
#include <QFile>
#include <QString>

// Files opened by a name that comes from outside (settings, language, accounts,
// message files, logs, imports). A named pipe or a device would block the open or
// the read for ever and a folder reads as nothing, so each is refused at once as
// "not a file". The check and the open are one step: the descriptor that was
// checked is the one the QFile gets.
namespace RegularFile {
// "<path> non è un file": the reason given for anything but a regular file.
QString notAFile(const QString& path);
// True when path names something that exists and is not a regular file (found
// without opening it, so nothing waits); writers refuse such a target.
bool isOther(const QString& path);
// Opens path for mode on file (ReadOnly, WriteOnly with or without Append or
// Truncate, NewOnly, ExistingOnly; a new file gets rw for everyone less the umask,
// or permissions when given). Returns false with the reason when the path names
// no regular file or cannot be opened.
bool open(QFile& file, const QString& path, QIODevice::OpenMode mode, QString* reason = nullptr,
          QFileDevice::Permissions permissions = {});
// True when path can be appended to: it names a regular file, or a new one that is
// then created empty, and the file takes a write (an empty one is tried, which a
// file of /proc refuses). Otherwise false with the reason. Nothing is written.
bool canAppend(const QString& path, QString* reason = nullptr);
}
