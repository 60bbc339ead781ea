// The message editor on a real X server (Xvfb with openbox): the keys a user types
// reach the window the window system gives them to, in the order typed, pressed
// and released as a hand does. What the editor makes of them must be what the
// user meant: text typed at once after the design view gets a new page, a key
// that closed a dialog, typing after a pick from a font box, typing on after the
// design view's page process ended.
#include "CodeEdit.h"
#include "DockingFrame.h"
#include "Failure.h"
#include "FileDialog.h"
#include "HtmlEdit.h"
#include "MessageBox.h"
#include "PdfPrint.h"
#include "RealMouse.h"
#include "ScriptedUi.h"
#include "TabStrip.h"
#include "TestHome.h"
#include "VirtualDisplay.h"
#include "WindowRegistry.h"
#include "frmEditor.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolBar>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QtTest>
#include <csignal>
#include <functional>
#include <optional>

namespace {
constexpr int kPageMilliseconds = 20000;
// The window manager gives the keyboard to a window that shows or asks for it, and
// back to the editor when a dialog closes: on a busy machine that takes seconds.
constexpr int kKeyboardMilliseconds = 20000;
const QString kNewTitle = QStringLiteral("Editor Messaggi - [NuovoFile.mss]");
const QString kTyped = QStringLiteral("Gentile cliente");

// A key as a hand gives it: pressed in the window that has the keyboard, held a
// moment, released in the window that has the keyboard then.
void stroke(QChar c)
{
    QTest::keyPress(QGuiApplication::focusWindow(), c.toLatin1());
    QTest::qWait(20);
    QTest::keyRelease(QGuiApplication::focusWindow(), c.toLatin1());
    QTest::qWait(30);
}

// A key pressed and released as a hand does, with the modifiers held.
void stroke(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyPress(QGuiApplication::focusWindow(), key, modifiers);
    QTest::qWait(20);
    QTest::keyRelease(QGuiApplication::focusWindow(), key, modifiers);
    QTest::qWait(30);
}

// Runs a step the first time an event of a type reaches a widget, before the widget
// acts on it: what the test times from there is timed from the real input.
class OnFirstEvent : public QObject {
public:
    OnFirstEvent(QWidget* widget, QEvent::Type type, std::function<void()> step)
        : m_type(type), m_step(std::move(step))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type && m_step)
            std::exchange(m_step, nullptr)();
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_step;
};

// The design view's body, line breaks dropped.
QString body(HtmlEdit* view)
{
    const QString html = view->DocumentHTML().remove(QStringLiteral("\r\n"));
    const qsizetype open = html.indexOf(u'>', html.indexOf(QStringLiteral("<body"))) + 1;
    return html.mid(open, html.lastIndexOf(QStringLiteral("</body>")) - open);
}
}

