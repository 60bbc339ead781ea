/*
 * Refills m_entries from the vCard file, one entry per card.
 */
#include "AddressBookFile.h"

#include "VCardContacts.h"

bool AddressBookFile::open(QString* reason)
{
    m_entries.clear();
    return VCardContacts::readFile(m_path, &VCardContacts::fromAddressBookCard, m_entries, reason);
}
