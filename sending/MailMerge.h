#pragma once
#include "RecipientRecord.h"

#include <QSet>
#include <QString>
#include <QStringList>

// The merge of a recipient's fields into a message: the 19 placeholders of
// MergePlaceholder, replaced in its order, each on the result of the one before. The
// search is exact and case-sensitive; a value goes in unchanged; a Null field
// leaves its placeholder.
namespace MailMerge {
QString merge(QString text, const RecipientRecord& recipient);
// The recipient's display name: rgs, else nom, else the address (Null counts as empty).
QString displayName(const RecipientRecord& recipient);
// The local image files an HTML text names (src and background values that are paths
// or file: URLs), read as the SMTP control reads them: those it would send inline.
QSet<QString> localImages(const QString& html);
// Empties the value of every local image reference of `html` whose file is not one of
// `allowed` (an unquoted value becomes ""), so that a file named only by a merged value
// is never read and never mailed; nothing else of the text changes. Returns those files.
QStringList dropLocalImages(QString& html, const QSet<QString>& allowed);
// The domain of an address for the exchanger lookup: the text after its first "@"
// (the whole address without one), spaces around it removed.
QString domainOf(const QString& address);
}
