/*
 * Runs the program's start. It sets up the look and the error log, then reads which recipient
 * database to use. Then it creates the main window and shows it, with a splash shown over it and
 * closed at the end. Most steps are guarded, so a failure is logged and the next step still runs.
 * Only a ProgramEnd reaching Main stops the start, clears the busy pointer and closes every
 * window.
 */
#include "bMain.h"

#include "DesignedFonts.h"
#include "FoundationLog.h"
#include "Guard.h"
#include "Pointer.h"
#include "ProgramEnd.h"
#include "QtStandardTexts.h"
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
    // An empty file leaves DatabasePath as it was, which is empty unless something set it earlier.
    if (lines.isEmpty())
        return;
    // With two or more lines the second names the database, otherwise the only one does; a single
    // line "XXX" gives DataPath + "data.db".
    QString text = lines.size() > 1 ? lines.at(1) : lines.at(0);
    if (text == u"XXX")
        text = bImpostazioni::DataPath() + QStringLiteral("data.db");
    bGlobal::DatabasePath = text;
}
}

bool bMain::Main()
{
    // The style and its palette are set before any window exists, so every window is built with
    // them.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(QApplication::style()->standardPalette());
    DesignedFonts::install();
    QtStandardTexts::install(QLocale::system());
    bError::StartErrorLog();
    if (!WindowRegistry::hasFactory(kMainWindow))
        return false; // a program without its main window has nothing to run
    try {
        Guard::discardFailure(CORVENA_FOUNDATION, "setting the busy pointer", [] { Pointer::setBusy(true); });
        Guard::discardFailure(CORVENA_FOUNDATION, "reading pathDBase.imp", readDatabasePath);
        // The prefix is set before UseDatabase because that call joins the prefix and the path as
        // they stand at that moment.
        bGlobal::ProviderPrefix = bGlobal::ProviderText;
        bGlobal::UseDatabase(bGlobal::DatabasePath);
        Guard::discardFailure(CORVENA_FOUNDATION, "loading the main window and setting its caption",
                              bImpostazioni::UpdateMainCaption);
        Guard::discardFailure(CORVENA_FOUNDATION, "showing the splash", [] {
            if (QWidget* splash = WindowRegistry::touch(kSplash)) {
                splash->show();
                bFunctions::CenterOnTop(splash);
            }
        });
        Guard::discardFailure(CORVENA_FOUNDATION, "showing the main window", [] {
            if (QWidget* main = WindowRegistry::touch(kMainWindow))
                main->show();
        });
        Guard::discardFailure(CORVENA_FOUNDATION, "setting the main caption", bImpostazioni::UpdateMainCaption);
        Guard::discardFailure(CORVENA_FOUNDATION, "closing the splash", [] { WindowRegistry::close(kSplash); });
        Pointer::setBusy(false);
    } catch (const ProgramEnd&) {
        Pointer::setBusy(false);
        WindowRegistry::closeAll();
        return false;
    }
    return true;
}
