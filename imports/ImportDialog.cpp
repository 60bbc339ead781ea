/*
 * Builds the common frame of the import windows: the window's font, size and flags, the two
 * destination options and the folder-name field. Subclasses add buttons through button() and place
 * the controls through placeDestination(). destination() reads the controls' current state, and
 * tell() is the message path that every import uses.
 */
#include "ImportDialog.h"

#include "DesignedForm.h"
#include "FittingOption.h"
#include "MessageBox.h"
#include "ModalDialog.h"
#include "Pointer.h"
#include "bTheme.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

ImportDialog::ImportDialog(int widthTwips, int heightTwips, const QString& caption)
    : opt{new FittingOption(QStringLiteral("Aggiungi i destinatari nella cartella selezionata."), this),
          new FittingOption(QStringLiteral("Aggiungi i destinatari in una nuova cartella."), this)},
      txtCartella(new QLineEdit(QStringLiteral("Nuova cartella"), this))
{
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    setFont(tahoma);
    setWindowTitle(caption);
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Twips become pixels at 15 per pixel, so 4800 twips wide gives 320 pixels.
    setFixedSize(widthTwips / 15, heightTwips / 15);
    opt[0]->setObjectName(QStringLiteral("opt(0)"));
    opt[1]->setObjectName(QStringLiteral("opt(1)"));
    // opt(0) starts selected, so txtCartella starts disabled, which matches the next lines.
    opt[0]->setChecked(true);
    txtCartella->setObjectName(QStringLiteral("txtCartella"));
    txtCartella->setEnabled(false);
    // Both options are connected, but the field's state follows only opt(1), so a toggle of either
    // one gives the same result.
    for (QRadioButton* option : opt)
        connect(option, &QRadioButton::toggled, this, [this] { txtCartella->setEnabled(opt[1]->isChecked()); });
}

QPushButton* ImportDialog::button(const QString& name, const QString& caption, const QRect& geometry)
{
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setGeometry(geometry);
    // Without this, a focused QPushButton inside a dialog would respond to Enter.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

void ImportDialog::placeDestination(const QRect& opt0, const QRect& opt1, const QRect& cartella)
{
    opt[0]->setGeometry(opt0);
    opt[1]->setGeometry(opt1);
    txtCartella->setGeometry(cartella);
}

void ImportDialog::load()
{
    bTheme::DetectTheme(this);
    // Entry 0 of the scheme colours fills the window and the two options, so the options show no
    // other background.
    const qint32 background = bTheme::SchemeColors()[0];
    DesignedForm::fillBackground(this, background);
    DesignedForm::fillBackground(opt[0], background);
    DesignedForm::fillBackground(opt[1], background);
}

void ImportDialog::showOver(QWidget* owner)
{
    ModalDialog::showOver(this, owner);
}

ImportRun::Destination ImportDialog::destination() const
{
    // toSelectedGroup is true while opt(0) is selected; the name is read from txtCartella even
    // when opt(0) is selected.
    return {opt[0]->isChecked(), txtCartella->text()};
}

void ImportDialog::tell(QWidget* owner, const QString& text)
{
    // Restores the pointer first, so the message never appears under an hourglass.
    Pointer::setBusy(false);
    MessageBox::show(owner, text, QStringLiteral("Attenzione"), MessageBox::Icon::Information);
}

void ImportDialog::reject()
{
    // Esc does not close the window; its buttons do.
}

void ImportDialog::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the close box from closing the window.
    event->ignore();
}
