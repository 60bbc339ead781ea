#include "MergePlaceholder.h"

namespace {
QString columnName(RecipientRecord::Field field)
{
    return QLatin1String(RecipientRecord::TextColumns[size_t(field)].name);
}
}

QString MergePlaceholder::text(RecipientRecord::Field field)
{
    return QStringLiteral(":::") + columnName(field) + QStringLiteral(":::");
}

QString MergePlaceholder::commandKey(RecipientRecord::Field field)
{
    const QString name = columnName(field);
    return QStringLiteral("cmdVar") + name.left(1).toUpper() + name.mid(1);
}