class tst_frmEditorScreen : public QObject {
    Q_OBJECT
public:
    enum Start { FirstOpening, LaterOpening, NewOverALargeBody, OpenedMessage, BackFromTheSource, SourceAtOnce, SavedAtOnce };
    Q_ENUM(Start)
    enum Closer { SaveAsEnter, OpenEscape, QuestionEscape, LinkEscape, FindEscape, ColourEscape, InView };
    Q_ENUM(Closer)

private slots:
    void initTestCase();
    void cleanupTestCase();
    void typedAtOnceReachesTheMessage_data();
    void typedAtOnceReachesTheMessage();
    void theKeyThatClosedADialogMarksNothing_data();
    void theKeyThatClosedADialogMarksNothing();
    void typingAfterAFontPickGoesIntoTheText_data();
    void typingAfterAFontPickGoesIntoTheText();
    void aSaveAfterALostPageKeepsWhatWasSaved_data();
    void aSaveAfterALostPageKeepsWhatWasSaved();
    void aPrintOfAPageRangeOutlivesAClick_data();
    void aPrintOfAPageRangeOutlivesAClick();
    void aReadOnThePreviewLeavesTheSourceAsTyped_data();
    void aReadOnThePreviewLeavesTheSourceAsTyped();
    void inputDuringAWaitIsDropped_data();
    void inputDuringAWaitIsDropped();

private:
    void run(const char* key) { ed->Dks->Commands().Item(QLatin1String(key))->action()->trigger(); }
    // A click on a tab's header.
    void clickTab(int index)
    {
        QTest::mouseClick(ed->windowHandle(), Qt::LeftButton, {}, ed->tb->mapTo(ed, ed->tb->tabRect(index).center()));
        QTRY_COMPARE(ed->tb->currentIndex(), index);
    }
    // The button of a tool on the bars.
    QWidget* toolButton(const char* key)
    {
        QAction* action = ed->Dks->Commands().Item(QLatin1String(key))->action();
        for (QToolBar* bar : ed->findChildren<QToolBar*>()) {
            if (QWidget* button = bar->widgetForAction(action); button && button->isVisible())
                return button;
        }
        return nullptr;
    }
    void clickTool(const char* key)
    {
        QWidget* button = toolButton(key);
        QVERIFY2(button, key);
        QTest::mouseClick(ed->windowHandle(), Qt::LeftButton, {}, button->mapTo(ed, button->rect().center()));
    }
    // Writes a message file with the body's paragraphs; its path.
    QString messageFile(const QString& name, int paragraphs)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write("[<INI-SUBJ>]Lungo[<END-SUBJ>]\r\n[<INI-PRIO>]NR[<END-PRIO>]\r\n[<INI-ALLG>]\r\n[<END-ALLG>]\r\n"
                   "[<INI-MESS>]\r\n<html><body>\r\n");
        for (int i = 0; i < paragraphs; ++i)
            file.write(QStringLiteral("<p>Riga %1 di un messaggio molto lungo.</p>\r\n").arg(i).toUtf8());
        file.write("</body></html>\r\n[<END-MESS>]\r\n");
        return path;
    }
    // Runs the script once the editor is shown over its owner and has the keyboard,
    // then hides it.
    void whileShown(const std::function<void()>& script);
    // Keeps the design view's page from answering for a while, as on a busy machine.
    void holdUpThePage()
    {
        ed->DHTML->findChild<QWebEngineView*>()->page()->runJavaScript(
            QStringLiteral("(function () { const end = Date.now() + 1500; while (Date.now() < end); })()"),
            QWebEngineScript::ApplicationWorld);
    }
    // The design view has its page and the keys go straight to it.
    void settle()
    {
        ed->DHTML->DocumentHTML();
        QTest::qWait(200);
    }

    std::unique_ptr<TestHome> home;
    std::unique_ptr<ScriptedUi> ui;
    // Stands for the main window, which has the keyboard while the editor is hidden.
    std::unique_ptr<QWidget> owner;
    QTemporaryDir dir;
    frmEditor* ed = nullptr;
};

void tst_frmEditorScreen::initTestCase()
{
    home = std::make_unique<TestHome>();
    ui = std::make_unique<ScriptedUi>();
    owner = std::make_unique<QWidget>();
    owner->resize(300, 200);
    owner->show();
    QVERIFY(QTest::qWaitForWindowActive(owner.get()));
    // Created and loaded hidden, as the main window does at its start.
    ed = WindowRegistry::get<frmEditor>();
}

void tst_frmEditorScreen::cleanupTestCase()
{
    WindowRegistry::closeAll();
    owner.reset();
}

void tst_frmEditorScreen::whileShown(const std::function<void()>& script)
{
    bool ran = false;
    QString failed;
    QTimer poll;
    poll.setInterval(1);
    QElapsedTimer waited;
    waited.start();
    connect(&poll, &QTimer::timeout, ed, [&] {
        if (!ed->isActiveWindow() && waited.elapsed() < kKeyboardMilliseconds)
            return;
        poll.stop();
        ran = ed->isActiveWindow();
        // A read that fails is the test's failure, not an exception through Qt.
        if (ran) {
            try {
                script();
            } catch (const Failure& failure) {
                failed = failure.description();
            }
        }
        ed->hide();
    });
    poll.start();
    ed->openOver(owner.get());
    QVERIFY(ran);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    // The keyboard back with the owner, as the window manager gives it.
    QTRY_VERIFY_WITH_TIMEOUT(owner->isActiveWindow(), kKeyboardMilliseconds);
}

