/*
 * Resolves the backslash escapes of a property value, either whole or after splitting a structured
 * value at its unescaped semicolons.
 */
#include "VCardProperty.h"

namespace {
QString unescape(QStringView raw)
{
    QString text;
    text.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        // A backslash as the last character stays; \n or \N becomes CR LF, and any other escaped
        // character, such as \; or \\, stands for itself.
        if (c != u'\\' || i + 1 == raw.size()) {
            text.append(c);
            continue;
        }
        const QChar next = raw.at(++i);
        if (next == u'n' || next == u'N')
            text.append(QStringLiteral("\r\n"));
        else
            text.append(next);
    }
    return text;
}
}

QString VCardProperty::text() const
{
    return unescape(value);
}

QStringList VCardProperty::components() const
{
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // The character after a backslash is skipped, so "Rossi;Mario\;Jr" gives "Rossi" and
        // "Mario;Jr"; an empty value still gives one empty part.
        if (value.at(i) == u'\\') {
            ++i;
            continue;
        }
        if (value.at(i) == u';') {
            parts.append(unescape(QStringView(value).mid(start, i - start)));
            start = i + 1;
        }
    }
    parts.append(unescape(QStringView(value).mid(start)));
    return parts;
}
