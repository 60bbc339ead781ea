/*
 * Registers the three windows that can be reached by name and connects the docking-frame language
 * keys to DockingLanguageTarget::resolve; this has to run before any such key is resolved.
 */
#include "WindowCatalogue.h"

#include "DockingLanguageTarget.h"
#include "LanguageResolver.h"
#include "WindowRegistry.h"
#include "frmInfoSu.h"
#include "frmMain.h"
#include "frmSplash.h"

void WindowCatalogue::registerAll()
{
    WindowRegistry::add<frmMain>();
    WindowRegistry::add<frmSplash>();
    WindowRegistry::add<frmInfoSu>();

    LanguageResolver::setDockingResolver(&DockingLanguageTarget::resolve);
}
