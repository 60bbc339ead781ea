#include "PopupWindow.h"

#include <QMenu>
#include <QVBoxLayout>
#include <QWidget>

PopupWindow::PopupWindow(const QString& key, QObject* parent) : QObject(parent), m_key(key), m_host(new QWidget)
{
    setObjectName(key);
    m_host->setObjectName(key);
    auto* layout = new QVBoxLayout(m_host);
    layout->setContentsMargins(0, 0, 0, 0);
}

PopupWindow::~PopupWindow()
{
    // The host belongs to the custom popup's menu once it is attached.
    if (!m_host->parent())
        delete m_host;
}

void PopupWindow::setForm(QWidget* form)
{
    if (m_form == form)
        return;
    if (m_form)
        m_host->layout()->removeWidget(m_form);
    m_form = form;
    if (form) {
        form->setParent(m_host);
        m_host->layout()->addWidget(form);
        form->show();
    }
}

void PopupWindow::setSize(int width, int height)
{
    m_host->setFixedSize(width, height);
}

void PopupWindow::Close()
{
    // The host shows inside the menu of the custom popup that opened it.
    for (QWidget* widget = m_host->parentWidget(); widget; widget = widget->parentWidget()) {
        if (auto* menu = qobject_cast<QMenu*>(widget)) {
            if (menu->isVisible())
                menu->close();
            return;
        }
    }
}
