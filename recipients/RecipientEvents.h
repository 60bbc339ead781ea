#pragma once
#include <QObject>
#include <QString>

// What the imports and the sending window changed in the recipient database, told
// to the windows that show it: the main window connects at its creation. Each is
// emitted once the change is committed.
class RecipientEvents : public QObject {
    Q_OBJECT
public:
    static RecipientEvents& instance();

signals:
    // A group was stored under parentId (0: the root).
    void groupAdded(qint64 parentId, qint64 id, const QString& name);
    // Recipients may have changed: a grid that shows a group reads it again.
    void recipientsChanged();
};
