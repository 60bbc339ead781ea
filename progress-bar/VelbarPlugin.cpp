#include "VelbarPlugin.h"

QWidget* VelbarPlugin::create(const QString&, QWidget*)
{
    return nullptr;
}
