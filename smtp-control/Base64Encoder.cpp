#include "Base64Encoder.h"

namespace {
constexpr qsizetype kLineChars = 76;
constexpr qsizetype kLineBytes = 57;
// Input bytes encoded between two yields: large enough to keep the encoder fast.
constexpr qsizetype kBlockBytes = kLineBytes * 2048;

// Appends `encoded` cut into lines of 76 characters, each followed by CR LF.
void appendLines(QByteArray& out, const QByteArray& encoded)
{
    for (qsizetype at = 0; at < encoded.size(); at += kLineChars) {
        out.append(encoded.constData() + at, std::min(kLineChars, encoded.size() - at));
        out.append("\r\n", 2);
    }
}
}

QByteArray Base64Encoder::encodeWrapped(const QByteArray& bytes)
{
    const QByteArray encoded = bytes.toBase64();
    QByteArray out;
    out.reserve(encoded.size() + encoded.size() / kLineChars * 2 + 2);
    appendLines(out, encoded);
    // The last line has no line end unless it is a full one.
    if (encoded.size() % kLineChars != 0)
        out.chop(2);
    return out;
}

QByteArray Base64Encoder::encodeLine(const QByteArray& bytes)
{
    return bytes.toBase64();
}

QByteArray Base64Encoder::encodeFile(const QByteArray& bytes, const std::function<void()>& yield)
{
    QByteArray out;
    out.reserve((bytes.size() + 2) / 3 * 4 + (bytes.size() / kLineBytes + 1) * 2);
    for (qsizetype at = 0; at < bytes.size(); at += kBlockBytes) {
        // Blocks are whole lines, so the lines run on across blocks unbroken.
        appendLines(out, bytes.mid(at, kBlockBytes).toBase64());
        if (yield)
            yield();
    }
    if (bytes.size() % kLineBytes == 0)
        out.append("\r\n", 2);
    return out;
}
