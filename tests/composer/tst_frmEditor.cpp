/*
 * Tests the message editor window: a tab strip with a design view (DHTML), a source view (CODE)
 * and a preview (WEB), docked command bars, a subject field and an attachment list. One editor
 * from WindowRegistry serves every test; init returns it to the design tab, starts a new message,
 * empties the ScriptedUi queues and checks the title, so each test starts on an unmodified new
 * message. ScriptedUi takes the queued answers and file names the tests push before a command, and
 * it records the messages and file dialogs the editor shows. Commands run by triggering their
 * action through the Dks command table. Some tests kill or stop the design view's page process
 * with a signal to check how the editor copes with a lost page.
 */
#include "BlockedDocumentFile.h"
#include "CodeEdit.h"
#include "DockingFrame.h"
#include "HtmlEdit.h"
#include "MessageBox.h"
#include "PdfPrint.h"
#include "FileSizeLimit.h"
#include "ScriptedUi.h"
#include "TabStrip.h"
#include "TestHome.h"
#include "ColorHexagon.h"
#include "FileDialog.h"
#include "FontNames.h"
#include "frmPropBody.h"
#include "WindowRegistry.h"
#include "frmEditor.h"
#include "bImpostazioni.h"
#include "MergePlaceholder.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QPushButton>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QtTest>
#include <csignal>
#include <optional>
#include <sys/stat.h>

namespace {
using Answer = MessageBox::Answer;
// The file name stands in brackets; a trailing '*' marks a modified message.
const QString kNewTitle = QStringLiteral("Editor Messaggi - [NuovoFile.mss]");
const QString kModifiedTitle = QStringLiteral("Editor Messaggi - [NuovoFile.mss*]");

// Runs a script in the view's own world and waits for its result.
QVariant js(HtmlEdit* edit, const QString& script)
{
    // The HtmlEdit's first QWebEngineView child is the page that the script runs in.
    QWebEngineView* view = edit->findChild<QWebEngineView*>();
    QVariant result;
    bool done = false;
    view->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    // The result arrives through the callback; after 5 s without one, a warning is logged and an
    // invalid QVariant is returned.
    if (!QTest::qWaitFor([&] { return done; }, 5000))
        qWarning("script did not answer");
    return result;
}

// The body's inner HTML in lower case, line breaks dropped.
QString body(HtmlEdit* edit)
{
    const QString html = edit->DocumentHTML().toLower();
    // Start just past the '>' that closes the body's opening tag. For
    // "<html><body><p>x</p></body></html>" the result is "<p>x</p>".
    const qsizetype open = html.indexOf(u'>', html.indexOf(QStringLiteral("<body"))) + 1;
    return html.mid(open, html.lastIndexOf(QStringLiteral("</body>")) - open).remove(QStringLiteral("\r\n"));
}

// Builds the bytes of a message file: subject, priority token, one attachment path per line, then
// the body, each section framed by [<INI-…>] and [<END-…>] markers with CRLF endings. For subject
// "Oggetto", "LW", no attachments and body "B", it gives
// "[<INI-SUBJ>]Oggetto[<END-SUBJ>]\r\n[<INI-PRIO>]LW[<END-PRIO>]\r\n[<INI-ALLG>]\r\n[<END-ALLG>]\r\n[<INI-MESS>]\r\nB\r\n[<END-MESS>]\r\n".
QByteArray messageBytes(const QString& subject, const char* priority, const QStringList& attachments,
                        const QString& body)
{
    QByteArray bytes = "[<INI-SUBJ>]" + subject.toUtf8() + "[<END-SUBJ>]\r\n[<INI-PRIO>]" + priority
                       + "[<END-PRIO>]\r\n[<INI-ALLG>]\r\n";
    for (const QString& path : attachments)
        bytes += path.toUtf8() + "\r\n";
    return bytes + "[<END-ALLG>]\r\n[<INI-MESS>]\r\n" + body.toUtf8() + "\r\n[<END-MESS>]\r\n";
}
}

class tst_frmEditor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void loadState();
    void fontNames_data();
    void fontNames();
    void opensWithTheFocusInTheView_data();
    void opensWithTheFocusInTheView();
    void aTabSwitchFocusesTheViewShown_data();
    void aTabSwitchFocusesTheViewShown();
    void insPaneFollowsTheInsertKey();
    void placeholderButtonTellsItsUse();
    void placeholderMenuIsTheTable();
    void tabSwitchCopies_data();
    void tabSwitchCopies();
    void aFailedCopyKeepsTheNewerText_data();
    void aFailedCopyKeepsTheNewerText();
    void aDesignViewWithNoDocumentLeavesTheMessageToTheSource_data();
    void aDesignViewWithNoDocumentLeavesTheMessageToTheSource();
    void aLostPageFallsBackToTheLastRead_data();
    void aLostPageFallsBackToTheLastRead();
    void viewsKeepTheirMarginsOnResize();
    void barsAfterARestartAreThoseOfTheFirstRun();
    void closeBoxIsRefused();
    void insertsAtTheCaret_data();
    void insertsAtTheCaret();
    void toggles();
    void tableCommandsInsideACellOnly();
    void unsavedChanges_data();
    void unsavedChanges();
    void whatMarksModified_data();
    void whatMarksModified();
    void insertsWithdrawnOnTheSourceTab();
    void defaultFontAfterAClick();
    void placeholderTakesTheFontAtTheCaret_data();
    void placeholderTakesTheFontAtTheCaret();
    void printsTheSourceThroughTheDialog();
    void failedPrintIsTold_data();
    void failedPrintIsTold();

    void saveAndOpenGiveTheSameMessage_data();
    void saveAndOpenGiveTheSameMessage();
    void saveFromTheSourceTab();
    void saveDialogAddsTheExtension_data();
    void saveDialogAddsTheExtension();
    void missingAttachments();
    void failedSaveChangesNothing_data();
    void failedSaveChangesNothing();
    void failedOpenChangesNothing_data();
    void failedOpenChangesNothing();
    void attachmentCommands();
    void deleteWithoutASelectionMarksNothing();
    void colourPopup();
    void bodyProperties_data();
    void bodyProperties();

private:
    // Runs a command as a click would, through the action of the tool registered under that key.
    void run(const char* key) { ed->Dks->Commands().Item(QLatin1String(key))->action()->trigger(); }
    DockTool* item(const char* key) { return ed->Dks->Commands().Item(QLatin1String(key)); }
    // The tool's check state as an int; the tests compare it with 1 and 0.
    int checked(const char* key) { return item(key)->checked(); }
    QToolBar* bar(const char* name) { return ed->findChild<QToolBar*>(QLatin1String(name)); }
    // Setting the index is what makes the editor copy text between views, as tabSwitchCopies
    // shows.
    void switchTo(int tab) { ed->tb->setCurrentIndex(tab); }
    // Types into the design view after a click into its text.
    void type(const QString& text)
    {
        QWebEngineView* view = ed->DHTML->findChild<QWebEngineView*>();
        // A page that comes back after its process ended gets a new widget for its keys.
        QTRY_VERIFY(view->focusProxy());
        QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {}, QPoint(40, 40));
        QTest::keyClicks(view->focusProxy(), text);
    }
    QString subject() { return item("txtOggetto")->text(); }
    // Waits until the design view holds a parsed document and has pushed its state.
    void settle()
    {
        // The returned text is discarded; the short wait after it lets queued state updates run
        // before command states are read.
        ed->DHTML->DocumentHTML();
        QTest::qWait(50);
    }

    std::unique_ptr<TestHome> home;
    std::unique_ptr<ScriptedUi> ui;
    QTemporaryDir dir;
    // The shared editor comes from WindowRegistry in initTestCase and is closed through it in
    // cleanupTestCase.
    frmEditor* ed = nullptr;
};

void tst_frmEditor::initTestCase()
{
    home = std::make_unique<TestHome>();
    ui = std::make_unique<ScriptedUi>();
    // The same editor instance is used by every test of this class.
    ed = WindowRegistry::get<frmEditor>();
    ed->resize(800, 600);
    ed->show();
    // Later tests click and type into the window, so it must be exposed before they run.
    QVERIFY(QTest::qWaitForWindowExposed(ed));
}

void tst_frmEditor::cleanupTestCase()
{
    WindowRegistry::closeAll();
}

void tst_frmEditor::init()
{
    // Back to the design tab first, so the new message starts from the view that init's title
    // check expects.
    switchTo(0);
    ed->NuovoMessaggio();
    // Leftover answers or names from a failed test would otherwise feed the next test's questions
    // and dialogs.
    ui->answers.clear();
    ui->fileNames.clear();
    ui->messages.clear();
    ui->fileDialogs.clear();
    settle();
    // The plain title proves the new message is unmodified.
    QCOMPARE(ed->windowTitle(), kNewTitle);
}

