#pragma once
#include <QObject>

// The toggle state of the Insert key. The X server keeps none (the key has no
// lock indicator), so the program keeps it: every press of the key that reaches
// one of its windows turns it over, a held key's repeats aside. Off at the start.
class InsertKey : public QObject {
    Q_OBJECT
public:
    // The one state of the application; it starts watching the keys when first asked for.
    static InsertKey& instance();
    bool isOn() const { return m_on; }

signals:
    void toggled(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    InsertKey();

    bool m_on = false;
};
