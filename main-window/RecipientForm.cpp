#include "RecipientForm.h"

#include "RecipientStore.h"
#include "bFunctions.h"

const std::array<RecipientForm::TextItem, RecipientRecord::TextCount>& RecipientForm::textItems()
{
    using F = RecipientRecord::Field;
    static const std::array<TextItem, RecipientRecord::TextCount> items = {{
        {"Email", "Email", F::Email, "Specifica l'Email del destinatario (max 255 caratteri)"},
        {"RagioneSociale", "Ragione sociale", F::Rgs,
         "Indicare la ragione sociale del destinatario (max 70 caratteri)"},
        {"Nome", "Nome", F::Nom, "Indicare nome e/o cognome del destinatario (max 70 caratteri)"},
        {"PIvaoCodFisc", "P.Iva o Cod.Fisc.", F::Piva,
         "Inserire la Partita IVA o il Codice fiscale del destinatario (max 15 caratteri)"},
        {"Indirizzo", "Indirizzo", F::Ind, "Indicare l'indirizzo del destinatario (max 255 caratteri)"},
        {"CAP", "CAP", F::Cap, "Codice avviamento postale (max 10 caratteri)"},
        {"Localit", "Località", F::Loc, "Inserire la Località del destinatario (max 70 caratteri)"},
        {"Provincia", "Provincia", F::Prov, "Sigla della provincia (max 2 caratteri)"},
        {"Telefono", "Telefono", F::Tel, "Telefono (max 15 caratteri)"},
        {"Fax", "Fax", F::Fax, "Fax (max 15 caratteri)"},
        {"Campo1", "Campo1", F::Campo1 + 0, "Campo libero 1 (max 255 caratteri)"},
        {"Campo2", "Campo2", F::Campo1 + 1, "Campo libero 2 (max 255 caratteri)"},
        {"Campo3", "Campo3", F::Campo1 + 2, "Campo libero 3 (max 255 caratteri)"},
        {"Campo4", "Campo4", F::Campo1 + 3, "Campo libero 4 (max 255 caratteri)"},
        {"Campo5", "Campo5", F::Campo1 + 4, "Campo libero 5 (max 255 caratteri)"},
        {"Campo6", "Campo6", F::Campo1 + 5, "Campo libero 6 (max 255 caratteri)"},
        {"Campo7", "Campo7", F::Campo1 + 6, "Campo libero 7 (max 255 caratteri)"},
        {"Campo8", "Campo8", F::Campo1 + 7, "Campo libero 8 (max 255 caratteri)"},
        {"Campo9", "Campo9", F::Campo1 + 8, "Campo libero 9 (max 255 caratteri)"},
    }};
    return items;
}

QString RecipientForm::cut(const QString& value, int length)
{
    if (value.size() <= length)
        return value;
    qsizetype end = length;
    // A character outside the basic plane is two units: it goes whole or not at all.
    if (end > 0 && value.at(end - 1).isHighSurrogate())
        --end;
    return value.left(end);
}

bool RecipientForm::NormalizeAndValidate(Values& values)
{
    for (int field = 0; field < RecipientRecord::TextCount; ++field) {
        std::optional<QString>& value = values[size_t(field)];
        if (value)
            *value = cut(*value, RecipientRecord::TextColumns[size_t(field)].length);
    }
    const std::optional<QString>& email = values[RecipientRecord::Email];
    return email && bFunctions::IsValidEmail(*email);
}

bool RecipientForm::sendFlag(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return false;
    const QString text = value.typeId() == QMetaType::Bool ? (value.toBool() ? QStringLiteral("True")
                                                                              : QStringLiteral("False"))
                                                           : value.toString();
    return text == u"Vero" || text == u"True" || text == u"Verdad";
}

RecipientRecord RecipientForm::record(const Values& values, bool sel, qint64 groupId, qint64 recipientId)
{
    RecipientRecord record;
    record.id = recipientId;
    record.idGrp = groupId;
    record.sel = sel;
    for (int field = 0; field < RecipientRecord::TextCount; ++field)
        record.text[size_t(field)] = values[size_t(field)].value_or(QStringLiteral(""));
    return record;
}

qint64 RecipientForm::save(int editMode, const RecipientRecord& record)
{
    if (editMode == 1) {
        RecipientStore::updateRecipient(record);
        return record.id;
    }
    return RecipientStore::insertRecipient(record);
}