void tst_frmEditorScreen::typedAtOnceReachesTheMessage_data()
{
    QTest::addColumn<Start>("start");
    QTest::newRow("the first opening") << FirstOpening;
    QTest::newRow("a later opening") << LaterOpening;
    QTest::newRow("a new message over a large body") << NewOverALargeBody;
    QTest::newRow("an opened message") << OpenedMessage;
    QTest::newRow("back from the source tab") << BackFromTheSource;
    QTest::newRow("a new message, read at once by the source tab") << SourceAtOnce;
    QTest::newRow("a new message, saved at once") << SavedAtOnce;
}

// Typed from the moment the design view gets a new page: every key arrives, in
// order, in the default font.
void tst_frmEditorScreen::typedAtOnceReachesTheMessage()
{
    QFETCH(Start, start);
    const QString path = dir.filePath(QStringLiteral("vuoto.mss"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[<INI-SUBJ>]Vuoto[<END-SUBJ>]\r\n[<INI-PRIO>]NR[<END-PRIO>]\r\n[<INI-ALLG>]\r\n[<END-ALLG>]\r\n"
               "[<INI-MESS>]\r\n<HTML>\r\n<BODY>\r\n</BODY>\r\n</HTML>\r\n[<END-MESS>]\r\n");
    file.close();
    QSignalSpy complete(ed->DHTML, &HtmlEdit::DocumentComplete);
    bool beforeThePage = false;
    const bool opening = start == FirstOpening || start == LaterOpening;
    if (opening)
        holdUpThePage();
    whileShown([&] {
        // An opening gave the view a new page before the window showed.
        if (!opening) {
            settle();
            ui->answers << MessageBox::Answer::No;
            if (start == NewOverALargeBody || start == SourceAtOnce || start == SavedAtOnce) {
                ed->DHTML->setDocumentHTML(QStringLiteral("<html><body>%1</body></html>")
                                               .arg(QStringLiteral("<p>Lorem ipsum dolor sit amet.</p>").repeated(60000)));
                settle();
                holdUpThePage();
                run("cmdNewMess");
            } else if (start == OpenedMessage) {
                holdUpThePage();
                ui->fileNames << path;
                run("cmdApriMess");
            } else {
                ed->tb->setCurrentIndex(1);
                ed->CODE->setText(frmEditor::EmptyDocument);
                holdUpThePage();
                ed->tb->setCurrentIndex(0);
            }
            complete.clear();
        }
        beforeThePage = complete.isEmpty();
        for (QChar c : kTyped)
            stroke(c);
        // The source tab reads the design view while the keys are still held.
        if (start == SourceAtOnce) {
            QVERIFY(complete.isEmpty());
            ed->tb->setCurrentIndex(1);
            QCOMPARE(ed->tb->currentIndex(), 1);
            QVERIFY2(ed->CODE->text().contains(QStringLiteral("<font face=\"Verdana\" size=\"2\">%1</font>").arg(kTyped)),
                     qPrintable(ed->CODE->text()));
            ed->tb->setCurrentIndex(0);
        } else if (start == SavedAtOnce) {
            QVERIFY(complete.isEmpty());
            const QString saved = dir.filePath(QStringLiteral("subito.mss"));
            ui->fileNames << saved;
            run("cmdSalvaAs");
            QFile file(saved);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            QVERIFY2(bytes.contains(QStringLiteral("<font face=\"Verdana\" size=\"2\">%1</font>").arg(kTyped).toUtf8()),
                     bytes.constData());
            ed->MarkModified(); // as typed; the save took the mark away
        }
        QTRY_COMPARE_WITH_TIMEOUT(body(ed->DHTML), QStringLiteral("<font face=\"Verdana\" size=\"2\">%1</font>").arg(kTyped),
                                  kPageMilliseconds);
        QVERIFY(ed->IsModified());
    });
    QVERIFY2(beforeThePage, "the keys came after the page");
}

void tst_frmEditorScreen::theKeyThatClosedADialogMarksNothing_data()
{
    QTest::addColumn<Closer>("closer");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("marks");
    QTest::newRow("Salva con nome, Enter") << SaveAsEnter << int(Qt::Key_Return) << false;
    QTest::newRow("Apri messaggio, Escape") << OpenEscape << int(Qt::Key_Escape) << false;
    QTest::newRow("the question to save, Escape") << QuestionEscape << int(Qt::Key_Escape) << false;
    QTest::newRow("the link dialog, Escape") << LinkEscape << int(Qt::Key_Escape) << false;
    QTest::newRow("the find dialog, Escape") << FindEscape << int(Qt::Key_Escape) << false;
    QTest::newRow("the colour popup, Escape") << ColourEscape << int(Qt::Key_Escape) << false;
    QTest::newRow("an arrow in the view") << InView << int(Qt::Key_Right) << true;
    QTest::newRow("Insert in the view") << InView << int(Qt::Key_Insert) << true;
}

// The release of a key pressed in a dialog comes to the design view once the
// dialog has closed; only a key pressed in the view marks the message.
void tst_frmEditorScreen::theKeyThatClosedADialogMarksNothing()
{
    QFETCH(Closer, closer);
    QFETCH(int, key);
    QFETCH(bool, marks);
    const QString saved = dir.filePath(QStringLiteral("newsletter.mss"));
    QFile::remove(saved);
    whileShown([&] {
        settle();
        QString title = kNewTitle;
        // The real dialogs, the scripted ones back whatever the row finds.
        struct RealDialogs {
            explicit RealDialogs(ScriptedUi* scripted) : scripted(scripted)
            {
                MessageBox::setBackend(nullptr);
                FileDialog::setBackend(nullptr);
            }
            ~RealDialogs()
            {
                MessageBox::setBackend(scripted);
                FileDialog::setBackend(scripted);
            }
            ScriptedUi* scripted;
        } real(ui.get());
        // Presses the key in the dialog once it has the keyboard.
        bool pressed = false;
        QTimer press;
        press.setInterval(10);
        connect(&press, &QTimer::timeout, ed, [&] {
            QWidget* dialog = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                                : QApplication::activeWindow();
            if (!dialog || dialog == ed || !dialog->isActiveWindow())
                return;
            press.stop();
            if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
                auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                name->setText(saved);
                name->setFocus();
            }
            QTest::keyPress(dialog->windowHandle(), Qt::Key(key));
            pressed = true;
        });
        if (closer == InView) {
            QTest::keyPress(QGuiApplication::focusWindow(), Qt::Key(key));
            pressed = true;
        } else {
            press.start();
        }
        switch (closer) {
        case SaveAsEnter:
            run("cmdSalvaAs");
            title = QStringLiteral("Editor Messaggi - [newsletter.mss]");
            break;
        case OpenEscape:
            run("cmdApriMess");
            break;
        case QuestionEscape:
            ed->MarkModified();
            run("cmdNewMess"); // No: a new message
            break;
        case LinkEscape:
            run("cmdLink");
            break;
        case FindEscape:
            run("cmdTrova");
            break;
        case ColourEscape:
            ed->Dks->Commands().Item(QStringLiteral("popColors"))->menu()->popup(ed->mapToGlobal(QPoint(100, 100)));
            break;
        case InView:
            break;
        }
        QTRY_VERIFY_WITH_TIMEOUT(pressed, kKeyboardMilliseconds);
        // Released where the keyboard is once the dialog has gone.
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activePopupWidget() && QGuiApplication::focusWindow() == ed->windowHandle(),
                                 kKeyboardMilliseconds);
        QTest::qWait(80);
        QTest::keyRelease(QGuiApplication::focusWindow(), Qt::Key(key));
        settle();
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused && ed->DHTML->isAncestorOf(focused));
        QCOMPARE(ed->windowTitle(), marks ? QStringLiteral("Editor Messaggi - [NuovoFile.mss*]") : title);
        if (closer == SaveAsEnter)
            QVERIFY(QFileInfo(saved).size() > 0);
    });
}

