/*
 * Builds the text-colour popup. The chooser is placed at its designed size, the window and the
 * chooser take the theme's first scheme colour, and each Change from the chooser runs color_Change
 * through Guard::handler. A pick does nothing until attach has given a design view.
 */
#include "frmColor.h"

#include "ColorHexagon.h"
#include "ColorRef.h"
#include "Guard.h"
#include "HtmlEdit.h"
#include "PopupWindow.h"
#include "bFunctions.h"
#include "bTheme.h"

namespace {
// The chooser's designed size: 3765 x 3990 twips.
constexpr int kChooserWidth = 251;
constexpr int kChooserHeight = 266;
}

frmColor::frmColor(QWidget* parent) : QWidget(parent), color(new ColorHexagon(this))
{
    setObjectName(QStringLiteral("frmColor"));
    color->setObjectName(QStringLiteral("color"));
    color->setGeometry(0, 0, kChooserWidth, kChooserHeight);
    // A host window never shrinks the pane below the chooser's size.
    setMinimumSize(kChooserWidth, kChooserHeight);
    resize(kChooserWidth, kChooserHeight);

    bTheme::DetectTheme(this);
    const qint32 background = bTheme::SchemeColors()[0];
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ColorRef::toQColor(background));
    setPalette(palette);
    setAutoFillBackground(true);
    color->setBackColor(background);

    connect(color, &ColorHexagon::Change, this, [this](qint32 picked) { Guard::handler([&] { color_Change(picked); }); });
}

void frmColor::attach(HtmlEdit* designView, PopupWindow* popup)
{
    m_design = designView;
    m_popup = popup;
}

void frmColor::color_Change(qint32 picked)
{
    if (!m_design)
        return;
    // A refused command leaves the popup open and the message as it was.
    m_design->ExecCommand(HtmlEdit::DECMD_SETFORECOLOR, bFunctions::ColorToHtml(picked));
    // Reached only when ExecCommand did not throw, so a refused colour neither closes the popup
    // nor reports colorApplied.
    if (m_popup)
        m_popup->Close();
    emit colorApplied();
}
