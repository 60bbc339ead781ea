/*
 * Encodes bytes as Base64 in three forms. encodeWrapped and encodeLine build on
 * QByteArray::toBase64. appendLines writes message-part lines straight into the caller's buffer:
 * 57 input bytes give one 76-character line, and a table maps each 12 bits to two characters. A
 * stream is encoded by successive appendLines calls, with last set only on the final one.
 */
#include "Base64Encoder.h"

#include <array>
#include <cstring>

namespace {
// 76 characters carry 57 bytes, because every 3 bytes become 4 characters.
constexpr qsizetype kLineChars = 76;
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The two characters of every 12-bit value: one look-up per half of a 3-byte group.
using PairTable = std::array<std::array<char, 2>, 4096>;
// Built once, on the first call; 4096 pairs take 8 KB.
const PairTable& pairs()
{
    static const PairTable table = [] {
        PairTable t{};
        for (int v = 0; v < 4096; ++v)
            t[v] = {kAlphabet[v >> 6], kAlphabet[v & 63]};
        return t;
    }();
    return table;
}
}

QByteArray Base64Encoder::encodeWrapped(const QByteArray& bytes)
{
    const QByteArray encoded = bytes.toBase64();
    QByteArray out;
    // Room for CR LF after each full line, plus one more for the end.
    out.reserve(encoded.size() + encoded.size() / kLineChars * 2 + 2);
    for (qsizetype at = 0; at < encoded.size(); at += kLineChars) {
        out.append(encoded.constData() + at, std::min(kLineChars, encoded.size() - at));
        out.append("\r\n", 2);
    }
    // The last line has no line end unless it is a full one.
    if (encoded.size() % kLineChars != 0)
        out.chop(2);
    return out;
}

QByteArray Base64Encoder::encodeLine(const QByteArray& bytes)
{
    return bytes.toBase64();
}

void Base64Encoder::appendLines(const char* bytes, qsizetype size, bool last, QByteArray& out)
{
    const qsizetype lines = size / kLineBytes;
    // Outside the last call, any remainder is left unencoded, so the caller must pass whole lines.
    const qsizetype rest = last ? size % kLineBytes : 0;
    const qsizetype start = out.size();
    // Example: size 60 with last set gives 1 line of 78, plus 4 characters for the 3 left over and
    // CR LF: 84 bytes. A remainder of 0 adds only the CR LF.
    out.resize(start + lines * (kLineChars + 2) + (last ? (rest + 2) / 3 * 4 + 2 : 0));
    const PairTable& table = pairs();
    const auto* in = reinterpret_cast<const uchar*>(bytes);
    char* o = out.data() + start;
    for (qsizetype l = 0; l < lines; ++l) {
        for (int g = 0; g < kLineBytes / 3; ++g) {
            // Each 3-byte group forms 24 bits, encoded as two 12-bit halves.
            const uint v = uint(in[0]) << 16 | uint(in[1]) << 8 | in[2];
            std::memcpy(o, table[v >> 12].data(), 2);
            std::memcpy(o + 2, table[v & 0xFFF].data(), 2);
            o += 4;
            in += 3;
        }
        o[0] = '\r';
        o[1] = '\n';
        o += 2;
    }
    if (!last)
        return;
    for (qsizetype left = rest; left > 0; left -= 3) {
        // Bytes past the end are never read. One byte left gives two characters and "==", two
        // bytes give three characters and "=".
        const uint v = uint(in[0]) << 16 | (left > 1 ? uint(in[1]) << 8 : 0) | (left > 2 ? in[2] : 0);
        o[0] = kAlphabet[v >> 18];
        o[1] = kAlphabet[(v >> 12) & 63];
        o[2] = left > 1 ? kAlphabet[(v >> 6) & 63] : '=';
        o[3] = left > 2 ? kAlphabet[v & 63] : '=';
        o += 4;
        in += 3;
    }
    // The last call always ends with CR LF, even when no bytes were left over.
    o[0] = '\r';
    o[1] = '\n';
}