void tst_frmEditorScreen::typingAfterAFontPickGoesIntoTheText_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("arrows"); // Down, Down and Enter on the closed box, or End and Enter in the list
    QTest::newRow("font name, from the list") << "cmbFontName" << false;
    QTest::newRow("font size, from the list") << "cmbFontSize" << false;
    QTest::newRow("font name, arrows on the closed box") << "cmbFontName" << true;
    QTest::newRow("font size, arrows on the closed box") << "cmbFontSize" << true;
}

// A pick from a font box by keys: the next keys go into the text, in that font.
// The arrows on the closed box step through it, each step applied; Enter ends the
// choice without a new line in the text.
void tst_frmEditorScreen::typingAfterAFontPickGoesIntoTheText()
{
    QFETCH(QString, box);
    QFETCH(bool, arrows);
    whileShown([&] {
        settle();
        QComboBox* combo = ed->Dks->Commands().Item(box)->comboBox();
        QString picked;
        if (arrows) {
            // A click into the box's text, then the keys a hand gives.
            QTest::mouseClick(ed->windowHandle(), Qt::LeftButton, {}, combo->mapTo(ed, QPoint(8, combo->height() / 2)));
            QTRY_VERIFY_WITH_TIMEOUT(combo->hasFocus(), kKeyboardMilliseconds);
            const int from = combo->currentIndex();
            QVERIFY(from >= 0 && from + 2 < combo->count());
            picked = combo->itemText(from + 2);
            for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}) {
                QTest::keyPress(QGuiApplication::focusWindow(), key);
                QTest::qWait(80);
                QTest::keyRelease(QGuiApplication::focusWindow(), key);
                QTest::qWait(80);
            }
        } else {
            // A click on the box's arrow opens its list.
            const QPoint arrow(combo->width() - 5, combo->height() / 2);
            QTest::mouseClick(ed->windowHandle(), Qt::LeftButton, {}, combo->mapTo(ed, arrow));
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activePopupWidget(), kKeyboardMilliseconds);
            QTest::keyClick(QApplication::activePopupWidget()->windowHandle(), Qt::Key_End);
            picked = combo->view()->currentIndex().data().toString();
            QTest::keyPress(QApplication::activePopupWidget()->windowHandle(), Qt::Key_Return);
            QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activePopupWidget() && QGuiApplication::focusWindow() == ed->windowHandle(),
                                     kKeyboardMilliseconds);
            QTest::keyRelease(QGuiApplication::focusWindow(), Qt::Key_Return);
        }
        QVERIFY(!picked.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(ed->DHTML->isAncestorOf(QApplication::focusWidget()), kKeyboardMilliseconds);
        const QString typed = arrows ? QStringLiteral("QQ") : QStringLiteral("abc");
        for (QChar c : typed)
            stroke(c);
        QCOMPARE(combo->currentText(), picked);
        QTRY_VERIFY_WITH_TIMEOUT(body(ed->DHTML).contains(typed), kPageMilliseconds);
        const QString text = body(ed->DHTML);
        QVERIFY2(text.contains(box == u"cmbFontName" ? QStringLiteral("face=\"%1\"").arg(picked)
                                                     : QStringLiteral("size=\"%1\"").arg(picked)),
                 qPrintable(text));
        // One line, the typed text in the font picked.
        QVERIFY2(!text.contains(QStringLiteral("<br>")) && !text.contains(QStringLiteral("<div>")), qPrintable(text));
        QVERIFY2(QRegularExpression(QStringLiteral("<font [^>]*%1[^>]*>%2</font>")
                                        .arg(QRegularExpression::escape(box == u"cmbFontName"
                                                                            ? QStringLiteral("face=\"%1\"").arg(picked)
                                                                            : QStringLiteral("size=\"%1\"").arg(picked)),
                                             typed))
                     .match(text)
                     .hasMatch(),
                 qPrintable(text));
    });
}

