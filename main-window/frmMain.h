#pragma once
#include "LoadableWindow.h"
#include "MainDispatcher.h"

#include <QMainWindow>
#include <QString>

class DockingFrame;
class QTableView;
class RecipientGridModel;
class frmGruppi;

// The main window: the docking frame with the menus, bars, status bar and the
// group pane, the recipient grid in the client area, and the database file
// commands. Its load finishes the start-up; closing it ends the program.
class frmMain : public QMainWindow, public LoadableWindow {
    Q_OBJECT
public:
    frmMain();
    void load() override;

    // The window docked in the pane "dckGruppi" (created by the load).
    frmGruppi* groupTree() const;

    // Fills the grid with the recipients of SelectedGroupNode (empty when none).
    void ReloadRecipientGrid();
    // Reads the grid's group again.
    void RefreshRecipientGrid();
    // Empties the grid and forgets its group.
    void ClearRecipientGrid();

    // Lets the user pick another database file and switches to it; the groups are
    // read again in every case.
    void OpenMailingList();
    // Copies the database in use to a file the user names.
    void SaveMailingListCopy();

    DockingFrame* Dks;
    QTableView* grd;
    RecipientGridModel* Adodc;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyGridColours(bool withBackColours);
    void layoutGridColumns();
    void showGridPopup();

    MainDispatcher m_dispatcher;
    QString m_gridBack;
    QString m_gridAlternate;
    QString m_lastOpened;
    QString m_lastCopy;
};
