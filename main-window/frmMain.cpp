#include "frmMain.h"

#include "ColorRef.h"
#include "DockingFrame.h"
#include "FileDialog.h"
#include "Guard.h"
#include "MailingListFile.h"
#include "MainDockDesign.h"
#include "MessageBox.h"
#include "Pointer.h"
#include "RecipientGridModel.h"
#include "SelectedGroupNode.h"
#include "WindowRegistry.h"
#include "bFunctions.h"
#include "bImpostazioni.h"
#include "bLANG.h"
#include "bTheme.h"
#include "bVAR.h"
#include "frmGruppi.h"
#include "frmSplash.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QProgressBar>
#include <QTableView>

namespace {
const QString kLayoutFile = QStringLiteral("LayoutMain.imp");
const QString kDatabaseFilter = QStringLiteral("Database Mailing List *.db|*.db|");

QString htmlColour(qint32 value)
{
    return ColorRef::toQColor(value).name();
}
}

frmMain::frmMain()
    : Dks(new DockingFrame(this)), grd(new QTableView(this)), Adodc(new RecipientGridModel(this)),
      m_dispatcher(*this)
{
    setFont(QFont(QStringLiteral("Tahoma")));
    resize(800, 600);
    Dks->setImages(MainDockDesign::images());
    Dks->build(MainDockDesign::design());
    grd->setObjectName(QStringLiteral("grd"));
    grd->setModel(Adodc);
    grd->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd->setSelectionMode(QAbstractItemView::SingleSelection);
    grd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grd->setAlternatingRowColors(true);
    grd->setContextMenuPolicy(Qt::CustomContextMenu);
    grd->verticalHeader()->hide();
    Dks->setClientWidget(grd);
    layoutGridColumns();

    connect(Dks, &DockingFrame::Execute, this,
            [this](DockTool* tool) { Guard::handler([&] { m_dispatcher.execute(tool->key()); }); });
    connect(Dks, &DockingFrame::Hover, this, [this](DockTool* tool) {
        Guard::handler([&] { Dks->Commands().GetStatic(QStringLiteral("stcHelp"))->setText(tool->description()); });
    });
    connect(Adodc, &RecipientGridModel::refreshed, this, [this] { Guard::handler([this] { layoutGridColumns(); }); });
    connect(grd, &QWidget::customContextMenuRequested, this, [this] { Guard::handler([this] { showGridPopup(); }); });
}

void frmMain::load()
{
    bFunctions::CenterOnTop(WindowRegistry::get<frmSplash>());
    ClearRecipientGrid();
    bTheme::DetectTheme(this);
    applyGridColours(true);
    QPalette progress = Dks->Commands().GetStatic(QStringLiteral("stcProgress"))->progressBar()->palette();
    progress.setColor(QPalette::Highlight, ColorRef::toQColor(bTheme::SchemeColors()[0]));
    Dks->Commands().GetStatic(QStringLiteral("stcProgress"))->progressBar()->setPalette(progress);
    Dks->LoadLayout(bImpostazioni::DataPath() + kLayoutFile);
    // The message editor is created here.
    bLANG::ApplyLanguage();
    bImpostazioni::LoadFormPlacement(this);
    bImpostazioni::UpdateMainCaption();
    auto* tree = new frmGruppi;
    Dks->DockWindows(QStringLiteral("dckGruppi"))->setForm(tree);
    tree->CaricaGruppiINI();
    WindowRegistry::close(frmSplash::staticMetaObject.className());
}

frmGruppi* frmMain::groupTree() const
{
    return qobject_cast<frmGruppi*>(Dks->DockWindows(QStringLiteral("dckGruppi"))->form());
}

void frmMain::applyGridColours(bool withBackColours)
{
    const auto& scheme = bTheme::SchemeColors();
    if (withBackColours) {
        m_gridBack = htmlColour(bTheme::BlendColors(scheme[0], 0xFFFFFF, 10));
        m_gridAlternate = htmlColour(bTheme::BlendColors(scheme[0], 0xFFFFFF, 50));
    }
    if (m_gridBack.isEmpty())
        return; // the load gives the back colours first
    const QString lines = htmlColour(scheme[24]);
    grd->setStyleSheet(QStringLiteral("QTableView { background-color: %1; alternate-background-color: %2; "
                                      "gridline-color: %3; } "
                                      "QHeaderView::section { background-color: %4; border: 1px solid %3; "
                                      "padding: 2px; }")
                           .arg(m_gridBack, m_gridAlternate, lines, htmlColour(scheme[0])));
}

void frmMain::layoutGridColumns()
{
    grd->setColumnHidden(RecipientGridModel::IdColumn, true);
    grd->setColumnHidden(RecipientGridModel::GroupColumn, true);
}

void frmMain::ReloadRecipientGrid()
{
    ClearRecipientGrid();
    if (const auto id = SelectedGroupNode::id())
        Adodc->reload(*id);
}

void frmMain::RefreshRecipientGrid()
{
    Adodc->refresh();
}

void frmMain::ClearRecipientGrid()
{
    Adodc->clear();
}

void frmMain::showGridPopup()
{
    if (Adodc->rowCount() > 0)
        Dks->Commands().GetPopupMenu(QStringLiteral("popMailingGRD"))->ShowPopup();
}

void frmMain::OpenMailingList()
{
    QString path;
    Guard::skip([&] {
        path = FileDialog::open(this, bVAR::MailingOpen, kDatabaseFilter,
                                m_lastOpened.isEmpty() ? bImpostazioni::DataPath() : m_lastOpened);
    });
    if (!path.isEmpty()) {
        m_lastOpened = path;
        Pointer::setBusy(true);
        if (MailingListFile::isValid(path)) {
            MailingListFile::switchTo(path);
            // The ids of the other file name other groups.
            SelectedGroupNode::reset();
            ClearRecipientGrid();
            Pointer::setBusy(false);
        } else {
            Pointer::setBusy(false);
            MessageBox::show(this, QStringLiteral("Formato file errato"), QStringLiteral("Attenzione"));
        }
    }
    groupTree()->CaricaGruppiINI();
}

void frmMain::SaveMailingListCopy()
{
    QString path;
    Guard::skip([&] {
        path = FileDialog::save(this, bVAR::MailingSalva, kDatabaseFilter,
                                m_lastCopy.isEmpty() ? bImpostazioni::DataPath() : m_lastCopy);
    });
    if (path.isEmpty())
        return;
    m_lastCopy = path;
    Pointer::setBusy(true);
    Guard::skip([&] { MailingListFile::saveCopy(path); });
    Pointer::setBusy(false);
}

void frmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    Guard::handler([this] {
        bTheme::DetectTheme(this);
        applyGridColours(false);
    });
}

void frmMain::closeEvent(QCloseEvent* event)
{
    Guard::handler([this] {
        Guard::skip([this] { Dks->SaveLayout(bImpostazioni::DataPath() + kLayoutFile); });
        Guard::skip([this] { bImpostazioni::SaveFormPlacement(this); });
    });
    event->accept();
    QCoreApplication::exit(0);
}
