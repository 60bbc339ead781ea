/*
 * Defines Attenzione, AddDestinatario, MailingOpen and MailingSalva as empty strings.
 */
#include "bVAR.h"

QString bVAR::Attenzione;
QString bVAR::AddDestinatario;
QString bVAR::MailingOpen;
QString bVAR::MailingSalva;
