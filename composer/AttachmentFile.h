#pragma once
#include <QLocale>
#include <QString>

// What the attachment list shows of a file.
namespace AttachmentFile {
// The size in bytes of a file that can be attached: a regular file (or a link to
// one) whose path holds no line break. Anything else (missing, a folder, a FIFO
// or a device, which would block the send) throws Failure 53; nothing is opened.
qint64 size(const QString& path);
// The size in kilobytes (bytes / 1024) with two decimals in the locale's number
// format, digit grouping included, followed by " Kb": 1536 bytes read "1.50 Kb"
// with a point as the decimal separator and "1,50 Kb" with a comma.
QString sizeText(qint64 bytes, const QLocale& locale = QLocale());
}
