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

    // What the sending window's reading does with a file in which no line holds any of
    // the eight markers (empty, or a file of another kind): the pick reads it, with an
    // empty body; the start of a mailing refuses it, so it is never sent as a blank message.
    enum class Unmarked { Read, Refused };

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

    // The sending window's reading of a whole message, at its pick and at the start of a
    // mailing: subject, priority and attachments as the editor reads them; the body is
    // the lines between the first line that is "[<INI-MESS>]" once trimmed and the next
    // one that is "[<END-MESS>]" once trimmed, each followed by CR LF (none without the
    // first). A file with a marker is read as far as it goes; an unmarked one refused
    // throws Failure NotAMessageFile.
    static Content readForSending(const QString& path, Unmarked unmarked);
    static Content parseForSending(const QStringList& lines);
    // "Bad file format": the failure number of a file that is no message file.
    static constexpr int NotAMessageFile = 321;

    // The file name of an attachment path: the text after its last "/" or "\",
    // the whole path when it has neither.
    static QString attachmentName(const QString& path);
    // "Il file <name> allegato non esiste più o è stato spostato."
    static QString missingAttachmentText(const QString& path);
};
