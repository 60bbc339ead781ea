#pragma once
#include "LanguageResolver.h"

// How the tool and pane keys of a window reach its docking frame (the frame named
// "Dks" among the window's children): the tool of the key's id, of the kind that
// the key's getter names, or the dock pane of the key's id.
class DockingLanguageTarget {
public:
    static LanguageResolver::Target resolve(QWidget* window, const LanguageKey& key);
};
