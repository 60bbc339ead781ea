#pragma once
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The rules of the language file "LANG.lng", free of any window.
//
// A line takes part only when its first character is "[" and its eighth "]".
// Such a line is a section line ("[<FORM>]" or "[<MDLO>]", two characters passed
// over, then the object name), a language declaration ("[<LNG" ... "]" then the
// name; the k-th declaration of the file declares language k) or an entry line:
// "[<NOME>]", the member, then the tag of each declared language followed by its
// text, closed by the tag of the next number. Nothing is trimmed; every
// comparison is exact.
class LanguageFile {
public:
    enum class LineKind { Skipped, Section, Declaration, Entry };

    struct Entry {
        QString member;
        QString text; // the text of the language asked for
    };

    // The menu's view of the declared languages: one entry per declaration, the
    // current one written ">> " name " <<", and the number of the current language.
    struct LanguageList {
        QStringList entries;
        int current = 0;
    };

    static LineKind kind(const QString& line);
    static QString sectionName(const QString& line);
    static QString declarationName(const QString& line);
    // "[<LNG" k ">]".
    static QString tag(int language);

    // The member and the text of `language` of an entry line, in a file that declares
    // `languageCount` languages. The text runs from the language's own tag to the
    // next tag, so a "|" inside another language's text changes nothing. Nothing
    // for a line without "[<NOME>]" or without every tag up to the closing one in
    // ascending order.
    static std::optional<Entry> entry(const QString& line, int language, int languageCount);

    // The names of the language declarations, in file order.
    static QStringList languageNames(const QStringList& lines);

    // Marks the entries whose name is `chosen` (the first line of "LANGz.lng"); the
    // last of them is current. When none matches, or nothing was chosen (an empty
    // text), language 1 is current and marked.
    static LanguageList languageList(const QStringList& names, const QString& chosen);

    // Calls `apply` with the key (object name, ".", member) and the text of
    // `language` of every well-formed entry line that follows a section line, in
    // file order.
    static void forEachKey(const QStringList& lines, int language, int languageCount,
                           const std::function<void(const QString& key, const QString& text)>& apply);

    static bool isMarked(const QString& entry);
};
