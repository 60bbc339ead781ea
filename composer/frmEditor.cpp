#include "frmEditor.h"

#include "CodeEdit.h"
#include "ColorHexagon.h"
#include "ComposerLog.h"
#include "DockingFrame.h"
#include "EditorDockDesign.h"
#include "Failure.h"
#include "FileDialog.h"
#include "FontNames.h"
#include "Guard.h"
#include "HtmlEdit.h"
#include "HtmlImageDialog.h"
#include "HtmlLinkDialog.h"
#include "MessageBox.h"
#include "MessageFile.h"
#include "TabStrip.h"
#include "bFunctions.h"
#include "bImpostazioni.h"
#include "bTheme.h"
#include "frmAllegati.h"
#include "frmColor.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontDatabase>
#include <QTreeWidget>
#include <QStyle>
#include <QWindow>
#include <optional>

namespace {
const QString kLayoutFile = QStringLiteral("LayoutEditor.imp");
const QString kTitle = QStringLiteral("Attenzione");
const QString kMessageFilter = QStringLiteral("Message File (*.mss)|*.mss");
constexpr int kPathColumn = 2;
// "File not found" for an attachment that cannot be read.
constexpr int kFileNotFound = 53;

QString tool(const char* key)
{
    return QLatin1String(key);
}

int pixels(int twips)
{
    return twips / bImpostazioni::TwipsPerPixel;
}
}

frmEditor::frmEditor()
    : Dks(new DockingFrame(this)), tb(new TabStrip), DHTML(new HtmlEdit(tb)), CODE(new CodeEdit(tb)),
      WEB(new HtmlEdit(tb)), m_dispatcher(*this)
{
    setObjectName(QStringLiteral("frmEditor"));
    setWindowTitle(Caption);
    setFont(QFont(QStringLiteral("Tahoma")));
    resize(800, 600);
    Dks->setImages(EditorDockDesign::images());
    Dks->build(EditorDockDesign::design());

    tb->setObjectName(QStringLiteral("tb"));
    tb->setFont(QFont(QStringLiteral("Tahoma")));
    const QStringList captions = {QStringLiteral("Modifica"), QStringLiteral("Origine"), QStringLiteral("Anteprima")};
    for (const QString& caption : captions)
        tb->addTab(caption);
    tb->setTabGradient(0, QColor(220, 229, 247), QColor(138, 168, 228));
    tb->setTabGradient(1, QColor(255, 244, 214), QColor(255, 219, 117));
    tb->setTabGradient(2, QColor(235, 240, 226), QColor(189, 205, 159));
    DHTML->setObjectName(QStringLiteral("DHTML"));
    CODE->setObjectName(QStringLiteral("CODE"));
    WEB->setObjectName(QStringLiteral("WEB"));
    // The design settings: borders of borderless elements shown, details hidden.
    DHTML->setShowBorders(true);
    DHTML->setShowDetails(false);
    WEB->setBrowseMode(true);
    CODE->hide();
    WEB->hide();
    Dks->setClientWidget(tb);
    wireEvents();
}

