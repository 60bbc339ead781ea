#include "MessageFile.h"

#include "Failure.h"
#include "RegularFile.h"
#include "TextFile.h"

#include <algorithm>

namespace {
const QString kIniSubj = QStringLiteral("[<INI-SUBJ>]");
const QString kEndSubj = QStringLiteral("[<END-SUBJ>]");
const QString kIniPrio = QStringLiteral("[<INI-PRIO>]");
const QString kEndPrio = QStringLiteral("[<END-PRIO>]");
const QString kIniAllg = QStringLiteral("[<INI-ALLG>]");
const QString kEndAllg = QStringLiteral("[<END-ALLG>]");
const QString kIniMess = QStringLiteral("[<INI-MESS>]");
const QString kEndMess = QStringLiteral("[<END-MESS>]");
const QString kCrLf = QStringLiteral("\r\n");

// A subject or a path is one line of the file: a line break inside it would end
// the line early and, read back, could reach a mail header.
QString oneLine(QString text)
{
    text.replace(kCrLf, QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

// Line 1 or 2: the markers removed wherever they occur, the rest trimmed.
QString markedValue(const QStringList& lines, qsizetype index, const QString& ini, const QString& end)
{
    if (index >= lines.size())
        return {};
    QString value = lines.at(index);
    value.remove(ini);
    value.remove(end);
    return TextFile::trimSpaces(value);
}

// "Bad file mode": a FIFO, a device or a folder is no message file (a FIFO would
// block the writing for ever, a device would take the message). The reading
// refuses them by the same rule.
constexpr int kNotAFile = 54;

void requireFileOrNothing(const QString& path)
{
    if (RegularFile::isOther(path))
        throw Failure(kNotAFile, RegularFile::notAFile(path));
}

bool isMarker(const QString& line, const QString& marker)
{
    return TextFile::trimSpaces(line) == marker;
}

// The attachment lines from index on, up to the line that is "[<END-ALLG>]"
// trimmed; index is left on the line after that marker (or at the end).
QStringList attachmentBlock(const QStringList& lines, qsizetype& index)
{
    QStringList paths;
    while (index < lines.size()) {
        const QString line = lines.at(index++);
        if (isMarker(line, kEndAllg))
            break;
        paths.append(TextFile::trimSpaces(line));
    }
    return paths;
}

// Body lines from index on, up to the line that is "[<END-MESS>]" trimmed.
QString bodyBlock(const QStringList& lines, qsizetype index)
{
    QString body;
    while (index < lines.size()) {
        const QString& line = lines.at(index++);
        if (isMarker(line, kEndMess))
            break;
        body += line;
        body += kCrLf;
    }
    return body;
}

// Whether any line holds one of the eight markers, wherever in the line.
bool holdsMarker(const QStringList& lines)
{
    static const QString markers[] = {kIniSubj, kEndSubj, kIniPrio, kEndPrio, kIniAllg, kEndAllg, kIniMess, kEndMess};
    return std::any_of(lines.cbegin(), lines.cend(), [](const QString& line) {
        return std::any_of(std::cbegin(markers), std::cend(markers),
                           [&line](const QString& marker) { return line.contains(marker); });
    });
}

// Subject, priority and attachments, without the body; index is left on the line
// after the block. Line 3 is skipped as the block's opening line, unless it already
// closes the block: then there are no attachments.
MessageFile::Content headerBlock(const QStringList& lines, qsizetype& index)
{
    MessageFile::Content header;
    header.subject = markedValue(lines, 0, kIniSubj, kEndSubj);
    header.priority = MessageFile::priorityOf(markedValue(lines, 1, kIniPrio, kEndPrio));
    index = 3;
    if (lines.size() >= 3 && lines.at(2) != kEndAllg)
        header.attachments = attachmentBlock(lines, index);
    return header;
}
}

QString MessageFile::PriorityToken(Priority priority)
{
    switch (priority) {
    case Priority::High: return QStringLiteral("HI");
    case Priority::Low: return QStringLiteral("LW");
    case Priority::Normal: break;
    }
    return QStringLiteral("NR");
}

MessageFile::Priority MessageFile::priorityOf(const QString& token)
{
    if (token == QLatin1String("HI"))
        return Priority::High;
    if (token == QLatin1String("LW"))
        return Priority::Low;
    return Priority::Normal;
}

int MessageFile::smtpPriority(Priority priority)
{
    switch (priority) {
    case Priority::High: return 1;
    case Priority::Low: return 5;
    case Priority::Normal: break;
    }
    return 3;
}

void MessageFile::write(const QString& path, const Content& content)
{
    requireFileOrNothing(path);
    QStringList lines;
    lines << kIniSubj + oneLine(content.subject) + kEndSubj;
    lines << kIniPrio + PriorityToken(content.priority) + kEndPrio;
    lines << kIniAllg;
    for (const QString& attachment : content.attachments)
        lines << oneLine(attachment);
    lines << kEndAllg;
    lines << kIniMess;
    // The body keeps its own line breaks, each written as CR LF.
    QString body = content.body;
    body.replace(kCrLf, QStringLiteral("\n"));
    body.replace(u'\r', u'\n');
    body.replace(u'\n', kCrLf);
    lines << body;
    lines << kEndMess;
    TextFile::writeLines(path, lines);
}

MessageFile::Content MessageFile::readForEditor(const QString& path)
{
    return parseForEditor(TextFile::readLines(path));
}

MessageFile::Content MessageFile::parseForEditor(const QStringList& lines)
{
    qsizetype index = 0;
    Content content = headerBlock(lines, index);
    // The line after the block opens the body; when it closes it, the body is empty.
    if (index < lines.size() && lines.at(index++) != kEndMess)
        content.body = bodyBlock(lines, index);
    return content;
}

MessageFile::Content MessageFile::readForSending(const QString& path, Unmarked unmarked)
{
    const QStringList lines = TextFile::readLines(path);
    if (unmarked == Unmarked::Refused && !holdsMarker(lines))
        throw Failure(NotAMessageFile, QStringLiteral("Il file %1 non è un File messaggio.").arg(attachmentName(path)));
    return parseForSending(lines);
}

MessageFile::Content MessageFile::parseForSending(const QStringList& lines)
{
    qsizetype afterHeader = 0;
    Content content = headerBlock(lines, afterHeader);
    // The body opens at the first line that is its marker, wherever that lies.
    for (qsizetype index = 0; index < lines.size();) {
        if (isMarker(lines.at(index++), kIniMess)) {
            content.body = bodyBlock(lines, index);
            break;
        }
    }
    return content;
}

QString MessageFile::attachmentName(const QString& path)
{
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(slash + 1);
}

QString MessageFile::missingAttachmentText(const QString& path)
{
    return QStringLiteral("Il file ") + attachmentName(path)
        + QStringLiteral(" allegato non esiste più o è stato spostato.");
}
