/*
 * Decides whether a value can become an integer property's value and which whole number it gives.
 * range combines the limits of the property's C++ integer type with an optional range entry from
 * the control. take turns a bool, number or text into a qint64 and checks it against those limits.
 * Doubles and fractional text go through fromDouble, which handles fractions, infinities and
 * values beyond 64 bits.
 */
#include "IntegerValue.h"

#include <QByteArray>
#include <QMetaClassInfo>
#include <QMetaObject>
#include <QString>
#include <cmath>
#include <limits>

namespace {
template <typename T> void limitsOf(qint64& low, qint64& high)
{
    low = qint64(std::numeric_limits<T>::min());
    // Unsigned 64-bit types are capped at the qint64 maximum because the bounds are held as
    // qint64, so their larger values are always out of range.
    high = qint64(std::min<quint64>(std::numeric_limits<T>::max(), quint64(std::numeric_limits<qint64>::max())));
}

bool typeLimits(QMetaType type, qint64& low, qint64& high)
{
    switch (type.id()) {
    // Char is treated as signed, from -128 to 127.
    case QMetaType::Char:
    case QMetaType::SChar:
        limitsOf<signed char>(low, high);
        return true;
    case QMetaType::UChar:
        limitsOf<uchar>(low, high);
        return true;
    case QMetaType::Short:
        limitsOf<short>(low, high);
        return true;
    case QMetaType::UShort:
        limitsOf<ushort>(low, high);
        return true;
    case QMetaType::Int:
        limitsOf<int>(low, high);
        return true;
    case QMetaType::UInt:
        limitsOf<uint>(low, high);
        return true;
    case QMetaType::Long:
        limitsOf<long>(low, high);
        return true;
    case QMetaType::ULong:
        limitsOf<ulong>(low, high);
        return true;
    case QMetaType::LongLong:
        limitsOf<qint64>(low, high);
        return true;
    case QMetaType::ULongLong:
        limitsOf<quint64>(low, high);
        return true;
    default:
        return false;
    }
}

IntegerValue::Result fromDouble(double d, qint64 low, qint64 high, IntegerValue::Fraction fraction, qint64& out)
{
    // Infinity and NaN count as overflow, not as non-numbers.
    if (!std::isfinite(d))
        return IntegerValue::Result::Overflow;
    // nearbyint uses the current rounding mode, by default to nearest with ties to even: 2.5 gives
    // 2 and 3.5 gives 4.
    const double whole = std::nearbyint(d);
    // With Refuse, any fraction fails: 2.5 is an overflow, 2.0 is taken.
    if (whole != d && fraction == IntegerValue::Fraction::Refuse)
        return IntegerValue::Result::Overflow;
    // Compared as doubles first: beyond the 64-bit range no integer conversion is defined.
    if (whole < double(low) || whole > double(high) || whole >= 9223372036854775808.0)
        return IntegerValue::Result::Overflow;
    // The explicit 2^63 bound above is needed because double(high) for the qint64 maximum rounds
    // up to 2^63 itself.
    out = qint64(whole);
    // Checked again as integers, because double(low) and double(high) may be rounded, so a value
    // just past a bound could pass the double comparison.
    return out < low || out > high ? IntegerValue::Result::Overflow : IntegerValue::Result::Taken;
}
}

bool IntegerValue::range(const QMetaObject* control, const char* name, QMetaType type, qint64& low, qint64& high)
{
    if (!typeLimits(type, low, high))
        return false;
    // The key is "range:" followed by the member name, such as "range:Size" = "1 100". The result
    // is the intersection with the type's limits, so a declared range never widens it.
    const int index = control ? control->indexOfClassInfo(QByteArray("range:") + name) : -1;
    if (index >= 0) {
        const QList<QByteArray> bounds = QByteArray(control->classInfo(index).value()).split(' ');
        // An entry without exactly two space-separated parts is ignored.
        if (bounds.size() == 2) {
            low = std::max(low, bounds[0].toLongLong());
            high = std::min(high, bounds[1].toLongLong());
        }
    }
    return true;
}

IntegerValue::Result IntegerValue::take(const QVariant& value, qint64 low, qint64 high, Fraction fraction, qint64& out)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        // true is 1 and false is 0, then range-checked like any other number.
        out = value.toBool() ? 1 : 0;
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble(), low, high, fraction, out);
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        const quint64 u = value.toULongLong();
        // Unsigned values above the qint64 maximum cannot be held and overflow directly.
        if (u > quint64(std::numeric_limits<qint64>::max()))
            return Result::Overflow;
        out = qint64(u);
        break;
    }
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QString text = value.toString().trimmed();
        bool ok = false;
        // Whole-number text is taken exactly. Only text that is not an integer, such as "1e3" or
        // "2.5", goes through the double path and its fraction rule.
        out = text.toLongLong(&ok);
        if (!ok) {
            const double d = text.toDouble(&ok);
            if (!ok)
                return Result::NotANumber;
            return fromDouble(d, low, high, fraction, out);
        }
        break;
    }
    default: {
        bool ok = false;
        // Any other type relies on QVariant's conversion, and one it cannot make is not a number.
        out = value.toLongLong(&ok);
        if (!ok)
            return Result::NotANumber;
    }
    }
    return out < low || out > high ? Result::Overflow : Result::Taken;
}
