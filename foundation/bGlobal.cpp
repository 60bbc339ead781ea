/*
 * Records the database file in use and derives its connection string.
 */
#include "bGlobal.h"

QString bGlobal::ProviderPrefix;
QString bGlobal::DatabasePath;
QString bGlobal::DbConnectionString;

void bGlobal::UseDatabase(const QString& path)
{
    DatabasePath = path;
    DbConnectionString = ProviderPrefix + DatabasePath;
}
