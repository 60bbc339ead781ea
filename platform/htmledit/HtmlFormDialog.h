#pragma once
#include <QDialog>

class QFormLayout;

// A small dialog of the design view: a form of fields above the "OK" and "Annulla"
// buttons.
class HtmlFormDialog : public QDialog {
    Q_OBJECT
public:
    HtmlFormDialog(const QString& title, QWidget* parent);

protected:
    // The form the dialog shows; its rows are added by the dialog.
    QFormLayout* form() const { return m_form; }

private:
    QFormLayout* m_form;
};