void frmEditor::wireEvents()
{
    connect(Dks, &DockingFrame::Execute, this,
            [this](DockTool* item) { Guard::handler([&] { m_dispatcher.execute(item->key()); }); });
    connect(Dks, &DockingFrame::Hover, this, [this](DockTool* item) { showHelp(item->description()); });
    connect(Dks, &DockingFrame::EditChanged, this, [this](DockTool* item) {
        if (item->key() == u"txtOggetto")
            MarkModified();
    });
    connect(Dks, &DockingFrame::PopupWindowShowing, this, [this](PopupWindow* window) {
        if (window->key() == u"pwnColor")
            presetColor();
    });
    connect(Dks, &DockingFrame::ClientAreaChanged, this, [this](const QRect& area) {
        Guard::handler([&] {
            tb->setGeometry(area);
            PlaceView(tb->currentIndex());
        });
    });
    connect(tb, &TabStrip::Switched, this, &frmEditor::tabSwitched);
    connect(tb, &TabStrip::HeaderHovered, this,
            [this](int index) { showHelp(QStringLiteral("Mod. ") + tb->TabCaption(index)); });

    connect(DHTML, &HtmlEdit::DocumentComplete, this, [this] {
        // What is typed next at the insertion point: Verdana, size 2.
        Guard::discardFailure(CORVENA_COMPOSER, "presetting the font name",
                              [this] { DHTML->ExecCommand(HtmlEdit::DECMD_SETFONTNAME, QStringLiteral("Verdana")); });
        Guard::discardFailure(CORVENA_COMPOSER, "presetting the font size",
                              [this] { DHTML->ExecCommand(HtmlEdit::DECMD_SETFONTSIZE, QStringLiteral("2")); });
    });
    connect(DHTML, &HtmlEdit::DisplayChanged, this, &frmEditor::UpdateDesignCommands);
    connect(DHTML, &HtmlEdit::onmouseup, this, [this](Qt::MouseButton button) {
        UpdateDesignCommands();
        if (button == Qt::RightButton)
            showEditMenu();
    });
    connect(DHTML, &HtmlEdit::ondblclick, this, [this] {
        Guard::handler([this] {
            DHTML->ExecCommand(HtmlEdit::DECMD_PROPERTIES);
            watchInsertDialogs();
        });
    });
    connect(DHTML, &HtmlEdit::onkeyup, this, &frmEditor::MarkModified);
    // Leaving the design view for another control marks the message; the tab
    // switch that hides it does not.
    connect(DHTML, &HtmlEdit::validate, this, [this] {
        if (!m_switchingTabs)
            MarkModified();
    });
    // What the user changed in the design view since its text was last read is
    // gone with its page; the source view still has the text read then.
    connect(DHTML, &HtmlEdit::documentLost, this, [this](const QString& reason) {
        if (tb->currentIndex() != 0 || !isVisible())
            return; // the source view has the newer text, and gives it back to the design view
        MessageBox::show(this,
                         QStringLiteral("La scheda \"Modifica\" ha perso il messaggio: le modifiche fatte lì dopo "
                                        "l'apertura del messaggio o dopo l'ultimo salvataggio, stampa, apertura delle "
                                        "proprietà o passaggio a un'altra scheda sono perse. Il messaggio resta nella "
                                        "scheda \"Origine\".\r\n")
                             + reason,
                         kTitle);
    }, Qt::QueuedConnection);
    // A pick from a font box, or Enter in it, gives the keyboard back to the text,
    // which is typed in that font; the arrows on the closed box only step through it.
    connect(Dks, &DockingFrame::ChoiceEnded, this, [this](DockTool* item) {
        if (item->key() == u"cmbFontName" || item->key() == u"cmbFontSize")
            DHTML->setFocus(Qt::OtherFocusReason);
    });
    connect(DHTML, &HtmlEdit::onmouseover, this, &frmEditor::showViewHelp);
    connect(WEB, &HtmlEdit::onmouseover, this, &frmEditor::showViewHelp);
    // The page prints once the print dialog has closed: a print that prints nothing
    // then is told here.
    connect(DHTML, &HtmlEdit::printFailed, this, [this](HtmlEdit::PrintFault fault, const QString& target) {
        if (fault == HtmlEdit::PrintFault::NoPageInRange)
            MessageBox::show(this, QStringLiteral("L'intervallo di pagine scelto non contiene nessuna pagina del messaggio."),
                             kTitle);
        else
            MessageBox::show(this, target.isEmpty() ? QStringLiteral("Impossibile stampare il messaggio.")
                                                    : QStringLiteral("Impossibile stampare il messaggio su \"%1\".").arg(target),
                             kTitle);
    });

    // The source view's notifications come from the user's work in it.
    connect(CODE, &CodeEdit::activity, this, [this] {
        if (tb->currentIndex() == 1)
            UpdateSourceCommands();
    });
    connect(CODE, &CodeEdit::mouseMoved, this, &frmEditor::showViewHelp);
    connect(CODE, &CodeEdit::mouseReleased, this, [this](Qt::MouseButton button) {
        UpdateSourceCommands();
        if (button == Qt::RightButton)
            showEditMenu();
    });
    // Typing in the source changes the message; the views' own copies do not.
    connect(CODE, &QsciScintilla::textChanged, this, [this] {
        if (!m_settingSource)
            MarkModified();
    });
}

