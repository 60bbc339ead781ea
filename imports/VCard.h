#pragma once
#include "VCardProperty.h"

#include <QList>

// One card of a vCard file: the properties that the imports read, in file order.
class VCard {
public:
    void add(const VCardProperty& property) { m_properties.append(property); }
    const QList<VCardProperty>& properties() const { return m_properties; }
    // The first property of that name (upper case), or nullptr.
    const VCardProperty* first(const QString& name) const;
    // The first property of that name that carries every one of the types, or nullptr.
    const VCardProperty* firstTyped(const QString& name, const QStringList& types) const;

private:
    QList<VCardProperty> m_properties;
};
