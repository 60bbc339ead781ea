#pragma once
#include <QObject>
#include <QString>

class QWidget;

// A bar of a docking frame by its name: the menu bar, a tool bar or the status bar.
class CommandBar : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Available READ isAvailable WRITE setAvailable)
public:
    enum class Kind { MenuBar, ToolBar, StatusBar };

    CommandBar(const QString& name, Kind kind, QWidget* widget, QObject* parent);

    const QString& name() const { return m_name; }
    Kind kind() const { return m_kind; }
    QWidget* widget() const { return m_widget; }
    // A withdrawn bar stays where it is, shown greyed, and none of its tools can
    // be used from it; making it available enables it again. The bars around it
    // never move, and a layout saved meanwhile keeps the bar shown.
    bool isAvailable() const { return m_available; }
    void setAvailable(bool available);

private:
    QString m_name;
    Kind m_kind;
    QWidget* m_widget;
    bool m_available = true;
};
