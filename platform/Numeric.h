#pragma once
#include <QString>

namespace Numeric {
// The number that a text begins with, "." as decimal point, an optional sign and
// exponent; leading spaces are skipped, anything after the number is ignored, and a
// text that does not begin with a number gives 0.
double leadingNumber(const QString& text);
}
