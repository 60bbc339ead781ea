#pragma once

class QProgressBar;
class QWidget;

// The address-book and Outlook imports. The user picks the destination in
// frmScelta and then the file: a vCard file for the address book, an Outlook
// data file (.pst) or a vCard file for Outlook. Cancelling either dialog ends the
// import with nothing stored; the selected group is checked before the file is
// asked for. The destination step and the statements are those of ImportRun, in
// two transactions: a new group is stored before the file is read, with no write
// lock held while it is read (a file that cannot be read leaves the new group
// empty and is reported with its reason), then the entries in one transaction.
// Each value is cut to its column, apostrophes and all; an e-mail is never cut:
// one that fails the address test or is longer than 255 characters is skipped.
//
// Address book: values trimmed of spaces, the hourglass from the opening of the
// file to the end, the progress pane at 0..n advancing once per entry read.
// Outlook: values as they stand, the normal pointer, the progress pane's maximum
// the number of contacts and its value the contacts stored. Both leave the
// progress pane at 0.
namespace ContactImport {
void FromAddressBook(QWidget* owner, QProgressBar* progress);
void FromOutlook(QWidget* owner, QProgressBar* progress);
}
