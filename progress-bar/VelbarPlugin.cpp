/*
 * Makes a Velbar for the prog id "VelbarLib.Velbar" and nothing for any other.
 */
#include "VelbarPlugin.h"

#include "Velbar.h"

QWidget* VelbarPlugin::create(const QString& progId, QWidget* parent)
{
    if (progId != QLatin1String("VelbarLib.Velbar"))
        return nullptr;
    return new Velbar(parent);
}
