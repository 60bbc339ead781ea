#pragma once
#include "SlotImportDialog.h"

class QLineEdit;

// The text-file import: the file (txtPath, cmdSfoglia), the separator (txtSep, at
// most 3 characters), the numbered field of a line that fills each slot
// ("Campo n.1" to "Campo n.18"), the destination, and cmdImportaTXT, enabled only
// while a field is chosen for the e-mail. An import hides the window; a
// destination that cannot be had or a file that cannot be read leaves it open.
class frmImpTXT : public SlotImportDialog {
    Q_OBJECT
public:
    frmImpTXT();
    void load() override;

    std::array<QLabel*, 3> lbl;
    QLineEdit* txtPath;
    QPushButton* cmdSfoglia;
    QLineEdit* txtSep;
    QPushButton* cmdImportaTXT;

protected:
    void placeCaptions() override;

private:
    void browse();
    void import();
};
