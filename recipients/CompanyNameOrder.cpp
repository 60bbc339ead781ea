#include "CompanyNameOrder.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {
// Letters apart from their accents and case: decompose, drop the marks, fold.
QString foldedText(const QString& name)
{
    const QString decomposed = name.normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const QChar::Category category = c.category();
        if (category != QChar::Mark_NonSpacing && category != QChar::Mark_SpacingCombining &&
            category != QChar::Mark_Enclosing)
            folded.append(c);
    }
    return folded.toCaseFolded();
}

// The fold of each Latin-1 character when it is one unit ("À" gives "a"), else 0.
const std::array<char16_t, 256>& latin1Folds()
{
    static const std::array<char16_t, 256> folds = [] {
        std::array<char16_t, 256> table {};
        for (int code = 1; code < 256; ++code) {
            const QString folded = foldedText(QString(QChar(code)));
            table[size_t(code)] = folded.size() == 1 ? folded.at(0).unicode() : 0;
        }
        return table;
    }();
    return folds;
}
}

QString CompanyNameOrder::key(const QString& name)
{
    // Names in Latin-1 letters, nearly all of them, fold through the table.
    const auto& folds = latin1Folds();
    QString folded(name.size(), Qt::Uninitialized);
    QChar* out = folded.data();
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t code = name.at(i).unicode();
        if (code >= 256 || folds[code] == 0)
            return foldedText(name);
        out[i] = QChar(folds[code]);
    }
    return folded;
}

namespace {
// Sorts rows by the key of their name, equal keys by id.
template <class Row, class Name>
void sortByName(QList<Row>& rows, Name name)
{
    struct Entry {
        QString key;
        qint64 id;
        qsizetype index;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i)
        entries.push_back({CompanyNameOrder::key(name(rows.at(i))), rows.at(i).id, i});
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const int order = QString::compare(a.key, b.key);
        return order != 0 ? order < 0 : a.id < b.id;
    });
    QList<Row> sorted;
    sorted.reserve(rows.size());
    for (const Entry& entry : entries)
        sorted.append(std::move(rows[entry.index]));
    rows = std::move(sorted);
}
}

void CompanyNameOrder::sort(QList<RecipientRecord>& rows)
{
    sortByName(rows, [](const RecipientRecord& row) -> const QString& { return row.text[RecipientRecord::Rgs]; });
}

void CompanyNameOrder::sort(QList<GroupRecord>& groups)
{
    sortByName(groups, [](const GroupRecord& group) -> const QString& { return group.nome; });
}
