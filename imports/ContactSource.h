#pragma once
#include "ContactEntry.h"

#include <QString>

// A contact store as the contact imports read it: opened, counted, read entry by
// entry, closed.
class ContactSource {
public:
    virtual ~ContactSource() = default;
    // False with a reason for the user when the store cannot be read.
    virtual bool open(QString* reason) = 0;
    virtual int count() const = 0;
    // Entry i, 0 <= i < count().
    virtual ContactEntry entry(int i) const = 0;
    virtual void close() = 0;
};
