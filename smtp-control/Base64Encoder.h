#pragma once
#include <QByteArray>

// Base64 of RFC 2045 (standard alphabet, "=" padding) in the control's forms.
namespace Base64Encoder {
// The number of bytes that one line of 76 characters carries.
constexpr qsizetype kLineBytes = 57;
// The whole text in lines of 76 characters joined by CR LF; a text whose encoding fills
// its last line exactly ends with CR LF; an empty text gives an empty result.
QByteArray encodeWrapped(const QByteArray& bytes);
// One line, never wrapped: what an SMTP command carries.
QByteArray encodeLine(const QByteArray& bytes);
// Appends the lines of a message part for `size` bytes: a line of 76 characters and CR LF
// for every 57 bytes. When `last` is set, the bytes end the file: a last, shorter line
// (empty when `size` is a multiple of 57) and CR LF follow. Otherwise `size` must be a
// multiple of 57, so that the lines run on unbroken into the next call.
void appendLines(const char* bytes, qsizetype size, bool last, QByteArray& out);
}
