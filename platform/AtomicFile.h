#pragma once
#include <QString>
#include <functional>
#include <optional>

// The one way the program replaces a file's content. The new content goes into a new
// file beside the old one, is written and flushed to disk, and is renamed over the old
// file only once it is complete; a failure up to the rename removes the new file and
// leaves the old one whole. The write is done only once the folder that holds the file
// is flushed to disk after the rename, so that a power cut cannot bring the old
// content back (a file system that cannot flush a folder, which says EINVAL, gives no
// more, and neither does a folder that may be written but not read, which cannot be
// opened for its flush and says EACCES or EPERM). A link is followed, so the link
// stays and the file it names gets the new content. A folder, a named pipe or a device
// at the path is refused, and so is an existing file that may not be written. Where
// the folder allows no new file, an existing file is rewritten in place (then a
// failure half-way can leave it cut short).
namespace AtomicFile {
// Who may read and write the file.
enum class Access {
    // An existing file keeps its permissions; a new one gets read and write for
    // everyone, less the umask.
    Kept,
    // Its owner only (0600) from the first byte written, whatever the file allowed before.
    OwnerOnly,
};

// Why the file did not get the new content: the step that failed and its reason.
struct Error {
    enum class Step {
        Target,  // the path names nothing that may be written ("nessun nome di file", "non è un file")
        NewFile, // no new file could be made beside it, nor the file itself opened
        Content, // writing the new content or flushing it to disk
        Replace, // renaming the new file over the old one
        Sync,    // flushing the folder after the rename: the file shows the new content,
                 // but a power cut may bring the old one back
    };
    Step step;
    QString reason;
};

// Writes bytes as the file's whole new content.
std::optional<Error> write(const QString& path, const QByteArray& bytes, Access access = Access::Kept);
// The same for content that another writer puts into a file by its name, as a
// database's "VACUUM INTO" does: fill gets the name of an empty file and fills it. An
// exception from fill gives the write up, as any failure does, and then passes on.
std::optional<Error> make(const QString& path, const std::function<void(const QString& file)>& fill,
                          Access access = Access::Kept);

// The calls that put the new content on disk and in its place, in the order the
// writers make them: each gives 0, or -1 with errno set, as the system does. Tests
// install their own to see that order and to make a call fail.
class SystemCalls {
public:
    virtual ~SystemCalls() = default;
    // Flushes an open file's content to disk.
    virtual int syncFile(int handle);
    virtual int rename(const QByteArray& from, const QByteArray& to);
    // Flushes a folder's entries to disk, so that a rename in it lasts; the folder is
    // opened for reading to be flushed.
    virtual int syncFolder(const QByteArray& folder);
};
// nullptr restores the system's own.
void setSystemCalls(SystemCalls* calls);
}
