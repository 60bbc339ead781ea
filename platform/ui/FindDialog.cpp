#include "FindDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FindDialog::FindDialog(QWidget* owner)
    : QDialog(owner, Qt::Tool)
    , m_text(new QLineEdit(this))
    , m_matchCase(new QCheckBox(QStringLiteral("Maiuscole/minuscole"), this))
    , m_backward(new QCheckBox(QStringLiteral("Cerca all'indietro"), this))
    , m_result(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Trova"));
    setModal(false);
    m_result->setObjectName(QStringLiteral("result"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Trova:"), m_text);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* find = buttons->addButton(QStringLiteral("Trova successivo"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Chiudi"), QDialogButtonBox::RejectRole);
    find->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_matchCase);
    layout->addWidget(m_backward);
    layout->addWidget(m_result);
    layout->addWidget(buttons);
    connect(find, &QPushButton::clicked, this, &FindDialog::findNext);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);
    connect(m_text, &QLineEdit::textChanged, this, [this] { showResult(true); });
}

QString FindDialog::text() const
{
    return m_text->text();
}

void FindDialog::setText(const QString& text)
{
    m_text->setText(text);
}

bool FindDialog::matchCase() const
{
    return m_matchCase->isChecked();
}

bool FindDialog::backward() const
{
    return m_backward->isChecked();
}

void FindDialog::popUp()
{
    showResult(true);
    show();
    raise();
    activateWindow();
    m_text->setFocus();
    m_text->selectAll();
}

void FindDialog::showResult(bool found)
{
    m_result->setText(found ? QString() : QStringLiteral("Testo non trovato."));
}

void FindDialog::findNext()
{
    if (!m_text->text().isEmpty())
        emit findRequested(m_text->text(), matchCase(), backward());
}