void tst_frmEditor::loadState()
{
    // The state right after start: design tab current, three tabs with icons and captions, all
    // seven bars shown.
    QCOMPARE(ed->tb->currentIndex(), 0);
    QCOMPARE(ed->tb->count(), 3);
    QCOMPARE(ed->tb->TabCaption(0), QStringLiteral("Modifica"));
    QCOMPARE(ed->tb->TabCaption(1), QStringLiteral("Origine"));
    QCOMPARE(ed->tb->TabCaption(2), QStringLiteral("Anteprima"));
    for (int i = 0; i < 3; ++i)
        QVERIFY(!ed->tb->tabIcon(i).isNull());
    for (const char* name : {"HTML", "Message", "View", "Module", "Subject", "File", "Edit"}) {
        QVERIFY2(ed->Dks->CommandBars(QLatin1String(name))->isAvailable(), name);
        QVERIFY2(bar(name) && bar(name)->isVisible() && bar(name)->isEnabled(), name);
    }
    QVERIFY(ed->DHTML->isVisible() && !ed->CODE->isVisible() && !ed->WEB->isVisible());
    // Only the preview is in browse mode; the design view is editable.
    QVERIFY(ed->WEB->BrowseMode() && !ed->DHTML->BrowseMode());
    // The borders button matches what the design view draws.
    QCOMPARE(checked("cmdShowBorder"), 1);
    QCOMPARE(checked("cmdShowDetails"), 0);
    QVERIFY(ed->DHTML->ShowBorders());
    QVERIFY(!ed->DHTML->ShowDetails());
    QCOMPARE(checked("cmdPriAlta") + checked("cmdPriBassa"), 0);
    QCOMPARE(subject(), QString());

    QComboBox* names = item("cmbFontName")->comboBox();
    QStringList fonts;
    for (int i = 0; i < names->count(); ++i)
        fonts << names->itemText(i);
    QVERIFY(!fonts.isEmpty());
    QVERIFY(!fonts.contains(QString()));
    // The names must already be sorted without regard to case, and contain no duplicate.
    QStringList sorted = fonts;
    sorted.sort(Qt::CaseInsensitive);
    QCOMPARE(fonts, sorted);
    QCOMPARE(QSet<QString>(fonts.begin(), fonts.end()).size(), fonts.size());
    // Plain family names, never one qualified by its foundry ("C059 [urw]").
    QCOMPARE(fonts.filter(QRegularExpression(QStringLiteral(" \\[.*\\]$"))), QStringList());
    QComboBox* sizes = item("cmbFontSize")->comboBox();
    // Sizes are offered as the texts "1" to "7".
    QCOMPARE(sizes->count(), 7);
    for (int i = 0; i < 7; ++i)
        QCOMPARE(sizes->itemText(i), QString::number(i + 1));
    QCOMPARE(ed->Dks->DockWindows(QStringLiteral("dckAllegati"))->caption(), QStringLiteral("Allegati"));
    QCOMPARE(item("stcINS")->text(), QStringLiteral("INS"));
    // A new message's source view holds the editor's empty document.
    QCOMPARE(ed->CODE->text(), frmEditor::EmptyDocument);
}

void tst_frmEditor::fontNames_data()
{
    QTest::addColumn<QStringList>("families");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("one foundry") << QStringList{"Verdana"} << QStringList{"Verdana"};
    // A trailing "[…]" group is dropped and the names it made alike merge into one.
    QTest::newRow("two foundries") << QStringList{"C059 [UKWN]", "C059 [urw]"} << QStringList{"C059"};
    QTest::newRow("a foundry with a space") << QStringList{"D050000L [URW ]", "D050000L [urw]"}
                                            << QStringList{"D050000L"};
    QTest::newRow("sorted without regard to case, no empty name")
        << QStringList{"verdana", "", "DejaVu Sans [x]", "Arial"} << QStringList{"Arial", "DejaVu Sans", "verdana"};
    // Brackets that do not end the name stay.
    QTest::newRow("brackets inside a name") << QStringList{"Foo [Bar] Baz"} << QStringList{"Foo [Bar] Baz"};
}

void tst_frmEditor::fontNames()
{
    QFETCH(QStringList, families);
    QFETCH(QStringList, names);
    QCOMPARE(FontNames::plain(families), names);
}

void tst_frmEditor::opensWithTheFocusInTheView_data()
{
    QTest::addColumn<int>("tab");
    QTest::newRow("design") << 0;
    QTest::newRow("source") << 1;
}

void tst_frmEditor::opensWithTheFocusInTheView()
{
    QFETCH(int, tab);
    switchTo(tab);
    // The last showing left the focus in the font box.
    item("cmbFontName")->comboBox()->setFocus();
    // Hidden first so that showOver shows the window anew.
    ed->hide();
    QWidget* focused = nullptr;
    QTimer look;
    look.setInterval(10);
    QElapsedTimer waited;
    waited.start();
    // showOver runs a modal loop, so the check runs from this timer: every 10 ms it waits for the
    // window to be active, or gives up after 5 s, records the focus widget and hides the window to
    // end the loop.
    connect(&look, &QTimer::timeout, ed, [&] {
        if (!ed->isActiveWindow() && waited.elapsed() < 5000)
            return;
        look.stop();
        focused = ed->focusWidget();
        ed->hide(); // ends the modal showing
    });
    look.start();
    ed->showOver(nullptr);
    QWidget* view = tab == 0 ? static_cast<QWidget*>(ed->DHTML) : ed->CODE;
    QVERIFY(focused);
    // The focus may sit in a child of the view, such as the web view's key widget.
    QVERIFY2(focused == view || view->isAncestorOf(focused), focused->metaObject()->className());
    // Undo the modal showing so that later tests find the window as initTestCase left it.
    ed->setWindowModality(Qt::NonModal);
    ed->show();
    QVERIFY(QTest::qWaitForWindowExposed(ed));
}

void tst_frmEditor::aTabSwitchFocusesTheViewShown_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("source to design") << 1 << 0;
    QTest::newRow("design to source") << 0 << 1;
    QTest::newRow("preview to design") << 2 << 0;
}

void tst_frmEditor::aTabSwitchFocusesTheViewShown()
{
    QFETCH(int, from);
    QFETCH(int, to);
    switchTo(from);
    // Indexed by tab number: 0 design, 1 source, 2 preview.
    QWidget* views[] = {ed->DHTML, ed->CODE, ed->WEB};
    views[from]->setFocus();
    switchTo(to);
    QWidget* view = views[to];
    QWidget* focused = ed->focusWidget();
    QVERIFY(focused);
    QVERIFY2(focused == view || view->isAncestorOf(focused), focused->metaObject()->className());
    switchTo(0);
}

void tst_frmEditor::insPaneFollowsTheInsertKey()
{
    auto* pane = qobject_cast<QLabel*>(item("stcINS")->widget());
    QVERIFY(pane);
    // Off at the start, like the lock keys' panes; each press turns it over.
    QVERIFY(!pane->isEnabled());
    // Sent to the window handle, as a key press from the platform would be.
    QTest::keyClick(ed->windowHandle(), Qt::Key_Insert);
    QVERIFY(pane->isEnabled());
    // The repeats of a held key do not count.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(ed->windowHandle(), &repeat);
    QVERIFY(pane->isEnabled());
    QTest::keyClick(ed->windowHandle(), Qt::Key_Insert);
    QVERIFY(!pane->isEnabled());
    QCOMPARE(pane->text(), QStringLiteral("INS"));
}

void tst_frmEditor::placeholderButtonTellsItsUse()
{
    // The button shows only a picture; its tooltip is the popup's description.
    QWidget* button = bar("HTML")->widgetForAction(item("popVariabili")->action());
    QVERIFY(button);
    QCOMPARE(button->toolTip(), QStringLiteral("<p style='white-space:pre'>Clicca per visualizzare le variabili</p>"));
}

// The placeholder menu lists the table's placeholders in its order, with its captions.
void tst_frmEditor::placeholderMenuIsTheTable()
{
    // Nineteen placeholders; captions and command keys are listed in the table's order.
    const QStringList captions = {"Ragione Sociale", "Nome",     "Email",     "P.Iva o Cod.Fis.", "Indirizzo",
                                  "CAP",             "Località", "Provincia", "Telefono",         "Fax",
                                  "Campo 1",         "Campo 2",  "Campo 3",   "Campo 4",          "Campo 5",
                                  "Campo 6",         "Campo 7",  "Campo 8",   "Campo 9"};
    const QStringList keys = {"cmdVarRgs",    "cmdVarNom",    "cmdVarEmail",  "cmdVarPiva",   "cmdVarInd",
                              "cmdVarCap",    "cmdVarLoc",    "cmdVarProv",   "cmdVarTel",    "cmdVarFax",
                              "cmdVarCampo1", "cmdVarCampo2", "cmdVarCampo3", "cmdVarCampo4", "cmdVarCampo5",
                              "cmdVarCampo6", "cmdVarCampo7", "cmdVarCampo8", "cmdVarCampo9"};
    const auto& table = MergePlaceholder::All;
    // The table, the menu and the two lists must all have the same length for the loop to compare
    // them row by row.
    QCOMPARE(qsizetype(table.size()), captions.size());
    QMenu* menu = item("popVariabili")->menu();
    QVERIFY(menu);
    const QList<QAction*> actions = menu->actions();
    QCOMPARE(actions.size(), captions.size());
    for (qsizetype i = 0; i < captions.size(); ++i) {
        const MergePlaceholder::Entry& entry = table[size_t(i)];
        QCOMPARE(QString::fromUtf8(entry.caption), captions[i]);
        QCOMPARE(MergePlaceholder::commandKey(entry.field), keys[i]);
        DockTool* tool = ed->Dks->Commands().Item(keys[i]);
        QVERIFY(tool);
        // The menu entry is the very action of the command tool, not a copy.
        QCOMPARE(actions[i], tool->action());
        QCOMPARE(actions[i]->text(), captions[i]);
    }
}

