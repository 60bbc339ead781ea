#include "frmPropBody.h"

#include "CodeEdit.h"
#include "Failure.h"
#include "Guard.h"
#include "HtmlEdit.h"
#include "HtmlImageDialog.h"
#include "PropertiesList.h"
#include "bFunctions.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace {
using Kind = PropertyItem::Kind;
using Color = HtmlEdit::DocumentColor;

constexpr int kTypeMismatch = 13;
constexpr int kNoObject = 91;
constexpr qint32 kWhite = 0xFFFFFF;
const QString kImage = QStringLiteral("Immaginedisfondo");

// The margin items and the BODY attributes they stand for.
const std::pair<const char*, const char*> kMargins[] = {
    {"Sinistra", "leftmargin"}, {"Superiore", "topmargin"}, {"Larghezza", "marginwidth"}, {"Altezza", "marginheight"}};
// The colour items, their captions and the document colours they stand for.
struct ColorItem {
    const char* key;
    const char* caption;
    Color which;
};
const ColorItem kColors[] = {{"Sfondo", "Sfondo", Color::Background},
                             {"Testo", "Testo", Color::Text},
                             {"Link", "Link", Color::Link},
                             {"LinkAttivi", "Link Attivi", Color::ActiveLink},
                             {"LinkVisitati", "Link Visitati", Color::VisitedLink}};
}

frmPropBody::frmPropBody()
    : GridDialog(QApplication::style()->standardIcon(QStyle::SP_FileDialogInfoView).pixmap(50, 50),
                 QRect(600, 225, 750, 750), QRect(1425, 375, 2985, 435))
{
    setObjectName(QStringLiteral("frmPropBody"));
    setWindowTitle(QStringLiteral(" Proprietà"));
    lbl->setText(QStringLiteral("Proprietà Pagina"));
    prp->setEditorFont(QFont(QStringLiteral("Courier New")));
    prp->addHeader(QStringLiteral("Margini pagina"), QStringLiteral("Margini pagina"),
                   QStringLiteral("Gruppo dei dati destinatario"));
    for (const auto& margin : kMargins)
        prp->addItem(QLatin1String(margin.first), QLatin1String(margin.first), Kind::Number, {});
    prp->addHeader(QStringLiteral("Colori"), QStringLiteral("Colori"), QStringLiteral("Altri dati"));
    for (const ColorItem& item : kColors)
        prp->addItem(QLatin1String(item.key), QLatin1String(item.caption), Kind::Colour, {})->setValue(kWhite);
    prp->addHeader(QStringLiteral("Immagini"), QStringLiteral("Immagini"), QStringLiteral("Altri dati"));
    prp->addItem(kImage, QStringLiteral("Immagine di sfondo"), Kind::File, {});

    setTabOrder(cdmSalva, cmdAnnulla);
    cdmSalva->setAutoDefault(false);
    cmdAnnulla->setAutoDefault(false);

    connect(cdmSalva, &QPushButton::clicked, this, [this] { Guard::handler([this] { save(); }); });
}

void frmPropBody::load()
{
    applyScheme();
}

void frmPropBody::setViews(HtmlEdit* designView, CodeEdit* sourceView)
{
    m_design = designView;
    m_source = sourceView;
}

void frmPropBody::PrendiValori()
{
    if (!m_design)
        throw Failure(kNoObject, QStringLiteral("Nessun documento da leggere."));
    for (const auto& [key, attribute] : kMargins) {
        const QString value = m_design->bodyAttribute(QLatin1String(attribute));
        prp->Item(QLatin1String(key))->setValue(value.isNull() ? QVariant() : QVariant(value));
    }
    for (const ColorItem& item : kColors)
        prp->Item(QLatin1String(item.key))->setValue(bFunctions::HtmlToColor(m_design->documentColor(item.which)));
    const QString image = m_design->bodyAttribute(QStringLiteral("background"));
    prp->Item(kImage)->setValue(image.isNull() ? QVariant() : QVariant(image));
    prp->Refresh(true, true);
}

void frmPropBody::save()
{
    if (!m_design || !m_source)
        throw Failure(kNoObject, QStringLiteral("Nessun documento da scrivere."));
    m_design->removeBodyAttribute(QStringLiteral("leftmargin"));
    m_design->removeBodyAttribute(QStringLiteral("topmargin"));
    for (const auto& [key, attribute] : kMargins)
        m_design->setBodyAttribute(QLatin1String(attribute), prp->Item(QLatin1String(key))->value().toString());
    for (const ColorItem& item : kColors) {
        const QVariant value = prp->Item(QLatin1String(item.key))->value();
        bool number = false;
        const qint32 colour = value.toInt(&number);
        if (!number)
            throw Failure(kTypeMismatch, QStringLiteral("Tipo non corrispondente."));
        m_design->setDocumentColor(item.which, bFunctions::ColorToHtml(colour));
    }
    // A picked image is a plain path, as the image dialog writes it.
    m_design->setBodyAttribute(QStringLiteral("background"),
                               HtmlImageDialog::plainSource(prp->Item(kImage)->value().toString()));
    // The document is reloaded through the source view.
    m_source->setText(m_design->DocumentHTML());
    m_design->setDocumentHTML(m_source->text());
    m_design->Refresh();
    hide();
    emit bodyChanged();
}
