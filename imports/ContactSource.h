#pragma once
#include "ContactEntry.h"

#include <QList>
#include <QString>

// A contact store as the contact imports read it, a file at a path: opened (which
// reads every entry into memory), counted, read entry by entry, closed.
class ContactSource {
public:
    explicit ContactSource(QString path) : m_path(std::move(path)) {}
    virtual ~ContactSource() = default;
    // False with a reason for the user when the store cannot be read.
    virtual bool open(QString* reason) = 0;
    int count() const { return int(m_entries.size()); }
    // Entry i, 0 <= i < count().
    ContactEntry entry(int i) const { return m_entries.at(i); }
    void close() { m_entries.clear(); }

protected:
    QString m_path;
    QList<ContactEntry> m_entries;
};
