#pragma once
#include "ControlRegistry.h"
#include "Dispatch.h"
#include "PersistentControl.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <memory>

// What a host does with a progress bar in the tests: creates it by its ProgID from
// the built control libraries, sets and reads properties by name, looks at its surface.
namespace VelbarHost {
inline const ControlRegistry& registry()
{
    static const ControlRegistry controls(qEnvironmentVariable("CORVENA_BUILD_DIR") + QStringLiteral("/controls"));
    return controls;
}

inline std::unique_ptr<QWidget> create(QWidget* parent = nullptr)
{
    return std::unique_ptr<QWidget>(registry().create(QStringLiteral("VelbarLib.Velbar"), parent));
}

inline void set(QWidget* control, const char* name, const QVariant& value)
{
    Dispatch::set(control, QString::fromLatin1(name), value);
}

inline QVariant get(const QWidget* control, const char* name)
{
    return Dispatch::get(control, QString::fromLatin1(name));
}

// The entries the control stores: those that differ from their defaults.
inline QVariantMap written(QWidget* control)
{
    PropertyBag bag;
    qobject_cast<PersistentControl*>(control)->WriteProperties(bag);
    return bag.values();
}

// Gives the control stored entries as a host does when it creates it from its definition.
inline bool read(QWidget* control, const QVariantMap& values)
{
    PersistentControl::ReadFailure failure;
    return qobject_cast<PersistentControl*>(control)->ReadProperties(PropertyBag(values), failure);
}

// The surface as the control shows it.
inline QImage surface(QWidget* control)
{
    return control->grab().toImage().convertToFormat(QImage::Format_RGB32);
}
}
