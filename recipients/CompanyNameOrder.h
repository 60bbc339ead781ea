#pragma once
#include "GroupRecord.h"
#include "RecipientRecord.h"

#include <QList>
#include <QString>

// The order in which names are shown, a group's recipients by company name and
// the groups of the tree by name: letters compared without regard to case and
// accents (as a person reads the list), a missing name first, equal names by id.
namespace CompanyNameOrder {
// The text under which a name sorts.
QString key(const QString& name);
void sort(QList<RecipientRecord>& rows);
void sort(QList<GroupRecord>& groups);
}