void tst_frmEditor::tabSwitchCopies_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("design to source") << 0 << 1;
    QTest::newRow("design to preview") << 0 << 2;
    QTest::newRow("source to design") << 1 << 0;
    QTest::newRow("source to preview") << 1 << 2;
    QTest::newRow("preview to design") << 2 << 0;
    QTest::newRow("preview to source") << 2 << 1;
}

void tst_frmEditor::tabSwitchCopies()
{
    QFETCH(int, from);
    QFETCH(int, to);
    switchTo(from);
    // Each view holds its own text; the switch copies by the table.
    ed->DHTML->setDocumentHTML(QStringLiteral("<html><body><p>design</p></body></html>"));
    ed->CODE->setText(QStringLiteral("<html><body><p>source</p></body></html>"));
    ed->WEB->setDocumentHTML(QStringLiteral("<html><body><p>preview</p></body></html>"));
    settle();
    switchTo(to);
    const QString design = body(ed->DHTML);
    const QString source = ed->CODE->text().toLower();
    const QString preview = body(ed->WEB);
    // From design, the source gets the design text and the preview only when it is the target.
    // From source, the design view gets the source text and the preview likewise only when it is
    // the target. From the preview, nothing is copied.
    if (from == 0) {
        // The source view holds the whole document, so only its paragraph is looked for.
        QVERIFY(source.contains(QStringLiteral("<p>design</p>")));
        QCOMPARE(preview, to == 2 ? QStringLiteral("<p>design</p>") : QStringLiteral("<p>preview</p>"));
    } else if (from == 1) {
        QCOMPARE(design, QStringLiteral("<p>source</p>"));
        QCOMPARE(preview, to == 2 ? QStringLiteral("<p>source</p>") : QStringLiteral("<p>preview</p>"));
    } else {
        QCOMPARE(design, QStringLiteral("<p>design</p>"));
        QVERIFY(source.contains(QStringLiteral("<p>source</p>")));
    }
    // Object names follow the tab order.
    QVERIFY(ed->findChild<QWidget*>(QStringList{"DHTML", "CODE", "WEB"}.at(to))->isVisible());
    // The formatting bars follow the tab, greyed where they stand.
    for (const char* name : {"HTML", "Message", "View", "Module"}) {
        QCOMPARE(ed->Dks->CommandBars(QLatin1String(name))->isAvailable(), to == 0);
        QVERIFY(bar(name)->isVisible());
        QCOMPARE(bar(name)->isEnabled(), to == 0);
    }
    // Edit and File bars stay enabled on every tab.
    QVERIFY(bar("Edit")->isEnabled() && bar("File")->isEnabled());
}

void tst_frmEditor::aFailedCopyKeepsTheNewerText_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("design to source, the design view gives no text") << 0 << 1;
    QTest::newRow("design to preview, the design view gives no text") << 0 << 2;
    QTest::newRow("source to design, the design view cannot take the text") << 1 << 0;
}

// The view left holds the newer text: after a copy that failed, neither a later
// switch nor a save copies the older text of the other view over it.
void tst_frmEditor::aFailedCopyKeepsTheNewerText()
{
    QFETCH(int, from);
    QFETCH(int, to);
    // The 4000-character comment makes the newer text larger than the 1024-byte limit set below.
    const QString newer = QStringLiteral("<html><body><p>nuovo</p><!--%1--></body></html>").arg(QString(4000, u'x'));
    const QString older = QStringLiteral("<html><body><p>vecchio</p></body></html>");
    switchTo(from);
    ed->DHTML->setDocumentHTML(from == 0 ? newer : older);
    ed->CODE->setText(from == 1 ? newer : older);
    settle();
    std::optional<FileSizeLimit> limit;
    // Replaces corvena.html with a function that restores the original and returns null, so only
    // the next read gives no text.
    if (from == 0) // the design view's page gives no text, once
        js(ed->DHTML, QStringLiteral("(function () { const html = corvena.html;"
                                     " corvena.html = function () { corvena.html = html; return null; }; })()"));
    else // the design view's document cannot be written
        limit.emplace(1024);
    switchTo(to);
    // Lifted right after the switch so that the save below is not limited.
    limit.reset();
    QCOMPARE(ui->messages.size(), 1);
    // The message must begin with this sentence and carry more text after it.
    const QString told = QStringLiteral("Impossibile passare alla scheda \"%1\": il messaggio resta nella scheda \"%2\".\r\n")
                             .arg(ed->tb->TabCaption(to), ed->tb->TabCaption(from));
    QVERIFY2(ui->messages.first().text.startsWith(told) && ui->messages.first().text.size() > told.size(),
             qPrintable(ui->messages.first().text));
    QCOMPARE(ui->messages.first().title, QStringLiteral("Attenzione"));
    // The user stays on the tab left, with its view and bars.
    QCOMPARE(ed->tb->currentIndex(), from);
    QVERIFY(ed->findChild<QWidget*>(QStringList{"DHTML", "CODE", "WEB"}.at(from))->isVisible());
    QVERIFY(!ed->findChild<QWidget*>(QStringList{"DHTML", "CODE", "WEB"}.at(to))->isVisible());
    QCOMPARE(ed->Dks->CommandBars(QStringLiteral("HTML"))->isAvailable(), from == 0);

    // A switch there and back, then a save: the newer text.
    switchTo(to);
    switchTo(from);
    const QString path = dir.filePath(QStringLiteral("copia.mss"));
    ui->fileNames << path;
    run("cmdSalvaAs");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.contains("<p>nuovo</p>"));
    QVERIFY(!bytes.contains("vecchio"));
    // Still one message: neither the round trip nor the save failed.
    QCOMPARE(ui->messages.size(), 1);
}

void tst_frmEditor::aDesignViewWithNoDocumentLeavesTheMessageToTheSource_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("told");
    const QString handOver = QStringLiteral("Impossibile mostrare il messaggio nella scheda \"Modifica\": il messaggio resta "
                                            "nella scheda \"Origine\".\r\nCannot hand the document to the page: Is a directory");
    QTest::newRow("open, the body cannot be handed to the design view") << "open" << handOver;
    QTest::newRow("new message, the empty body cannot be handed to it") << "new" << handOver;
    QTest::newRow("the design view's page process ends")
        << "page"
        << "La scheda \"Modifica\" ha perso il messaggio: le modifiche fatte lì dopo l'apertura del messaggio o dopo "
           "l'ultimo salvataggio, stampa, apertura delle proprietà o passaggio a un'altra scheda sono perse. Il messaggio "
           "resta nella scheda \"Origine\".\r\n"
           "The page process of the HTML view ended";
}

