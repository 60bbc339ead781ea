#include "RecipientFieldLabels.h"

#include "RecipientRecord.h"
#include "bVAR.h"

#include <array>

QString RecipientFieldLabels::of(int field)
{
    static const std::array<const QString*, RecipientRecord::TextCount> labels = {
        &bVAR::xxxRagioneSociale, &bVAR::xxxNome,   &bVAR::xxxPIva,   &bVAR::xxxIndirizzo, &bVAR::xxxCAP,
        &bVAR::xxxLocalita,       &bVAR::xxxProvincia, &bVAR::xxxTelefono, &bVAR::xxxFax,   nullptr,
        &bVAR::xxxCampo1,         &bVAR::xxxCampo2, &bVAR::xxxCampo3, &bVAR::xxxCampo4,    &bVAR::xxxCampo5,
        &bVAR::xxxCampo6,         &bVAR::xxxCampo7, &bVAR::xxxCampo8, &bVAR::xxxCampo9,
    };
    if (field < 0 || field >= RecipientRecord::TextCount)
        return {};
    if (field == RecipientRecord::Email)
        return QStringLiteral("Email");
    return *labels[size_t(field)];
}
