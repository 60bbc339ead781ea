#pragma once
#include "ContactSource.h"

#include <QList>

// The address book: a vCard file exported by a desktop address book or a phone.
class AddressBookFile : public ContactSource {
public:
    explicit AddressBookFile(QString path);
    bool open(QString* reason) override;
    int count() const override { return int(m_entries.size()); }
    ContactEntry entry(int i) const override { return m_entries.at(i); }
    void close() override { m_entries.clear(); }

private:
    QString m_path;
    QList<ContactEntry> m_entries;
};
