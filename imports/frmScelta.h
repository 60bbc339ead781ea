#pragma once
#include "ImportDialog.h"

class QLabel;

// The destination choice of the address-book and Outlook imports. The caller
// shows it with showOver, then reads Cancelled, AddToSelectedGroup and, for a new
// group, txtCartella (destination() gives both). cmdOK and cmdAnnulla hide it; the
// option, the typed name and both results stay as they were for the next showing,
// also after a cancel.
class frmScelta : public ImportDialog {
    Q_OBJECT
public:
    frmScelta();

    // True when the user confirmed with opt(0) (the selected group); kept by a cancel.
    bool AddToSelectedGroup = false;
    // True when the user left with cmdAnnulla, false when with cmdOK.
    bool Cancelled = false;

    QLabel* lbl;
    QPushButton* cmdAnnulla;
    QPushButton* cmdOK;
};
