#include "CommandBar.h"

#include <QWidget>

CommandBar::CommandBar(const QString& name, Kind kind, QWidget* widget, QObject* parent)
    : QObject(parent), m_name(name), m_kind(kind), m_widget(widget)
{
    setObjectName(name);
}

void CommandBar::setAvailable(bool available)
{
    m_available = available;
    m_widget->setEnabled(available);
}
