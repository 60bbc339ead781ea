#include "CompanyNameOrder.h"

#include <algorithm>
#include <vector>

QString CompanyNameOrder::key(const QString& name)
{
    bool ascii = true;
    for (const QChar c : name) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return name.toLower();
    // Letters apart from their accents: decompose, then drop the marks.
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

void CompanyNameOrder::sort(QList<RecipientRecord>& rows)
{
    struct Entry {
        QString key;
        qint64 id;
        qsizetype index;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i)
        entries.push_back({key(rows.at(i).text[RecipientRecord::Rgs]), rows.at(i).id, i});
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const int order = QString::compare(a.key, b.key);
        return order != 0 ? order < 0 : a.id < b.id;
    });
    QList<RecipientRecord> sorted;
    sorted.reserve(rows.size());
    for (const Entry& entry : entries)
        sorted.append(std::move(rows[entry.index]));
    rows = std::move(sorted);
}
