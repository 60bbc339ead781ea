#include "LanguageFile.h"

namespace {
const QString kMemberTag = QStringLiteral("[<NOME>]");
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
    if (line.startsWith(QStringLiteral("[<LNG")))
        return LineKind::Declaration;
    return LineKind::Entry;
}

QString LanguageFile::sectionName(const QString& line)
{
    return line.mid(10);
}

QString LanguageFile::declarationName(const QString& line)
{
    return line.mid(8);
}

QString LanguageFile::tag(int language)
{
    return QStringLiteral("[<LNG%1>]").arg(language);
}

std::optional<LanguageFile::Entry> LanguageFile::entry(const QString& line, int language, int languageCount)
{
    if (languageCount < 1 || language < 1 || language > languageCount)
        return std::nullopt;
    const qsizetype memberAt = line.indexOf(kMemberTag);
    if (memberAt < 0)
        return std::nullopt;
    // Every tag up to the closing one, each after the one before.
    qsizetype previous = memberAt;
    qsizetype textStart = -1;
    qsizetype textEnd = -1;
    Entry result;
    for (int k = 1; k <= languageCount + 1; ++k) {
        const QString t = tag(k);
        const qsizetype at = line.indexOf(t);
        if (at < 0 || at <= previous)
            return std::nullopt;
        if (k == 1)
            result.member = line.mid(memberAt + kMemberTag.size(), at - memberAt - kMemberTag.size());
        if (k == language)
            textStart = at + t.size();
        if (k == language + 1)
            textEnd = at;
        previous = at;
    }
    if (textEnd < textStart)
        return std::nullopt;
    result.text = line.mid(textStart, textEnd - textStart);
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
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i) == chosen) {
            list.entries[i] = kMarkOpen + names.at(i) + kMarkClose;
            list.current = i + 1;
        }
    }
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
    return entry.startsWith(QStringLiteral(">>"));
}
