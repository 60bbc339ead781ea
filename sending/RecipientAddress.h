#pragma once
#include <QString>

// The rule a recipient's address passes before the mailing sends to it: exactly one "@",
// and a local part and a domain that are both dot-atoms (RFC 5322 3.2.3: runs of letters,
// digits and !#$%&'*+-/=?^_`{|}~ parted by single dots), so never empty. Every such
// character is one the SMTP control lets into a command (printable ASCII, no space, no
// "<", ">" or ","); the control still refuses an address longer than a path can carry.
// Unlike IsValidEmail, which decides what the forms and imports take, this asks only
// whether the address can go on the wire as one mailbox.
namespace RecipientAddress {
bool isSendable(const QString& address);
}
