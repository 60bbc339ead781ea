#include "RecipientAddress.h"

#include <cstring>

namespace {
bool isAtomCharacter(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'))
        return true;
    return u > 0 && u < 128 && std::strchr("!#$%&'*+-/=?^_`{|}~", char(u)) != nullptr;
}

bool isDotAtom(QStringView text)
{
    if (text.isEmpty() || text.startsWith(u'.') || text.endsWith(u'.') || text.contains(u".."))
        return false;
    for (const QChar c : text)
        if (c != u'.' && !isAtomCharacter(c))
            return false;
    return true;
}
}

bool RecipientAddress::isSendable(const QString& address)
{
    const qsizetype at = address.indexOf(u'@');
    if (at < 0 || address.indexOf(u'@', at + 1) >= 0)
        return false;
    return isDotAtom(QStringView(address).left(at)) && isDotAtom(QStringView(address).mid(at + 1));
}