void tst_frmEditorScreen::aSaveAfterALostPageKeepsWhatWasSaved_data()
{
    QTest::addColumn<int>("paragraphs"); // of the opened message; 0 for a new one
    QTest::newRow("a new message") << 0;
    QTest::newRow("a 2 MB message") << 42000;
}

// Typed, looked at on "Origine", typed again, saved; then the design view's page
// process ends. The next save writes what the first one did; going on as the
// notice says shows that text and takes the next keys into the message.
void tst_frmEditorScreen::aSaveAfterALostPageKeepsWhatWasSaved()
{
    QFETCH(int, paragraphs);
    const QString opened = messageFile(QStringLiteral("lungo.mss"), paragraphs);
    const QString path = dir.filePath(QStringLiteral("perso.mss"));
    QFile::remove(path);
    if (paragraphs > 0)
        QVERIFY(QFileInfo(opened).size() > 2 * 1000 * 1000);
    const auto saved = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    ui->messages.clear();
    ui->fileNames.clear();
    whileShown([&] {
        if (paragraphs > 0) {
            ui->fileNames << opened;
            run("cmdApriMess");
        }
        settle();
        for (QChar c : QStringLiteral("AAA"))
            stroke(c);
        clickTab(1);
        clickTab(0);
        for (QChar c : QStringLiteral("BBB"))
            stroke(c);
        ui->fileNames << path;
        run("cmdSalvaAs");
        const QByteArray first = saved();
        QVERIFY2(first.contains("AAA") && first.contains("BBB"), first.left(400).constData());
        QCOMPARE(ed->windowTitle(), QStringLiteral("Editor Messaggi - [perso.mss]"));

        QSignalSpy lost(ed->DHTML, &HtmlEdit::documentLost);
        QVERIFY(::kill(ed->DHTML->findChild<QWebEngineView*>()->page()->renderProcessPid(), SIGKILL) == 0);
        QVERIFY(lost.wait(kPageMilliseconds));
        QTRY_COMPARE(ui->messages.size(), 1);
        ui->messages.clear();
        run("cmdSalva");
        QVERIFY(ui->messages.isEmpty());
        QVERIFY(saved() == first);
        QCOMPARE(ed->windowTitle(), QStringLiteral("Editor Messaggi - [perso.mss]"));

        clickTab(1);
        QVERIFY(ed->CODE->text().contains(QStringLiteral("AAA")) && ed->CODE->text().contains(QStringLiteral("BBB")));
        clickTab(0);
        QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::focusWindow() == ed->windowHandle()
                                     && ed->DHTML->isAncestorOf(QApplication::focusWidget()),
                                 kKeyboardMilliseconds);
        for (QChar c : QStringLiteral("CCC"))
            stroke(c);
        run("cmdSalva");
        const QByteArray last = saved();
        QVERIFY(last.contains("AAA") && last.contains("BBB") && last.contains("CCC"));
        QVERIFY(ui->messages.isEmpty());
    });
}

