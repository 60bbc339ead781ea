#include "bError.h"

#include "FoundationLog.h"
#include "Guard.h"
#include "TextFile.h"
#include "bImpostazioni.h"

#include <QDateTime>

// Starts the error log by writing Error.txt in the program folder with a single timestamped start
// line; any failure of the write is handed to Guard::discardFailure under the foundation log
// category.
void bError::StartErrorLog()
{
    Guard::discardFailure(CORVENA_FOUNDATION, "writing the start line of Error.txt", [] {
        // The general date form of the start line: "22/01/2007 20.04.46".
        const QString now = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH.mm.ss"));
        TextFile::writeLines(bImpostazioni::AppPath() + QStringLiteral("Error.txt"),
                             {QStringLiteral("Inizio applicazione: ") + now});
    });
}
