#include "frmDestinatario.h"

#include "ColorRef.h"
#include "Failure.h"
#include "Guard.h"
#include "MessageBox.h"
#include "PropertiesList.h"
#include "RecipientFieldLabels.h"
#include "RecipientGridModel.h"
#include "RecipientStore.h"
#include "WindowRegistry.h"
#include "bTheme.h"
#include "frmMain.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>

namespace {
const QString kSend = QStringLiteral("Spedire");

// Twips of the window's design to pixels.
QRect twips(int left, int top, int width, int height)
{
    return {left / 15, top / 15, width / 15, height / 15};
}

void fill(QWidget* widget, qint32 colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ColorRef::toQColor(colour));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}
}

frmDestinatario::frmDestinatario()
    : pic(new QFrame(this)), img(new QLabel(pic)), lbl(new QLabel(pic)), ln(new QFrame(pic)),
      prp(new PropertiesList(this)), cmdAnnulla(new QPushButton(QStringLiteral("Annulla"), this)),
      cdmSalva(new QPushButton(QStringLiteral("Salva"), this)), txtIDgroup(new QLineEdit(this)),
      txtIDuser(new QLineEdit(this))
{
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    setFont(tahoma);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(4545 / 15, 5820 / 15);

    pic->setObjectName(QStringLiteral("pic"));
    pic->setGeometry(twips(-525, -225, 5490, 990));
    img->setObjectName(QStringLiteral("img"));
    img->setGeometry(twips(600, 300, 525, 600));
    img->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(35, 40));
    lbl->setObjectName(QStringLiteral("lbl"));
    lbl->setGeometry(twips(1200, 375, 3765, 435));
    QFont title(QStringLiteral("Tahoma"), 18);
    title.setBold(true);
    lbl->setFont(title);
    lbl->setTextFormat(Qt::PlainText);
    ln->setObjectName(QStringLiteral("ln"));
    ln->setGeometry(twips(-375, 975, 6225, 15));

    prp->setObjectName(QStringLiteral("prp"));
    prp->setGeometry(twips(75, 900, 4350, 4350));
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

    // No default button: Enter belongs to the field being edited, and the form
    // closes only by a click of Salva or Annulla.
    for (QPushButton* button : {cmdAnnulla, cdmSalva}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    cmdAnnulla->setObjectName(QStringLiteral("cmdAnnulla"));
    cmdAnnulla->setGeometry(twips(75, 5325, 1965, 390));
    cdmSalva->setObjectName(QStringLiteral("cdmSalva"));
    cdmSalva->setGeometry(twips(2475, 5325, 1965, 390));
    txtIDgroup->setObjectName(QStringLiteral("txtIDgroup"));
    txtIDgroup->setGeometry(twips(3750, 1200, 615, 315));
    txtIDgroup->hide();
    txtIDuser->setObjectName(QStringLiteral("txtIDuser"));
    txtIDuser->setGeometry(twips(3750, 1575, 615, 315));
    txtIDuser->hide();
    pic->lower();

    connect(cdmSalva, &QPushButton::clicked, this, [this] { Guard::handler([this] { save(); }); });
    connect(cmdAnnulla, &QPushButton::clicked, this, [this] { hide(); });
}

void frmDestinatario::load()
{
    bTheme::DetectTheme(nullptr);
    const auto& scheme = bTheme::SchemeColors();
    fill(this, scheme[0]);
    fill(pic, scheme[9]);
    fill(ln, scheme[10]);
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

void frmDestinatario::showOver(QWidget* owner)
{
    if (owner && parentWidget() != owner)
        setParent(owner, windowFlags());
    if (owner)
        move(owner->frameGeometry().center() - rect().center());
    exec();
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
        Guard::skip([main] { main->ReloadRecipientGrid(); });
    } else {
        // The edited row shows the new values in its place until the next reload.
        const int row = main->grd->currentIndex().row();
        if (row >= 0 && row < main->Adodc->rowCount() && main->Adodc->recipient(row).id == record.id)
            main->Adodc->rewriteRow(row, record);
    }
    hide();
}

void frmDestinatario::reject()
{
    // Escape does not close the form; Annulla does.
}

void frmDestinatario::closeEvent(QCloseEvent* event)
{
    event->ignore();
}
