#pragma once
#include <QString>
#include <QStringList>

// The named texts: program-wide words read by code (message texts, titles, field
// labels, the unit word of the sending window's lists). Each starts empty and is
// filled once at start-up by the language loader from the key "bVAR." + its name;
// nothing else writes them.
namespace bVAR {
extern QString Attenzione;
extern QString Lingua;
extern QString ChangeLang01;
extern QString ImpossibileContinuare;
extern QString accNomeVisual;
extern QString accEmailCorretta;
extern QString accServerSMTP;
extern QString accPort;
extern QString accAutenticazione;
extern QString goSecondi;
extern QString AddDestinatario;
extern QString goApriEmail;
extern QString FileAssistenza;
extern QString MailingSalva;
extern QString MailingOpen;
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
extern QString varModDestinatario;
extern QString varAddDestinatario;

// The 18 field labels in their order: grid columns 5 to 22, the recipient form's items.
QStringList FieldLabels();
}
