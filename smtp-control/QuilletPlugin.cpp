#include "QuilletPlugin.h"

QWidget* QuilletPlugin::create(const QString&, QWidget*)
{
    return nullptr;
}
