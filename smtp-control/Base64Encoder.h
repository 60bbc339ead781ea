#pragma once
#include <QByteArray>

#include <functional>

// Base64 of RFC 2045 (standard alphabet, "=" padding) in the control's three forms.
namespace Base64Encoder {
// The whole text in lines of 76 characters joined by CR LF; a text whose encoding fills
// its last line exactly ends with CR LF; an empty text gives an empty result.
QByteArray encodeWrapped(const QByteArray& bytes);
// One line, never wrapped: what an SMTP command carries.
QByteArray encodeLine(const QByteArray& bytes);
// A file's bytes for a message part: lines of 76 characters, each followed by CR LF, and
// a last, shorter line (possibly empty) followed by CR LF; an empty file gives CR LF.
// `yield` runs between blocks of the input, so a host stays responsive during a large file.
QByteArray encodeFile(const QByteArray& bytes, const std::function<void()>& yield = {});
}
