/*
 * The about window: a frameless, fixed-size dialog that shows the product name and version. A left
 * click closes it, and two of its labels open the home page or the support mail address. The event
 * filter takes every click on its six labels, so those clicks never reach the dialog itself.
 */
#include "frmInfoSu.h"

#include "AppVersion.h"
#include "FoundationLog.h"
#include "Guard.h"
#include "ModalDialog.h"
#include "bFunctions.h"
#include "bImpostazioni.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>

frmInfoSu::frmInfoSu()
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint),
      panel(this, {{0, 0}, {-150, 450}, {2100, 450}, {2175, 825}, {150, 2250}, {150, 2475}})
{
    // 5250 by 2790 twips, which is 350 by 186 pixels at 15 twips a pixel.
    setFixedSize(5250 / bImpostazioni::TwipsPerPixel, 2790 / bImpostazioni::TwipsPerPixel);
    for (QLabel* l : {panel.Picture1, panel.Image1, panel.lblApplication, panel.lblVersion, panel.Link, panel.MailTo})
        l->installEventFilter(this);
}

void frmInfoSu::load()
{
    Guard::discardFailure(CORVENA_FOUNDATION, "setting the about window's texts", [this] {
        panel.lblApplication->setText(QLatin1String(AppVersion::ProductName));
        // Each label is resized to its new text so that the text is not cut off.
        panel.lblApplication->adjustSize();
        panel.lblVersion->setText(BrandPanel::versionText());
        panel.lblVersion->adjustSize();
    });
}

void frmInfoSu::showOver(QWidget* owner)
{
    ModalDialog::showOver(this, owner);
}

void frmInfoSu::reject()
{
    // Escape and the close command do not close the about window.
}

// A close request from the window manager is refused too, so only done ends the dialog.
void frmInfoSu::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

void frmInfoSu::mouseReleaseEvent(QMouseEvent* event)
{
    // A press dragged out of the window and released outside it does not close it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        done(QDialog::Accepted);
}

bool frmInfoSu::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease &&
        event->type() != QEvent::MouseButtonDblClick)
        return QDialog::eventFilter(watched, event);
    // Only a left-button release acts; presses, double clicks and other buttons are swallowed.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == panel.lblVersion)
            done(QDialog::Accepted);
        else if (watched == panel.Link)
            Guard::discardFailure(CORVENA_FOUNDATION, "opening the home page",
                                  [this] { bFunctions::ShellOpen(this, QLatin1String(AppVersion::HomePage)); });
        else if (watched == panel.MailTo)
            Guard::discardFailure(CORVENA_FOUNDATION, "opening the support address", [this] {
                bFunctions::ShellOpen(this, QStringLiteral("mailto:") + QLatin1String(AppVersion::SupportAddress));
            });
    }
    return true; // clicks on the pictures and the title do nothing
}
