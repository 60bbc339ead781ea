#pragma once
#include "ContactSource.h"

#include <QList>

// Outlook's contacts: an Outlook data file (.pst) whose contact folders Debian's
// readpst writes out as vCards, or a vCard file exported from Outlook. readpst
// runs as a child process with an argument list, a time limit and a private
// temporary folder removed afterwards, so a damaged file cannot bring the program
// down; the window keeps handling events while it runs.
class OutlookDataFile : public ContactSource {
public:
    explicit OutlookDataFile(QString path);
    bool open(QString* reason) override;
    int count() const override { return int(m_entries.size()); }
    ContactEntry entry(int i) const override { return m_entries.at(i); }
    void close() override { m_entries.clear(); }

    void setTimeLimit(int milliseconds) { m_timeLimit = milliseconds; }

private:
    bool extract(const QString& folder, QString* reason) const;

    QString m_path;
    QList<ContactEntry> m_entries;
    int m_timeLimit = 300000;
};
