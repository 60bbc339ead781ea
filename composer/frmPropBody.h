#pragma once
#include "LoadableWindow.h"

#include <QDialog>
#include <QPointer>

class CodeEdit;
class HtmlEdit;
class PropertiesList;
class QFrame;
class QLabel;
class QPushButton;

// The body-properties dialog of the message editor: the page margins, the five
// document colours and the background image of the design view's document in a
// property grid. The editor gives it its design and source views (setViews),
// then for each showing calls PrendiValori and showOver. "Salva" writes the grid
// into the document, reloads it through the source view, hides the dialog and
// reports bodyChanged (the editor marks the message modified); "Annulla" only
// hides it. Its close box and Escape are refused.
class frmPropBody : public QDialog, public LoadableWindow {
    Q_OBJECT
public:
    frmPropBody();
    void load() override;

    void setViews(HtmlEdit* designView, CodeEdit* sourceView);
    // Fills the grid from the design view's document. Throws Failure.
    void PrendiValori();
    // Shows the dialog modally over its owner until Salva or Annulla hides it.
    void showOver(QWidget* owner);

    QFrame* pic;
    QLabel* img;
    QLabel* lbl;
    QFrame* ln;
    PropertiesList* prp;
    QPushButton* cdmSalva;
    QPushButton* cmdAnnulla;

signals:
    // Salva wrote the grid into the document.
    void bodyChanged();

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void save();

    QPointer<HtmlEdit> m_design;
    QPointer<CodeEdit> m_source;
};
