#pragma once
#include "GridDialog.h"
#include "LoadableWindow.h"

#include <QPointer>

class CodeEdit;
class HtmlEdit;

// The body-properties dialog of the message editor: the page margins, the five
// document colours and the background image of the design view's document in a
// property grid. The editor gives it its design and source views (setViews),
// then for each showing calls PrendiValori and showOver. "Salva" writes the grid
// into the document, reloads it through the source view, hides the dialog and
// reports bodyChanged (the editor marks the message modified); "Annulla" only
// hides it. Its close box and Escape are refused.
class frmPropBody : public GridDialog, public LoadableWindow {
    Q_OBJECT
public:
    frmPropBody();
    void load() override;

    void setViews(HtmlEdit* designView, CodeEdit* sourceView);
    // Fills the grid from the design view's document. Throws Failure.
    Q_INVOKABLE void PrendiValori();

signals:
    // Salva wrote the grid into the document.
    void bodyChanged();

private:
    void save();

    QPointer<HtmlEdit> m_design;
    QPointer<CodeEdit> m_source;
};
