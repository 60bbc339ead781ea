#pragma once
#include <QByteArray>
#include <QString>

// Header lines of the outgoing message, always 7-bit and folded within the line limits.
// Every value has its CR, LF and other control characters removed first.
namespace HeaderText {
QString clean(const QString& value);
// "Name: value" for unstructured text (Subject, X-Mailer): plain ASCII as it is, folded
// at spaces; anything else (text holding "=?", leading, trailing or doubled spaces too)
// as RFC 2047 encoded words (UTF-8), folded.
QByteArray unstructured(const char* name, const QString& value);
// "Name: display <address>" or "Name: <address>" without a display name; the display
// name is a quoted string when plain ASCII, otherwise encoded words (never inside quotes).
QByteArray mailbox(const char* name, const QString& displayName, const QString& address);
// The parameters of an attachment's name, each as one header line to follow the
// content line: TAB name="..." (an encoded word when not plain ASCII) and, for the
// disposition, TAB filename="..." or the RFC 2231 form filename*0*=UTF-8''... .
QByteArray nameParameter(const QString& fileName);
QByteArray fileNameParameters(const QString& fileName);
}
