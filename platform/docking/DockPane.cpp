#include "DockPane.h"

#include <QDockWidget>

DockPane::DockPane(const QString& key, QDockWidget* dock, QObject* parent) : QObject(parent), m_key(key), m_dock(dock)
{
    setObjectName(key);
}

QString DockPane::caption() const
{
    return m_dock->windowTitle();
}

void DockPane::setCaption(const QString& caption)
{
    m_dock->setWindowTitle(caption);
}

void DockPane::setForm(QWidget* form)
{
    m_form = form;
    m_dock->setWidget(form);
    if (form)
        form->show();
}
