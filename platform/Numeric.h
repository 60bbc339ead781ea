#pragma once
#include <QString>

namespace Numeric {
// The number that a text begins with, "." as decimal point, an optional sign and
// exponent; leading spaces are skipped, anything after the number is ignored, and a
// text that does not begin with a number gives 0. The user's locale plays no part.
double leadingNumber(const QString& text);
// The value in plain decimal text, "." as decimal point and never an exponent, with
// as few digits as read back to the same single-precision value.
QString plainText(float value);
}
