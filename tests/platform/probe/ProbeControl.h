#pragma once
#include <QWidget>

// A control used only to prove the component layer: a few properties (one 16-bit, one
// with a declared range), a method with arguments and a result, and an event whose id
// equals a property's.
class ProbeControl : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("dispid:Caption", "1")
    Q_CLASSINFO("dispid:Count", "2")
    Q_CLASSINFO("dispid:Join", "3")
    Q_CLASSINFO("dispid:Information", "-552")
    Q_CLASSINFO("dispid:Small", "4")
    Q_CLASSINFO("dispid:Percent", "5")
    Q_CLASSINFO("range:Percent", "0 100")
    Q_CLASSINFO("dispid:Joined", "1")
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(int Count READ count WRITE setCount)
    Q_PROPERTY(short Small MEMBER m_small)
    Q_PROPERTY(int Percent MEMBER m_percent)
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
    short m_small = 0;
    int m_percent = 0;
};
