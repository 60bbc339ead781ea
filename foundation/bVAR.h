#pragma once
#include <QString>

// The named texts of the language file, filled at start-up by the language loader;
// empty when the file gives no text for them.
namespace bVAR {
extern QString Attenzione;      // title of several message boxes
extern QString AddDestinatario; // no recipient is ticked
extern QString MailingOpen;     // title of the dialog that opens another database
extern QString MailingSalva;    // title of the dialog that saves a copy of the database
}
