/*
 * Creates a ProbeControl only for the id ProbeLib.Probe; any other id yields null.
 */
#include "ProbePlugin.h"

#include "ProbeControl.h"

QWidget* ProbePlugin::create(const QString& progId, QWidget* parent)
{
    return progId == u"ProbeLib.Probe" ? new ProbeControl(parent) : nullptr;
}
