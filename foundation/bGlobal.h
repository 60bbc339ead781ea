#pragma once
#include <QString>

// The recipient database in use, alive for the whole run.
namespace bGlobal {
inline const QString ProviderText = QStringLiteral("Provider = SQLite; Data Source = ");
extern QString ProviderPrefix;
extern QString DatabasePath;
extern QString DbConnectionString;

// Makes a file the database in use: DatabasePath is the path and
// DbConnectionString is ProviderPrefix followed directly by it.
void UseDatabase(const QString& path);
}
