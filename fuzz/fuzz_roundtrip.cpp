// Round trips of the SMTP control's encoders against decoders written here,
// independently of the control: Base64 (its three forms), quoted-printable and
// the RFC 2047 encoded words of a Subject header. decode(encode(x)) must give x
// (for quoted-printable, with every line break as CR LF and the last line ended;
// for the header, the text the control keeps after removing control characters).
#include "FuzzSupport.h"

#include "Base64Encoder.h"
#include "HeaderText.h"
#include "QuotedPrintable.h"

#include <QList>

#include <cstdio>
#include <cstdlib>

namespace {
// Aborts with the line of the property that failed.
void check(bool condition, int line)
{
    if (!condition) {
        std::fprintf(stderr, "round trip property failed at line %d\n", line);
        std::abort();
    }
}
#define require(condition) check((condition), __LINE__)

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Strict: every line at most 76 characters and ended by CR LF, only "=XX" in upper
// case hexadecimal or a soft break after "=", no white space before a hard break.
QByteArray decodeQuotedPrintable(const QByteArray& encoded)
{
    QByteArray out;
    qsizetype start = 0;
    while (start < encoded.size()) {
        const qsizetype end = encoded.indexOf("\r\n", start);
        require(end >= 0);
        const QByteArray line = encoded.mid(start, end - start);
        require(line.size() <= 76);
        require(!line.endsWith(' ') && !line.endsWith('\t'));
        start = end + 2;
        // A literal "=" is always escaped, so a line ending in "=" ends with a soft break.
        const bool soft = line.endsWith('=');
        const qsizetype limit = soft ? line.size() - 1 : line.size();
        for (qsizetype i = 0; i < limit; ++i) {
            const char c = line.at(i);
            require(c != '\r' && c != '\n');
            if (c != '=') {
                require((c >= 33 && c <= 126) || c == ' ' || c == '\t');
                out.append(c);
                continue;
            }
            require(i + 2 < limit);
            const int high = hexValue(line.at(i + 1));
            const int low = hexValue(line.at(i + 2));
            require(high >= 0 && low >= 0);
            out.append(char(high * 16 + low));
            i += 2;
        }
        if (!soft)
            out.append("\r\n");
    }
    return out;
}

// The text as the encoder must give it back: every line break CR LF, the last line ended.
QByteArray expectedQuotedPrintable(const QByteArray& text)
{
    if (text.isEmpty())
        return {};
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '\r' || c == '\n') {
            out.append("\r\n");
            if (c == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n')
                ++i;
        } else {
            out.append(c);
        }
    }
    if (!out.endsWith("\r\n"))
        out.append("\r\n");
    return out;
}

// The value of an unstructured header line: unfolded, encoded words decoded (the
// white space between two adjacent encoded words dropped), plain words as they are.
QString decodeHeader(const QByteArray& line, const QByteArray& head)
{
    require(line.startsWith(head + ' '));
    for (const QByteArray& physical : line.split('\n')) {
        require(physical.size() <= 998);
        for (const char c : physical)
            require(uchar(c) < 128);
    }
    QByteArray unfolded = line.mid(head.size() + 1);
    unfolded.replace("\r\n", "");
    QString out;
    bool previousEncoded = false;
    bool first = true;
    for (const QByteArray& word : unfolded.split(' ')) {
        const bool encoded = word.startsWith("=?UTF-8?B?") && word.endsWith("?=") && word.size() >= 12;
        if (encoded) {
            require(word.size() <= 75);
            const auto decoded = QByteArray::fromBase64Encoding(word.mid(10, word.size() - 12),
                                                                QByteArray::AbortOnBase64DecodingErrors);
            require(bool(decoded));
            if (!first && !previousEncoded)
                out.append(u' ');
            out.append(QString::fromUtf8(*decoded));
        } else {
            if (!first)
                out.append(u' ');
            out.append(QString::fromLatin1(word));
        }
        previousEncoded = encoded;
        first = false;
    }
    return out;
}
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::start(argc, argv, false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = FuzzSupport::bytes(data, size);
    const auto strict = QByteArray::AbortOnBase64DecodingErrors;

    const QByteArray line = Base64Encoder::encodeLine(input);
    require(!line.contains('\r') && !line.contains('\n'));
    require(QByteArray::fromBase64Encoding(line, strict).decoded == input);

    QByteArray wrapped = Base64Encoder::encodeWrapped(input);
    for (const QByteArray& part : wrapped.split('\n'))
        require(part.size() <= 77);
    require(QByteArray::fromBase64Encoding(wrapped.replace("\r\n", ""), strict).decoded == input);

    // A file streamed in two calls: whole lines first, then the rest ends it.
    const qsizetype head = input.size() / 2 / Base64Encoder::kLineBytes * Base64Encoder::kLineBytes;
    QByteArray file;
    Base64Encoder::appendLines(input.constData(), head, false, file);
    Base64Encoder::appendLines(input.constData() + head, input.size() - head, true, file);
    require(file.endsWith("\r\n"));
    for (const QByteArray& part : file.split('\n'))
        require(part.size() <= 77);
    require(QByteArray::fromBase64Encoding(file.replace("\r\n", ""), strict).decoded == input);

    require(decodeQuotedPrintable(QuotedPrintable::encode(input)) == expectedQuotedPrintable(input));

    const QString text = QString::fromUtf8(input);
    require(decodeHeader(HeaderText::unstructured("Subject", text), "Subject:") == HeaderText::clean(text));
    return 0;
}
