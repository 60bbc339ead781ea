#include "WindowCatalogue.h"

#include "ContactImport.h"
#include "DockingLanguageTarget.h"
#include "GridLanguageTarget.h"
#include "LanguageResolver.h"
#include "MainDispatcher.h"
#include "WindowRegistry.h"
#include "frmAccount.h"
#include "frmDestinatario.h"
#include "frmEditor.h"
#include "frmImpDB.h"
#include "frmImpTXT.h"
#include "frmInfoSu.h"
#include "frmInvia.h"
#include "frmMain.h"
#include "frmPropBody.h"
#include "frmScelta.h"
#include "frmSplash.h"

void WindowCatalogue::registerAll()
{
    // One line per window.
    WindowRegistry::add<frmMain>();
    WindowRegistry::add<frmSplash>();
    WindowRegistry::add<frmInfoSu>();
    WindowRegistry::add<frmDestinatario>();
    WindowRegistry::add<frmAccount>();
    WindowRegistry::add<frmScelta>();
    WindowRegistry::add<frmImpDB>();
    WindowRegistry::add<frmImpTXT>();
    WindowRegistry::add<frmEditor>();
    WindowRegistry::add<frmPropBody>();
    WindowRegistry::add<frmInvia>();

    LanguageResolver::setDockingResolver(&DockingLanguageTarget::resolve);
    LanguageResolver::setGridResolver(&GridLanguageTarget::resolve);
    MainDispatcher::setContactImports(&ContactImport::FromAddressBook, &ContactImport::FromOutlook);
}
