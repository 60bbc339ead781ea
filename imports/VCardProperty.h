#pragma once
#include <QString>
#include <QStringList>

// One property line of a vCard, unfolded and decoded: its name without a group
// prefix, its types (TYPE values and the bare parameters of version 2.1, upper
// case), its preference and its value with the backslash escapes still in.
struct VCardProperty {
    QString name;
    QStringList types;
    // 1..100 from PREF=n, 1 for a PREF type; 0 when the property names none.
    int preference = 0;
    QString value;

    bool hasType(const QString& type) const { return types.contains(type); }
    // The value with its escapes resolved.
    QString text() const;
    // The components of a structured value (N, ADR, ORG), split at the
    // semicolons that are not escaped, each with its escapes resolved.
    QStringList components() const;
};
