#pragma once
#include <QString>

// The named texts of the language file, filled at start-up by the language loader;
// empty when the file gives no text for them.
namespace bVAR {
extern QString Attenzione;      // title of several message boxes
extern QString AddDestinatario; // no recipient is ticked
extern QString MailingOpen;     // title of the dialog that opens another database
extern QString MailingSalva;    // title of the dialog that saves a copy of the database
// Labels of the recipient fields: grid headers and the recipient form's captions.
extern QString xxxRagioneSociale;
extern QString xxxNome;
extern QString xxxPIva;
extern QString xxxIndirizzo;
extern QString xxxCAP;
extern QString xxxLocalita;
extern QString xxxProvincia;
extern QString xxxTelefono;
extern QString xxxFax;
extern QString xxxCampo1;
extern QString xxxCampo2;
extern QString xxxCampo3;
extern QString xxxCampo4;
extern QString xxxCampo5;
extern QString xxxCampo6;
extern QString xxxCampo7;
extern QString xxxCampo8;
extern QString xxxCampo9;
extern QString varModDestinatario; // title of the recipient form for an existing recipient
extern QString varAddDestinatario; // title of the recipient form for a new recipient
}