// The user is told at once; the source tab shows the text the editor still holds,
// the save writes it, the design tab loads it again, and keys typed into the view
// meanwhile go into no message.
void tst_frmEditor::aDesignViewWithNoDocumentLeavesTheMessageToTheSource()
{
    QFETCH(QString, how);
    QFETCH(QString, told);
    // The 4000-character comment makes the opened document large, as in
    // aFailedCopyKeepsTheNewerText.
    const QString opened = QStringLiteral("<html><body><p>aperto</p><!--%1--></body></html>").arg(QString(4000, u'x'));
    const QString path = dir.filePath(QStringLiteral("grande.mss"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(messageBytes(QStringLiteral("Grande"), "NR", {}, opened));
    file.close();
    ui->fileNames << path;
    {
        // In the "open" row the design view's document file is blocked only while the open command
        // runs; leaving the scope unblocks it.
        std::optional<BlockedDocumentFile> blocked;
        if (how == u"open")
            blocked.emplace(ed->DHTML);
        run("cmdApriMess");
    }
    if (how == u"new") {
        settle();
        // Blocked only for the new-message command.
        BlockedDocumentFile blocked(ed->DHTML);
        run("cmdNewMess");
    } else if (how == u"page") {
        settle();
        QSignalSpy lost(ed->DHTML, &HtmlEdit::documentLost);
        QWebEngineView* view = ed->DHTML->findChild<QWebEngineView*>();
        // SIGKILL ends the design view's page process; the editor learns of it through
        // documentLost, awaited for up to 10 s.
        QVERIFY(::kill(view->page()->renderProcessPid(), SIGKILL) == 0);
        QVERIFY(lost.wait(10000));
    }
    QTRY_COMPARE(ui->messages.size(), 1);
    QCOMPARE(ui->messages.first().text, told);
    QCOMPARE(ui->messages.first().title, QStringLiteral("Attenzione"));
    // The design view is left with no document in every row.
    QCOMPARE(ed->DHTML->documentState(), HtmlEdit::DocumentState::None);
    const QString title = how == u"new" ? kNewTitle : QStringLiteral("Editor Messaggi - [grande.mss]");
    QCOMPARE(ed->windowTitle(), title);
    QWidget* keys = ed->DHTML->findChild<QWebEngineView*>()->focusProxy();
    // Keys typed into the view while it has no document; later checks show they reach no message.
    QTest::keyClicks(keys, QStringLiteral("xyz"));

    // The text the editor holds: the body as opened, or the new message's.
    const QString text = how == u"new" ? frmEditor::EmptyDocument : opened + QStringLiteral("\r\n");
    switchTo(1);
    QCOMPARE(ed->tb->currentIndex(), 1);
    QCOMPARE(ed->CODE->text(), text);
    QCOMPARE(ui->messages.size(), 1);
    const QString saved = dir.filePath(QStringLiteral("salvato.mss"));
    ui->fileNames << saved;
    run("cmdSalvaAs");
    QFile written(saved);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // A new message is only checked for its body tag; an opened one for its paragraph.
    QCOMPARE(written.readAll().contains(how == u"new" ? QByteArray("<body>") : QByteArray("<p>aperto</p>")), true);
    QCOMPARE(ui->messages.size(), 1);
    switchTo(0);
    QCOMPARE(ed->tb->currentIndex(), 0);
    // Switching back to the design tab loads the text into the design view again.
    QVERIFY(ed->DHTML->documentState() != HtmlEdit::DocumentState::None);
    QVERIFY(body(ed->DHTML).contains(how == u"new" ? QString() : QStringLiteral("<p>aperto</p>")));
    QVERIFY(!body(ed->DHTML).contains(QStringLiteral("xyz")));
    // The keys typed into the empty view reach no later message either.
    run("cmdNewMess");
    settle();
    // Gives late key events time to land before the body is read.
    QTest::qWait(300);
    QVERIFY(!body(ed->DHTML).contains(QStringLiteral("xyz")));
    QVERIFY(!body(ed->DHTML).contains(QStringLiteral("aperto")));
    QCOMPARE(ed->windowTitle(), kNewTitle);
    QCOMPARE(ui->messages.size(), 1);
}

void tst_frmEditor::aLostPageFallsBackToTheLastRead_data()
{
    QTest::addColumn<QString>("read");
    QTest::newRow("a save") << "save";
    QTest::newRow("a print") << "print";
    QTest::newRow("the properties") << "properties";
    QTest::newRow("to the preview and back") << "preview";
}

// Each read of the design view is kept: a page process that ends after it loses
// only what was typed since, and the next save writes nothing older over the file.
void tst_frmEditor::aLostPageFallsBackToTheLastRead()
{
    QFETCH(QString, read);
    const QString path = dir.filePath(QStringLiteral("letto.mss"));
    // Removed so that saved() reads only what this run wrote.
    QFile::remove(path);
    // AAA is typed, the switch to the source tab and back reads it, then BBB is typed before the
    // read the row names.
    type(QStringLiteral("AAA"));
    switchTo(1);
    switchTo(0);
    type(QStringLiteral("BBB"));
    if (read == u"save") {
        // No file yet, so this save asks for a name; the other rows queue the name before their
        // first save below.
        ui->fileNames << path;
        run("cmdSalva");
    } else if (read == u"print") {
        PdfPrint print(dir.filePath(QStringLiteral("letto.pdf")));
        QSignalSpy done(ed->DHTML, &HtmlEdit::printFinished);
        run("cmdStampa");
        // The print ends asynchronously; printFinished is awaited for up to 60 s.
        QVERIFY(done.wait(60000));
    } else if (read == u"properties") {
        // The properties dialog is modal, so a 5 ms timer cancels it as soon as it shows.
        auto* dialog = WindowRegistry::get<frmPropBody>();
        QTimer poll;
        poll.setInterval(5);
        connect(&poll, &QTimer::timeout, dialog, [&] {
            if (dialog->isVisible()) {
                poll.stop();
                dialog->cmdAnnulla->click();
            }
        });
        poll.start();
        run("cmdProprieta");
        // A stopped timer proves the dialog was shown and cancelled.
        QVERIFY(!poll.isActive());
    } else {
        switchTo(2);
        switchTo(0);
    }
    // No message before the loss: every read in the rows above worked.
    QCOMPARE(ui->messages.size(), 0);
    QSignalSpy lost(ed->DHTML, &HtmlEdit::documentLost);
    QVERIFY(::kill(ed->DHTML->findChild<QWebEngineView*>()->page()->renderProcessPid(), SIGKILL) == 0);
    QVERIFY(lost.wait(10000));
    QTRY_COMPARE(ui->messages.size(), 1);
    // The loss message names the reads after which typing is kept.
    QVERIFY2(ui->messages.first().text.contains(QStringLiteral("dopo l'apertura del messaggio o dopo l'ultimo salvataggio, "
                                                               "stampa, apertura delle proprietà o passaggio a un'altra scheda")),
             qPrintable(ui->messages.first().text));

    // The save after the loss writes what was read: both typings.
    if (read != u"save")
        ui->fileNames << path;
    run("cmdSalva");
    // The save after the loss raises no further message and clears the mark.
    QCOMPARE(ui->messages.size(), 1);
    QCOMPARE(ed->windowTitle(), QStringLiteral("Editor Messaggi - [letto.mss]"));
    // Rereads the file on each call, so later checks see the latest save.
    const auto saved = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    QVERIFY2(saved().contains(QStringLiteral("AAA")) && saved().contains(QStringLiteral("BBB")), qPrintable(saved()));

    // The source tab shows that text; back on the design tab, it takes the next keys.
    switchTo(1);
    QVERIFY(ed->CODE->text().contains(QStringLiteral("AAA")) && ed->CODE->text().contains(QStringLiteral("BBB")));
    switchTo(0);
    // The design view holds a document again after the switch back.
    QCOMPARE(ed->DHTML->documentState() == HtmlEdit::DocumentState::None, false);
    // CCC typed after the reload must reach the next save along with AAA and BBB.
    type(QStringLiteral("CCC"));
    run("cmdSalva");
    QVERIFY2(saved().contains(QStringLiteral("AAA")) && saved().contains(QStringLiteral("BBB"))
                 && saved().contains(QStringLiteral("CCC")),
             qPrintable(saved()));
    QCOMPARE(ui->messages.size(), 1);
}

void tst_frmEditor::viewsKeepTheirMarginsOnResize()
{
    ed->resize(900, 700);
    QTRY_COMPARE(ed->tb->size(), ed->centralWidget()->size());
    // The view is inset 5 px at the sides and bottom and 30 px at the top: in a 790 by 560 tab
    // strip it stands at (5, 30), 780 by 525.
    QTRY_COMPARE(ed->DHTML->geometry(), QRect(5, 30, ed->tb->width() - 10, ed->tb->height() - 35));
    ed->resize(700, 500);
    QTRY_COMPARE(ed->DHTML->geometry(), QRect(5, 30, ed->tb->width() - 10, ed->tb->height() - 35));
    switchTo(1);
    QCOMPARE(ed->CODE->geometry(), QRect(5, 30, ed->tb->width() - 10, ed->tb->height() - 35));
    ed->PlaceView(3); // any other index changes nothing
    // Back to the size initTestCase set, for the tests that follow.
    ed->resize(800, 600);
}

void tst_frmEditor::barsAfterARestartAreThoseOfTheFirstRun()
{
    // What a user sees of the bars: the widths of the font boxes, and where each bar
    // stands with the tools shown on it (the others stand in its overflow).
    const auto bars = [](frmEditor& editor) {
        QStringList shown;
        for (const char* key : {"cmbFontName", "cmbFontSize"})
            shown << QStringLiteral("%1 %2 px").arg(key).arg(
                editor.Dks->Commands().GetComboBox(QLatin1String(key))->comboBox()->width());
        // Sorted by name so that the description does not depend on the order of the children.
        QList<QToolBar*> toolBars = editor.findChildren<QToolBar*>();
        std::sort(toolBars.begin(), toolBars.end(),
                  [](QToolBar* a, QToolBar* b) { return a->objectName() < b->objectName(); });
        for (QToolBar* toolBar : std::as_const(toolBars)) {
            QStringList onTheBar;
            for (QAction* action : toolBar->actions()) {
                if (QWidget* widget = toolBar->widgetForAction(action); widget && widget->isVisible())
                    onTheBar << action->objectName();
            }
            const QRect place = toolBar->geometry();
            shown << QStringLiteral("%1 at %2,%3 %4x%5: %6")
                         .arg(toolBar->objectName())
                         .arg(place.x())
                         .arg(place.y())
                         .arg(place.width())
                         .arg(place.height())
                         .arg(onTheBar.join(u' '));
        }
        return shown;
    };
    // Each run loads an editor, shows it and leaves it with cmdEsci; the first on a
    // data folder that holds neither its layout nor its placement.
    QFile::remove(bImpostazioni::DataPath() + QStringLiteral("LayoutEditor.imp"));
    QFile::remove(bImpostazioni::DataPath() + QStringLiteral("frmEditor.imp"));
    QList<QStringList> runs;
    for (int run = 0; run < 3; ++run) {
        // A separate local editor per run, not the shared one.
        frmEditor editor;
        editor.load();
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        runs << bars(editor);
        editor.CloseEditor();
    }
    // The layout file exists after the runs, so closing the editor wrote it.
    QVERIFY(QFile::exists(bImpostazioni::DataPath() + QStringLiteral("LayoutEditor.imp")));
    // The font-name box is 2000 twips wide, converted to pixels with TwipsPerPixel.
    QCOMPARE(runs.at(0).first(), QStringLiteral("cmbFontName %1 px").arg(2000 / bImpostazioni::TwipsPerPixel));
    // On the first run cmdTable is among the tools shown on the HTML bar.
    QVERIFY2(runs.at(0).indexOf(QRegularExpression(QStringLiteral("^HTML at .*\\bcmdTable\\b"))) >= 0,
             qPrintable(runs.at(0).join(u'\n')));
    // The later runs, which load the saved layout, must look exactly like the first.
    QCOMPARE(runs.at(1), runs.at(0));
    QCOMPARE(runs.at(2), runs.at(0));
}

void tst_frmEditor::closeBoxIsRefused()
{
    // close() returns false: the window stays and the message is unchanged.
    QVERIFY(!ed->close());
    QVERIFY(ed->isVisible());
    QCOMPARE(ed->windowTitle(), kNewTitle);
}

void tst_frmEditor::insertsAtTheCaret_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QString>("inserted");
    // Placeholders go in as their field name between ":::" marks.
    QTest::newRow("placeholder") << QByteArray("cmdVarEmail") << ":::email:::";
    QTest::newRow("last placeholder") << QByteArray("cmdVarCampo9") << ":::campo9:::";
    QTest::newRow("line") << QByteArray("cmdHR") << "<hr>";
    QTest::newRow("hidden field") << QByteArray("cmdModuliHidden") << "<input type=\"hidden\" name=\"hiddenfield1\">";
    QTest::newRow("table") << QByteArray("cmdTable") << "<td>cella1</td><td>cella2</td><td>cella3</td>";
}

void tst_frmEditor::insertsAtTheCaret()
{
    QFETCH(QByteArray, key);
    QFETCH(QString, inserted);
    run(key.constData());
    // Insertion reaches the body asynchronously, hence the retrying check.
    QTRY_VERIFY(body(ed->DHTML).contains(inserted));
    QCOMPARE(ed->windowTitle(), kModifiedTitle);
}

void tst_frmEditor::toggles()
{
    // The two priorities exclude each other, and pressing the checked one again clears both.
    run("cmdPriAlta");
    QCOMPARE(checked("cmdPriAlta"), 1);
    QCOMPARE(checked("cmdPriBassa"), 0);
    QCOMPARE(ed->windowTitle(), kModifiedTitle);
    run("cmdPriBassa");
    QCOMPARE(checked("cmdPriAlta"), 0);
    QCOMPARE(checked("cmdPriBassa"), 1);
    run("cmdPriBassa");
    QCOMPARE(checked("cmdPriAlta") + checked("cmdPriBassa"), 0);
    run("cmdPriAlta");
    run("cmdPriAlta");
    QCOMPARE(checked("cmdPriAlta") + checked("cmdPriBassa"), 0);

    // A new message clears the mark left by the priority changes, so the final title check
    // concerns the view toggles only, which mark nothing.
    ed->NuovoMessaggio();
    run("cmdShowBorder");
    QCOMPARE(checked("cmdShowBorder"), 0);
    QVERIFY(!ed->DHTML->ShowBorders());
    run("cmdShowBorder");
    QCOMPARE(checked("cmdShowBorder"), 1);
    QVERIFY(ed->DHTML->ShowBorders());
    run("cmdShowDetails");
    QCOMPARE(checked("cmdShowDetails"), 1);
    QVERIFY(ed->DHTML->ShowDetails());
    run("cmdShowDetails");
    QCOMPARE(checked("cmdShowDetails"), 0);
    QVERIFY(!ed->DHTML->ShowDetails());
    QCOMPARE(ed->windowTitle(), kNewTitle);
}

void tst_frmEditor::tableCommandsInsideACellOnly()
{
    const char* table[] = {"cmdTableInsRow", "cmdTableInsCol", "cmdTableDelRow", "cmdTableDelCol"};
    run("cmdTable");
    // Caret at the end of the body, outside the table just inserted.
    js(ed->DHTML, QStringLiteral("getSelection().collapse(document.body, document.body.childNodes.length)"));
    for (const char* key : table)
        QTRY_VERIFY2(!item(key)->isEnabled(), key);
    // Caret inside the first cell's text, at offset 2.
    js(ed->DHTML, QStringLiteral("getSelection().collapse(document.querySelector('td').firstChild, 2)"));
    for (const char* key : table)
        QTRY_VERIFY2(item(key)->isEnabled(), key);
    ed->NuovoMessaggio();
    // Triggered directly with the caret outside any cell, the command still marks the message.
    run("cmdTableInsRow");
    QCOMPARE(ed->windowTitle(), kModifiedTitle);
}

void tst_frmEditor::unsavedChanges_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<int>("answer");      // Answer
    QTest::addColumn<bool>("saveNamed");  // the save dialog gives a name
    QTest::addColumn<bool>("goesOn");
    QTest::newRow("new, no") << QByteArray("cmdNewMess") << int(Answer::No) << false << true;
    QTest::newRow("new, yes and saved") << QByteArray("cmdNewMess") << int(Answer::Yes) << true << true;
    // Yes with no name for the save dialog cancels the save, so the command stops.
    QTest::newRow("new, yes and cancelled") << QByteArray("cmdNewMess") << int(Answer::Yes) << false << false;
    QTest::newRow("exit, yes and cancelled") << QByteArray("cmdEsci") << int(Answer::Yes) << false << false;
    QTest::newRow("open, yes and cancelled") << QByteArray("cmdApriMess") << int(Answer::Yes) << false << false;
    QTest::newRow("open, no") << QByteArray("cmdApriMess") << int(Answer::No) << false << true;
}

