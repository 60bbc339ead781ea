#include "MainDispatcher.h"

#include "AppVersion.h"
#include "DbConnection.h"
#include "DockingFrame.h"
#include "Failure.h"
#include "GroupNodeKey.h"
#include "MainWindowLog.h"
#include "MessageBox.h"
#include "RecipientGridModel.h"
#include "RecipientStore.h"
#include "SelectedGroupNode.h"
#include "WindowRegistry.h"
#include "bFunctions.h"
#include "bImpostazioni.h"
#include "bLANG.h"
#include "bVAR.h"
#include "frmDestinatario.h"
#include "frmGruppi.h"
#include "frmInfoSu.h"
#include "frmMain.h"

#include <QDesktopServices>
#include <QScopeGuard>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QUrl>
#include <QTreeWidgetItem>

namespace {
const QString kTitle = QStringLiteral("Attenzione");
const QString kNewGroup = QStringLiteral("Nuovo gruppo");

MainDispatcher::ContactImport g_addressBookImport = nullptr;
MainDispatcher::ContactImport g_outlookImport = nullptr;

QString lines(std::initializer_list<const char*> texts)
{
    QStringList joined;
    for (const char* text : texts)
        joined << QString::fromUtf8(text);
    return joined.join(u'\n');
}
}

void MainDispatcher::setContactImports(ContactImport addressBook, ContactImport outlook)
{
    g_addressBookImport = addressBook;
    g_outlookImport = outlook;
}

void MainDispatcher::importContacts(ContactImport import)
{
    if (!import) {
        qCWarning(CORVENA_MAINWINDOW) << "no contact import was set";
        return;
    }
    // While the import waits for its file to be read the window handles events:
    // nothing may start another import, open another database, change the groups
    // or start a mailing meanwhile.
    static const QStringList guarded{QStringLiteral("cmdMailingApri"), QStringLiteral("cmdMailingImpTXT"),
        QStringLiteral("cmdMailingImpDB"), QStringLiteral("cmdMailingImpOE"), QStringLiteral("cmdMailingImpMSO"),
        QStringLiteral("cmdInvia")};
    const DockCommands& commands = m_window.Dks->Commands();
    QList<DockTool*> disabled;
    for (DockTool* tool : commands.all()) {
        if ((guarded.contains(tool->key()) || tool->key().startsWith(u"cmdPopMailing")) && tool->isEnabled()) {
            tool->setEnabled(false);
            disabled.append(tool);
        }
    }
    QWidget* tree = m_window.groupTree();
    const bool treeEnabled = tree && tree->isEnabled();
    if (tree)
        tree->setEnabled(false);
    const auto restore = qScopeGuard([&] {
        for (DockTool* tool : disabled)
            tool->setEnabled(true);
        if (tree)
            tree->setEnabled(treeEnabled);
    });
    import(&m_window, commands.GetStatic(QStringLiteral("stcProgress"))->progressBar());
}

bool MainDispatcher::confirm(const QString& text, bool question) const
{
    return MessageBox::show(&m_window, text, kTitle,
                            question ? MessageBox::Icon::Question : MessageBox::Icon::Information,
                            MessageBox::Buttons::YesNo) == MessageBox::Answer::Yes;
}

