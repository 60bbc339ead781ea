#include "frmMain.h"

#include "ColorRef.h"
#include "DockingFrame.h"
#include "DragData.h"
#include "Failure.h"
#include "FileDialog.h"
#include "GroupNodeKey.h"
#include "Guard.h"
#include "MailingListFile.h"
#include "MainCommand.h"
#include "MainDockDesign.h"
#include "MainWindowLog.h"
#include "MessageBox.h"
#include "Pointer.h"
#include "RecipientEvents.h"
#include "RecipientGridModel.h"
#include "SelectedGroupNode.h"
#include "WindowRegistry.h"
#include "bFunctions.h"
#include "bImpostazioni.h"
#include "bLANG.h"
#include "bTheme.h"
#include "bVAR.h"
#include "frmDestinatario.h"
#include "frmGruppi.h"
#include "frmSplash.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDrag>
#include <QMouseEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QProgressBar>
#include <QTableView>

namespace {
const QString kLayoutFile = QStringLiteral("LayoutMain.imp");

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
    grd->verticalHeader()->hide();
    grd->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Headers keep their weight while a row is selected.
    grd->horizontalHeader()->setHighlightSections(false);
    grd->viewport()->setMouseTracking(true);
    grd->viewport()->installEventFilter(this);
    Dks->setClientWidget(grd);
    layoutGridColumns();

    connect(Dks, &DockingFrame::Execute, this,
            [this](DockTool* tool) { MainCommand::run(this, [&] { m_dispatcher.execute(tool->key()); }); });
    connect(Dks, &DockingFrame::Hover, this, [this](DockTool* tool) {
        Guard::handler([&] { Dks->Commands().GetStatic(QStringLiteral("stcHelp"))->setText(tool->description()); });
    });
    connect(Adodc, &RecipientGridModel::refreshed, this, [this] { Guard::handler([this] { layoutGridColumns(); }); });
    connect(Adodc, &QAbstractItemModel::headerDataChanged, this, [this] { Guard::handler([this] { fitGridHeaders(); }); });
    connect(grd, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { MainCommand::run(this, [&] { gridClick(index); }); });
    connect(grd, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { MainCommand::run(this, [&] { gridDoubleClick(index); }); });
    // What the imports and the sending window changed.
    RecipientEvents& events = RecipientEvents::instance();
    connect(&events, &RecipientEvents::groupAdded, this, [this](qint64 parentId, qint64 id, const QString& name) {
        Guard::handler([&] {
            if (frmGruppi* tree = groupTree())
                tree->addGroupNode(GroupNodeKey::of(parentId), id, name);
        });
    });
    connect(&events, &RecipientEvents::recipientsChanged, this, [this] {
        Guard::handler([this] {
            if (SelectedGroupNode::isSet())
                ReloadRecipientGrid();
        });
    });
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
    // The editor is loaded with the main window, hidden.
    if (QWidget* editor = WindowRegistry::touch(QStringLiteral("frmEditor")))
        editor->hide();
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
    // Shown in this order: the hidden id, the "Send" box, the e-mail address, the
    // hidden group id, then the other fields in table order.
    QList<int> order = {RecipientGridModel::IdColumn, RecipientGridModel::SelColumn,
                        RecipientGridModel::EmailColumn, RecipientGridModel::GroupColumn};
    for (int column = RecipientGridModel::FirstTextColumn; column < RecipientGridModel::SelColumn; ++column) {
        if (column != RecipientGridModel::EmailColumn)
            order << column;
    }
    QHeaderView* header = grd->horizontalHeader();
    for (int position = 0; position < order.size(); ++position)
        header->moveSection(header->visualIndex(order[position]), position);
    grd->setColumnHidden(RecipientGridModel::IdColumn, true);
    grd->setColumnHidden(RecipientGridModel::GroupColumn, true);
    fitGridHeaders();
}

void frmMain::fitGridHeaders()
{
    QHeaderView* header = grd->horizontalHeader();
    for (int column = 0; column < header->count(); ++column) {
        const int needed = header->sectionSizeHint(column);
        if (header->sectionSize(column) < needed)
            header->resizeSection(column, needed);
    }
}

void frmMain::ReloadRecipientGrid()
{
    if (const auto id = SelectedGroupNode::id())
        Adodc->reload(*id);
    else
        ClearRecipientGrid();
}

void frmMain::RefreshRecipientGrid()
{
    Adodc->refresh();
}

void frmMain::ClearRecipientGrid()
{
    Adodc->clear();
}

void frmMain::gridClick(const QModelIndex& index)
{
    if (index.isValid() && index.column() == RecipientGridModel::SelColumn)
        Adodc->toggleSel(index.row());
}

