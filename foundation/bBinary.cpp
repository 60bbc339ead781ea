/*
 * Converts text to and from strings of '0' and '1', eight per character, using the Windows-1252
 * codes that Cp1252 supplies.
 */
#include "bBinary.h"

#include "Cp1252.h"

int bBinary::CharCode(const QString& text)
{
    if (text.isEmpty())
        return 0;
    // A character that Cp1252::codeOf cannot place (a negative code) counts as 0, and an empty
    // text also gives 0.
    const int code = Cp1252::codeOf(text.at(0));
    return code < 0 ? 0 : code;
}

QString bBinary::ToBitText(const QString& text)
{
    QString bits;
    bits.reserve(text.size() * 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A surrogate pair gives one byte of 0, and both of its halves are consumed; a lone
        // surrogate also gives 0.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i; // one character outside the code page
        const int code = c.isSurrogate() ? 0 : CharCode(QString(c));
        // Example: code 65 is written as 01000001.
        for (int weight = 128; weight >= 1; weight /= 2)
            bits.append(code & weight ? u'1' : u'0');
    }
    return bits;
}

QString bBinary::FromBitText(const QString& bits)
{
    QString text;
    qsizetype pos = 0;
    // Missing bits at the end count as 0, and an empty input still yields one character of code 0.
    // Example: "0100001" is read as 01000010, which is code 66.
    do {
        int code = 0;
        for (int i = 0; i < 8; ++i) {
            if (pos + i < bits.size() && bits.at(pos + i) == u'1')
                code += 128 >> i;
        }
        text.append(Cp1252::toChar(code));
        pos += 8;
    } while (pos < bits.size());
    return text;
}
