#pragma once
#include <QByteArray>
#include <QChar>
#include <QString>

// Windows-1252, the single-byte character set of the program's older files.
// The five codes the code page leaves undefined stand for the C1 characters of
// the same number, so every one of the 256 codes has its own character.
namespace Cp1252 {
QChar toChar(int code);
// The code of a character, or -1 when the code page has none for it.
int codeOf(QChar c);
QString decode(const QByteArray& bytes);
}
