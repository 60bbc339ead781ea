/*
 * Implements late-bound access to a control through Qt's meta-object system. Names resolve
 * directly to properties and methods. Dispatch ids resolve to names through the control's class
 * information entries, and each id-based get, set and call goes through nameOf and then does the
 * named one. Incoming values pass through convertTo, so integer members get IntegerValue's range
 * checks before QVariant's own conversion.
 */
#include "Dispatch.h"

#include "Failure.h"
#include "IntegerValue.h"

#include <QMetaClassInfo>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QObject>
#include <array>

namespace {
constexpr int kOverflow = 6;
constexpr int kTypeMismatch = 13;
constexpr int kNotSupported = 438;
const char kPrefix[] = "dispid:";

Failure notSupported(const QString& member)
{
    return Failure(kNotSupported, QStringLiteral("Object doesn't support this property or method: %1").arg(member));
}

// `value` as the member's type. An integer member takes only a whole number within its
// range (a fraction is rounded half to even): more raises an overflow, never a wrap.
QVariant convertTo(const QObject* control, const QString& member, QVariant value, QMetaType type)
{
    // Nothing given for an object is the null object.
    if (!value.isValid() && (type.flags() & (QMetaType::PointerToQObject | QMetaType::SharedPointerToQObject)))
        return QVariant(type);
    // The range is looked up under the member's own name; for a method, that name is used for
    // every parameter. An int property declared with "range:Size" = "1 100" raises 6 when given
    // 150 and 13 when given "abc".
    qint64 low = 0;
    qint64 high = 0;
    if (IntegerValue::range(control->metaObject(), member.toLatin1().constData(), type, low, high)) {
        qint64 n = 0;
        switch (IntegerValue::take(value, low, high, IntegerValue::Fraction::Round, n)) {
        case IntegerValue::Result::Taken:
            break;
        case IntegerValue::Result::NotANumber:
            throw Failure(kTypeMismatch, QStringLiteral("Type mismatch: %1").arg(member));
        case IntegerValue::Result::Overflow:
            throw Failure(kOverflow, QStringLiteral("Overflow: %1").arg(member));
        }
        // The whole number goes on as a qint64 and is converted to the exact integer type below;
        // the range check has already made sure it fits.
        value = QVariant(n);
    }
    // For members that are not integers, QVariant's own conversion decides, and a conversion it
    // cannot make is a type mismatch.
    if (value.metaType() != type && !value.convert(type))
        throw Failure(kTypeMismatch, QStringLiteral("Type mismatch: %1").arg(member));
    return value;
}

bool isSignal(const QMetaObject* mo, const QByteArray& name)
{
    for (int m = 0; m < mo->methodCount(); ++m)
        if (mo->method(m).methodType() == QMetaMethod::Signal && mo->method(m).name() == name)
            return true;
    return false;
}

// The name declared with the id among the events or among the other members, or nothing.
QString findName(const QObject* control, int dispId, bool event)
{
    const QMetaObject* mo = control->metaObject();
    const QByteArray id = QByteArray::number(dispId);
    for (int i = 0; i < mo->classInfoCount(); ++i) {
        const QMetaClassInfo info = mo->classInfo(i);
        const QByteArray entry(info.name());
        // Entries without the prefix are other class information, such as range entries, and are
        // skipped.
        if (!entry.startsWith(kPrefix) || id != info.value())
            continue;
        // sizeof counts the terminating zero, so this strips exactly the seven characters of
        // "dispid:".
        const QByteArray name = entry.mid(int(sizeof(kPrefix)) - 1);
        // One id may appear twice, once for an event and once for another member; the flag picks
        // which one is wanted.
        if (isSignal(mo, name) == event)
            return QString::fromLatin1(name);
    }
    return {};
}

QMetaProperty findProperty(const QObject* control, const QString& name)
{
    const QMetaObject* mo = control->metaObject();
    const int index = mo->indexOfProperty(name.toLatin1().constData());
    if (index < 0)
        throw notSupported(name);
    return mo->property(index);
}
}

int Dispatch::idOf(const QObject* control, const QString& name)
{
    const QMetaObject* mo = control->metaObject();
    const QByteArray key = kPrefix + name.toLatin1();
    const int index = mo->indexOfClassInfo(key.constData());
    if (index < 0)
        throw notSupported(name);
    // The id is the entry's text read as an int, and text that is not a number reads as 0.
    return QByteArray(mo->classInfo(index).value()).toInt();
}

