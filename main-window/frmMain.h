#pragma once
#include "LoadableWindow.h"
#include "MainDispatcher.h"

#include <QMainWindow>
#include <QPoint>
#include <QString>

class DockingFrame;
class QTableView;
class RecipientGridModel;
class frmGruppi;
class QModelIndex;
class QMouseEvent;

// The main window: the docking frame with the menus, bars, status bar and the
// group pane, the recipient grid in the client area, and the database file
// commands. Its load finishes the start-up; closing it ends the program.
class frmMain : public QMainWindow, public LoadableWindow {
    Q_OBJECT
public:
    // The filter of the database file dialogs.
    static inline const QString DatabaseFilter = QStringLiteral("Database Mailing List *.db|*.db|");

    frmMain();
    void load() override;

    // The window docked in the pane "dckGruppi" (created by the load).
    frmGruppi* groupTree() const;

    // Fills the grid with the recipients of SelectedGroupNode (empty when none);
    // throws Failure, the grid as it was, when they cannot be read.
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
    // Switches to the file when it is a recipient database: it becomes the default
    // of the next starts, no group is selected and the grid is empty. Returns
    // whether the file was taken. Leaves the pointer as the check left it, unless
    // it tells that "pathDBase.imp" could not be written (the switch holds for
    // this run all the same).
    bool UseMailingList(const QString& path);

    DockingFrame* Dks;
    QTableView* grd;
    RecipientGridModel* Adodc;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyGridColours(bool withBackColours);
    void layoutGridColumns();
    // Widens every column whose header text would not fit.
    void fitGridHeaders();
    void gridClick(const QModelIndex& index);
    void gridDoubleClick(const QModelIndex& index);
    // The status line, and the drag of the pressed row; returns whether it dragged.
    bool gridMouseMove(QMouseEvent* event);

    MainDispatcher m_dispatcher;
    QString m_gridBack;
    QString m_gridAlternate;
    QString m_lastOpened;
    QString m_lastCopy;
    QPoint m_gridPress;
    int m_gridPressRow = -1;
};
