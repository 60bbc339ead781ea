/*
 * Maps a parsed vCard to a ContactEntry in one of two ways, and reads a whole file through
 * VCardReader with the chosen mapping. The helpers accept a null property and give an empty string
 * for it, so a card without ORG, ADR or a work TEL leaves those entries empty rather than failing.
 * readFile checks the path, opens it, then pulls cards into one reused VCard and appends each
 * mapped entry; the read error and the absence of any card are checked only after the loop.
 */
#include "VCardContacts.h"

#include "RegularFile.h"
#include "VCard.h"
#include "VCardReader.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace {
const QString kEmail = QStringLiteral("EMAIL");
const QString kTel = QStringLiteral("TEL");
const QString kAdr = QStringLiteral("ADR");
const QString kWork = QStringLiteral("WORK");
const QString kFax = QStringLiteral("FAX");

// An index past the last component, as in an ADR with fewer than six parts, gives an empty string.
QString component(const VCardProperty* property, int index)
{
    if (!property)
        return {};
    const QStringList parts = property->components();
    return index < parts.size() ? parts.at(index) : QString();
}

QString text(const VCardProperty* property)
{
    return property ? property->text() : QString();
}

// A telephone number. A vCard 4.0 number given as a tel: address (VALUE=uri)
// gives the number of the address: without its scheme, without its parameters
// (";ext=12", ";phone-context=..."), percent-decoded (a % that begins no escape
// stays as it is).
QString number(const VCardProperty* property)
{
    const QString value = text(property);
    if (!value.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
        return value;
    static const QRegularExpression strayPercent(QStringLiteral("%(?![0-9A-Fa-f]{2})"));
    // Example: "tel:+39-06-123%2045;ext=12" keeps "tel:+39-06-123%2045" before the first
    // semicolon, and mid(4) drops the scheme in any letter case, leaving "+39-06-123%2045", which
    // decodes to "+39-06-123 45".
    QString digits = value.section(u';', 0, 0).mid(4);
    // A % that begins no escape becomes %25, so decoding turns it back into a single %: "50%off"
    // comes out as "50%off".
    digits.replace(strayPercent, QStringLiteral("%25"));
    return QUrl::fromPercentEncoding(digits.toUtf8());
}

const VCardProperty* preferredEmail(const VCard& card)
{
    const VCardProperty* best = nullptr;
    for (const VCardProperty& property : card.properties()) {
        if (property.name != kEmail)
            continue;
        // The lowest nonzero preference wins, and a tie keeps the earlier property; an EMAIL
        // without a preference is taken only while nothing is chosen yet. Example: preferences 0,
        // 2, 1 in file order choose the first, then the second, then the third.
        if (!best || (property.preference > 0 && (best->preference == 0 || property.preference < best->preference)))
            best = &property;
    }
    return best;
}

// A telephone number of the work kind, the first that the test accepts.
template <class Test> const VCardProperty* workTel(const VCard& card, Test test)
{
    for (const VCardProperty& property : card.properties())
        if (property.name == kTel && property.hasType(kWork) && test(property))
            return &property;
    return nullptr;
}

bool isFax(const VCardProperty& property)
{
    return property.hasType(kFax);
}

bool isVoice(const VCardProperty& property)
{
    // A work TEL that names no kind at all counts as voice; one naming any kind in the list below
    // does not, unless it also names VOICE.
    if (property.hasType(QStringLiteral("VOICE")))
        return true;
    static const QStringList otherKinds{kFax, QStringLiteral("CELL"), QStringLiteral("PAGER"),
        QStringLiteral("VIDEO"), QStringLiteral("TEXT"), QStringLiteral("TEXTPHONE"), QStringLiteral("MODEM"),
        QStringLiteral("MSG"), QStringLiteral("BBS"), QStringLiteral("CAR"), QStringLiteral("ISDN")};
    for (const QString& kind : otherKinds)
        if (property.hasType(kind))
            return false;
    return true;
}

QString surnameFirst(const VCardProperty* name)
{
    const QString surname = component(name, 0);
    const QString first = component(name, 1);
    // With either part empty the other stands alone: "Rossi" and "Mario" give "Rossi, Mario", a
    // lone surname gives "Rossi" without a comma.
    if (surname.isEmpty() || first.isEmpty())
        return surname + first;
    return surname + QStringLiteral(", ") + first;
}

QString addressLines(const VCardProperty* address)
{
    if (!address)
        return {};
    QStringList lines;
    for (const QString& part : address->components())
        if (!part.isEmpty())
            lines.append(part);
    // Empty components are dropped so no blank lines appear; CR LF matches the line breaks that
    // unescaped values carry.
    return lines.join(QStringLiteral("\r\n"));
}
}

ContactEntry VCardContacts::fromAddressBookCard(const VCard& card)
{
    const VCardProperty* home = card.firstTyped(kAdr, {QStringLiteral("HOME")});
    ContactEntry entry;
    entry.email = text(preferredEmail(card));
    entry.nom = text(card.first(QStringLiteral("FN")));
    entry.rgs = component(card.first(QStringLiteral("ORG")), 0);
    // ADR components 2, 3 and 5 are the street, the locality and the postal code.
    entry.ind = component(home, 2);
    entry.cap = component(home, 5);
    entry.loc = component(home, 3);
    entry.tel = number(workTel(card, isVoice));
    entry.fax = number(workTel(card, isFax));
    return entry;
}

ContactEntry VCardContacts::fromOutlookCard(const VCard& card)
{
    const VCardProperty* work = card.firstTyped(kAdr, {kWork});
    const VCardProperty* label = card.firstTyped(QStringLiteral("LABEL"), {kWork});
    ContactEntry entry;
    entry.email = text(card.first(kEmail));
    entry.rgs = component(card.first(QStringLiteral("ORG")), 0);
    entry.nom = surnameFirst(card.first(QStringLiteral("N")));
    entry.ind = label ? label->text() : addressLines(work);
    entry.cap = component(work, 5);
    entry.loc = component(work, 3);
    entry.tel = number(workTel(card, isVoice));
    entry.fax = number(workTel(card, isFax));
    return entry;
}

bool VCardContacts::isRegularFile(const QString& path, QString* reason)
{
    if (RegularFile::isOther(path))
        *reason = QStringLiteral("Impossibile aprire il file: %1.").arg(RegularFile::notAFile(path));
    else if (!QFileInfo::exists(path))
        *reason = QStringLiteral("Impossibile aprire il file %1: il file non esiste.").arg(path);
    else
        return true;
    return false;
}

bool VCardContacts::readFile(const QString& path, Mapping mapping, QList<ContactEntry>& entries, QString* reason)
{
    if (!isRegularFile(path, reason))
        return false;
    QFile file;
    QString why;
    if (!RegularFile::open(file, path, QIODevice::ReadOnly, &why)) {
        *reason = QStringLiteral("Impossibile aprire il file %1: %2").arg(path, why);
        return false;
    }
    VCardReader reader(&file);
    VCard card;
    while (reader.readCard(card))
        entries.append(mapping(card));
    // readCard returns false both at the end and on a read error, so the device's error is checked
    // here; entries mapped before the error stay appended.
    if (file.error() != QFileDevice::NoError) {
        *reason = QStringLiteral("Impossibile leggere il file %1: %2").arg(path, file.errorString());
        return false;
    }
    if (!reader.sawCard()) {
        *reason = QStringLiteral("Il file %1 non contiene contatti in formato vCard.").arg(path);
        return false;
    }
    return true;
}
