#pragma once
#include "ContactEntry.h"

#include <QList>
#include <QString>

class VCard;

// What the two contact imports read from a vCard. A telephone number given as a
// tel: address (vCard 4.0) is taken as the number it names: without its scheme
// and its parameters (an extension is dropped), percent-decoded.
namespace VCardContacts {
using Mapping = ContactEntry (*)(const VCard&);

// Address book: the preferred EMAIL (else the first), FN, the first component of
// ORG, street, postal code and city of the home ADR, a work voice TEL, a work fax
// TEL.
ContactEntry fromAddressBookCard(const VCard& card);
// Outlook: the first EMAIL, the first component of ORG, "Surname, First" from N,
// the business address from the work LABEL (else the work ADR's parts, one a
// line), postal code and city of the work ADR, a work voice TEL, a work fax TEL.
ContactEntry fromOutlookCard(const VCard& card);

// Whether the path names a regular file (never a folder, a device or a pipe,
// whose opening could block); the reason for the user otherwise.
bool isRegularFile(const QString& path, QString* reason);
// Reads every card of a vCard file through the mapping and appends the entries.
// False with the reason when the file cannot be read or holds no card.
bool readFile(const QString& path, Mapping mapping, QList<ContactEntry>& entries, QString* reason);
}
