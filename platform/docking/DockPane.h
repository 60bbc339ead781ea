#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QDockWidget;

// A dock pane of a docking frame by its key: a title and the form docked in it.
class DockPane : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
public:
    DockPane(const QString& key, QDockWidget* dock, QObject* parent);

    const QString& key() const { return m_key; }
    QString caption() const;
    void setCaption(const QString& caption);
    // The form docked in the pane, or nullptr.
    QWidget* form() const { return m_form; }
    void setForm(QWidget* form);
    QDockWidget* dock() const { return m_dock; }

private:
    QString m_key;
    QDockWidget* m_dock;
    QPointer<QWidget> m_form;
};
