#include "frmDestinatario.h"

#include "DesignedForm.h"
#include "Failure.h"
#include "Guard.h"
#include "MainWindowLog.h"
#include "MessageBox.h"
#include "PropertiesList.h"
#include "RecipientFieldLabels.h"
#include "RecipientGridModel.h"
#include "RecipientStore.h"
#include "WindowRegistry.h"
#include "frmMain.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>

namespace {
const QString kSend = QStringLiteral("Spedire");
}

using DesignedForm::twips;

frmDestinatario::frmDestinatario()
    : GridDialog(QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(35, 40),
                 QRect(600, 300, 525, 600), QRect(1200, 375, 3765, 435)),
      txtIDgroup(new QLineEdit(this)), txtIDuser(new QLineEdit(this))
{
    QFont editor(QStringLiteral("Courier New"));
    editor.setPointSizeF(9.75);
    prp->setEditorFont(editor);
    using Kind = PropertyItem::Kind;
    prp->addHeader(QStringLiteral("Datidestinatario"), QStringLiteral("Dati destinatario"),
                   QStringLiteral("Gruppo dei dati destinatario"));
    prp->addItem(kSend, kSend, Kind::Boolean,
                 QStringLiteral("Specifica se il destinatario è incluso nella prossima spedizione"))
        ->setValue(false);
    const auto& items = RecipientForm::textItems();
    for (const RecipientForm::TextItem& item : items) {
        if (item.field == RecipientRecord::Campo1)
            prp->addHeader(QStringLiteral("Altro"), QStringLiteral("Altro"), QStringLiteral("Altri dati"));
        prp->addItem(QLatin1String(item.key), QString::fromUtf8(item.caption), Kind::Text,
                     QString::fromUtf8(item.description));
    }

    txtIDgroup->setObjectName(QStringLiteral("txtIDgroup"));
    txtIDgroup->setGeometry(twips(3750, 1200, 615, 315));
    txtIDgroup->hide();
    txtIDuser->setObjectName(QStringLiteral("txtIDuser"));
    txtIDuser->setGeometry(twips(3750, 1575, 615, 315));
    txtIDuser->hide();

    connect(cdmSalva, &QPushButton::clicked, this, [this] { Guard::handler([this] { save(); }); });
}

void frmDestinatario::load()
{
    applyScheme();
    prp->Item(kSend)->setCaption(QStringLiteral("Send"));
    for (const RecipientForm::TextItem& item : RecipientForm::textItems())
        prp->Item(QLatin1String(item.key))->setCaption(RecipientFieldLabels::of(item.field));
}

void frmDestinatario::PulisciCampi()
{
    prp->Item(kSend)->setValue(true);
    for (const RecipientForm::TextItem& item : RecipientForm::textItems())
        prp->Item(QLatin1String(item.key))->setValue(QStringLiteral(""));
    prp->Refresh(true, true);
}

bool frmDestinatario::CaricaUser(qint64 id)
{
    const std::optional<RecipientRecord> record = RecipientStore::recipient(id);
    if (!record)
        return false;
    prp->Item(kSend)->setValue(record->sel);
    RecipientForm::Values stored;
    for (int field = 0; field < RecipientRecord::TextCount; ++field) {
        const QString& text = record->text[size_t(field)];
        if (!text.isNull())
            stored[size_t(field)] = text;
    }
    showValues(stored);
    prp->Refresh(true, true);
    return true;
}

RecipientForm::Values frmDestinatario::values() const
{
    RecipientForm::Values values;
    for (const RecipientForm::TextItem& item : RecipientForm::textItems()) {
        const QVariant value = prp->Item(QLatin1String(item.key))->value();
        if (value.isValid())
            values[size_t(item.field)] = value.toString();
    }
    return values;
}

void frmDestinatario::showValues(const RecipientForm::Values& values)
{
    for (const RecipientForm::TextItem& item : RecipientForm::textItems()) {
        const std::optional<QString>& value = values[size_t(item.field)];
        prp->Item(QLatin1String(item.key))->setValue(value ? QVariant(*value) : QVariant());
    }
}

void frmDestinatario::save()
{
    RecipientForm::Values values = this->values();
    const bool valid = RecipientForm::NormalizeAndValidate(values);
    // The user sees the values as they are stored.
    showValues(values);
    prp->Refresh(true, true);
    if (!valid) {
        MessageBox::show(this, QStringLiteral("Impossibile continuare.\nL'email inserita non è corretta."),
                         QStringLiteral("Attenzione"));
        return;
    }
    bool groupOk = false;
    bool userOk = false;
    const qint64 group = txtIDgroup->text().toLongLong(&groupOk);
    const qint64 user = txtIDuser->text().toLongLong(&userOk);
    if (!groupOk || !userOk)
        throw Failure(13, QStringLiteral("Tipo non corrispondente."));
    const RecipientRecord record =
        RecipientForm::record(values, RecipientForm::sendFlag(prp->Item(kSend)->value()), group, user);
    try {
        RecipientForm::save(EditMode, record);
    } catch (const Failure& failure) {
        // Nothing was written: the form stays open with what the user typed.
        MessageBox::show(this, QStringLiteral("Impossibile salvare il destinatario.\n") + failure.description(),
                         QStringLiteral("Attenzione"), MessageBox::Icon::Critical);
        return;
    }
    auto* main = qobject_cast<frmMain*>(WindowRegistry::existing(frmMain::staticMetaObject.className()));
    if (!main) {
        hide();
        return;
    }
    if (EditMode != 1) {
        Guard::discardFailure(CORVENA_MAINWINDOW, "reloading the grid after an insert",
                              [main] { main->ReloadRecipientGrid(); });
    } else {
        // The edited row shows the new values in its place until the next reload.
        const int row = main->grd->currentIndex().row();
        if (row >= 0 && row < main->Adodc->rowCount() && main->Adodc->recipient(row).id == record.id)
            main->Adodc->rewriteRow(row, record);
    }
    hide();
}
