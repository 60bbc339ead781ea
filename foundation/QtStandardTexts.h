#pragma once
#include <QLocale>

// Qt's own texts (the buttons of message boxes, the file dialogs, the editing
// menus) in the user's language, as in every Qt program: Qt's translations
// (Debian qt6-translations-l10n) for the locale, from Qt's translation folder.
namespace QtStandardTexts {
// Installs the translation of the locale; returns whether one was found. A second
// call replaces the first.
bool install(const QLocale& locale);
}
