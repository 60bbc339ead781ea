#pragma once
#include <QByteArray>

// Quoted-printable of RFC 2045 for a text part: the text's line breaks (CR LF, CR or LF
// alone) become CR LF, every encoded line holds at most 76 characters (soft line
// breaks), "=", control characters, bytes above 126 and white space at a line's end
// are escaped. Every line of the result ends with CR LF; an empty text gives nothing.
namespace QuotedPrintable {
QByteArray encode(const QByteArray& text);
}
