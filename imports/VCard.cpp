#include "VCard.h"

const VCardProperty* VCard::first(const QString& name) const
{
    return firstTyped(name, {});
}

const VCardProperty* VCard::firstTyped(const QString& name, const QStringList& types) const
{
    for (const VCardProperty& property : m_properties) {
        if (property.name != name)
            continue;
        bool all = true;
        for (const QString& type : types)
            all = all && property.hasType(type);
        if (all)
            return &property;
    }
    return nullptr;
}
