#pragma once
#include <QString>

class QProgressBar;
class QWidget;
class frmMain;

// The main window's command handler: every tool of its docking frame arrives here
// by its key. Group commands (a new recipient among them) act on SelectedGroupNode,
// the commands on a recipient on the grid's current row in the row's own group; a
// command without its group or row does nothing. Failures pass to the caller
// (MainCommand), which tells them. The windows of the other subsystems open by
// their names through the window registry; the contact imports are those the
// program sets at start.
class MainDispatcher {
public:
    // An import of contacts into the recipient database, over owner, with the
    // status bar's progress pane.
    using ContactImport = void (*)(QWidget* owner, QProgressBar* progress);

    explicit MainDispatcher(frmMain& window) : m_window(window) {}
    void execute(const QString& key);

    // The imports of cmdMailingImpOE (address book) and cmdMailingImpMSO (Outlook).
    static void setContactImports(ContactImport addressBook, ContactImport outlook);

private:
    void newGroup(qint64 groupId);
    void copyGroup(qint64 groupId);
    void deleteGroup(qint64 groupId);
    void groupToTopLevel(qint64 groupId);
    void emptyGroup(qint64 groupId);
    void editRecipient();
    // A new recipient of the group (recipientId 0) or the stored one.
    void openRecipientForm(qint64 groupId, qint64 recipientId);
    void deleteRecipient();
    void send();
    void openMailingList();
    void importContacts(ContactImport import);
    bool confirm(const QString& text, bool question) const;

    frmMain& m_window;
};