void tst_frmEditorScreen::aPrintOfAPageRangeOutlivesAClick_data()
{
    QTest::addColumn<QByteArray>("clicked");
    QTest::addColumn<int>("lastPage");
    QTest::newRow("Origine, pages 1 to 20") << QByteArray("Origine") << 20;
    QTest::newRow("Esci, pages 1 to 5") << QByteArray("cmdEsci") << 5;
    QTest::newRow("Stampa again, pages 1 to 5") << QByteArray("cmdStampa") << 5;
}

// Two copies of a page range of a 200 KB message, into a PDF file, from a wide
// editor; a click at once after "Stampa" changes nothing of what is printed.
void tst_frmEditorScreen::aPrintOfAPageRangeOutlivesAClick()
{
    QFETCH(QByteArray, clicked);
    QFETCH(int, lastPage);
    const QString opened = messageFile(QStringLiteral("duecento.mss"), 4800);
    QVERIFY(QFileInfo(opened).size() > 200 * 1000);
    const QString pdf = dir.filePath(QStringLiteral("pagine.pdf"));
    QFile::remove(pdf);
    PdfPrint print(pdf);
    print.copies = 2;
    print.fromPage = 1;
    print.toPage = lastPage;
    ui->messages.clear();
    ui->fileNames.clear();
    QSignalSpy done(ed->DHTML, &HtmlEdit::printFinished);
    whileShown([&] {
        ed->resize(1250, 800);
        ui->fileNames << opened;
        run("cmdApriMess");
        settle();
        run("cmdStampa");
        QTest::qWait(300);
        if (clicked == "Origine") {
            clickTab(1);
            QVERIFY(ed->CODE->text().contains(QStringLiteral("Riga 4799 di un messaggio")));
        } else {
            clickTool(clicked.constData());
        }
        if (clicked == "cmdEsci")
            QTRY_VERIFY(ed->isHidden());
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), clicked == "cmdStampa" ? 2 : 1, 120000);
    });
    for (const QList<QVariant>& run : std::as_const(done))
        QCOMPARE(run, (QList<QVariant>{true, pdf}));
    QVERIFY(ui->messages.isEmpty());
    // The pages asked for, twice; each page printed once in each copy.
    const QList<QImage> pages = PdfPrint::pages(pdf);
    QCOMPARE(pages.size(), 2 * lastPage);
    for (int i = 0; i < lastPage; ++i) {
        QCOMPARE(pages[i], pages[lastPage + i]);
        QVERIFY(i == 0 || pages[i] != pages[i - 1]);
    }
    ed->tb->setCurrentIndex(0);
}