void tst_frmEditor::unsavedChanges()
{
    QFETCH(QByteArray, command);
    QFETCH(int, answer);
    QFETCH(bool, saveNamed);
    QFETCH(bool, goesOn);
    const QString path = dir.filePath(QStringLiteral("asked.mss"));
    QFile::remove(path);
    item("txtOggetto")->setText(QStringLiteral("Da salvare"));
    // A subject set in code marks nothing, so the mark is set explicitly.
    ed->MarkModified();
    ui->answers << Answer(answer);
    if (saveNamed)
        ui->fileNames << path;
    run(command.constData());
    QCOMPARE(ui->messages.size(), 1);
    const MessageBox::Request& question = ui->messages.first();
    QCOMPARE(question.text, QStringLiteral("Il messaggio non è stato salvato.\r\nVuoi salvarlo prima di continuare?"));
    QCOMPARE(question.title, QStringLiteral("Attenzione"));
    QCOMPARE(question.icon, MessageBox::Icon::Information);
    QCOMPARE(question.buttons, MessageBox::Buttons::YesNo);
    // The file is written only when the save dialog got a name.
    QCOMPARE(QFile::exists(path), saveNamed);
    if (saveNamed)
        QVERIFY(QFile(path).size() > 0);
    if (!goesOn) {
        QCOMPARE(subject(), QStringLiteral("Da salvare"));
        QCOMPARE(ed->windowTitle(), kModifiedTitle);
        QVERIFY(ed->isVisible());
        // Only the save dialog was asked.
        QCOMPARE(ui->fileDialogs.size(), 1);
        QCOMPARE(ui->fileDialogs.first().title, QStringLiteral("Salva messaggio"));
    } else if (command == "cmdNewMess") {
        QCOMPARE(subject(), QString());
        QCOMPARE(ed->windowTitle(), kNewTitle);
    } else {
        // The open dialog comes after the question (cancelled here).
        QCOMPARE(ui->fileDialogs.last().title, QStringLiteral("Apri messaggio"));
    }
    // A message without the mark asks nothing.
    ui->messages.clear();
    ed->NuovoMessaggio();
    run("cmdNewMess");
    QVERIFY(ui->messages.isEmpty());
}

void tst_frmEditor::whatMarksModified_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("marks");
    QTest::newRow("bold") << "cmdBold" << true;
    QTest::newRow("justify right") << "cmdRight" << true;
    QTest::newRow("indent") << "cmdDX" << true;
    QTest::newRow("list") << "cmdPuntato" << true;
    QTest::newRow("font name") << "font name" << true;
    QTest::newRow("font size") << "font size" << true;
    QTest::newRow("undo on the preview") << "preview undo" << true;
    QTest::newRow("subject typed") << "subject typed" << true;
    QTest::newRow("source typed") << "source typed" << true;
    QTest::newRow("design typed, its page stopped") << "design typed" << true;
    QTest::newRow("copy") << "cmdCopia" << false;
    QTest::newRow("select all") << "cmdSelezionaTutto" << false;
    QTest::newRow("borders") << "cmdShowBorder" << false;
    QTest::newRow("tab switches") << "tab switches" << false;
    QTest::newRow("subject set by the program") << "subject set" << false;
    QTest::newRow("new message") << "new message" << false;
}

void tst_frmEditor::whatMarksModified()
{
    QFETCH(QString, action);
    QFETCH(bool, marks);
    if (action == u"font name" || action == u"font size") {
        QComboBox* box = item(action == u"font name" ? "cmbFontName" : "cmbFontSize")->comboBox();
        // Choosing the last entry and emitting activated copies what a user's choice does;
        // setCurrentIndex alone does not emit activated.
        box->setCurrentIndex(box->count() - 1);
        emit box->activated(box->count() - 1);
    } else if (action == u"preview undo") {
        switchTo(2);
        // On the preview the states stay as the design view left them: say undo was available.
        item("cmdUndo")->setEnabled(true);
        const QString before = body(ed->WEB);
        run("cmdUndo");
        QCOMPARE(body(ed->WEB), before);
    } else if (action == u"subject typed") {
        QTest::keyClicks(item("txtOggetto")->edit(), QStringLiteral("Ciao"));
    } else if (action == u"source typed") {
        switchTo(1);
        ed->CODE->setFocus();
        // Keys go to the source view's viewport, which receives its typing.
        QTest::keyClicks(ed->CODE->viewport(), QStringLiteral("x"));
    } else if (action == u"design typed") {
        // As a busy machine can hold the page: the mark does not wait for it.
        QWebEngineView* view = ed->DHTML->findChild<QWebEngineView*>();
        // The page process is stopped, not killed; the scope guard resumes it however the test
        // exits.
        const pid_t page = view->page()->renderProcessPid();
        QVERIFY(::kill(page, SIGSTOP) == 0);
        const auto resume = qScopeGuard([page] { ::kill(page, SIGCONT); });
        view->setFocus();
        QTest::keyClicks(view->focusProxy(), QStringLiteral("x"));
        // Checked while the page is stopped: the mark comes without any answer from the page.
        QCOMPARE(ed->windowTitle(), kModifiedTitle);
    } else if (action == u"tab switches") {
        // Six switches cover each ordered pair of tabs; none of them marks.
        switchTo(1);
        switchTo(2);
        switchTo(0);
        switchTo(2);
        switchTo(1);
        switchTo(0);
    } else if (action == u"subject set") {
        item("txtOggetto")->setText(QStringLiteral("Ciao"));
    } else if (action == u"new message") {
        run("cmdNewMess");
    } else {
        // The remaining rows name a command key.
        run(action.toLatin1().constData());
    }
    QCOMPARE(ed->windowTitle(), marks ? kModifiedTitle : kNewTitle);
    // The flag and the title agree.
    QCOMPARE(ed->IsModified(), marks);
}

