#include "frmMain.h"

#include "Guard.h"
#include "WindowRegistry.h"
#include "bFunctions.h"
#include "bImpostazioni.h"
#include "frmSplash.h"

#include <QCloseEvent>
#include <QCoreApplication>

frmMain::frmMain()
{
    resize(800, 600);
}

void frmMain::load()
{
    bFunctions::CenterOnTop(WindowRegistry::get<frmSplash>());
    bImpostazioni::LoadFormPlacement(this);
    bImpostazioni::UpdateMainCaption();
    WindowRegistry::close(frmSplash::staticMetaObject.className());
}

void frmMain::closeEvent(QCloseEvent* event)
{
    Guard::handler([this] { bImpostazioni::SaveFormPlacement(this); });
    event->accept();
    QCoreApplication::exit(0);
}