void tst_frmEditorScreen::aReadOnThePreviewLeavesTheSourceAsTyped_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::newRow("Salva") << QByteArray("cmdSalva");
    QTest::newRow("Stampa") << QByteArray("cmdStampa");
}

// Typed on "Origine", then saved or printed on "Anteprima": back on "Origine" the
// text is as typed, and Ctrl+Z takes the typing back.
void tst_frmEditorScreen::aReadOnThePreviewLeavesTheSourceAsTyped()
{
    QFETCH(QByteArray, command);
    const QString path = dir.filePath(QStringLiteral("anteprima.mss"));
    QFile::remove(path);
    PdfPrint print(dir.filePath(QStringLiteral("anteprima.pdf")));
    QSignalSpy printed(ed->DHTML, &HtmlEdit::printFinished);
    ui->messages.clear();
    ui->fileNames.clear();
    whileShown([&] {
        settle();
        clickTab(1);
        QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::focusWindow() == ed->windowHandle() && ed->CODE->hasFocus(),
                                 kKeyboardMilliseconds);
        for (QChar c : QStringLiteral("ZZ"))
            stroke(c);
        stroke(Qt::Key_Return);
        for (QChar c : QStringLiteral("QQ"))
            stroke(c);
        const QString typed = ed->CODE->text();
        QVERIFY2(typed.contains(QStringLiteral("ZZ\r\nQQ")), qPrintable(typed));
        clickTab(2);
        ui->fileNames << path;
        run(command.constData());
        if (command == "cmdStampa") {
            QVERIFY(printed.wait(60000));
            QVERIFY(printed.first().first().toBool());
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly) && file.readAll().contains("QQ"));
        }
        clickTab(1);
        QCOMPARE(ed->CODE->text(), typed);
        stroke(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY2(!ed->CODE->text().contains(QStringLiteral("QQ")), qPrintable(ed->CODE->text()));
        QVERIFY(ui->messages.isEmpty());
        clickTab(0);
    });
}

void tst_frmEditorScreen::inputDuringAWaitIsDropped_data()
{
    QTest::addColumn<QByteArray>("waiting"); // what the user asked for that waits for the page
    QTest::newRow("Salva, then keys and Esci") << QByteArray("cmdSalva");
    QTest::newRow("Origine, then keys") << QByteArray("Origine");
}

