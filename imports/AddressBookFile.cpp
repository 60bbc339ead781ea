#include "AddressBookFile.h"

#include "VCardContacts.h"

AddressBookFile::AddressBookFile(QString path)
    : m_path(std::move(path))
{
}

bool AddressBookFile::open(QString* reason)
{
    m_entries.clear();
    return VCardContacts::readFile(m_path, &VCardContacts::fromAddressBookCard, m_entries, reason);
}
