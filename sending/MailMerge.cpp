#include "MailMerge.h"

#include "ImageReferences.h"
#include "TextFile.h"

#include <array>

namespace {
using F = RecipientRecord::Field;
struct Placeholder {
    const char* text;
    int field;
};
constexpr std::array<Placeholder, RecipientRecord::TextCount> kPlaceholders = {{
    {":::rgs:::", F::Rgs},
    {":::nom:::", F::Nom},
    {":::email:::", F::Email},
    {":::piva:::", F::Piva},
    {":::ind:::", F::Ind},
    {":::cap:::", F::Cap},
    {":::loc:::", F::Loc},
    {":::prov:::", F::Prov},
    {":::tel:::", F::Tel},
    {":::fax:::", F::Fax},
    {":::campo1:::", F::Campo1},
    {":::campo2:::", F::Campo1 + 1},
    {":::campo3:::", F::Campo1 + 2},
    {":::campo4:::", F::Campo1 + 3},
    {":::campo5:::", F::Campo1 + 4},
    {":::campo6:::", F::Campo1 + 5},
    {":::campo7:::", F::Campo1 + 6},
    {":::campo8:::", F::Campo1 + 7},
    {":::campo9:::", F::Campo1 + 8},
}};

}

QString MailMerge::merge(QString text, const RecipientRecord& recipient)
{
    for (const Placeholder& placeholder : kPlaceholders) {
        const QString& value = recipient.text[size_t(placeholder.field)];
        if (!value.isNull())
            text.replace(QLatin1String(placeholder.text), value, Qt::CaseSensitive);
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
        dropped.prepend(file);
    }
    return dropped;
}

QString MailMerge::domainOf(const QString& address)
{
    const qsizetype at = address.indexOf(u'@');
    return TextFile::trimSpaces(at < 0 ? address : address.mid(at + 1));
}
