#include "QuotedPrintable.h"

namespace {
constexpr int kMaxLine = 76;

void encodeLine(QByteArray& out, const QByteArray& line)
{
    static const char hex[] = "0123456789ABCDEF";
    int column = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const auto c = uchar(line.at(i));
        const bool last = i + 1 == line.size();
        const bool literal = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last);
        char token[3];
        int width = 1;
        if (literal) {
            token[0] = char(c);
        } else {
            token[0] = '=';
            token[1] = hex[c >> 4];
            token[2] = hex[c & 15];
            width = 3;
        }
        // A soft break ("=" at the end) keeps each line within 76 characters; the last
        // token of the line may use the column the "=" would need.
        const int room = last ? kMaxLine : kMaxLine - 1;
        if (column + width > room) {
            out.append("=\r\n", 3);
            column = 0;
        }
        out.append(token, width);
        column += width;
    }
    out.append("\r\n", 2);
}
}

QByteArray QuotedPrintable::encode(const QByteArray& text)
{
    QByteArray out;
    if (text.isEmpty())
        return out;
    out.reserve(text.size() + text.size() / 8);
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && text.at(end) != '\r' && text.at(end) != '\n')
            ++end;
        if (end == text.size()) {
            // A text ending with a line break has no further, empty line.
            if (end > start)
                encodeLine(out, text.mid(start, end - start));
            break;
        }
        encodeLine(out, text.mid(start, end - start));
        start = end + ((text.at(end) == '\r' && end + 1 < text.size() && text.at(end + 1) == '\n') ? 2 : 1);
    }
    return out;
}
