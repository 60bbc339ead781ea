#include "Dispatch.h"

#include "Failure.h"

#include <QMetaClassInfo>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QObject>
#include <array>

namespace {
constexpr int kTypeMismatch = 13;
constexpr int kNotSupported = 438;
const char kPrefix[] = "dispid:";

Failure notSupported(const QString& member)
{
    return Failure(kNotSupported, QStringLiteral("Object doesn't support this property or method: %1").arg(member));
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
    return QByteArray(mo->classInfo(index).value()).toInt();
}

QString Dispatch::nameOf(const QObject* control, int dispId)
{
    const QMetaObject* mo = control->metaObject();
    const QByteArray id = QByteArray::number(dispId);
    for (int i = 0; i < mo->classInfoCount(); ++i) {
        const QMetaClassInfo info = mo->classInfo(i);
        const QByteArray name(info.name());
        if (name.startsWith(kPrefix) && id == info.value())
            return QString::fromLatin1(name.mid(int(sizeof(kPrefix)) - 1));
    }
    throw notSupported(QString::number(dispId));
}

QVariant Dispatch::get(const QObject* control, const QString& name)
{
    return findProperty(control, name).read(control);
}

QVariant Dispatch::get(const QObject* control, int dispId)
{
    return get(control, nameOf(control, dispId));
}

void Dispatch::set(QObject* control, const QString& name, const QVariant& value)
{
    const QMetaProperty property = findProperty(control, name);
    QVariant converted = value;
    if (!property.isWritable() ||
        (converted.metaType() != property.metaType() && !converted.convert(property.metaType())))
        throw Failure(kTypeMismatch, QStringLiteral("Type mismatch: %1").arg(name));
    property.write(control, converted);
}

void Dispatch::set(QObject* control, int dispId, const QVariant& value)
{
    set(control, nameOf(control, dispId), value);
}

QVariant Dispatch::call(QObject* control, const QString& name, const QVariantList& args)
{
    if (args.size() > 10)
        throw notSupported(name);
    const QMetaObject* mo = control->metaObject();
    const QByteArray wanted = name.toLatin1();
    for (int m = mo->methodCount() - 1; m >= 0; --m) {
        const QMetaMethod method = mo->method(m);
        if (method.name() != wanted || method.parameterCount() != args.size())
            continue;
        QVariantList values = args;
        std::array<QGenericArgument, 10> generic{};
        for (int i = 0; i < int(values.size()); ++i) {
            const QMetaType type = method.parameterMetaType(i);
            if (type.id() != QMetaType::QVariant && values[i].metaType() != type && !values[i].convert(type))
                throw Failure(kTypeMismatch, QStringLiteral("Type mismatch: %1").arg(name));
            generic[i] = type.id() == QMetaType::QVariant ? QGenericArgument("QVariant", &args[i])
                                                          : QGenericArgument(type.name(), values[i].constData());
        }
        QVariant result;
        bool ok;
        if (method.returnMetaType().id() == QMetaType::Void) {
            ok = method.invoke(control, Qt::DirectConnection, generic[0], generic[1], generic[2], generic[3],
                               generic[4], generic[5], generic[6], generic[7], generic[8], generic[9]);
        } else {
            result = QVariant(method.returnMetaType());
            ok = method.invoke(control, Qt::DirectConnection,
                               QGenericReturnArgument(method.returnMetaType().name(), result.data()), generic[0],
                               generic[1], generic[2], generic[3], generic[4], generic[5], generic[6], generic[7],
                               generic[8], generic[9]);
        }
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
