#include "WindowCatalogue.h"

#include "DockingLanguageTarget.h"
#include "GridLanguageTarget.h"
#include "LanguageResolver.h"
#include "WindowRegistry.h"
#include "frmDestinatario.h"
#include "frmEditor.h"
#include "frmInfoSu.h"
#include "frmMain.h"
#include "frmPropBody.h"
#include "frmSplash.h"

void WindowCatalogue::registerAll()
{
    // One line per window.
    WindowRegistry::add<frmMain>();
    WindowRegistry::add<frmSplash>();
    WindowRegistry::add<frmInfoSu>();
    WindowRegistry::add<frmDestinatario>();
    WindowRegistry::add<frmEditor>();
    WindowRegistry::add<frmPropBody>();

    LanguageResolver::setDockingResolver(&DockingLanguageTarget::resolve);
    LanguageResolver::setGridResolver(&GridLanguageTarget::resolve);
}
