/*
 * Looks up a card's properties by a linear scan in file order; first passes an empty type list,
 * and all_of over an empty list is true, so the name alone decides.
 */
#include "VCard.h"

#include <algorithm>

const VCardProperty* VCard::first(const QString& name) const
{
    return firstTyped(name, {});
}

const VCardProperty* VCard::firstTyped(const QString& name, const QStringList& types) const
{
    for (const VCardProperty& property : m_properties) {
        if (property.name == name
            && std::all_of(types.begin(), types.end(), [&](const QString& type) { return property.hasType(type); }))
            return &property;
    }
    return nullptr;
}
