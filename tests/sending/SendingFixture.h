#pragma once
#include "AccountRecord.h"
#include "MessageFile.h"
#include "ScriptedUi.h"
#include "StoreFixture.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class frmInvia;

// A program folder with a recipient database, the control libraries and window
// definitions, scripted dialogs, and helpers for accounts, message files and the
// sending window.
class SendingFixture {
public:
    SendingFixture();
    ~SendingFixture();

    // An account of the account file; useSmtp false delivers directly.
    static AccountRecord account(const QString& server, int port, bool useSmtp = true,
                                 const QString& user = {}, const QString& password = {});
    void writeAccounts(const QList<AccountRecord>& accounts) const;
    QString writeMessage(const QString& subject, const QString& body, const QStringList& attachments = {},
                         MessageFile::Priority priority = MessageFile::Priority::Normal,
                         const QString& name = QStringLiteral("messaggio.mss")) const;
    qint64 addRecipient(const QString& rgs, const QString& email, const QString& nom = {}, bool sel = true) const;
    QStringList tickedAddresses() const;

    // The sending window, created and loaded as the language loader creates it.
    frmInvia* window() const;
    // Prepares the window as the send command does and picks the file with "...".
    frmInvia* prepare(const QString& messagePath);
    // Starts the mailing with the pause "0.0" and waits for its end; false on a time-out.
    bool runMailing(int timeoutMs = 60000);

    // The program driven from the command line (tests/sending/sendhost.cpp), and the
    // environment that runs it on this program folder.
    static QString sendhost();
    QProcessEnvironment hostEnvironment() const;

    StoreFixture fx;
    ScriptedUi ui;
};
