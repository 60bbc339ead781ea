#pragma once
#include "LanguageResolver.h"

// How the item keys of a window reach its property grid (the grid named after the
// key's component, "prp"): the item of the key's name, found without regard to case.
class GridLanguageTarget {
public:
    static LanguageResolver::Target resolve(QWidget* window, const LanguageKey& key);
};
