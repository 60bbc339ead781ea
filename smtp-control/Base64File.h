#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>

// The Base64 lines of a file for a message part, read and encoded one block at a time as
// the part is sent, so that a file of any size costs a few blocks of memory.
class Base64File {
public:
    explicit Base64File(const QString& path);

    // Before anything is sent: the path names a regular file that opens and whose first
    // block reads. The file stays open from here on, so the part carries the bytes of the
    // file checked, also when another file takes its name before they are sent (a program
    // that saves by renaming a new file over the old one). False with the reason.
    bool check();
    QString path() const { return m_path; }
    // The size at the check: the part is the first `size` bytes of the file, no more is
    // read, and a file that ends before them fails.
    qint64 size() const { return m_size; }

    // The lines of the next block: lines of 76 characters and CR LF, each counted in
    // `fullLines`; the block that ends the part ends with the last, shorter line and CR LF
    // (an empty line when the size is a multiple of 57). False once the part has ended,
    // or when a read fails or the file ends early (see failure()).
    bool next(QByteArray& lines, qint64& fullLines);
    QString failure() const { return m_failure; }

private:
    QString m_path;
    QFile m_file;
    qint64 m_size = 0;
    qint64 m_read = 0;
    QByteArray m_block;
    bool m_ended = false;
    QString m_failure;
};
