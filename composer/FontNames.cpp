#include "FontNames.h"

#include <QRegularExpression>

QStringList FontNames::plain(const QStringList& families)
{
    static const QRegularExpression foundry(QStringLiteral(" \\[[^\\]]*\\]$"));
    QStringList names;
    for (QString family : families) {
        family.remove(foundry);
        if (!family.isEmpty())
            names << family;
    }
    names.sort(Qt::CaseInsensitive);
    names.removeDuplicates();
    return names;
}
