#pragma once
#include "GridDialog.h"
#include "LoadableWindow.h"
#include "RecipientForm.h"

class QLineEdit;

// The recipient form: one recipient in a property grid, saved as a new row or
// over its own row. The caller sets the captions, txtIDgroup, txtIDuser, calls
// PulisciCampi or CaricaUser, sets EditMode and shows it with showOver. Salva
// and Annulla hide it; its close box is refused.
class frmDestinatario : public GridDialog, public LoadableWindow {
    Q_OBJECT
public:
    frmDestinatario();
    void load() override;

    // Send ticked and every text empty.
    void PulisciCampi();
    // The stored values of the recipient (throws Failure when it cannot be read).
    // Returns false, leaving the items as they were, when the recipient is not there.
    bool CaricaUser(qint64 id);

    // 1: the save updates the recipient txtIDuser; otherwise it inserts a new one.
    int EditMode = 0;

    QLineEdit* txtIDgroup;
    QLineEdit* txtIDuser;

private:
    RecipientForm::Values values() const;
    void showValues(const RecipientForm::Values& values);
    void save();
};
