#pragma once
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

// A popup window of a docking frame: it hosts a form, shown when a custom popup
// tool that names it opens.
class PopupWindow : public QObject {
    Q_OBJECT
public:
    PopupWindow(const QString& key, QObject* parent);
    ~PopupWindow() override;

    const QString& key() const { return m_key; }
    // The hosted form; setting one takes it into the popup.
    QWidget* form() const { return m_form; }
    void setForm(QWidget* form);
    void setSize(int width, int height);
    QWidget* host() const { return m_host; }
    // Closes the popup when it is open; nothing otherwise.
    void Close();

signals:
    // The popup is about to show.
    void aboutToShow();

private:
    QString m_key;
    QWidget* m_host;
    QPointer<QWidget> m_form;
};
