/*
 * Builds a group's tree key as "K" plus the id, and parses such keys back to the id.
 */
#include "GroupNodeKey.h"

QString GroupNodeKey::of(qint64 groupId)
{
    return u'K' + QString::number(groupId);
}

std::optional<qint64> GroupNodeKey::idOf(const QString& key)
{
    if (key.size() < 2 || key.at(0) != u'K')
        return std::nullopt;
    // Only digits may follow "K", so signs and spaces are refused; toLongLong then refuses an id
    // beyond the qint64 range.
    for (qsizetype i = 1; i < key.size(); ++i) {
        if (key.at(i) < u'0' || key.at(i) > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 id = key.mid(1).toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}
