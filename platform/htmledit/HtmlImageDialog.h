#pragma once
#include "HtmlFormDialog.h"

class QLineEdit;

// The image dialog of the design view: the picture's path (typed or chosen with
// the file dialog) and its alternate text.
class HtmlImageDialog : public HtmlFormDialog {
    Q_OBJECT
public:
    explicit HtmlImageDialog(QWidget* parent = nullptr);

    void setValues(const QString& source, const QString& alternateText);
    // The path as the document stores it: a local file as a plain absolute path
    // (a file: address is turned into one), anything else as typed.
    QString source() const;
    // The same rule for any typed or chosen picture path (spaces around it dropped).
    static QString plainSource(const QString& text);
    QString alternateText() const;
    // Asks for a picture with the file dialog and takes its path.
    void browse();

private:
    QLineEdit* m_source;
    QLineEdit* m_alternate;
};
