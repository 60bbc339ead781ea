#include "HtmlImageDialog.h"

#include "FileDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

HtmlImageDialog::HtmlImageDialog(QWidget* parent)
    : HtmlFormDialog(QStringLiteral("Immagine"), parent)
    , m_source(new QLineEdit(this))
    , m_alternate(new QLineEdit(this))
{
    m_source->setObjectName(QStringLiteral("source"));
    m_alternate->setObjectName(QStringLiteral("alternate"));
    auto* browseButton = new QPushButton(QStringLiteral("Sfoglia..."), this);
    auto* sourceRow = new QHBoxLayout;
    sourceRow->addWidget(m_source, 1);
    sourceRow->addWidget(browseButton);
    form()->addRow(QStringLiteral("Percorso immagine:"), sourceRow);
    form()->addRow(QStringLiteral("Testo alternativo:"), m_alternate);
    connect(browseButton, &QPushButton::clicked, this, &HtmlImageDialog::browse);
}

void HtmlImageDialog::setValues(const QString& source, const QString& alternateText)
{
    m_source->setText(source);
    m_alternate->setText(alternateText);
    // The dialog opens on the path, so what is typed goes there.
    m_source->setFocus(Qt::OtherFocusReason);
}

QString HtmlImageDialog::source() const
{
    return plainSource(m_source->text());
}

QString HtmlImageDialog::plainSource(const QString& text)
{
    const QString typed = text.trimmed();
    const QUrl url(typed);
    if (url.isLocalFile())
        return QDir::cleanPath(url.toLocalFile());
    return typed;
}

QString HtmlImageDialog::alternateText() const
{
    return m_alternate->text();
}

void HtmlImageDialog::browse()
{
    const QString path = FileDialog::open(
        this, QStringLiteral("Inserisci immagine"),
        QStringLiteral("Immagini (*.gif;*.jpg;*.jpeg;*.png;*.bmp)|*.gif;*.jpg;*.jpeg;*.png;*.bmp|Tutti i file(*.*)|*.*"),
        m_source->text());
    if (!path.isEmpty())
        m_source->setText(QFileInfo(path).absoluteFilePath());
}
