#pragma once
#include <QString>
#include <QStringList>

// The message file (*.mss): subject, priority, attachment paths and HTML body
// between fixed marker lines, one item per line, every line ended by CR LF.
//
//   [<INI-SUBJ>]subject[<END-SUBJ>]
//   [<INI-PRIO>]HI|NR|LW[<END-PRIO>]
//   [<INI-ALLG>]
//   one full path per attached file
//   [<END-ALLG>]
//   [<INI-MESS>]
//   the body, with its own CR LF line breaks, followed by CR LF
//   [<END-MESS>]
//
// Lines are read by TextFile's rules (CR LF, CR or LF ends a line); trimmed means
// leading and trailing spaces removed; markers compare exactly, with case. Every
// reader stops at the end of the file and keeps what it has read.
class MessageFile {
public:
    enum class Priority { High, Normal, Low };

    struct Content {
        QString subject;
        Priority priority = Priority::Normal;
        QStringList attachments; // full paths, in list order
        QString body;
    };

    // What the mailing start reads: everything but the body.
    struct Header {
        QString subject;
        Priority priority = Priority::Normal;
        QStringList attachments;
    };

    // "HI", "NR" or "LW".
    static QString PriorityToken(Priority priority);
    // "HI" high, "LW" low (exact, with case); any other token normal.
    static Priority priorityOf(const QString& token);
    // The value the SMTP control takes: 1 high, 3 normal, 5 low.
    static int smtpPriority(Priority priority);

    // Writes the message as the file's whole new content (TextFile::writeBytes:
    // a failed write leaves the old file whole). CR and LF inside the subject or
    // a path become spaces, so they cannot break the layout. Only a regular file
    // is written over. Throws Failure.
    static void write(const QString& path, const Content& content);

    // The editor's reading of a whole message. Every reader throws Failure when
    // the file cannot be read or is not a regular file.
    static Content readForEditor(const QString& path);
    static Content parseForEditor(const QStringList& lines);

    // The sending window's reading of the body: the lines between the first line
    // that is "[<INI-MESS>]" once trimmed and the next one that is "[<END-MESS>]"
    // once trimmed, each followed by CR LF.
    static QString readBody(const QString& path);
    static QString parseBody(const QStringList& lines);

    // The mailing start's reading of subject, priority and attachments. A file in
    // which no line holds any of the eight markers is no message file (empty, or a
    // file of another kind): readHeader throws Failure NotAMessageFile for it, so it
    // is never sent as a blank message. A file with a marker is read as far as it goes.
    static Header readHeader(const QString& path);
    static Header parseHeader(const QStringList& lines);
    // "Bad file format": the failure number of a file that is no message file.
    static constexpr int NotAMessageFile = 321;

    // The file name of an attachment path: the text after its last "/" or "\",
    // the whole path when it has neither.
    static QString attachmentName(const QString& path);
    // "Il file <name> allegato non esiste più o è stato spostato."
    static QString missingAttachmentText(const QString& path);
};
