#include "frmPropBody.h"

#include "CodeEdit.h"
#include "ColorRef.h"
#include "Failure.h"
#include "Guard.h"
#include "HtmlEdit.h"
#include "HtmlImageDialog.h"
#include "PropertiesList.h"
#include "bFunctions.h"
#include "bImpostazioni.h"
#include "bTheme.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace {
using Kind = PropertyItem::Kind;
using Color = HtmlEdit::DocumentColor;

constexpr int kTypeMismatch = 13;
constexpr qint32 kWhite = 0xFFFFFF;
const QString kImage = QStringLiteral("Immaginedisfondo");

// The margin items and the BODY attributes they stand for.
const std::pair<const char*, const char*> kMargins[] = {
    {"Sinistra", "leftmargin"}, {"Superiore", "topmargin"}, {"Larghezza", "marginwidth"}, {"Altezza", "marginheight"}};
// The colour items and the document colours they stand for.
const std::pair<const char*, Color> kColors[] = {{"Sfondo", Color::Background},
                                                 {"Testo", Color::Text},
                                                 {"Link", Color::Link},
                                                 {"LinkAttivi", Color::ActiveLink},
                                                 {"LinkVisitati", Color::VisitedLink}};

QRect twips(int left, int top, int width, int height)
{
    constexpr int t = bImpostazioni::TwipsPerPixel;
    return {left / t, top / t, width / t, height / t};
}

void fill(QWidget* widget, qint32 colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ColorRef::toQColor(colour));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}
}

frmPropBody::frmPropBody()
    : pic(new QFrame(this)), img(new QLabel(pic)), lbl(new QLabel(QStringLiteral("Proprietà Pagina"), pic)),
      ln(new QFrame(pic)), prp(new PropertiesList(this)), cdmSalva(new QPushButton(QStringLiteral("Salva"), this)),
      cmdAnnulla(new QPushButton(QStringLiteral("Annulla"), this))
{
    setObjectName(QStringLiteral("frmPropBody"));
    setWindowTitle(QStringLiteral(" Proprietà"));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    setFont(tahoma);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(twips(0, 0, 4545, 5820).size());

    pic->setObjectName(QStringLiteral("pic"));
    pic->setGeometry(twips(-525, -225, 5490, 990));
    img->setObjectName(QStringLiteral("img"));
    img->setGeometry(twips(600, 225, 750, 750));
    img->setPixmap(style()->standardIcon(QStyle::SP_FileDialogInfoView).pixmap(50, 50));
    lbl->setObjectName(QStringLiteral("lbl"));
    lbl->setGeometry(twips(1425, 375, 2985, 435));
    QFont title(QStringLiteral("Tahoma"), 18);
    title.setBold(true);
    lbl->setFont(title);
    lbl->setTextFormat(Qt::PlainText);
    ln->setObjectName(QStringLiteral("ln"));
    ln->setGeometry(twips(-375, 975, 6225, 15));
    pic->lower();

    prp->setObjectName(QStringLiteral("prp"));
    prp->setGeometry(twips(75, 900, 4350, 4350));
    prp->setFont(QFont(QStringLiteral("Tahoma")));
    prp->setEditorFont(QFont(QStringLiteral("Courier New")));
    prp->addHeader(QStringLiteral("Margini pagina"), QStringLiteral("Margini pagina"),
                   QStringLiteral("Gruppo dei dati destinatario"));
    for (const auto& [key, attribute] : kMargins)
        prp->addItem(QLatin1String(key), QLatin1String(key), Kind::Number, {})->setValue(QStringLiteral("0"));
    prp->addHeader(QStringLiteral("Colori"), QStringLiteral("Colori"), QStringLiteral("Altri dati"));
    const QStringList colorCaptions = {QStringLiteral("Sfondo"), QStringLiteral("Testo"), QStringLiteral("Link"),
                                       QStringLiteral("Link Attivi"), QStringLiteral("Link Visitati")};
    for (int i = 0; i < colorCaptions.size(); ++i)
        prp->addItem(QLatin1String(kColors[i].first), colorCaptions.at(i), Kind::Colour, {})->setValue(kWhite);
    prp->addHeader(QStringLiteral("Immagini"), QStringLiteral("Immagini"), QStringLiteral("Altri dati"));
    prp->addItem(kImage, QStringLiteral("Immagine di sfondo"), Kind::File, {});

    cdmSalva->setObjectName(QStringLiteral("cdmSalva"));
    cdmSalva->setGeometry(twips(2475, 5325, 1965, 390));
    cmdAnnulla->setObjectName(QStringLiteral("cmdAnnulla"));
    cmdAnnulla->setGeometry(twips(75, 5325, 1965, 390));
    setTabOrder(cdmSalva, cmdAnnulla);
    cdmSalva->setAutoDefault(false);
    cmdAnnulla->setAutoDefault(false);

    connect(cdmSalva, &QPushButton::clicked, this, [this] { Guard::handler([this] { save(); }); });
    connect(cmdAnnulla, &QPushButton::clicked, this, [this] { hide(); });
}

void frmPropBody::load()
{
    bTheme::DetectTheme(nullptr);
    const auto& scheme = bTheme::SchemeColors();
    fill(this, scheme[0]);
    fill(pic, scheme[9]);
    fill(ln, scheme[10]);
}

void frmPropBody::setViews(HtmlEdit* designView, CodeEdit* sourceView)
{
    m_design = designView;
    m_source = sourceView;
}

void frmPropBody::PrendiValori()
{
    if (!m_design)
        throw Failure(91, QStringLiteral("Nessun documento da leggere."));
    for (const auto& [key, attribute] : kMargins) {
        const QString value = m_design->bodyAttribute(QLatin1String(attribute));
        prp->Item(QLatin1String(key))->setValue(value.isNull() ? QVariant() : QVariant(value));
    }
    for (const auto& [key, which] : kColors)
        prp->Item(QLatin1String(key))->setValue(bFunctions::HtmlToColor(m_design->documentColor(which)));
    const QString image = m_design->bodyAttribute(QStringLiteral("background"));
    prp->Item(kImage)->setValue(image.isNull() ? QVariant() : QVariant(image));
    prp->Refresh(true, true);
}

void frmPropBody::save()
{
    if (!m_design || !m_source)
        throw Failure(91, QStringLiteral("Nessun documento da scrivere."));
    m_design->removeBodyAttribute(QStringLiteral("leftmargin"));
    m_design->removeBodyAttribute(QStringLiteral("topmargin"));
    for (const auto& [key, attribute] : kMargins)
        m_design->setBodyAttribute(QLatin1String(attribute), prp->Item(QLatin1String(key))->value().toString());
    for (const auto& [key, which] : kColors) {
        const QVariant value = prp->Item(QLatin1String(key))->value();
        bool number = false;
        const qint32 colour = value.toInt(&number);
        if (!number)
            throw Failure(kTypeMismatch, QStringLiteral("Tipo non corrispondente."));
        m_design->setDocumentColor(which, bFunctions::ColorToHtml(colour));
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

void frmPropBody::showOver(QWidget* owner)
{
    if (owner && parentWidget() != owner)
        setParent(owner, windowFlags());
    if (owner)
        move(owner->frameGeometry().center() - rect().center());
    exec();
}

void frmPropBody::reject()
{
    // Escape does not close the dialog; Annulla does.
}

void frmPropBody::closeEvent(QCloseEvent* event)
{
    event->ignore();
}
