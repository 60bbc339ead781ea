#pragma once
#include "LoadableWindow.h"
#include "RecipientForm.h"

#include <QDialog>

class PropertiesList;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// The recipient form: one recipient in a property grid, saved as a new row or
// over its own row. The caller sets the captions, txtIDgroup, txtIDuser, calls
// PulisciCampi or CaricaUser, sets EditMode and shows it with showOver. Salva
// and Annulla hide it; its close box is refused.
class frmDestinatario : public QDialog, public LoadableWindow {
    Q_OBJECT
public:
    frmDestinatario();
    void load() override;

    // Send ticked and every text empty.
    void PulisciCampi();
    // The stored values of the recipient (throws Failure when it cannot be read).
    // Returns false, leaving the items as they were, when the recipient is not there.
    bool CaricaUser(qint64 id);
    // Shows the form modally over its owner until Salva or Annulla hides it.
    void showOver(QWidget* owner);

    // 1: the save updates the recipient txtIDuser; otherwise it inserts a new one.
    int EditMode = 0;

    QFrame* pic;
    QLabel* img;
    QLabel* lbl;
    QFrame* ln;
    PropertiesList* prp;
    QPushButton* cmdAnnulla;
    QPushButton* cdmSalva;
    QLineEdit* txtIDgroup;
    QLineEdit* txtIDuser;

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    RecipientForm::Values values() const;
    void showValues(const RecipientForm::Values& values);
    void save();
};