void tst_frmEditor::insertsWithdrawnOnTheSourceTab()
{
    switchTo(1);
    // On the source tab the insert tools and their bars are disabled.
    QVERIFY(!item("popModuli")->isEnabled());
    QVERIFY(!bar("Module")->isEnabled());
    QVERIFY(!bar("HTML")->isEnabled());
    // Triggered anyway, the inserts do nothing and mark nothing.
    run("cmdVarNom");
    run("cmdModuliForm");
    QCOMPARE(ed->windowTitle(), kNewTitle);
    switchTo(0);
    QVERIFY(item("popModuli")->isEnabled());
    QVERIFY(!body(ed->DHTML).contains(QStringLiteral(":::nom:::")));
    QVERIFY(!body(ed->DHTML).contains(QStringLiteral("<form")));
}

void tst_frmEditor::defaultFontAfterAClick()
{
    QWebEngineView* view = ed->DHTML->findChild<QWebEngineView*>();
    QTRY_VERIFY(view->focusProxy());
    // The design view reports Verdana as the font at the caret once its state has arrived.
    QTRY_COMPARE(ed->DHTML->ExecCommand(HtmlEdit::DECMD_GETFONTNAME).toString(), QStringLiteral("Verdana"));
    QWidget* target = view->focusProxy();
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(40, 40));
    QTest::qWait(100);
    QTest::keyClicks(target, QStringLiteral("ciao"));
    QTRY_VERIFY(body(ed->DHTML).contains(QStringLiteral("ciao")));
    const QString typed = body(ed->DHTML);
    // Typed text gets the default face and size written into the body.
    QVERIFY2(typed.contains(QStringLiteral("face=\"verdana\"")) && typed.contains(QStringLiteral("size=\"2\"")),
             qPrintable(typed));
    // Typing marked the message.
    QTRY_COMPARE(ed->windowTitle(), kModifiedTitle);
}

void tst_frmEditor::placeholderTakesTheFontAtTheCaret_data()
{
    QTest::addColumn<QString>("before"); // typed before the placeholder
    QTest::newRow("after typed text") << "Gentile cliente, ";
    QTest::newRow("at the start of a new message") << "";
}

// A placeholder from the menu goes in as typed text would: in the font at the
// caret, and what is typed after it too.
void tst_frmEditor::placeholderTakesTheFontAtTheCaret()
{
    QFETCH(QString, before);
    QWebEngineView* view = ed->DHTML->findChild<QWebEngineView*>();
    QTRY_VERIFY(view->focusProxy());
    // Size "2" is the default at the caret, as reported by the design view.
    QTRY_COMPARE(ed->DHTML->ExecCommand(HtmlEdit::DECMD_GETFONTSIZE).toString(), QStringLiteral("2"));
    QWidget* target = view->focusProxy();
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(40, 40));
    QTest::qWait(100);
    QTest::keyClicks(target, before);
    // With an empty prefix this check holds at once.
    QTRY_VERIFY(body(ed->DHTML).contains(before.trimmed().toLower()));
    run("cmdVarNom");
    QTRY_VERIFY(body(ed->DHTML).contains(QStringLiteral(":::nom:::")));
    QTest::keyClicks(target, QStringLiteral(" abc"));
    QTRY_VERIFY(body(ed->DHTML).contains(QStringLiteral("abc")));
    const QString path = dir.filePath(QStringLiteral("segnaposto.mss"));
    ui->fileNames << path;
    run("cmdSalvaAs");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Read without lowering case, so the expected markup keeps "Verdana"; only CRLF breaks are
    // dropped.
    const QString saved = QString::fromUtf8(file.readAll()).remove(QStringLiteral("\r\n"));
    // Typed text, placeholder and the text typed after it all sit inside one font element.
    const QString expected = QStringLiteral("<body><font face=\"Verdana\" size=\"2\">%1:::nom::: abc</font></body>").arg(before);
    QVERIFY2(saved.contains(expected), qPrintable(saved));
}

void tst_frmEditor::printsTheSourceThroughTheDialog()
{
    const QString pdf = dir.filePath(QStringLiteral("stampa.pdf"));
    PdfPrint print(pdf);
    switchTo(1);
    // The source text is set just before printing, so the print must first copy it into the design
    // view.
    ed->CODE->setText(QStringLiteral("<html><body><p>stampata</p></body></html>"));
    QSignalSpy done(ed->DHTML, &HtmlEdit::printFinished);
    run("cmdStampa");
    QVERIFY(done.wait(60000));
    // The signal's first argument is true for a print that worked.
    QVERIFY(done.first().first().toBool());
    QVERIFY(QFileInfo(pdf).size() > 0);
    // The design view holds the printed source text afterwards.
    QCOMPARE(body(ed->DHTML), QStringLiteral("<p>stampata</p>"));
}

void tst_frmEditor::failedPrintIsTold_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("room"); // bytes a file may grow to, 0 for no limit
    QTest::addColumn<int>("copies"); // two draw the pages as pictures
    QTest::addColumn<int>("fromPage"); // of pages fromPage to fromPage + 5; 0 for every page
    QTest::newRow("folder that is not there") << "manca/stampa.pdf" << 0 << 1 << 0;
    QTest::newRow("disk full") << "stampa.pdf" << 512 << 1 << 0;
    QTest::newRow("disk full, two copies") << "stampa.pdf" << 512 << 2 << 0;
    QTest::newRow("pages past the end") << "stampa.pdf" << 0 << 1 << 900;
    QTest::newRow("two copies of pages past the end") << "stampa.pdf" << 0 << 2 << 900;
}

// The print runs after the dialog has closed; when it prints nothing, the user is told.
void tst_frmEditor::failedPrintIsTold()
{
    QFETCH(QString, file);
    QFETCH(int, room);
    QFETCH(int, copies);
    QFETCH(int, fromPage);
    const QString pdf = dir.filePath(file);
    QFile::remove(pdf);
    // The print goes to this file, with the copies and page range of the row.
    PdfPrint print(pdf);
    print.copies = copies;
    print.fromPage = fromPage;
    print.toPage = fromPage + 5;
    QSignalSpy done(ed->DHTML, &HtmlEdit::printFinished);
    std::optional<FileSizeLimit> limit;
    // Only the "disk full" rows limit the file size.
    if (room > 0)
        limit.emplace(room);
    run("cmdStampa");
    QVERIFY(done.wait(60000));
    // Lifted as soon as the print ends, before the checks touch files.
    limit.reset();
    // The signal's first argument is false for a print that printed nothing.
    QVERIFY(!done.first().first().toBool());
    QCOMPARE(ui->messages.size(), 1);
    QCOMPARE(ui->messages[0].text,
             fromPage ? QStringLiteral("L'intervallo di pagine scelto non contiene nessuna pagina del messaggio.")
                      : QStringLiteral("Impossibile stampare il messaggio su \"%1\".").arg(pdf));
    QCOMPARE(ui->messages[0].title, QStringLiteral("Attenzione"));
    if (fromPage)
        QVERIFY(!QFile::exists(pdf));
}

void tst_frmEditor::saveAndOpenGiveTheSameMessage_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QByteArray>("priorityKey"); // the button pressed, or empty
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<QString>("html");
    // LW, HI and NR are the priority tokens written for low, high and no priority.
    QTest::newRow("low") << "Oggetto" << QByteArray("cmdPriBassa") << QByteArray("LW") << "<p>Ciao :::nom:::</p>";
    QTest::newRow("high") << "Saldi d'estate" << QByteArray("cmdPriAlta") << QByteArray("HI") << "<p>a<br>b</p>";
    QTest::newRow("normal, accents") << "Novità" << QByteArray() << QByteArray("NR")
                                     << "<table border=\"0\"><tbody><tr><td>è</td></tr></tbody></table>";
}

