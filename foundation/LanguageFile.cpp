/*
 * Parses the lines of the language file without touching any window. kind classifies each line by
 * its first eight characters, the name helpers cut off the fixed prefix, and entry picks one
 * language's text out of an entry line. forEachKey walks the lines in order, remembers the latest
 * section name and hands each parsed entry to the callback as object.member. languageNames and
 * languageList build the language menu from the declarations.
 */
#include "LanguageFile.h"

#include <vector>

namespace {
const QString kMemberTag = QStringLiteral("[<NOME>]");
const QString kTagOpen = QStringLiteral("[<LNG");
const QString kTagClose = QStringLiteral(">]");
const QString kMarkOpen = QStringLiteral(">> ");
const QString kMarkClose = QStringLiteral(" <<");
}

LanguageFile::LineKind LanguageFile::kind(const QString& line)
{
    if (line.size() < 8 || line.at(0) != u'[' || line.at(7) != u']')
        return LineKind::Skipped;
    const QStringView tagText = QStringView(line).mid(1, 6);
    if (tagText == u"<FORM>" || tagText == u"<MDLO>")
        return LineKind::Section;
    if (line.startsWith(kTagOpen))
        return LineKind::Declaration;
    return LineKind::Entry;
}

QString LanguageFile::sectionName(const QString& line)
{
    // Skips the eight-character tag and the two characters that follow it.
    return line.mid(10);
}

QString LanguageFile::declarationName(const QString& line)
{
    // The name starts right after the eight-character tag, for example "Italiano" from
    // "[<LNG1>]Italiano".
    return line.mid(8);
}

QString LanguageFile::tag(int language)
{
    return kTagOpen + QString::number(language) + kTagClose;
}

std::optional<LanguageFile::Entry> LanguageFile::entry(const QString& line, int language, int languageCount)
{
    if (languageCount < 1 || language < 1 || language > languageCount)
        return std::nullopt;
    const qsizetype memberAt = line.indexOf(kMemberTag);
    if (memberAt < 0)
        return std::nullopt;
    // One pass over the line: where each tag up to the closing one first stands.
    const int last = languageCount + 1;
    // Indices run from 0 to languageCount + 1. Each index holds the position of the first valid
    // tag with that number, or -1 if there is none; index 0 is never filled.
    std::vector<qsizetype> first(size_t(last) + 1, -1);
    const QStringView text(line);
    for (qsizetype at = text.indexOf(kTagOpen); at >= 0; at = text.indexOf(kTagOpen, at + 1)) {
        qsizetype digits = at + kTagOpen.size();
        qsizetype end = digits;
        // A tag number is one to ten ASCII digits, must not start with 0 and must be followed by
        // ">]". Anything else is passed over, as are numbers above the closing one and repeats of
        // a number already seen.
        while (end < text.size() && end - digits < 10 && text.at(end).isDigit() && text.at(end).unicode() < 128)
            ++end;
        if (end == digits || text.at(digits) == u'0' || !text.mid(end).startsWith(kTagClose))
            continue;
        const qint64 k = text.mid(digits, end - digits).toLongLong();
        if (k <= last && first[size_t(k)] < 0)
            first[size_t(k)] = at;
    }
    // Every tag after the one before.
    qsizetype previous = memberAt;
    for (int k = 1; k <= last; ++k) {
        // A missing tag (-1), or a tag standing before the previous tag or before the member tag,
        // rejects the line. Example with two languages:
        // "[<NOME>]Caption[<LNG1>]Chiudi[<LNG2>]Close[<LNG3>]" has tags 1, 2 and 3 in order, and
        // language 2 yields member "Caption" and text "Close".
        if (first[size_t(k)] <= previous)
            return std::nullopt;
        previous = first[size_t(k)];
    }
    Entry result;
    const qsizetype memberStart = memberAt + kMemberTag.size();
    result.member = line.mid(memberStart, first[1] - memberStart);
    const qsizetype textStart = first[size_t(language)] + tag(language).size();
    result.text = line.mid(textStart, first[size_t(language) + 1] - textStart);
    return result;
}

QStringList LanguageFile::languageNames(const QStringList& lines)
{
    QStringList names;
    for (const QString& line : lines) {
        if (kind(line) == LineKind::Declaration)
            names.append(declarationName(line));
    }
    return names;
}

LanguageFile::LanguageList LanguageFile::languageList(const QStringList& names, const QString& chosen)
{
    LanguageList list;
    list.entries = names;
    // No choice (a missing or empty "LANGz.lng") names no language, not even one
    // declared with an empty name.
    for (int i = 0; i < names.size() && !chosen.isEmpty(); ++i) {
        if (names.at(i) == chosen) {
            list.entries[i] = kMarkOpen + names.at(i) + kMarkClose;
            // When a name occurs more than once, every occurrence is marked and the later one
            // becomes current. Example: names A and B with B chosen give A and ">> B <<", with
            // current 2.
            list.current = i + 1;
        }
    }
    // When nothing matched, language 1 is marked and made current. With no declarations the list
    // stays empty and current stays 0.
    if (list.current == 0 && !names.isEmpty()) {
        list.entries[0] = kMarkOpen + names.at(0) + kMarkClose;
        list.current = 1;
    }
    return list;
}

void LanguageFile::forEachKey(const QStringList& lines, int language, int languageCount,
                              const std::function<void(const QString&, const QString&)>& apply)
{
    std::optional<QString> object;
    for (const QString& line : lines) {
        switch (kind(line)) {
        case LineKind::Skipped:
        case LineKind::Declaration:
            break;
        case LineKind::Section:
            object = sectionName(line);
            break;
        case LineKind::Entry:
            // Entry lines before the first section line have no object, so they are dropped.
            if (!object)
                break;
            if (const auto e = entry(line, language, languageCount))
                apply(*object + u'.' + e->member, e->text);
            break;
        }
    }
}

bool LanguageFile::isMarked(const QString& entry)
{
    // Only the leading ">>" is checked, not the closing mark.
    return entry.startsWith(QStringLiteral(">>"));
}
