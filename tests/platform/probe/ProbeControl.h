#pragma once
#include <QWidget>

// A control used only to prove the component layer: two properties, a method
// with arguments and a result, and an event.
class ProbeControl : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("dispid:Caption", "1")
    Q_CLASSINFO("dispid:Count", "2")
    Q_CLASSINFO("dispid:Join", "3")
    Q_CLASSINFO("dispid:Information", "-552")
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(int Count READ count WRITE setCount)
public:
    using QWidget::QWidget;
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    int count() const { return m_count; }
    void setCount(int count);

    Q_INVOKABLE QString Join(const QString& text, int times);
    Q_INVOKABLE void Information();

signals:
    void propertyChanged(const QString& name);
    void Joined(const QString& result);

private:
    QString m_caption;
    int m_count = 0;
};
