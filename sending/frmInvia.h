#pragma once
#include "AccountStore.h"
#include "LoadableWindow.h"
#include "Mailing.h"
#include "MailingPreparation.h"
#include "OpenableWindow.h"
#include "PreparationWindow.h"

#include <QDialog>
#include <memory>

class HtmlEdit;
class MxLookup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QuilletSender;
class TimerClock;
class DbMailingRecipients;

// The sending window: the user picks a message file and a sender account, sets the
// pause, the reply time-out, an optional block limit and an optional SMTP log, starts
// the mailing and watches its three counters. The SMTP control and the three bars are
// created from the window's stored definition; the mailing itself runs in Mailing.
// Created hidden at start-up, opened modally by the main window's send command, hidden
// by cmdChiudi, which tells RecipientEvents that recipients changed (the mailing
// unticks those it sent to); its close box and Esc are refused.
class frmInvia : public QDialog, public LoadableWindow, public OpenableWindow, private PreparationWindow {
    Q_OBJECT
public:
    frmInvia();
    ~frmInvia() override;
    void load() override;

    // Counts the ticked recipients and resets the three counters; returns the count.
    // Throws Failure when the database cannot be read.
    qint64 SetPrgBar();
    // The three counters reset for n messages to send.
    void resetCounters(qint64 n);
    // Accounts, pause list and time-out list.
    void CaricaDati();
    void LoadAccounts();
    void FillPauseList();
    void FillTimeoutList();
    // False locks the settings for a mailing (only cmdFerma enabled), true unlocks them.
    void EnableControls(bool enable);
    void ShowToSendCount(qint64 n);
    void ShowFailedCount(qint64 n);
    void ShowSentCount(qint64 n);
    // Shows the window modally over its owner until cmdChiudi hides it.
    void showOver(QWidget* owner);
    // The send command: counted, filled and shown over its owner.
    void openOver(QWidget* owner) override;

    Mailing& mailing() { return *m_mailing; }

    QLabel* lblFile;
    QCheckBox* chkLog;
    QLineEdit* txtFile;
    QPushButton* cmdFile;
    QLabel* lblMittente;
    QLabel* lblPausa;
    QLabel* lblTimeOut;
    QComboBox* cmbAccount;
    QComboBox* cmbPausa;
    QComboBox* cmbTimeout;
    QFrame* pic;
    QLabel* lblDaInviare;
    QLabel* lblFallite;
    QLabel* lblInviate;
    QCheckBox* chkBlocco;
    QLineEdit* txtBloccoNum;
    QLabel* lblBlocco1;
    QLineEdit* txtBloccoMin;
    QLabel* lblBlocco2;
    QPushButton* cmdChiudi;
    QPushButton* cmdFerma;
    QPushButton* cmdInvia;
    // The message's document: a page of its own, never shown.
    const std::unique_ptr<HtmlEdit> goDHTML;
    QWidget* prgDaInviare = nullptr;
    QWidget* prgFallite = nullptr;
    QWidget* prgInviate = nullptr;
    QWidget* SMTP = nullptr;

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void cmdFile_Click();
    // The message's body into the hidden document. Throws Failure when the page cannot take it.
    void loadBody(const QString& body);
    void cmdChiudi_Click();
    void cmdInvia_Click();
    void cmdFerma_Click();
    // The word at the end of a mailing that could not read its recipients or left sent
    // recipients ticked.
    void reportMailingEnd();
    // The recipients sent to and still ticked, by database: its name, one address a
    // line, and its reason.
    static QString unrecordedText(const QList<Mailing::Unrecorded>& unrecorded);
    void showCount(QLabel* label, qint64 n);
    void setBar(QWidget* bar, const char* property, double value);
    void attention(const QString& text, const QString& title);

    // The start's requests to the window.
    QString askLogFile() override;
    void setLog(const QString& file, bool write) override;
    void lock() override;
    qint64 countRecipients() override;
    void setPriority(int priority) override;
    bool giveAttachments(const QList<Attachment>& attachments) override;
    Document loadDocument(const QString& body) override;

    // The account table of LoadAccounts, indexed by id.
    AccountStore m_accounts;
    // Why the window's stored definition gave no SMTP control (it then cannot send).
    QString m_definitionFailure;
    std::unique_ptr<DbMailingRecipients> m_recipients;
    std::unique_ptr<MxLookup> m_mx;
    std::unique_ptr<TimerClock> m_clock;
    std::unique_ptr<QuilletSender> m_sender;
    std::unique_ptr<Mailing> m_mailing;
    MailingPreparation m_preparation;
};
