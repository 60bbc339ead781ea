#pragma once
#include <QString>

class QProgressBar;
class QWidget;
class frmMain;

// The main window's command handler: every tool of its docking frame arrives here
// by its key. Group and recipient commands act on SelectedGroupNode and on the
// grid's current row; a command without its group or row does nothing. Failures
// pass to the caller's guard.
class MainDispatcher {
public:
    explicit MainDispatcher(frmMain& window) : m_window(window) {}
    void execute(const QString& key);

private:
    void newGroup(qint64 groupId);
    void copyGroup(qint64 groupId);
    void deleteGroup(qint64 groupId);
    void groupToTopLevel(qint64 groupId);
    void emptyGroup(qint64 groupId);
    void openRecipientForm(qint64 groupId, bool existing);
    void deleteRecipient();
    void send();
    void openMailingList();
    void importContacts(void (*import)(QWidget*, QProgressBar*));
    bool confirm(const QString& text, bool question) const;

    frmMain& m_window;
};
