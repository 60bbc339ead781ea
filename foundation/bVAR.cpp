#include "bVAR.h"

#include <QStringList>

namespace bVAR {
QString Attenzione;
QString Lingua;
QString ChangeLang01;
QString ImpossibileContinuare;
QString accNomeVisual;
QString accEmailCorretta;
QString accServerSMTP;
QString accPort;
QString accAutenticazione;
QString goSecondi;
QString AddDestinatario;
QString goApriEmail;
QString FileAssistenza;
QString MailingSalva;
QString MailingOpen;
QString xxxRagioneSociale;
QString xxxNome;
QString xxxPIva;
QString xxxIndirizzo;
QString xxxCAP;
QString xxxLocalita;
QString xxxProvincia;
QString xxxTelefono;
QString xxxFax;
QString xxxCampo1;
QString xxxCampo2;
QString xxxCampo3;
QString xxxCampo4;
QString xxxCampo5;
QString xxxCampo6;
QString xxxCampo7;
QString xxxCampo8;
QString xxxCampo9;
QString varModDestinatario;
QString varAddDestinatario;

QStringList FieldLabels()
{
    return {xxxRagioneSociale, xxxNome, xxxPIva, xxxIndirizzo, xxxCAP, xxxLocalita, xxxProvincia,
            xxxTelefono, xxxFax, xxxCampo1, xxxCampo2, xxxCampo3, xxxCampo4, xxxCampo5,
            xxxCampo6, xxxCampo7, xxxCampo8, xxxCampo9};
}
}
