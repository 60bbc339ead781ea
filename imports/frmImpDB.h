#pragma once
#include "SlotImportDialog.h"

class AccessSource;
class QLineEdit;

// The Access database import: the file (txtDatabase, cmdSfoglia) and its
// database password (txtPassword, masked), cmdApri to list its tables in cmbTab,
// a chosen table's columns in the 19 slots, the destination, and cmdImportaDB.
// The source is read afresh by each handler from the current boxes, through
// AccessSource; every failure to read it is shown (information icon,
// "Attenzione") with the normal pointer back. An import hides the window; a
// message before anything was stored leaves it open with its choices.
class frmImpDB : public SlotImportDialog {
    Q_OBJECT
public:
    frmImpDB();

    // Lists the source's tables and the first table's columns (cmdApri).
    void OpenSourceDatabase();

    std::array<QLabel*, 4> lbl;
    QLineEdit* txtDatabase;
    QPushButton* cmdSfoglia;
    QLineEdit* txtPassword;
    QPushButton* cmdApri;
    QComboBox* cmbTab;
    QPushButton* cmdImportaDB;

protected:
    void placeCaptions() override;

private:
    AccessSource source() const;
    void browse();
    void tableChosen();
    void import();
};