void frmEditor::load()
{
    Dks->LoadLayout(bImpostazioni::DataPath() + kLayoutFile);
    bImpostazioni::LoadFormPlacement(this);
    SetupTabs();
    FillFontNames();
    FillFontSizes();
    ApplyEditorTheme();
    m_loading = true;
    NuovoMessaggio();
    m_loading = false;
    hostPanes();
}

void frmEditor::hostPanes()
{
    auto* pane = new frmAllegati(Dks);
    Dks->DockWindows(tool("dckAllegati"))->setForm(pane);
    auto* popup = new frmColor;
    PopupWindow* window = Dks->PopupWindows(tool("pwnColor"));
    window->setForm(popup);
    popup->attach(DHTML, window);
    window->setSize(popup->color->width(), popup->color->height());
    // A colour given to the selection changes the message.
    connect(popup, &frmColor::colorApplied, this, &frmEditor::MarkModified);
}

void frmEditor::SetupTabs()
{
    const QIcon pictures[] = {style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                              style()->standardIcon(QStyle::SP_FileDialogContentsView),
                              style()->standardIcon(QStyle::SP_FileDialogInfoView)};
    m_settingUpTabs = true;
    for (int i = 0; i < 3; ++i) {
        tb->setCurrentIndex(i);
        tb->setSelectedPicture(pictures[i]);
    }
    tb->setCurrentIndex(0);
    m_settingUpTabs = false;
}

void frmEditor::FillFontNames()
{
    DockTool* combo = Dks->Commands().GetComboBox(tool("cmbFontName"));
    combo->comboBox()->clear();
    combo->comboBox()->addItems(FontNames::plain(QFontDatabase::families()));
    combo->setText(QStringLiteral("Arial"));
    combo->setWidth(pixels(2000));
}

void frmEditor::FillFontSizes()
{
    DockTool* combo = Dks->Commands().GetComboBox(tool("cmbFontSize"));
    combo->comboBox()->clear();
    combo->comboBox()->addItems({"1", "2", "3", "4", "5", "6", "7"});
    combo->setText(QStringLiteral("3"));
    // 400 twips, or as narrow as the box can be with its arrow and one digit.
    combo->setWidth(pixels(400));
}

void frmEditor::ApplyEditorTheme()
{
    bTheme::DetectTheme(this);
    const auto& scheme = bTheme::SchemeColors();
    CODE->setSlotColor(CodeEdit::LineNumberColor, scheme[10]);
    CODE->setSlotColor(CodeEdit::MarginColor, scheme[9]);
    CODE->setSlotColor(CodeEdit::WindowColor, bTheme::SystemColors()[20]);
    CODE->setSlotColor(CodeEdit::SelectionColor, scheme[24]);
}

void frmEditor::openOver(QWidget* owner)
{
    NuovoMessaggio();
    showOver(owner);
}

void frmEditor::showOver(QWidget* owner)
{
    // Kept above its owner without being reparented (the views stay as they are).
    setWindowModality(Qt::ApplicationModal);
    winId();
    if (owner && owner->window()->windowHandle())
        windowHandle()->setTransientParent(owner->window()->windowHandle());
    // What the user types first goes into the message, not into the first tool of the bars.
    QWidget* views[] = {DHTML, CODE, WEB};
    if (tb->currentIndex() >= 0 && tb->currentIndex() <= 2)
        views[tb->currentIndex()]->setFocus(Qt::ActiveWindowFocusReason);
    show();
    raise();
    activateWindow();
    QEventLoop loop;
    connect(this, &frmEditor::hidden, &loop, &QEventLoop::quit);
    if (isVisible())
        loop.exec();
}

void frmEditor::UpdateEditorCaption()
{
    setWindowTitle(Caption + QStringLiteral(" - ") + m_document.DocumentName());
}

void frmEditor::PlaceView(int index)
{
    QWidget* views[] = {DHTML, CODE, WEB};
    if (index < 0 || index > 2)
        return;
    views[index]->setGeometry(5, 30, tb->width() - 10, tb->height() - 35);
}