void tst_frmEditor::saveAndOpenGiveTheSameMessage()
{
    QFETCH(QString, title);
    QFETCH(QByteArray, priorityKey);
    QFETCH(QByteArray, token);
    QFETCH(QString, html);
    const QString path = dir.filePath(QStringLiteral("round.mss"));
    ed->DHTML->setDocumentHTML(QStringLiteral("<html><head></head><body>") + html + QStringLiteral("</body></html>"));
    item("txtOggetto")->setText(title);
    if (!priorityKey.isEmpty())
        run(priorityKey.constData());
    // Two attachments, the same file twice included: both rows stay, in order.
    const QString first = dir.filePath(QStringLiteral("listino prezzi.pdf"));
    const QString second = dir.filePath(QStringLiteral("foto.jpg"));
    for (const QString& file : {first, second}) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // 1536 bytes of content per file.
        f.write(QByteArray(1536, 'x'));
    }
    const QStringList attachments = {first, second, first};
    // Three names queued, one for each add below.
    ui->fileNames << attachments;
    for (int i = 0; i < attachments.size(); ++i)
        run("cmdAllegatiNew");
    QCOMPARE(ed->attachmentPaths(), attachments);
    // Captured before the save, for the byte comparison and the round trip.
    const QString document = ed->DHTML->DocumentHTML();
    const QString inner = body(ed->DHTML);
    ui->fileNames << path;
    run("cmdSalva"); // no file yet: asks for a name
    // Three attachment dialogs and one save dialog.
    QCOMPARE(ui->fileDialogs.size(), 4);
    QCOMPARE(ui->fileDialogs.first().title, QStringLiteral("Inserisci allegato"));
    // Filters take the form "description|pattern".
    QCOMPARE(ui->fileDialogs.first().filter, QStringLiteral("Tutti i file(*.*)|*.*"));
    QCOMPARE(ui->fileDialogs.last().title, QStringLiteral("Salva messaggio"));
    QCOMPARE(ui->fileDialogs.last().filter, QStringLiteral("Message File (*.mss)|*.mss"));
    QCOMPARE(ed->windowTitle(), QStringLiteral("Editor Messaggi - [round.mss]"));
    QVERIFY(ed->document().HasFilePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file is exactly the message layout built from the captured document.
    QCOMPARE(file.readAll(), messageBytes(title, token.constData(), attachments, document));
    file.close();

    // A second save writes in place without asking.
    ed->MarkModified();
    run("cmdSalva");
    QCOMPARE(ui->fileDialogs.size(), 4);
    QCOMPARE(ed->windowTitle(), QStringLiteral("Editor Messaggi - [round.mss]"));

    run("cmdNewMess");
    QCOMPARE(subject(), QString());
    QVERIFY(ed->attachmentPaths().isEmpty());
    ui->fileNames << path;
    run("cmdApriMess");
    QCOMPARE(ui->fileDialogs.last().title, QStringLiteral("Apri messaggio"));
    QCOMPARE(subject(), title);
    QCOMPARE(checked("cmdPriAlta"), token == "HI" ? 1 : 0);
    QCOMPARE(checked("cmdPriBassa"), token == "LW" ? 1 : 0);
    // The same body, followed by the line end that closed it in the file.
    QCOMPARE(body(ed->DHTML), inner);
    // The source view holds the document plus the CRLF that ended the body in the file.
    QCOMPARE(ed->CODE->text(), document + QStringLiteral("\r\n"));
    QCOMPARE(ed->windowTitle(), QStringLiteral("Editor Messaggi - [round.mss]"));
    QVERIFY(ed->document().HasFilePath());
    // Opening sets the document's path to the file opened.
    QCOMPARE(ed->document().DocumentPath(), path);
    QCOMPARE(ed->attachmentPaths(), attachments);
    QVERIFY(ui->messages.isEmpty());
}

void tst_frmEditor::saveFromTheSourceTab()
{
    const QString path = dir.filePath(QStringLiteral("fonte.mss"));
    switchTo(1);
    ed->CODE->setText(QStringLiteral("<html><body><p>dalla fonte</p></body></html>"));
    ui->fileNames << path;
    run("cmdSalvaAs");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY2(bytes.contains("<p>dalla fonte</p>"), bytes.constData());
    // Saving from the source tab also copies the text into the design view.
    QCOMPARE(body(ed->DHTML), QStringLiteral("<p>dalla fonte</p>"));
}

void tst_frmEditor::saveDialogAddsTheExtension_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<bool>("exists"); // a file of the saved name is there already
    QTest::newRow("no extension") << "lettera" << "lettera.mss" << false;
    QTest::newRow("no extension, the file there") << "lettera" << "lettera.mss" << true;
    QTest::newRow("the message extension") << "avviso.mss" << "avviso.mss" << false;
    QTest::newRow("another extension") << "bozza.txt" << "bozza.txt" << false;
}

void tst_frmEditor::saveDialogAddsTheExtension()
{
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    QFETCH(bool, exists);
    const QString folder = dir.filePath(QStringLiteral("salvati"));
    QDir(folder).removeRecursively();
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + u'/' + saved;
    if (exists) {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("vecchio");
    }
    item("txtOggetto")->setText(QStringLiteral("Con estensione"));
    // The real save dialog: the name is typed into it; its questions are answered yes.
    QStringList questions;
    bool typedIn = false;
    QTimer answer;
    answer.setInterval(10);
    // Every 10 ms: a message box is answered Yes; the file dialog gets the name typed into its
    // name field once, then Return.
    connect(&answer, &QTimer::timeout, ed, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            questions << box->text();
            box->button(QMessageBox::Yes)->click();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && !typedIn) {
            typedIn = true;
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            name->setText(folder + u'/' + typed);
            // Outside this handler, so the timer can answer the question the dialog may ask.
            QMetaObject::invokeMethod(name, [name] { QTest::keyClick(name, Qt::Key_Return); }, Qt::QueuedConnection);
        }
    });
    answer.start();
    // No backend: the real QFileDialog is shown; the scripted one is restored right after.
    FileDialog::setBackend(nullptr);
    run("cmdSalvaAs");
    FileDialog::setBackend(ui.get());
    QVERIFY(typedIn);
    // Replacing a file is asked, of the name with its extension.
    QCOMPARE(questions.size(), exists ? 1 : 0);
    if (exists)
        QVERIFY2(questions.first().contains(saved), qPrintable(questions.first()));
    // Only the saved file is in the folder, under the name with its extension.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{saved});
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The saved file starts with the subject section.
    QVERIFY(file.readAll().startsWith("[<INI-SUBJ>]Con estensione[<END-SUBJ>]\r\n"));
    QCOMPARE(ed->windowTitle(), QStringLiteral("Editor Messaggi - [%1]").arg(saved));
    QCOMPARE(ed->document().DocumentPath(), target);
}

void tst_frmEditor::missingAttachments()
{
    const QString fifo = dir.filePath(QStringLiteral("tubo"));
    QFile::remove(fifo);
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString path = dir.filePath(QStringLiteral("allegati.mss"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Four attachment lines that cannot be attached: a missing file, a blank name, a FIFO and
        // a folder.
        file.write(messageBytes(QStringLiteral("Con allegati"), "NR",
                                {dir.filePath(QStringLiteral("sparito.pdf")), QStringLiteral("  "), fifo, dir.path()},
                                QStringLiteral("<html><body></body></html>")));
    }
    ui->fileNames << path;
    run("cmdApriMess");
    // One message for each line, in file order.
    QCOMPARE(ui->messages.size(), 4);
    const QStringList texts = {
        QStringLiteral("Il file sparito.pdf allegato non esiste più o è stato spostato."),
        QStringLiteral("Il file  allegato non esiste più o è stato spostato."),
        QStringLiteral("Il file tubo allegato non esiste più o è stato spostato."),
        QStringLiteral("Il file %1 allegato non esiste più o è stato spostato.").arg(QDir(dir.path()).dirName()),
    };
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(ui->messages.at(i).text, texts.at(i));
        QCOMPARE(ui->messages.at(i).title, QStringLiteral("Attenzione"));
        QCOMPARE(ui->messages.at(i).icon, MessageBox::Icon::Information);
        QCOMPARE(ui->messages.at(i).buttons, MessageBox::Buttons::Ok);
    }
    // None of the four lines is kept as an attachment.
    QVERIFY(ed->attachmentPaths().isEmpty());
    QCOMPARE(subject(), QStringLiteral("Con allegati"));
    // Opened, and modified: closing it will ask.
    QCOMPARE(ed->windowTitle(), QStringLiteral("Editor Messaggi - [allegati.mss*]"));
    QVERIFY(ed->document().HasFilePath());
}

void tst_frmEditor::failedSaveChangesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a folder where the file should be") << "folder";
    QTest::newRow("a path below a regular file") << "below a file";
    QTest::newRow("a FIFO") << "fifo";
}

