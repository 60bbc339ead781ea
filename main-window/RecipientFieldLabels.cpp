#include "RecipientFieldLabels.h"

#include "RecipientRecord.h"
#include "bVAR.h"

QString RecipientFieldLabels::of(int field)
{
    if (field < 0 || field >= RecipientRecord::TextCount)
        return {};
    if (field == RecipientRecord::Email)
        return QStringLiteral("Email");
    // The named labels follow the record's order, without the e-mail address.
    return bVAR::FieldLabels().at(field < RecipientRecord::Email ? field : field - 1);
}
