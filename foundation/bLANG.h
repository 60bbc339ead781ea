#pragma once
#include <QtGlobal>

class LanguageMenu;

// The language file "LANG.lng" and the language choice "LANGz.lng", both in the
// program folder. The texts of the current language are applied once per run,
// inside the main window's load; another language picked in the menu is stored
// for the next start.
namespace bLANG {
// The 1-based number of the current language; 0 until the list is loaded.
extern qint16 CurrentLanguage;
// The number of language declarations of "LANG.lng".
extern qint16 LanguageCount;

// LoadLanguageList, then LoadLanguageStrings.
void ApplyLanguage();
// Fills the language list of the menu, LanguageCount and CurrentLanguage. When
// "LANGz.lng" is missing, empty or names no declared language, language 1 is current.
void LoadLanguageList();
// Applies the current language's text of every key of the file, in file order,
// then captions the menu `mnuLingua` with the named text `Lingua`. Without a
// readable file or a declared language nothing changes.
void LoadLanguageStrings();
// The user picked an entry of the language list: an entry other than the current
// one is stored in "LANGz.lng" for the next start.
void SelectLanguage();

// The menu that the routines fill and read; nullptr restores the main window's
// (the list tool `cmdLang` and the menu `mnuLingua` of its docking frame).
void setMenu(LanguageMenu* menu);
}
