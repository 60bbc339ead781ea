#pragma once
#include "AccountStore.h"
#include "LoadableWindow.h"
#include "OpenableWindow.h"

#include <QDialog>
#include <array>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;

// The account editor: the sender accounts in a list and the fields of one of
// them; creates, changes and deletes accounts in the account file. Created hidden
// at start-up, when its load reads the accounts; shown modally with showOver and
// hidden by cmdChiudi; its close box does nothing.
class frmAccount : public QDialog, public LoadableWindow, public OpenableWindow {
    Q_OBJECT
public:
    frmAccount();
    // The account file of the data folder and the desktop's secret store.
    void load() override;
    // Shows the editor modally over its owner until cmdChiudi hides it.
    void showOver(QWidget* owner);
    void openOver(QWidget* owner) override { showOver(owner); }

    // Reads the account file into the table and the list.
    void LoadAccountList();
    // True when the fields may be saved; otherwise shows the check's message.
    bool ValidateAccount();
    // Removes every "|" from the text boxes.
    void StripSeparators();
    // Deletes the account at the index when an item is selected.
    void DeleteAccount(int index);
    // Caret at the start, the whole text selected.
    static void SelectAllText(QLineEdit* box);

    // The table of accounts the editor shows.
    const AccountStore& store() const { return m_store; }
    // Another account file and secret store (tests); takes effect at the next LoadAccountList.
    void useStore(const QString& path, SecretStore& secrets);

    QLabel* img;
    std::array<QLabel*, 13> lbl;
    QListWidget* lstAccount;
    QLineEdit* txtNomeVisual;
    QLineEdit* txtEmail;
    QCheckBox* chkUsaSMTP;
    QLineEdit* txtServerSMTP;
    QLineEdit* txtServerPORT;
    QCheckBox* chkAutentick;
    QLineEdit* txtUsername;
    QLineEdit* txtPassword;
    QFrame* pic;
    QComboBox* cmbSaluto;
    QLineEdit* txtOutPort;
    QCheckBox* chkAvanzate;
    QPushButton* cmdChiudi;
    QPushButton* cmdNuovo;
    QPushButton* cmdModifica;
    std::array<QFrame*, 3> ln;
    QMenu* mnuElenco;
    QAction* mnuElimina;

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int selectedIndex() const;
    void select(int index);
    void showAccount();
    void useSmtpRule(bool ticked);
    void authenticationRule(bool ticked);
    void advancedRule(bool ticked);
    AccountRecord fieldsRecord() const;
    // The secret store's key of the login in the fields, as it would be saved.
    QString fieldsLogin() const;
    // The password box tells, while it is empty, that the store could not give the
    // password of the login in the fields, which an empty box then keeps.
    void showPasswordNotice();
    void newAccount();
    void changeAccount();
    void resetFields();
    bool saved(const std::function<void()>& write);

    AccountStore m_store;
};
