#include "HeaderText.h"

#include <QList>

namespace {
constexpr int kFoldAt = 76;
// The longest line a message may hold, without its CR LF (RFC 5322 2.1.1).
constexpr qsizetype kMaxLine = 998;
// UTF-8 bytes carried by one encoded word: 64 characters, so that a header name of up to
// ten characters, its colon, a space and the word fit one line of 76 (RFC 2047).
constexpr int kWordBytes = 39;

// Text that can go as it is: printable ASCII, words parted by single spaces (folding
// never leaves a line of blanks), and nothing a reader could take for an encoded word.
bool isPlainAscii(const QString& s)
{
    for (const QChar c : s)
        if (c.unicode() < 32 || c.unicode() > 126)
            return false;
    return !s.contains(QLatin1String("=?")) && !s.startsWith(u' ') && !s.endsWith(u' ') &&
           !s.contains(QLatin1String("  "));
}

// Encoded words of the text, whole UTF-8 characters in each.
QList<QByteArray> encodedWords(const QString& text)
{
    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = text.mid(i, n).toUtf8();
        i += n - 1;
        if (chunk.size() + bytes.size() > kWordBytes) {
            words.append("=?UTF-8?B?" + chunk.toBase64() + "?=");
            chunk.clear();
        }
        chunk.append(bytes);
    }
    if (!chunk.isEmpty())
        words.append("=?UTF-8?B?" + chunk.toBase64() + "?=");
    return words;
}

// Joins pieces after the field name with single spaces, folding before a piece that
// would pass the fold column.
QByteArray fold(QByteArray line, const QList<QByteArray>& pieces)
{
    qsizetype column = line.size();
    bool first = true;
    for (const QByteArray& piece : pieces) {
        if (!first && column + 1 + piece.size() > kFoldAt) {
            line.append("\r\n");
            column = 0;
        }
        line.append(' ');
        line.append(piece);
        column += 1 + piece.size();
        first = false;
    }
    return line;
}

QByteArray quoted(const QString& text)
{
    QByteArray q = "\"";
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\')
            q.append('\\');
        q.append(char(c.unicode()));
    }
    return q + '"';
}

QString cleanAddress(const QString& address)
{
    QString a = HeaderText::clean(address);
    a.remove(u'<');
    a.remove(u'>');
    return a.trimmed();
}
}

QString HeaderText::clean(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value)
        if (c.unicode() >= 32 && c.unicode() != 127 && c.category() != QChar::Other_Control &&
            c != QChar::LineSeparator && c != QChar::ParagraphSeparator)
            out.append(c);
    return out;
}

QByteArray HeaderText::unstructured(const char* name, const QString& value)
{
    const QString text = clean(value);
    const QByteArray head = QByteArray(name) + ':';
    if (isPlainAscii(text)) {
        const QList<QByteArray> words = text.toLatin1().split(' ');
        bool fits = true;
        for (const QByteArray& w : words)
            fits = fits && w.size() < 900;
        if (fits)
            return text.isEmpty() ? head + ' ' : fold(head, words);
    }
    return fold(head, encodedWords(text));
}

QByteArray HeaderText::mailbox(const char* name, const QString& displayName, const QString& address)
{
    const QString display = clean(displayName).trimmed();
    const QByteArray head = QByteArray(name) + ':';
    QList<QByteArray> pieces;
    if (!display.isEmpty()) {
        // The quoted string is one piece that no fold can break: its line, as written
        // with its escapes, must stay within the line limit, or encoded words go instead.
        const QByteArray text = isPlainAscii(display) ? quoted(display) : QByteArray();
        const bool fits = !text.isEmpty() && head.size() + 1 + text.size() <= kMaxLine;
        pieces = fits ? QList<QByteArray>{text} : encodedWords(display);
    }
    pieces.append('<' + cleanAddress(address).toUtf8() + '>');
    return fold(head, pieces);
}

QByteArray HeaderText::nameParameter(const QString& fileName)
{
    const QString name = clean(fileName);
    if (isPlainAscii(name) && name.size() < 60)
        return "\tname=" + quoted(name);
    // Readers that do not know RFC 2231 take an encoded word here.
    return "\tname=\"" + encodedWords(name).join("\r\n\t") + '"';
}

QByteArray HeaderText::fileNameParameters(const QString& fileName)
{
    const QString name = clean(fileName);
    if (isPlainAscii(name) && name.size() < 60)
        return "\tfilename=" + quoted(name);
    const QByteArray encoded = name.toUtf8().toPercentEncoding();
    QByteArray out;
    int section = 0;
    for (qsizetype at = 0; at < encoded.size(); ++section) {
        qsizetype n = std::min<qsizetype>(48, encoded.size() - at);
        // A section never splits a %XX escape.
        if (at + n < encoded.size()) {
            if (encoded.at(at + n - 1) == '%')
                n -= 1;
            else if (n >= 2 && encoded.at(at + n - 2) == '%')
                n -= 2;
        }
        if (!out.isEmpty())
            out.append(";\r\n");
        out.append("\tfilename*" + QByteArray::number(section) + "*=" + (section == 0 ? "UTF-8''" : "") +
                   encoded.mid(at, n));
        at += n;
    }
    return out;
}