void MainDispatcher::execute(const QString& key)
{
    if (key == u"cmdEsci") {
        m_window.close();
    } else if (key == u"cmdMailingSalva") {
        m_window.SaveMailingListCopy();
    } else if (key == u"cmdMailingApri") {
        openMailingList();
    } else if (key == u"cmdInvia") {
        send();
    } else if (key == u"cmdHelpHomePage") {
        bFunctions::ShellOpen(&m_window, QLatin1String(AppVersion::HomePage));
    } else if (key == u"cmdHelpInviaMail") {
        bFunctions::ShellOpen(&m_window, QStringLiteral("mailto:") + QLatin1String(AppVersion::SupportAddress));
    } else if (key == u"cmdHelpGuida") {
        const QString help = bImpostazioni::AppPath() + QStringLiteral("Help.chm");
        if (bFunctions::FileExists(help))
            QDesktopServices::openUrl(QUrl::fromLocalFile(help));
    } else if (key == u"cmdLang") {
        bLANG::SelectLanguage();
    } else if (key == u"cmdFileAccount") {
        WindowRegistry::openOver(QStringLiteral("frmAccount"), &m_window);
    } else if (key == u"cmdMailingImpTXT") {
        WindowRegistry::openOver(QStringLiteral("frmImpTXT"), &m_window);
    } else if (key == u"cmdMailingImpDB") {
        WindowRegistry::openOver(QStringLiteral("frmImpDB"), &m_window);
    } else if (key == u"cmdMailingImpOE") {
        importContacts(g_addressBookImport);
    } else if (key == u"cmdMailingImpMSO") {
        importContacts(g_outlookImport);
    } else if (key == u"cmdEditor") {
        WindowRegistry::openOver(QStringLiteral("frmEditor"), &m_window);
    } else if (key == u"cmdHelpInfoSu") {
        WindowRegistry::get<frmInfoSu>()->showOver(&m_window);
    } else if (key == u"cmdPopMailingUserDel") {
        deleteRecipient();
    } else if (key == u"cmdPopMailingUserMod") {
        // A row carries its own group: no selected group is needed.
        editRecipient();
    } else if (key.startsWith(u"cmdPopMailing")) {
        const auto group = SelectedGroupNode::id();
        if (!group)
            return;
        if (key == u"cmdPopMailingNew") {
            newGroup(*group);
        } else if (key == u"cmdPopMailingCopia") {
            copyGroup(*group);
        } else if (key == u"cmdPopMailingDel") {
            deleteGroup(*group);
        } else if (key == u"cmdPopMailingRinomina") {
            m_window.groupTree()->StartLabelEdit();
        } else if (key == u"cmdPopMailingHead") {
            groupToTopLevel(*group);
        } else if (key == u"cmdPopMailingSelAllGRP" || key == u"cmdPopMailingSelNotGRP") {
            RecipientStore::setGroupSel(*group, key == u"cmdPopMailingSelAllGRP");
            m_window.RefreshRecipientGrid();
        } else if (key == u"cmdPopMailingSelAllDB" || key == u"cmdPopMailingSelNotDB") {
            RecipientStore::setAllSel(key == u"cmdPopMailingSelAllDB");
            m_window.RefreshRecipientGrid();
        } else if (key == u"cmdPopMailingSvuotaCartella") {
            emptyGroup(*group);
        } else if (key == u"cmdPopMailingUserNew") {
            openRecipientForm(*group, 0);
        }
    }
}

void MainDispatcher::openMailingList()
{
    if (!confirm(lines({"Il percorso del database che verrà aperto diventerà quello di default per i prossimi avii.",
                        "Il database deve stare in una cartella sicura e non potrà essere rinominato o spostato "
                        "durante l'esecuzione per programma.",
                        "La cartella contentente il database dovrà avere i permessi di scrittura altrimenti il "
                        "software non funzionerà.",
                        "Continuare?"}),
                 false))
        return;
    m_window.OpenMailingList();
}

void MainDispatcher::send()
{
    qint64 ticked = 0;
    try {
        ticked = RecipientStore::tickedCount();
    } catch (const Failure& failure) {
        qCWarning(CORVENA_MAINWINDOW) << "the ticked recipients cannot be counted:" << failure.description();
        MessageBox::show(&m_window,
                         QStringLiteral("Impossibile contare i destinatari selezionati.\n") + failure.description(), kTitle);
        return;
    }
    if (ticked < 1) {
        MessageBox::show(&m_window, bVAR::AddDestinatario, bVAR::Attenzione);
        return;
    }
    WindowRegistry::openOver(QStringLiteral("frmInvia"), &m_window);
}

