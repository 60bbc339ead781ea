#pragma once
#include "ControlRegistry.h"
#include "Dispatch.h"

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

// The surface as the control shows it.
inline QImage surface(QWidget* control)
{
    return control->grab().toImage().convertToFormat(QImage::Format_RGB32);
}
}
