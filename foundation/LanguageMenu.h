#pragma once
#include <QString>

// The main window's language menu as the language loader uses it: the entries of
// the list tool `cmdLang` and the title of the menu `mnuLingua`.
class LanguageMenu {
public:
    virtual ~LanguageMenu() = default;
    virtual void clear() = 0;
    virtual void append(const QString& text) = 0;
    // The text of the entry that the user picked.
    virtual QString pickedText() const = 0;
    virtual void setMenuCaption(const QString& caption) = 0;
};
