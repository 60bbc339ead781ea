/*
 * Fills a recipient's fields into the texts of a message and limits the local images an HTML
 * message may carry. merge and displayName read the recipient's text array by field. localImages
 * and dropLocalImages both take their references from ImageReferences::find and turn each value
 * into a file with localFile, so the set that one returns is the set the other compares against.
 */
#include "MailMerge.h"

#include "ImageReferences.h"
#include "MergePlaceholder.h"
#include "TextFile.h"

#include <array>

namespace {
using F = RecipientRecord::Field;
}

QString MailMerge::merge(QString text, const RecipientRecord& recipient)
{
    // Built once, on the first call: the placeholder texts in the order of MergePlaceholder::All,
    // so index i here and in the loop below names the same field.
    static const std::array<QString, RecipientRecord::TextCount> placeholders = [] {
        std::array<QString, RecipientRecord::TextCount> texts;
        for (size_t i = 0; i < texts.size(); ++i)
            texts[i] = MergePlaceholder::text(MergePlaceholder::All[i].field);
        return texts;
    }();
    for (size_t i = 0; i < placeholders.size(); ++i) {
        const QString& value = recipient.text[size_t(MergePlaceholder::All[i].field)];
        // An empty but non-null value still replaces, and so removes its placeholder; only a Null
        // one leaves it.
        if (!value.isNull())
            text.replace(placeholders[i], value, Qt::CaseSensitive);
    }
    return text;
}

QString MailMerge::displayName(const RecipientRecord& recipient)
{
    for (F field : {F::Rgs, F::Nom, F::Email}) {
        const QString& value = recipient.text[size_t(field)];
        if (!value.isEmpty())
            return value;
    }
    return QStringLiteral("");
}

QSet<QString> MailMerge::localImages(const QString& html)
{
    bool broken = false;
    QSet<QString> files;
    for (const ImageReferences::Reference& reference : ImageReferences::find(html, broken)) {
        const QString file = ImageReferences::localFile(reference.value);
        if (!file.isEmpty())
            files.insert(file);
    }
    return files;
}

QStringList MailMerge::dropLocalImages(QString& html, const QSet<QString>& allowed)
{
    bool broken = false;
    const QList<ImageReferences::Reference> references = ImageReferences::find(html, broken);
    QStringList dropped;
    // From the last to the first, so that the places of those before stay as found.
    for (auto it = references.crbegin(); it != references.crend(); ++it) {
        const QString file = ImageReferences::localFile(it->value);
        if (file.isEmpty() || allowed.contains(file))
            continue;
        // Emptied inside its quotes, or as "" when unquoted, so that what follows is not
        // read as the value: the rest of the text reads as before.
        html.replace(it->valueStart, it->valueLength, it->quoted ? QString() : QStringLiteral("\"\""));
        // Prepended because the loop runs from last to first, so the list comes out in the order
        // the references stand in the text.
        dropped.prepend(file);
    }
    return dropped;
}

QString MailMerge::domainOf(const QString& address)
{
    const qsizetype at = address.indexOf(u'@');
    return TextFile::trimSpaces(at < 0 ? address : address.mid(at + 1));
}