void frmMain::gridDoubleClick(const QModelIndex& index)
{
    if (!index.isValid() || index.column() == RecipientGridModel::SelColumn)
        return;
    grd->setCurrentIndex(index);
    m_dispatcher.execute(QStringLiteral("cmdPopMailingUserMod"));
}

bool frmMain::gridMouseMove(QMouseEvent* event)
{
    Dks->Commands()
        .GetStatic(QStringLiteral("stcHelp"))
        ->setText(QStringLiteral("Email presenti: ") + QLocale().toString(qlonglong(Adodc->rowCount())));
    // A row dragged past the drag distance goes to the group tree; a click that
    // moves a pixel stays a click.
    if (!(event->buttons() & Qt::LeftButton) || m_gridPressRow < 0 || m_gridPressRow >= Adodc->rowCount() ||
        (event->position().toPoint() - m_gridPress).manhattanLength() < QApplication::startDragDistance())
        return false;
    const qint64 id = Adodc->recipient(m_gridPressRow).id;
    m_gridPressRow = -1;
    QMimeData* data = DragData::recipient(id);
    auto* drag = new QDrag(grd);
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
    return true;
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != grd->viewport())
        return QMainWindow::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_gridPress = mouse->position().toPoint();
            m_gridPressRow = grd->indexAt(m_gridPress).row();
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        m_gridPressRow = -1;
        if (mouse->button() == Qt::RightButton && Adodc->rowCount() > 0)
            Guard::handler([this] { Dks->Commands().GetPopupMenu(QStringLiteral("popMailingGRD"))->ShowPopup(); });
    } else if (event->type() == QEvent::MouseMove) {
        bool dragged = false;
        Guard::handler([&] { dragged = gridMouseMove(static_cast<QMouseEvent*>(event)); });
        return dragged;
    }
    return false;
}

void frmMain::OpenMailingList()
{
    QString path;
    Guard::discardFailure(CORVENA_MAINWINDOW, "asking for the database to open", [&] {
        path = FileDialog::open(this, bVAR::MailingOpen, DatabaseFilter,
                                m_lastOpened.isEmpty() ? bImpostazioni::DataPath() : m_lastOpened);
    });
    if (!path.isEmpty()) {
        m_lastOpened = path;
        Pointer::setBusy(true);
        if (UseMailingList(path)) {
            Pointer::setBusy(false);
        } else {
            Pointer::setBusy(false);
            MessageBox::show(this, QStringLiteral("Formato file errato"), QStringLiteral("Attenzione"));
        }
    }
    groupTree()->CaricaGruppiINI();
}

bool frmMain::UseMailingList(const QString& path)
{
    if (!MailingListFile::isValid(path))
        return false;
    QString unsaved;
    try {
        MailingListFile::switchTo(path);
    } catch (const Failure& failure) {
        unsaved = failure.description();
    }
    // The ids of the other file name other groups.
    SelectedGroupNode::reset();
    ClearRecipientGrid();
    if (!unsaved.isEmpty()) {
        Pointer::setBusy(false);
        MessageBox::show(this,
                         QStringLiteral("Impossibile salvare il percorso del database scelto nel file \"pathDBase.imp\": "
                                        "il database resta in uso, ma al prossimo avvio verrà aperto quello di prima.\n") +
                             unsaved,
                         QStringLiteral("Attenzione"));
    }
    return true;
}

void frmMain::SaveMailingListCopy()
{
    QString path;
    Guard::discardFailure(CORVENA_MAINWINDOW, "asking where to copy the database", [&] {
        path = FileDialog::save(this, bVAR::MailingSalva, DatabaseFilter,
                                m_lastCopy.isEmpty() ? bImpostazioni::DataPath() : m_lastCopy);
    });
    if (path.isEmpty())
        return;
    m_lastCopy = path;
    Pointer::setBusy(true);
    QString failed;
    try {
        MailingListFile::saveCopy(path);
    } catch (const Failure& failure) {
        failed = failure.description();
    }
    Pointer::setBusy(false);
    if (!failed.isEmpty())
        MessageBox::show(this, QStringLiteral("Impossibile salvare la copia del database.\n") + failed,
                         QStringLiteral("Attenzione"));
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
        Guard::discardFailure(CORVENA_MAINWINDOW, "saving the main layout",
                              [this] { Dks->SaveLayout(bImpostazioni::DataPath() + kLayoutFile); });
        Guard::discardFailure(CORVENA_MAINWINDOW, "saving the main window's placement",
                              [this] { bImpostazioni::SaveFormPlacement(this); });
    });
    event->accept();
    QCoreApplication::exit(0);
}
