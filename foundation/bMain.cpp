#include "bMain.h"

#include "Guard.h"
#include "Pointer.h"
#include "ProgramEnd.h"
#include "TextFile.h"
#include "WindowCatalogue.h"
#include "WindowRegistry.h"
#include "bError.h"
#include "bFunctions.h"
#include "bGlobal.h"
#include "bImpostazioni.h"
#include "frmMain.h"
#include "frmSplash.h"

#include <QApplication>
#include <QStyle>

namespace {
void readDatabasePath()
{
    const QStringList lines = TextFile::readLines(bImpostazioni::DataPath() + QStringLiteral("pathDBase.imp"));
    if (lines.isEmpty())
        return;
    QString text = lines.size() > 1 ? lines.at(1) : lines.at(0);
    if (text == u"XXX")
        text = bImpostazioni::DataPath() + QStringLiteral("data.db");
    bGlobal::DatabasePath = text;
}
}

bool bMain::Main()
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(QApplication::style()->standardPalette());
    WindowCatalogue::registerAll();
    bError::StartErrorLog();
    try {
        Guard::skip([] { Pointer::setBusy(true); });
        Guard::skip(readDatabasePath);
        bGlobal::ProviderPrefix = bGlobal::ProviderText;
        bGlobal::UseDatabase(bGlobal::DatabasePath);
        Guard::skip(bImpostazioni::UpdateMainCaption);
        Guard::skip([] {
            auto* splash = WindowRegistry::get<frmSplash>();
            splash->show();
            bFunctions::CenterOnTop(splash);
        });
        Guard::skip([] { WindowRegistry::get<frmMain>()->show(); });
        Guard::skip(bImpostazioni::UpdateMainCaption);
        Guard::skip([] { WindowRegistry::close(frmSplash::staticMetaObject.className()); });
        Pointer::setBusy(false);
    } catch (const ProgramEnd&) {
        Pointer::setBusy(false);
        WindowRegistry::closeAll();
        return false;
    }
    return true;
}
