#include "InsertKey.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

InsertKey& InsertKey::instance()
{
    static QPointer<InsertKey> key;
    if (!key)
        key = new InsertKey;
    return *key;
}

InsertKey::InsertKey() : QObject(QCoreApplication::instance())
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool InsertKey::eventFilter(QObject* watched, QEvent* event)
{
    // A key press reaches its window once; the widgets it is then passed on to are not counted.
    if (event->type() == QEvent::KeyPress && watched->isWindowType()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Insert && !key->isAutoRepeat()) {
            m_on = !m_on;
            emit toggled(m_on);
        }
    }
    return QObject::eventFilter(watched, event);
}