// The design view's page is stopped for ten seconds, as a busy machine can hold it.
// A command that waits for it shows the busy pointer, and what the user types and
// clicks meanwhile, with the real keyboard and mouse, acts neither then nor after.
void tst_frmEditorScreen::inputDuringAWaitIsDropped()
{
    QFETCH(QByteArray, waiting);
    const QString path = dir.filePath(QStringLiteral("attesa.mss"));
    QFile::remove(path);
    ui->messages.clear();
    ui->fileNames.clear();
    const auto busy = [] {
        return QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
    };
    whileShown([&] {
        settle();
        for (QChar c : QStringLiteral(" uno"))
            stroke(c);
        settle();
        const pid_t page = ed->DHTML->findChild<QWebEngineView*>()->page()->renderProcessPid();
        QVERIFY(::kill(page, SIGSTOP) == 0);
        auto resume = qScopeGuard([page] { ::kill(page, SIGCONT); });
        bool busyAtOnce = false;
        bool busyToTheEnd = false;
        // Timed from the input that starts the wait (a tab switches at the press, a
        // tool at the release): the pointer shows at once, the page stays stopped
        // while the hand goes on, and is let go well after it has done.
        const auto waitStarted = [&] {
            QTimer::singleShot(200, ed, [&] { busyAtOnce = busy(); });
            QTimer::singleShot(10000, ed, [&] {
                busyToTheEnd = busy();
                ::kill(page, SIGCONT);
            });
        };
        std::optional<OnFirstEvent> start;
        RealMouse hand;
        if (waiting == "Origine") {
            start.emplace(ed->tb, QEvent::MouseButtonPress, waitStarted);
            hand.click(ed->tb->mapToGlobal(ed->tb->tabRect(1).center()));
        } else {
            ui->fileNames << path;
            QWidget* save = toolButton("cmdSalva");
            QVERIFY(save);
            start.emplace(save, QEvent::MouseButtonRelease, waitStarted);
            hand.click(save->mapToGlobal(save->rect().center()));
        }
        hand.hold(800);
        for (const char* key : {"space", "d", "u", "e"})
            hand.key(QLatin1String(key)).hold(150);
        if (waiting == "cmdSalva") {
            QWidget* close = toolButton("cmdEsci");
            QVERIFY(close);
            hand.click(close->mapToGlobal(close->rect().center()));
        }
        QCOMPARE(hand.run(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(busyToTheEnd || !busy(), kPageMilliseconds);
        QVERIFY(busyAtOnce && busyToTheEnd);
        QTRY_VERIFY_WITH_TIMEOUT(!busy(), kPageMilliseconds);
        // Input kept back until the wait ended would act now.
        QTest::qWait(500);
        // Nothing of it acted: the editor shows the message as it was, without a question.
        QVERIFY(ed->isVisible());
        QVERIFY(ui->messages.isEmpty());
        QVERIFY2(body(ed->DHTML).contains(QStringLiteral("uno")) && !body(ed->DHTML).contains(QStringLiteral("due")),
                 qPrintable(body(ed->DHTML)));
        if (waiting == "Origine") {
            QCOMPARE(ed->tb->currentIndex(), 1);
            QVERIFY2(ed->CODE->text().startsWith(QStringLiteral("<html")) && ed->CODE->text().contains(QStringLiteral("uno"))
                         && !ed->CODE->text().contains(QStringLiteral("due")),
                     qPrintable(ed->CODE->text()));
            clickTab(0);
        } else {
            QCOMPARE(ed->windowTitle(), QStringLiteral("Editor Messaggi - [attesa.mss]"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray saved = file.readAll();
            QVERIFY2(saved.contains("uno") && !saved.contains("due"), saved.constData());
        }
    });
}

VIRTUAL_DISPLAY_TEST_MAIN(tst_frmEditorScreen)

#include "tst_frmEditorScreen.moc"