void frmEditor::ShowFormattingBars(bool available)
{
    for (const char* bar : {"HTML", "Message", "View", "Module"})
        Guard::discardFailure(CORVENA_COMPOSER, "showing a formatting bar",
                              [&] { Dks->CommandBars(QLatin1String(bar))->setAvailable(available); });
    Guard::discardFailure(CORVENA_COMPOSER, "enabling the forms menu",
                          [&] { Dks->Commands().GetPopupMenu(tool("popModuli"))->setEnabled(available); });
}

void frmEditor::tabSwitched(int previous, int current)
{
    Guard::handler([&] {
        QWidget* views[] = {DHTML, CODE, WEB};
        Guard::discardFailure(CORVENA_COMPOSER, "placing the view of the tab", [&] { PlaceView(current); });
        // The keys typed into the design view reach its page only while it shows
        // and has the keyboard; hidden, it is read without being laid out.
        if (previous == 0 && !m_settingUpTabs && !m_returningToTab)
            DHTML->flushKeys();
        m_switchingTabs = true;
        for (int i = 0; i < 3; ++i)
            views[i]->setVisible(i == current);
        m_switchingTabs = false;
        if (m_settingUpTabs)
            return;
        if (!m_returningToTab) {
            try {
                copyBetweenViews(previous, current);
            } catch (const Failure& failure) {
                // The view left holds the newer text: the user stays on it, so that no
                // later switch or save copies the older text of the other view over it.
                m_returningToTab = true;
                tb->setCurrentIndex(previous);
                m_returningToTab = false;
                tellFailure(QStringLiteral("Impossibile passare alla scheda \"%1\": il messaggio resta nella scheda \"%2\".")
                                .arg(tb->TabCaption(current), tb->TabCaption(previous)),
                            failure);
                return;
            }
        }
        ShowFormattingBars(current == 0);
        // What the user types next goes into the view just shown, not into the one hidden.
        if (current >= 0 && current <= 2)
            views[current]->setFocus(Qt::OtherFocusReason);
    });
}

void frmEditor::copyBetweenViews(int previous, int current)
{
    const bool designHoldsNone = DHTML->documentState() == HtmlEdit::DocumentState::None;
    if (previous == 0 && (current == 1 || current == 2)) {
        // Read as the design tab is left: the source view takes the text.
        const QString html = readDesignView(previous);
        if (current == 2)
            WEB->setDocumentHTML(html);
    } else if ((previous == 1 && (current == 0 || current == 2)) || (current == 0 && designHoldsNone)) {
        // Back on the design tab, a design view that holds no document is loaded again.
        const QString html = CODE->text();
        DHTML->setDocumentHTML(html);
        if (current == 2)
            WEB->setDocumentHTML(html);
    }
    // From the preview nothing else is copied.
}

QString frmEditor::designBody()
{
    return readDesignView(tb->currentIndex());
}

void frmEditor::keepDesignText()
{
    readDesignView(tb->currentIndex());
}

QString frmEditor::readDesignView(int workedTab)
{
    // A design view that holds no document never holds the message: its text is
    // the source view's, as opened or as last read from the design view.
    if (DHTML->documentState() == HtmlEdit::DocumentState::None)
        return CODE->text();
    const QString html = DHTML->DocumentHTML();
    // Worked on from the design tab, the design view holds the newest text: the
    // source view keeps every text read from it there (a save, a print, the
    // properties, a tab switch), so a design view that later loses its page falls
    // back to nothing older than that. On the source tab, and on the preview, which
    // shows what one of the two views held as it was entered, the source view holds
    // the newest text already: it keeps it as typed, with its undo history.
    if (workedTab == 0)
        setSource(html);
    return html;
}

void frmEditor::restoreDesignView()
{
    if (DHTML->documentState() == HtmlEdit::DocumentState::None)
        DHTML->setDocumentHTML(CODE->text());
}

void frmEditor::tellFailure(const QString& text, const Failure& failure)
{
    MessageBox::show(this, text + QStringLiteral("\r\n") + failure.description(), kTitle);
}

