#pragma once
#include <QString>

// Bit text: each character as the eight bits of its Windows-1252 code, most
// significant first. A character without a code there is written as code 0.
namespace bBinary {
int CharCode(const QString& text);
QString ToBitText(const QString& text);
QString FromBitText(const QString& bits);
}
