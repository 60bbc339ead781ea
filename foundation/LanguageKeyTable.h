#pragma once
#include "LanguageKey.h"

#include <QList>

// The closed key table of the language loader: every key that the language file
// can give, each with the one property that it sets. A key that is not here is
// ignored, even when it would name a real object.
class LanguageKeyTable {
public:
    static const QList<LanguageKey>& all();
    // The row of an exact key (letter case included), or nullptr.
    static const LanguageKey* find(const QString& key);
};
