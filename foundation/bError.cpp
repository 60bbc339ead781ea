#include "bError.h"

#include "Guard.h"
#include "TextFile.h"
#include "bImpostazioni.h"

#include <QDateTime>
#include <QLocale>

void bError::StartErrorLog()
{
    Guard::skip([] {
        const QString now = QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
        TextFile::writeLines(bImpostazioni::AppPath() + QStringLiteral("Error.txt"),
                             {QStringLiteral("Inizio applicazione: ") + now});
    });
}
