#include "ProgramFolder.h"

#include <QCoreApplication>

QString ProgramFolder::path()
{
    const QString home = qEnvironmentVariable("CORVENA_HOME");
    QString folder = home.isEmpty() ? QCoreApplication::applicationDirPath() : home;
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}