QString Dispatch::nameOf(const QObject* control, int dispId)
{
    // Events have ids of their own, which may equal a member's: the member comes first.
    const QString name = findName(control, dispId, false);
    if (!name.isEmpty())
        return name;
    const QString event = findName(control, dispId, true);
    if (!event.isEmpty())
        return event;
    // When neither kind declares the id, 438 is raised with the id as the member text.
    throw notSupported(QString::number(dispId));
}

QMetaMethod Dispatch::eventOf(const QObject* control, int dispId)
{
    const QString name = findName(control, dispId, true);
    if (name.isEmpty())
        throw notSupported(QString::number(dispId));
    return eventOf(control, name);
}

QMetaMethod Dispatch::eventOf(const QObject* control, const QString& name)
{
    const QMetaObject* mo = control->metaObject();
    const QByteArray wanted = name.toLatin1();
    // A signal counts as an event only when it also has a dispid entry. Among overloads, the one
    // with the lowest method index is returned.
    for (int m = 0; m < mo->methodCount(); ++m) {
        const QMetaMethod method = mo->method(m);
        if (method.methodType() == QMetaMethod::Signal && method.name() == wanted &&
            mo->indexOfClassInfo(kPrefix + wanted) >= 0)
            return method;
    }
    throw notSupported(name);
}

QVariant Dispatch::get(const QObject* control, const QString& name)
{
    // Only properties are read here; a method name raises 438.
    return findProperty(control, name).read(control);
}

QVariant Dispatch::get(const QObject* control, int dispId)
{
    return get(control, nameOf(control, dispId));
}

void Dispatch::set(QObject* control, const QString& name, const QVariant& value)
{
    const QMetaProperty property = findProperty(control, name);
    // A read-only property is refused as a type mismatch (13), not as an unknown member.
    if (!property.isWritable())
        throw Failure(kTypeMismatch, QStringLiteral("Type mismatch: %1").arg(name));
    // Conversion runs before the write, so a value that cannot be taken throws and leaves the
    // property unchanged.
    property.write(control, convertTo(control, name, value, property.metaType()));
}

void Dispatch::set(QObject* control, int dispId, const QVariant& value)
{
    set(control, nameOf(control, dispId), value);
}

QVariant Dispatch::call(QObject* control, const QString& name, const QVariantList& args)
{
    // QMetaMethod::invoke takes at most ten arguments.
    if (args.size() > 10)
        throw notSupported(name);
    const QMetaObject* mo = control->metaObject();
    const QByteArray wanted = name.toLatin1();
    // Searching from the highest index finds a subclass's method before a base class's one of the
    // same name and arity. Overloads are told apart only by parameter count.
    for (int m = mo->methodCount() - 1; m >= 0; --m) {
        const QMetaMethod method = mo->method(m);
        if (method.name() != wanted || method.parameterCount() != args.size())
            continue;
        // Converted values live in this copy until invoke returns, because the generic arguments
        // only point at their data.
        QVariantList values = args;
        std::array<QGenericArgument, 10> generic{};
        for (int i = 0; i < int(values.size()); ++i) {
            const QMetaType type = method.parameterMetaType(i);
            if (type.id() != QMetaType::QVariant)
                values[i] = convertTo(control, name, values[i], type);
            // QVariant parameters receive the caller's value unconverted.
            generic[i] = type.id() == QMetaType::QVariant ? QGenericArgument("QVariant", &args[i])
                                                          : QGenericArgument(type.name(), values[i].constData());
        }
        QVariant result;
        bool ok;
        if (method.returnMetaType().id() == QMetaType::Void) {
            ok = method.invoke(control, Qt::DirectConnection, generic[0], generic[1], generic[2], generic[3],
                               generic[4], generic[5], generic[6], generic[7], generic[8], generic[9]);
        } else {
            // Built with the return type so invoke has storage of the right type to write into. A
            // void method returns an invalid QVariant.
            result = QVariant(method.returnMetaType());
            ok = method.invoke(control, Qt::DirectConnection,
                               QGenericReturnArgument(method.returnMetaType().name(), result.data()), generic[0],
                               generic[1], generic[2], generic[3], generic[4], generic[5], generic[6], generic[7],
                               generic[8], generic[9]);
        }
        // A failed invoke is reported as 438, the same as a method that does not match.
        if (!ok)
            throw notSupported(name);
        return result;
    }
    throw notSupported(name);
}

QVariant Dispatch::call(QObject* control, int dispId, const QVariantList& args)
{
    return call(control, nameOf(control, dispId), args);
}
