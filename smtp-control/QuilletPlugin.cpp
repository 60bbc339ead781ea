/*
 * Builds a Quillet with its defaults for one program ID; others get null.
 */
#include "QuilletPlugin.h"

#include "Quillet.h"

QWidget* QuilletPlugin::create(const QString& progId, QWidget* parent)
{
    if (progId != u"QuilletLib.Quillet")
        return nullptr;
    auto* control = new Quillet(parent);
    control->InitProperties();
    return control;
}
