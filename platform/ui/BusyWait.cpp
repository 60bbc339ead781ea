#include "BusyWait.h"

#include "Pointer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <QWindow>

namespace {
// Drops the user's input during the waits, and the releases of what it dropped.
class InputDrop : public QObject {
public:
    void begin()
    {
        if (m_depth++ > 0)
            return;
        m_wasBusy = Pointer::isBusy();
        Pointer::setBusy(true);
        m_modal = QGuiApplication::modalWindow();
        install();
    }

    void end()
    {
        if (--m_depth > 0)
            return;
        Pointer::setBusy(m_wasBusy);
        if (m_keys.isEmpty() && m_buttons == Qt::NoButton)
            uninstall();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The window system's input reaches the window first, then the widget;
        // shortcuts are tried on the widget with the keyboard.
        if (!event->spontaneous())
            return false;
        const bool dropped = event->type() == QEvent::ShortcutOverride ? shortcutDropped(static_cast<QKeyEvent*>(event))
                           : watched->isWindowType() ? inputDropped(static_cast<QWindow*>(watched), event)
                                                     : false;
        if (m_depth == 0 && m_keys.isEmpty() && m_buttons == Qt::NoButton)
            uninstall();
        return dropped;
    }

private:
    using Key = std::pair<int, quint32>;
    static Key keyOf(const QKeyEvent* event) { return {event->key(), event->nativeScanCode()}; }

    // Whether input to the window is dropped: while waiting, but for a window that
    // turned modal during the wait.
    bool waitingFor(const QWindow* window) const
    {
        if (m_depth == 0)
            return false;
        const QWindow* modal = QGuiApplication::modalWindow();
        const bool modalSinceTheWait = modal && modal != m_modal;
        return !(modalSinceTheWait && window && (window == modal || modal->isAncestorOf(window)));
    }

    bool shortcutDropped(const QKeyEvent* event) const
    {
        const auto* widget = qobject_cast<QWidget*>(QGuiApplication::focusObject());
        const QWindow* window = widget && widget->window() ? widget->window()->windowHandle() : QGuiApplication::focusWindow();
        return waitingFor(window) || (event->isAutoRepeat() && m_keys.contains(keyOf(event)));
    }

    bool inputDropped(QWindow* window, QEvent* event)
    {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (waitingFor(window)) {
                if (!key->isAutoRepeat())
                    m_keys.insert(keyOf(key));
                return true;
            }
            // A repeat of a key pressed during the wait; a new press means the
            // last one was released elsewhere.
            if (key->isAutoRepeat())
                return m_keys.contains(keyOf(key));
            m_keys.remove(keyOf(key));
            return false;
        }
        case QEvent::KeyRelease: {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (m_keys.contains(keyOf(key))) {
                if (!key->isAutoRepeat())
                    m_keys.remove(keyOf(key));
                return true;
            }
            // The repeats of a key held since before the wait are input given meanwhile.
            return key->isAutoRepeat() && waitingFor(window);
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (waitingFor(window)) {
                m_buttons |= mouse->button();
                return true;
            }
            m_buttons &= ~mouse->button();
            return false;
        }
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (m_buttons & mouse->button()) {
                m_buttons &= ~mouse->button();
                return true;
            }
            // A button pressed before the wait is released where it was pressed.
            return false;
        }
        case QEvent::MouseMove: {
            // The pointer moves on, so what it hovers shows as ever; a drag does not.
            const Qt::MouseButtons buttons = static_cast<QMouseEvent*>(event)->buttons();
            return (buttons & m_buttons) || (buttons != Qt::NoButton && waitingFor(window));
        }
        case QEvent::Wheel:
            return waitingFor(window);
        default:
            return false;
        }
    }

    void install()
    {
        if (!m_installed)
            QCoreApplication::instance()->installEventFilter(this);
        m_installed = true;
    }

    void uninstall()
    {
        if (m_installed)
            QCoreApplication::instance()->removeEventFilter(this);
        m_installed = false;
    }

    int m_depth = 0;
    bool m_wasBusy = false;
    bool m_installed = false;
    QPointer<QWindow> m_modal;
    QSet<Key> m_keys;
    Qt::MouseButtons m_buttons;
};

InputDrop& inputDrop()
{
    static InputDrop drop;
    return drop;
}
}

BusyWait::BusyWait()
{
    inputDrop().begin();
}

BusyWait::~BusyWait()
{
    inputDrop().end();
}
