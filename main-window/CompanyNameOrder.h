#pragma once
#include "RecipientRecord.h"

#include <QList>
#include <QString>

// The order in which a group's recipients are shown: by company name, letters
// compared without regard to case and accents (as a person reads the list), a
// missing name first, equal names by id.
namespace CompanyNameOrder {
// The text under which a name sorts.
QString key(const QString& name);
void sort(QList<RecipientRecord>& rows);
}
