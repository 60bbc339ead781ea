#pragma once
#include <QString>

// The eight values that the address-book and Outlook imports take from one
// contact, named by the recipient column each one fills.
struct ContactEntry {
    QString email;
    QString nom;
    QString rgs;
    QString ind;
    QString cap;
    QString loc;
    QString tel;
    QString fax;
};
