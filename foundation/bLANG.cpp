/*
 * Reads the language list and the current language's texts from the language file, and stores a
 * newly picked language for the next start. LoadLanguageList must run before LoadLanguageStrings,
 * which relies on the CurrentLanguage and LanguageCount it sets. Each of them reads the file on
 * its own. Every menu step goes through withMenu. It uses the menu given to setMenu, or else a
 * menu built for that step over the main window's docking frame, and drops the step when neither
 * exists.
 */
#include "bLANG.h"

#include "DockingFrame.h"
#include "DockingLanguageMenu.h"
#include "Failure.h"
#include "FoundationLog.h"
#include "Guard.h"
#include "LanguageFile.h"
#include "LanguageKeyTable.h"
#include "LanguageMenu.h"
#include "LanguageResolver.h"
#include "MessageBox.h"
#include "TextFile.h"
#include "WindowRegistry.h"
#include "bImpostazioni.h"
#include "bVAR.h"

#include <functional>
#include <limits>
#include <optional>

namespace bLANG {
qint16 CurrentLanguage = 0;
qint16 LanguageCount = 0;
}

namespace {
// Not owned here; nullptr selects the main window's menu.
LanguageMenu* g_menu = nullptr;

// Runs a step on the language menu (the main window's, unless another is set); a
// menu that fails leaves the start-up going.
void withMenu(const std::function<void(LanguageMenu&)>& use)
{
    if (g_menu) {
        Guard::discardFailure(CORVENA_FOUNDATION, "filling the language menu", [&] { use(*g_menu); });
        return;
    }
    QWidget* main = WindowRegistry::existing(QStringLiteral("frmMain"));
    auto* frame = main ? main->findChild<DockingFrame*>(QStringLiteral("Dks"), Qt::FindDirectChildrenOnly) : nullptr;
    // With no main window, or no frame named Dks among its direct children, the step is skipped
    // silently and the caller's lambda never runs.
    if (!frame)
        return;
    // Built over the frame for this one step only.
    DockingLanguageMenu menu(frame);
    Guard::discardFailure(CORVENA_FOUNDATION, "filling the language menu", [&] { use(menu); });
}

QString languageFilePath()
{
    return bImpostazioni::AppPath() + QStringLiteral("LANG.lng");
}

QString choiceFilePath()
{
    return bImpostazioni::AppPath() + QStringLiteral("LANGz.lng");
}

// The lines of a file, or nothing when it cannot be read.
std::optional<QStringList> readLines(const QString& path)
{
    try {
        return TextFile::readLines(path);
    } catch (const Failure& failure) {
        qCWarning(CORVENA_FOUNDATION) << "the language file cannot be read:" << failure.number() << failure.description();
        return std::nullopt;
    }
}

// Replaces "LANGz.lng" as a whole: the old choice stays when the write fails.
bool writeChoice(const QString& name, QString* error)
{
    try {
        TextFile::writeLines(choiceFilePath(), {name});
        return true;
    } catch (const Failure& failure) {
        *error = failure.description();
        return false;
    }
}
}

void bLANG::setMenu(LanguageMenu* menu)
{
    g_menu = menu;
}

void bLANG::ApplyLanguage()
{
    LoadLanguageList();
    LoadLanguageStrings();
}

void bLANG::LoadLanguageList()
{
    QStringList names = LanguageFile::languageNames(readLines(languageFilePath()).value_or(QStringList()));
    // Capped at the largest qint16 so that the count cast below cannot wrap.
    if (names.size() > std::numeric_limits<qint16>::max())
        names.resize(std::numeric_limits<qint16>::max());
    const QStringList choice = readLines(choiceFilePath()).value_or(QStringList());
    // Only the first line of the choice file names the chosen language; an unreadable or empty
    // file gives an empty name.
    const LanguageFile::LanguageList list =
        LanguageFile::languageList(names, choice.isEmpty() ? QString() : choice.first());
    LanguageCount = static_cast<qint16>(names.size());
    CurrentLanguage = static_cast<qint16>(list.current);
    withMenu([&](LanguageMenu& menu) {
        // Cleared first so that a second load does not append the entries twice.
        menu.clear();
        for (const QString& entry : list.entries)
            menu.append(entry);
    });
}

void bLANG::LoadLanguageStrings()
{
    const std::optional<QStringList> lines = readLines(languageFilePath());
    // A language number outside 1 to LanguageCount, as always happens when LanguageCount is 0,
    // leaves every text as it was.
    if (!lines || CurrentLanguage < 1 || CurrentLanguage > LanguageCount)
        return;
    LanguageFile::forEachKey(*lines, CurrentLanguage, LanguageCount, [](const QString& key, const QString& text) {
        // Keys missing from the key table are skipped; a key that fails to apply is logged and the
        // remaining keys still run.
        if (const LanguageKey* row = LanguageKeyTable::find(key))
            Guard::discardFailure(CORVENA_FOUNDATION, "applying a language key",
                                  [&] { LanguageResolver::apply(*row, text); });
    });
    // Runs after the keys, so the caption uses bVAR::Lingua as the current language has just set
    // it.
    withMenu([](LanguageMenu& menu) { menu.setMenuCaption(bVAR::Lingua); });
}

void bLANG::SelectLanguage()
{
    QString picked;
    bool havePick = false;
    withMenu([&](LanguageMenu& menu) {
        picked = menu.pickedText();
        havePick = true;
    });
    // Without a menu the lambda never ran and nothing is stored; a marked entry is not written
    // either.
    if (!havePick || LanguageFile::isMarked(picked))
        return;
    QWidget* owner = WindowRegistry::existing(QStringLiteral("frmMain"));
    QString error;
    if (!writeChoice(picked, &error)) {
        MessageBox::show(owner,
                         QStringLiteral("Impossibile salvare la lingua scelta nel file \"LANGz.lng\".\r\n") + error,
                         bVAR::Attenzione);
        return;
    }
    // The new choice takes effect only at the next start, when LoadLanguageList reads it.
    MessageBox::show(owner, bVAR::ChangeLang01, bVAR::Attenzione);
}