void tst_frmEditor::failedSaveChangesNothing()
{
    QFETCH(QString, kind);
    const QString stored = dir.filePath(QStringLiteral("stored.mss"));
    QFile::remove(stored);
    QDir(stored).removeRecursively();
    ui->fileNames << stored;
    // A first save that works, to stored.mss.
    run("cmdSalvaAs");
    QCOMPARE(ed->windowTitle(), QStringLiteral("Editor Messaggi - [stored.mss]"));
    const QByteArray before = [&] {
        QFile file(stored);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    QString target;
    if (kind == u"folder") {
        target = dir.filePath(QStringLiteral("cartella.mss"));
        QDir().mkpath(target);
    } else if (kind == u"fifo") {
        target = dir.filePath(QStringLiteral("tubo-salvato.mss"));
        QFile::remove(target);
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
    } else {
        // Below a regular file, so the path cannot be created.
        target = stored + QStringLiteral("/sotto.mss");
    }
    item("txtOggetto")->setText(QStringLiteral("Cambiato"));
    ed->MarkModified();
    ui->fileNames << target;
    run("cmdSalvaAs");
    // The failure is reported with a single message.
    QCOMPARE(ui->messages.size(), 1);
    QVERIFY2(ui->messages.first().text.startsWith(QStringLiteral("Impossibile salvare il messaggio.\r\n")),
             qPrintable(ui->messages.first().text));
    // The message carries a reason after its first line.
    QVERIFY(ui->messages.first().text.size() > QStringLiteral("Impossibile salvare il messaggio.\r\n").size());
    QCOMPARE(ui->messages.first().title, QStringLiteral("Attenzione"));
    QCOMPARE(ui->messages.first().icon, MessageBox::Icon::Information);
    // Name, path and mark as they were; the stored file untouched.
    QCOMPARE(ed->windowTitle(), QStringLiteral("Editor Messaggi - [stored.mss*]"));
    QCOMPARE(ed->document().DocumentPath(), stored);
    QFile file(stored);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    // A failed save turns no target into a regular file.
    QVERIFY(QFileInfo(target).isDir() || !QFileInfo(target).isFile());

    // The question of a later command does not go on after a failed save in place.
    file.close();
    QFile::remove(stored);
    // A folder now stands where the stored file was, so a save in place fails.
    QDir().mkpath(stored);
    ui->messages.clear();
    ui->answers << Answer::Yes;
    run("cmdNewMess");
    // The question and the failed save: two messages.
    QCOMPARE(ui->messages.size(), 2);
    QVERIFY(ui->messages.last().text.startsWith(QStringLiteral("Impossibile salvare il messaggio.")));
    // The new message did not happen; the subject stays.
    QCOMPARE(subject(), QStringLiteral("Cambiato"));
    QDir(stored).removeRecursively();
}

void tst_frmEditor::failedOpenChangesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << "missing";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a path below a regular file") << "below a file";
    QTest::newRow("a FIFO") << "fifo";
}

void tst_frmEditor::failedOpenChangesNothing()
{
    QFETCH(QString, kind);
    QString path;
    if (kind == u"missing") {
        path = dir.filePath(QStringLiteral("nessuno.mss"));
    } else if (kind == u"folder") {
        path = dir.filePath(QStringLiteral("cartella-aperta.mss"));
        QDir().mkpath(path);
    } else if (kind == u"below a file") {
        const QString file = dir.filePath(QStringLiteral("semplice.txt"));
        QFile f(file);
        // Opening for writing creates the empty file that the path below is nested under.
        QVERIFY(f.open(QIODevice::WriteOnly));
        path = file + QStringLiteral("/x.mss");
    } else {
        path = dir.filePath(QStringLiteral("tubo.mss"));
        QFile::remove(path);
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    item("txtOggetto")->setText(QStringLiteral("Resta"));
    ed->MarkModified();
    // No to the save question, so the open goes ahead to the failing path.
    ui->answers << Answer::No;
    ui->fileNames << path;
    run("cmdApriMess");
    // The question and the open failure.
    QCOMPARE(ui->messages.size(), 2);
    QVERIFY2(ui->messages.last().text.startsWith(QStringLiteral("Impossibile aprire il messaggio.\r\n")),
             qPrintable(ui->messages.last().text));
    QCOMPARE(ui->messages.last().title, QStringLiteral("Attenzione"));
    QCOMPARE(subject(), QStringLiteral("Resta"));
    QCOMPARE(ed->windowTitle(), kModifiedTitle);
    // The message still has no file path.
    QVERIFY(!ed->document().HasFilePath());
}

void tst_frmEditor::attachmentCommands()
{
    // A cancelled dialog adds nothing and still marks the message.
    run("cmdAllegatiNew");
    QVERIFY(ed->attachmentPaths().isEmpty());
    QCOMPARE(ed->windowTitle(), kModifiedTitle);
    // A FIFO or a name with a line break is not attached.
    const QString fifo = dir.filePath(QStringLiteral("coda"));
    QFile::remove(fifo);
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A file name with a line break in it.
    const QString broken = dir.filePath(QStringLiteral("a\nb.txt"));
    QFile f(broken);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    const QString good = dir.filePath(QStringLiteral("buono.txt"));
    QFile g(good);
    QVERIFY(g.open(QIODevice::WriteOnly));
    g.close();
    ui->fileNames << fifo << broken << good;
    run("cmdAllegatiNew");
    run("cmdAllegatiNew");
    run("cmdAllegatiNew");
    // The FIFO and the name with a line break each get a message; only the good file is attached.
    QCOMPARE(ui->messages.size(), 2);
    QCOMPARE(ui->messages.first().text, QStringLiteral("Il file coda allegato non esiste più o è stato spostato."));
    QCOMPARE(ed->attachmentPaths(), QStringList{good});

    // Deleting with no row selected does nothing and marks nothing.
    ed->NuovoMessaggio();
    QVERIFY(ed->attachmentPaths().isEmpty());
    auto* list = ed->findChild<QTreeWidget*>(QStringLiteral("LIST"));
    QVERIFY(list);
    ui->fileNames << good << good;
    run("cmdAllegatiNew");
    run("cmdAllegatiNew");
    // The same file added twice gives two rows.
    QCOMPARE(ed->attachmentPaths(), (QStringList{good, good}));
    list->clearSelection();
    // A new message empties the list and clears the mark.
    ed->NuovoMessaggio(); // empties the list ...
    QVERIFY(ed->attachmentPaths().isEmpty());
    ui->fileNames << good << good;
    run("cmdAllegatiNew");
    run("cmdAllegatiNew");
    // Writes the message to a scratch file.
    ed->WriteMessageFile(dir.filePath(QStringLiteral("scratch.mss")));
    list->clearSelection();
    // ... and the adds marked it; a delete without a selection leaves the rows.
    run("cmdAllegatiDel");
    QCOMPARE(ed->attachmentPaths().size(), 2);
    // With a row selected it goes, and the message is marked.
    list->topLevelItem(1)->setSelected(true);
    run("cmdAllegatiDel");
    QCOMPARE(ed->attachmentPaths(), QStringList{good});
    QCOMPARE(ed->windowTitle(), kModifiedTitle);
}

void tst_frmEditor::deleteWithoutASelectionMarksNothing()
{
    // An opened message has rows and no mark.
    const QString attached = dir.filePath(QStringLiteral("allegato.txt"));
    QFile a(attached);
    QVERIFY(a.open(QIODevice::WriteOnly));
    a.close();
    const QString path = dir.filePath(QStringLiteral("con-uno.mss"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(messageBytes(QStringLiteral("Uno"), "NR", {attached}, QStringLiteral("<html><body></body></html>")));
    file.close();
    ui->fileNames << path;
    run("cmdApriMess");
    QCOMPARE(ed->attachmentPaths(), QStringList{attached});
    QCOMPARE(ed->windowTitle(), QStringLiteral("Editor Messaggi - [con-uno.mss]"));
    // Nothing selected: the delete that follows must leave the row and the unmodified title.
    ed->findChild<QTreeWidget*>(QStringLiteral("LIST"))->clearSelection();
    run("cmdAllegatiDel");
    QCOMPARE(ed->attachmentPaths(), QStringList{attached});
    QCOMPARE(ed->windowTitle(), QStringLiteral("Editor Messaggi - [con-uno.mss]"));
}

void tst_frmEditor::colourPopup()
{
    ed->DHTML->setDocumentHTML(QStringLiteral("<html><body><p><font color=\"#ff0000\">rosso</font></p></body></html>"));
    settle();
    // Caret inside the red text, at offset 2.
    js(ed->DHTML, QStringLiteral("getSelection().collapse(document.querySelector('font').firstChild, 2)"));
    QTRY_COMPARE(ed->DHTML->ExecCommand(HtmlEdit::DECMD_GETFORECOLOR).toString(), QStringLiteral("#ff0000"));
    auto* chooser = ed->findChild<ColorHexagon*>(QStringLiteral("color"));
    QVERIFY(chooser);
    // Cleared first, so the change made when the menu opens can be seen.
    chooser->setColor(0);
    // Opening the menu loads the colour at the caret into the chooser.
    emit item("popColors")->menu()->aboutToShow();
    QCOMPARE(chooser->color(), 0x0000FF); // red in the low byte
    // Showing the colour marks nothing.
    QCOMPARE(ed->windowTitle(), kNewTitle);
}

void tst_frmEditor::bodyProperties_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("Salva") << true;
    QTest::newRow("Annulla") << false;
}

void tst_frmEditor::bodyProperties()
{
    QFETCH(bool, ok);
    auto* dialog = WindowRegistry::get<frmPropBody>();
    bool shown = false;
    QTimer poll;
    poll.setInterval(5);
    // The properties dialog is modal; a 5 ms timer presses its button once the dialog shows.
    connect(&poll, &QTimer::timeout, dialog, [&] {
        if (!dialog->isVisible())
            return;
        poll.stop();
        shown = true;
        (ok ? dialog->cdmSalva : dialog->cmdAnnulla)->click();
        if (dialog->isVisible()) // a failed step must not leave the test in the modal loop
            dialog->hide();
    });
    poll.start();
    run("cmdProprieta");
    QVERIFY(shown);
    // Salva marks the message; Annulla leaves it unmodified.
    QCOMPARE(ed->windowTitle(), ok ? kModifiedTitle : kNewTitle);
    if (ok)
        QTRY_VERIFY(ed->DHTML->bodyAttribute(QStringLiteral("leftmargin")).isNull() == false);
}

QTEST_MAIN(tst_frmEditor)
#include "tst_frmEditor.moc"
