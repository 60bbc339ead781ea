#pragma once
#include "IntegerValue.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

// The stored values of one control instance: named typed values. Reading gives the
// default when a value is absent; writing stores a value only when it differs from
// its default, so a bag holds what was changed from the defaults and nothing else.
class PropertyBag {
public:
    PropertyBag() = default;
    explicit PropertyBag(QVariantMap values) : m_values(std::move(values)) {}

    // The stored value converted to the default's type, or the default when absent.
    // When a stored value cannot be converted, *ok is set to false and the default
    // is returned.
    QVariant read(const QString& name, const QVariant& defaultValue, bool* ok = nullptr) const;
    // An integer entry within [low, high], or the default when absent. A stored value that
    // is no whole number within the range is refused (see IntegerValue) and `out` is left.
    IntegerValue::Result readInteger(const QString& name, qint64 defaultValue, qint64 low, qint64 high,
                                     qint64& out) const;
    void write(const QString& name, const QVariant& value, const QVariant& defaultValue);
    bool contains(const QString& name) const { return m_values.contains(name); }
    const QVariantMap& values() const { return m_values; }

    // A bag file is a JSON object of name and value. load() returns false when the
    // file is missing or not such an object (the bag is then empty); save() writes it
    // by AtomicFile and returns false when the file could not be written.
    bool load(const QString& path);
    bool save(const QString& path) const;

private:
    QVariantMap m_values;
};