void frmEditor::setSource(const QString& html)
{
    m_settingSource = true;
    CODE->setText(html);
    m_settingSource = false;
}

void frmEditor::CloseEditor()
{
    bImpostazioni::SaveFormPlacement(this);
    Dks->SaveLayout(bImpostazioni::DataPath() + kLayoutFile);
    hide();
}

void frmEditor::closeEvent(QCloseEvent* event)
{
    // Only cmdEsci hides the editor.
    event->ignore();
}

void frmEditor::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    emit hidden();
}

void frmEditor::showEditMenu()
{
    Guard::handler([this] { Dks->Commands().GetPopupMenu(tool("popModifica"))->ShowPopup(); });
}

void frmEditor::showHelp(const QString& text)
{
    Guard::handler([&] { Dks->Commands().GetStatic(tool("stcHelp"))->setText(text); });
}

void frmEditor::showViewHelp()
{
    showHelp(QStringLiteral("Mod. ") + tb->TabCaption(tb->currentIndex()));
}

void frmEditor::MarkModified()
{
    m_document.MarkModified();
    UpdateEditorCaption();
}

void frmEditor::InsertHtml(const QString& html)
{
    Guard::discardFailure(CORVENA_COMPOSER, "pasting HTML into the design view", [&] { DHTML->pasteHTML(html); });
    MarkModified();
}

void frmEditor::UpdateDesignCommands()
{
    Guard::handler([this] {
        DockCommands& commands = Dks->Commands();
        Guard::discardFailure(CORVENA_COMPOSER, "showing the font name", [&] {
            commands.GetComboBox(tool("cmbFontName"))->setText(DHTML->ExecCommand(HtmlEdit::DECMD_GETFONTNAME).toString());
        });
        Guard::discardFailure(CORVENA_COMPOSER, "showing the font size", [&] {
            commands.GetComboBox(tool("cmbFontSize"))->setText(DHTML->ExecCommand(HtmlEdit::DECMD_GETFONTSIZE).toString());
        });
        static const std::pair<const char*, const char*> checks[] = {
            {"BOLD", "cmdBold"},          {"ITALIC", "cmdItalic"},       {"UNDERLINE", "cmdUnderline"},
            {"JUSTIFYLEFT", "cmdLeft"}, {"JUSTIFYCENTER", "cmdCenter"}, {"JUSTIFYRIGHT", "cmdRight"}};
        for (const auto& [state, key] : checks)
            Guard::discardFailure(CORVENA_COMPOSER, "showing a command's state", [&, state = state, key = key] {
                commands.GetToolButton(tool(key))->setChecked(DHTML->queryCommandState(tool(state)) ? 1 : 0);
            });
        static const std::pair<const char*, const char*> enables[] = {
            {"CUT", "cmdTaglia"}, {"COPY", "cmdCopia"}, {"PASTE", "cmdIncolla"},
            {"UNDO", "cmdUndo"},  {"REDO", "cmdRedo"},  {"SELECTALL", "cmdSelezionaTutto"}};
        for (const auto& [state, key] : enables)
            Guard::discardFailure(CORVENA_COMPOSER, "showing whether a command is enabled", [&, state = state, key = key] {
                commands.Item(tool(key))->setEnabled(DHTML->queryCommandEnabled(tool(state)));
            });
        static const std::pair<int, const char*> table[] = {{HtmlEdit::DECMD_INSERTROW, "cmdTableInsRow"},
                                                            {HtmlEdit::DECMD_INSERTCOL, "cmdTableInsCol"},
                                                            {HtmlEdit::DECMD_DELETEROWS, "cmdTableDelRow"},
                                                            {HtmlEdit::DECMD_DELETECOLS, "cmdTableDelCol"}};
        for (const auto& [id, key] : table)
            Guard::discardFailure(CORVENA_COMPOSER, "showing whether a table command is enabled", [&, id = id, key = key] {
                commands.Item(tool(key))->setEnabled(DHTML->QueryStatus(id) == HtmlEdit::DECMDF_ENABLED);
            });
    });
}

