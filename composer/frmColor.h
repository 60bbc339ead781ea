#pragma once
#include <QPointer>
#include <QWidget>

class ColorHexagon;
class HtmlEdit;
class PopupWindow;

// The text-colour popup of the message editor: the colour chooser "color". A
// pick gives the selection of the design view that colour ("#RRGGBB", red
// first), closes the popup window that hosts it and reports colorApplied, which
// the editor takes as a change of the message. The editor creates it, hosts it in
// its popup window "pwnColor" (sized to the chooser) and gives it both with attach.
// Setting the chooser's Color from code (the preset before the popup opens) picks
// nothing.
class frmColor : public QWidget {
    Q_OBJECT
public:
    explicit frmColor(QWidget* parent = nullptr);

    // The design view whose selection a pick colours and the popup window to close.
    void attach(HtmlEdit* designView, PopupWindow* popup);

    ColorHexagon* color;

signals:
    // The picked colour was given to the selection.
    void colorApplied();

private:
    void color_Change(qint32 picked);

    QPointer<HtmlEdit> m_design;
    QPointer<PopupWindow> m_popup;
};
