#include "bMain.h"

#include "Guard.h"
#include "Pointer.h"
#include "ProgramEnd.h"
#include "TextFile.h"
#include "WindowRegistry.h"
#include "bError.h"
#include "bFunctions.h"
#include "bGlobal.h"
#include "bImpostazioni.h"

#include <QApplication>
#include <QStyle>

namespace {
// The windows of the start, known here by their names only: the program registers
// them before the start procedure runs.
const QString kMainWindow = QStringLiteral("frmMain");
const QString kSplash = QStringLiteral("frmSplash");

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
    bError::StartErrorLog();
    if (!WindowRegistry::hasFactory(kMainWindow))
        return false; // a program without its main window has nothing to run
    try {
        Guard::skip([] { Pointer::setBusy(true); });
        Guard::skip(readDatabasePath);
        bGlobal::ProviderPrefix = bGlobal::ProviderText;
        bGlobal::UseDatabase(bGlobal::DatabasePath);
        Guard::skip(bImpostazioni::UpdateMainCaption);
        Guard::skip([] {
            if (QWidget* splash = WindowRegistry::touch(kSplash)) {
                splash->show();
                bFunctions::CenterOnTop(splash);
            }
        });
        Guard::skip([] {
            if (QWidget* main = WindowRegistry::touch(kMainWindow))
                main->show();
        });
        Guard::skip(bImpostazioni::UpdateMainCaption);
        Guard::skip([] { WindowRegistry::close(kSplash); });
        Pointer::setBusy(false);
    } catch (const ProgramEnd&) {
        Pointer::setBusy(false);
        WindowRegistry::closeAll();
        return false;
    }
    return true;
}