void frmEditor::watchInsertDialogs()
{
    if (HtmlImageDialog* dialog = DHTML->imageDialog())
        connect(dialog, &QDialog::accepted, this, &frmEditor::imageAccepted, Qt::UniqueConnection);
    if (HtmlLinkDialog* dialog = DHTML->linkDialog())
        connect(dialog, &QDialog::accepted, this, &frmEditor::linkAccepted, Qt::UniqueConnection);
}

void frmEditor::imageAccepted()
{
    if (!DHTML->imageDialog()->source().isEmpty())
        MarkModified();
}

void frmEditor::linkAccepted()
{
    if (!DHTML->linkDialog()->address().isEmpty())
        MarkModified();
}

void frmEditor::UpdateSourceCommands()
{
    Guard::handler([this] {
        DockCommands& commands = Dks->Commands();
        const std::pair<const char*, bool> states[] = {
            {"cmdTaglia", CODE->canCut()},    {"cmdCopia", CODE->canCopy()},         {"cmdIncolla", CODE->canPaste()},
            {"cmdUndo", CODE->canUndo()},     {"cmdRedo", CODE->canRedo()},          {"cmdSelezionaTutto", true},
            {"cmdTableInsRow", false},        {"cmdTableInsCol", false},             {"cmdTableDelRow", false},
            {"cmdTableDelCol", false}};
        for (const auto& [key, enabled] : states)
            Guard::discardFailure(CORVENA_COMPOSER, "showing whether a command is enabled",
                                  [&, key = key, enabled = enabled] { commands.Item(tool(key))->setEnabled(enabled); });
    });
}

void frmEditor::presetColor()
{
    // The popup opens on the text colour of the selection.
    Guard::discardFailure(CORVENA_COMPOSER, "presetting the colour popup", [this] {
        auto* popup = qobject_cast<frmColor*>(Dks->PopupWindows(tool("pwnColor"))->form());
        if (popup)
            popup->color->setColor(
                bFunctions::HtmlToColor(DHTML->ExecCommand(HtmlEdit::DECMD_GETFORECOLOR).toString()));
    });
}

void frmEditor::setBody(const QString& html)
{
    std::optional<Failure> design;
    try {
        DHTML->setDocumentHTML(html);
    } catch (const Failure& failure) {
        qCWarning(CORVENA_COMPOSER) << "loading the body into the design view:" << failure.description();
        design = failure;
    }
    Guard::discardFailure(CORVENA_COMPOSER, "loading the body into the source view", [&] { setSource(html); });
    Guard::discardFailure(CORVENA_COMPOSER, "loading the body into the preview", [&] { WEB->setDocumentHTML(html); });
    if (design && !m_loading)
        tellFailure(QStringLiteral("Impossibile mostrare il messaggio nella scheda \"Modifica\": il messaggio resta nella "
                                   "scheda \"Origine\"."),
                    *design);
}

void frmEditor::NuovoMessaggio()
{
    newMessage(EmptyDocument);
}

void frmEditor::newMessage(const QString& html)
{
    setBody(html);
    m_document.setNew();
    Guard::discardFailure(CORVENA_COMPOSER, "clearing the subject",
                          [this] { Dks->Commands().GetEdit(tool("txtOggetto"))->setText(QString()); });
    const std::pair<const char*, int> marks[] = {
        {"cmdPriBassa", 0}, {"cmdPriAlta", 0}, {"cmdShowDetails", 0}, {"cmdShowBorder", 1}};
    for (const auto& [key, state] : marks)
        Guard::discardFailure(
            CORVENA_COMPOSER, "resetting a priority or view button",
            [this, key = key, state = state] { Dks->Commands().GetToolButton(tool(key))->setChecked(state); });
    UpdateEditorCaption();
    Guard::discardFailure(CORVENA_COMPOSER, "clearing the attachment list", [this] { resetAttachments(); });
}

frmAllegati* frmEditor::attachmentPane() const
{
    return qobject_cast<frmAllegati*>(Dks->DockWindows(tool("dckAllegati"))->form());
}

void frmEditor::resetAttachments()
{
    if (frmAllegati* pane = attachmentPane())
        pane->IniList();
}