void MainDispatcher::newGroup(qint64 groupId)
{
    const qint64 id = RecipientStore::addGroup(groupId, kNewGroup);
    m_window.groupTree()->addGroupNode(GroupNodeKey::of(groupId), id, kNewGroup);
}

void MainDispatcher::copyGroup(qint64 groupId)
{
    if (groupId == 0)
        return; // the root is no group row
    const GroupRecord copy = RecipientStore::copyGroup(groupId);
    m_window.groupTree()->addGroupNode(GroupNodeKey::of(copy.idUp), copy.id, copy.nome);
}

void MainDispatcher::deleteGroup(qint64 groupId)
{
    if (groupId == 0)
        return;
    const QString key = GroupNodeKey::of(groupId);
    const QTreeWidgetItem* node = m_window.groupTree()->node(key);
    if ((node && node->childCount() > 0) || RecipientStore::hasSubgroups(groupId)) {
        MessageBox::show(&m_window,
                         lines({"Impossibile eliminare questo gruppo.",
                                "Eliminare tutti i sottogruppi prima di continuare."}),
                         kTitle);
        return;
    }
    if (!confirm(lines({"Sicuro di voler eliminare questo gruppo?",
                        "Tutti i destinatari appartenenti a questo gruppo saranno cancellati."}),
                 true))
        return;
    RecipientStore::deleteGroup(groupId);
    m_window.groupTree()->removeNode(key);
    SelectedGroupNode::reset();
    m_window.ClearRecipientGrid();
}

void MainDispatcher::groupToTopLevel(qint64 groupId)
{
    if (groupId == 0)
        return;
    // The table first: the tree follows only what was written.
    const auto group = RecipientStore::group(groupId);
    if (!group)
        return;
    RecipientStore::setGroupParent(groupId, 0);
    m_window.groupTree()->moveNodeToRoot(GroupNodeKey::of(groupId), group->nome);
}

void MainDispatcher::emptyGroup(qint64 groupId)
{
    if (!confirm(lines({"Sicuro di voler svuotare questa cartella?", "Tutti i destinatari verranno cancellati.",
                        "Operazione irreversibile."}),
                 false))
        return;
    RecipientStore::emptyGroup(groupId);
    m_window.RefreshRecipientGrid();
}

void MainDispatcher::editRecipient()
{
    const int row = m_window.grd->currentIndex().row();
    if (row < 0 || row >= m_window.Adodc->rowCount())
        return;
    const RecipientRecord& recipient = m_window.Adodc->recipient(row);
    // The recipient stays in the group it is shown in.
    openRecipientForm(recipient.idGrp, recipient.id);
}

void MainDispatcher::openRecipientForm(qint64 groupId, qint64 recipientId)
{
    const bool existing = recipientId != 0;
    auto* form = WindowRegistry::get<frmDestinatario>();
    const QString& title = existing ? bVAR::varModDestinatario : bVAR::varAddDestinatario;
    form->setWindowTitle(u' ' + title);
    form->lbl->setText(title);
    form->txtIDgroup->setText(QString::number(groupId));
    form->txtIDuser->setText(QString::number(recipientId));
    if (!existing)
        form->PulisciCampi();
    else if (!form->CaricaUser(recipientId)) // deleted since the grid was read
        throw Failure(DbConnection::ErrorNumber, RecipientStore::recipientGone());
    form->EditMode = existing ? 1 : 0;
    form->showOver(&m_window);
}

void MainDispatcher::deleteRecipient()
{
    const int row = m_window.grd->currentIndex().row();
    if (row < 0 || row >= m_window.Adodc->rowCount())
        return;
    const qint64 id = m_window.Adodc->recipient(row).id;
    if (!confirm(lines({"Sicuro di voler cancellare questo destinatario?", "Operazione irreversibile."}), false))
        return;
    RecipientStore::deleteRecipient(id);
    m_window.Adodc->removeRecipientRow(row);
}
