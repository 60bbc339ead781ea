/*
 * Runs the address-book and Outlook imports with one shared sequence: destination choice, early
 * group check, file choice, the destination step, reading the file into memory, and then one
 * ImportRun transaction that stores every entry. textsOf turns a ContactEntry into the recipient
 * texts. The progress helpers do nothing when no progress bar is given.
 */
#include "ContactImport.h"

#include "AddressBookFile.h"
#include "FileDialog.h"
#include "ImportDialog.h"
#include "OutlookDataFile.h"
#include "Pointer.h"
#include "TextFile.h"
#include "WindowRegistry.h"
#include "frmScelta.h"

#include <QProgressBar>

namespace {
// Longest e-mail that store() accepts; a longer one is skipped, never cut.
constexpr int kEmailCut = 255;

enum class Kind { AddressBook, Outlook };

// The address book trims spaces and Outlook keeps values as they stand; every value except the
// e-mail is then cut to the length of its recipient column.
FieldSlots::Texts textsOf(const ContactEntry& entry, Kind kind)
{
    using F = RecipientRecord::Field;
    const std::array<std::pair<F, const QString*>, 8> values{{{F::Email, &entry.email}, {F::Nom, &entry.nom},
        {F::Rgs, &entry.rgs}, {F::Ind, &entry.ind}, {F::Cap, &entry.cap}, {F::Loc, &entry.loc}, {F::Tel, &entry.tel},
        {F::Fax, &entry.fax}}};
    FieldSlots::Texts texts;
    for (const auto& [field, value] : values) {
        const QString text = kind == Kind::AddressBook ? TextFile::trimSpaces(*value) : *value;
        texts[field] = field == F::Email ? text : text.left(RecipientRecord::TextColumns[field].length);
    }
    return texts;
}

void setProgress(QProgressBar* progress, int maximum, int value)
{
    if (!progress)
        return;
    progress->setRange(0, maximum);
    progress->setValue(value);
}

void advance(QProgressBar* progress)
{
    if (progress)
        progress->setValue(progress->value() + 1);
}

// Each early return leaves nothing stored. tell() puts the normal pointer back, so the hourglass
// never stays on after a message.
void runImport(QWidget* owner, QProgressBar* progress, Kind kind)
{
    auto* choice = WindowRegistry::get<frmScelta>();
    choice->showOver(owner);
    if (choice->Cancelled)
        return;
    const ImportRun::Destination destination = choice->destination();
    QString message;
    if (!ImportRun::destinationReady(destination, &message)) {
        ImportDialog::tell(owner, message);
        return;
    }
    // The filters are pairs of a description and patterns, separated by '|'.
    const QString path = kind == Kind::AddressBook
        ? FileDialog::open(owner, QStringLiteral("Importa rubrica"), QStringLiteral("Rubrica vCard (*.vcf)|*.vcf;*.VCF|"))
        : FileDialog::open(owner, QStringLiteral("Importa contatti di Outlook"),
                           QStringLiteral("File di Outlook (*.pst)|*.pst;*.PST|Rubrica vCard (*.vcf)|*.vcf;*.VCF|"));
    if (path.isEmpty())
        return;
    const std::optional<ImportRun::Target> target = ImportRun::takeDestination(destination, &message);
    if (!target) {
        ImportDialog::tell(owner, message);
        return;
    }

    // The file is read before the entries' transaction begins: readpst may take
    // minutes, and the other windows go on writing meanwhile.
    AddressBookFile addressBook(path);
    OutlookDataFile outlook(path);
    // The cast gives both branches of the conditional the same type. Only the chosen source is
    // opened, although both objects are built.
    ContactSource& source = kind == Kind::AddressBook ? static_cast<ContactSource&>(addressBook) : outlook;
    if (kind == Kind::AddressBook)
        Pointer::setBusy(true);
    QString unreadable;
    // A file that cannot be read leaves a newly created group empty, because that group was
    // committed in takeDestination().
    if (!source.open(&unreadable)) {
        setProgress(progress, 0, 0);
        ImportDialog::tell(owner, unreadable);
        return;
    }
    const int n = source.count();
    setProgress(progress, n, 0);
    const ImportRun::Result result = ImportRun::storeInto(*target, [&](ImportRun& run) {
        for (int i = 0; i < n; ++i) {
            const bool stored = run.store(textsOf(source.entry(i), kind), kEmailCut);
            // The address book advances once per entry read and Outlook once per entry stored, so
            // in Outlook the value counts stored contacts.
            if (kind == Kind::AddressBook || stored)
                advance(progress);
        }
    });
    if (result.outcome != ImportRun::Outcome::Stored)
        ImportDialog::tell(owner, result.message);
    // Frees the entries held in memory and then returns the progress bar to 0, whatever the
    // import's outcome.
    source.close();
    setProgress(progress, n, 0);
    Pointer::setBusy(false);
}
}

void ContactImport::FromAddressBook(QWidget* owner, QProgressBar* progress)
{
    runImport(owner, progress, Kind::AddressBook);
}

void ContactImport::FromOutlook(QWidget* owner, QProgressBar* progress)
{
    runImport(owner, progress, Kind::Outlook);
}
