#include "Numeric.h"

#include <charconv>
#include <cstdlib>
#include <locale.h>

namespace {
// The C locale, for reading apart from the process's own, which the application
// takes from the user's (an Italian one would stop at the ".").
locale_t cLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return c;
}
}

double Numeric::leadingNumber(const QString& text)
{
    const QByteArray s = text.toLatin1();
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    const qsizetype start = i;
    if (i < n && (s[i] == '+' || s[i] == '-'))
        ++i;
    const qsizetype mantissa = i;
    while (i < n && s[i] >= '0' && s[i] <= '9')
        ++i;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && s[i] >= '0' && s[i] <= '9')
            ++i;
    }
    if (i == mantissa || (i == mantissa + 1 && s[mantissa] == '.'))
        return 0.0;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        qsizetype j = i + 1;
        if (j < n && (s[j] == '+' || s[j] == '-'))
            ++j;
        if (j < n && s[j] >= '0' && s[j] <= '9') {
            while (j < n && s[j] >= '0' && s[j] <= '9')
                ++j;
            i = j;
        }
    }
    // Too large gives an infinity, too small to tell from 0 gives 0.
    return strtod_l(s.mid(start, i - start).constData(), nullptr, cLocale());
}

QString Numeric::plainText(float value)
{
    char text[64];
    const auto [end, error] = std::to_chars(std::begin(text), std::end(text), value, std::chars_format::fixed);
    if (error != std::errc())
        return QStringLiteral("0");
    return QString::fromLatin1(text, end - text);
}
