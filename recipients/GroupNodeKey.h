#pragma once
#include <QString>
#include <QtGlobal>
#include <optional>

// The key of a group's node in the group tree: "K" followed by the group id; the
// root "Database Mailing" is "K0".
namespace GroupNodeKey {
QString of(qint64 groupId);
// The group id of a key; none for a text that is not "K" and a decimal id.
std::optional<qint64> idOf(const QString& key);
}
