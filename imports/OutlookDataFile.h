#pragma once
#include "ContactSource.h"

// Outlook's contacts: an Outlook data file (.pst) whose contact folders Debian's
// readpst writes out as vCards, or a vCard file exported from Outlook. readpst
// runs as a child process with an argument list, a time limit and a private
// temporary folder removed afterwards, so a damaged file cannot bring the program
// down; the window keeps handling events while it runs.
class OutlookDataFile : public ContactSource {
public:
    using ContactSource::ContactSource;
    bool open(QString* reason) override;

    void setTimeLimit(int milliseconds) { m_timeLimit = milliseconds; }

private:
    bool extract(const QString& folder, QString* reason) const;

    int m_timeLimit = 300000;
};
