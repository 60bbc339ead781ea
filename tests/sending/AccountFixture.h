#pragma once
#include "AccountRecord.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

// Accounts and account-file bytes for the tests of the account store and editor.
namespace AccountFixture {
// An account through an SMTP server with a login.
AccountRecord account(const QString& name, const QString& user = QStringLiteral("u"),
                      const QString& password = QStringLiteral("pw"), const QString& server = QStringLiteral("smtp.x.it"),
                      const QString& port = QStringLiteral("25"));
// One line of the file: the bit text of the fields joined by "|", then CR LF.
QByteArray line(const QStringList& fields);
// The lines of the accounts, numbered from 0, with their password fields as given.
QByteArray file(const QList<AccountRecord>& accounts);
// The file's permission bits (0600 is owner read and write).
int mode(const QString& path);
// The file's bytes; empty when it cannot be read.
QByteArray bytesOf(const QString& path);
// The account as the file holds it once the secret store has its password.
AccountRecord withoutPassword(AccountRecord account);
// The account editor's check texts set to their own names ("accPort"...), so that a
// message shows which checks failed.
void nameCheckTexts();
}
