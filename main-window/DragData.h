#pragma once
#include <QString>
#include <QtGlobal>

#include <optional>

class QMimeData;

// What a drag inside the main window carries: a recipient row of the grid (the
// recipient's id) or a group node of the tree (the node's key), marked with this
// run of the program. A drop takes only what this run dragged: another running
// instance works on another database, where the same ids name other rows.
class DragData {
public:
    static inline const QString RecipientFormat = QStringLiteral("application/x-corvena-recipient");
    static inline const QString GroupFormat = QStringLiteral("application/x-corvena-group");
    static inline const QString RunFormat = QStringLiteral("application/x-corvena-run");

    static QMimeData* recipient(qint64 id);
    static QMimeData* group(const QString& key);

    // The recipient's id or the group's key of a drag of this run; nothing for
    // anything else.
    static std::optional<qint64> recipientOf(const QMimeData* data);
    static std::optional<QString> groupOf(const QMimeData* data);

private:
    static QMimeData* marked(const QString& format, const QByteArray& bytes);
    static bool ofThisRun(const QMimeData* data);
};