QStringList frmEditor::attachmentPaths() const
{
    QStringList paths;
    if (frmAllegati* pane = attachmentPane()) {
        for (int row = 0; row < pane->LIST->topLevelItemCount(); ++row)
            paths << pane->LIST->topLevelItem(row)->text(kPathColumn);
    }
    return paths;
}

bool frmEditor::addAttachment(const QString& path)
{
    frmAllegati* pane = attachmentPane();
    // Only a regular file that can be read, its path one line: a FIFO or a
    // device would block the open and the send.
    const bool added = pane && Guard::discardFailure(CORVENA_COMPOSER, "adding an attachment", [&] {
        if (!QFileInfo(path).isReadable())
            throw Failure(kFileNotFound, path);
        pane->InsFile(path); // refuses what is no regular file, or a path with a line break
    });
    if (!added)
        MessageBox::show(this, MessageFile::missingAttachmentText(path), kTitle);
    return added;
}

bool frmEditor::removeSelectedAttachment()
{
    frmAllegati* pane = attachmentPane();
    const QList<QTreeWidgetItem*> selected = pane ? pane->LIST->selectedItems() : QList<QTreeWidgetItem*>();
    if (selected.isEmpty())
        return false;
    delete selected.first();
    return true;
}

void frmEditor::WriteMessageFile(const QString& path)
{
    // From the source tab the source's text becomes the document first; a design
    // view that cannot take it leaves the text to the source view.
    if (tb->currentIndex() == 1)
        Guard::discardFailure(CORVENA_COMPOSER, "giving the source to the design view",
                              [this] { DHTML->setDocumentHTML(CODE->text()); });
    MessageFile::Content content;
    content.subject = Dks->Commands().GetEdit(tool("txtOggetto"))->text();
    if (Dks->Commands().GetToolButton(tool("cmdPriBassa"))->checked())
        content.priority = MessageFile::Priority::Low;
    if (Dks->Commands().GetToolButton(tool("cmdPriAlta"))->checked())
        content.priority = MessageFile::Priority::High;
    content.attachments = attachmentPaths();
    // A body that cannot be read writes nothing.
    content.body = designBody();
    MessageFile::write(path, content);
}

bool frmEditor::saveTo(const QString& path)
{
    try {
        WriteMessageFile(path);
    } catch (const Failure& failure) {
        tellFailure(QStringLiteral("Impossibile salvare il messaggio."), failure);
        return false;
    }
    m_document.setStored(path);
    UpdateEditorCaption();
    return true;
}

bool frmEditor::SaveMessage()
{
    return saveTo(m_document.DocumentPath());
}

bool frmEditor::SaveMessageAs()
{
    // A name typed without an extension gets ".mss": the open dialogs list only
    // such files, and the sending window takes no other.
    const QString path = FileDialog::save(this, QStringLiteral("Salva messaggio"), kMessageFilter,
                                          m_document.DocumentPath(), QStringLiteral("mss"));
    return !path.isEmpty() && saveTo(path);
}

bool frmEditor::save()
{
    return m_document.HasFilePath() ? SaveMessage() : SaveMessageAs();
}

void frmEditor::OpenMessage()
{
    const QString path = FileDialog::open(this, QStringLiteral("Apri messaggio"), kMessageFilter,
                                          m_document.DocumentPath());
    if (path.isEmpty())
        return;
    MessageFile::Content content;
    try {
        content = MessageFile::readForEditor(path);
    } catch (const Failure& failure) {
        tellFailure(QStringLiteral("Impossibile aprire il messaggio."), failure);
        return;
    }
    // The body goes into the views with the reset, once.
    newMessage(content.body);
    DockCommands& commands = Dks->Commands();
    commands.GetEdit(tool("txtOggetto"))->setText(content.subject);
    commands.GetToolButton(tool("cmdPriAlta"))->setChecked(content.priority == MessageFile::Priority::High);
    commands.GetToolButton(tool("cmdPriBassa"))->setChecked(content.priority == MessageFile::Priority::Low);
    bool missing = false;
    for (const QString& attachment : std::as_const(content.attachments)) {
        if (!addAttachment(attachment))
            missing = true;
    }
    m_document.setStored(path);
    UpdateEditorCaption();
    if (missing)
        MarkModified();
}
