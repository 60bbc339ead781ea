#pragma once
#include "ContactSource.h"

// The address book: a vCard file exported by a desktop address book or a phone.
class AddressBookFile : public ContactSource {
public:
    using ContactSource::ContactSource;
    bool open(QString* reason) override;
};
