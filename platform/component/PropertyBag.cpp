/*
 * Holds a control's stored values as a map from name to QVariant and moves them to and from a JSON
 * file. write keeps only values that differ from their defaults. read and readInteger return the
 * default for an absent name, and convert or check a stored value against the type the caller
 * expects.
 */
#include "PropertyBag.h"

#include "AtomicFile.h"
#include "RegularFile.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

QVariant PropertyBag::read(const QString& name, const QVariant& defaultValue, bool* ok) const
{
    // A missing name is not a failure: ok stays true and the default is returned. With no valid
    // default, or a default of the same type, the stored value is returned as it is.
    if (ok)
        *ok = true;
    const auto it = m_values.constFind(name);
    if (it == m_values.constEnd())
        return defaultValue;
    QVariant value = *it;
    if (!defaultValue.isValid() || value.metaType() == defaultValue.metaType())
        return value;
    // A whole number stored for a number property must not lose its fraction, and
    // text must hold a number to become one.
    const bool isNumber = defaultValue.metaType().id() == QMetaType::Int ||
                          defaultValue.metaType().id() == QMetaType::Double ||
                          defaultValue.metaType().id() == QMetaType::Float ||
                          defaultValue.metaType().id() == QMetaType::Short ||
                          defaultValue.metaType().id() == QMetaType::LongLong;
    bool converted = false;
    // "12" for an int default converts to 12, but "12abc" fails the double parse, so the default
    // comes back with ok false.
    if (isNumber && value.metaType().id() == QMetaType::QString) {
        value.toString().toDouble(&converted);
        converted = converted && value.convert(defaultValue.metaType());
    } else if (defaultValue.metaType().id() == QMetaType::Bool && value.metaType().id() == QMetaType::QString) {
        const QString s = value.toString().toLower();
        converted = s == u"true" || s == u"false";
        value = (s == u"true");
    } else {
        converted = value.convert(defaultValue.metaType());
    }
    if (!converted) {
        if (ok)
            *ok = false;
        // A failed conversion returns the default, never a partly converted value.
        return defaultValue;
    }
    return value;
}

IntegerValue::Result PropertyBag::readInteger(const QString& name, qint64 defaultValue, qint64 low, qint64 high,
                                              qint64& out) const
{
    const auto it = m_values.constFind(name);
    qint64 n = defaultValue;
    // An absent name gives the default, which is not checked against the range. A stored value
    // must be a whole number within [low, high].
    const IntegerValue::Result result = it == m_values.constEnd()
                                            ? IntegerValue::Result::Taken
                                            : IntegerValue::take(*it, low, high, IntegerValue::Fraction::Refuse, n);
    // out is left unchanged unless the value was taken.
    if (result == IntegerValue::Result::Taken)
        out = n;
    return result;
}

void PropertyBag::write(const QString& name, const QVariant& value, const QVariant& defaultValue)
{
    // Writing the default removes the entry, so the bag holds only values that differ from their
    // defaults.
    if (value == defaultValue)
        m_values.remove(name);
    else
        m_values.insert(name, value);
}

bool PropertyBag::load(const QString& path)
{
    // Cleared first, so a failed load leaves an empty bag rather than older values.
    m_values.clear();
    QFile file;
    if (!RegularFile::open(file, path, QIODevice::ReadOnly))
        return false;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    // The top-level JSON value must be an object.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    m_values = doc.object().toVariantMap();
    return true;
}

bool PropertyBag::save(const QString& path) const
{
    // JSON has no infinity or NaN: such numbers are kept as text, which reads back.
    QVariantMap values = m_values;
    // Only the copy is changed, so the bag itself keeps its doubles.
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (it->metaType().id() == QMetaType::Double && !std::isfinite(it->toDouble()))
            *it = QString::number(it->toDouble());
    }
    return !AtomicFile::write(path, QJsonDocument(QJsonObject::fromVariantMap(values)).toJson(QJsonDocument::Indented));
}
