/*
 * Drives HtmlEdit, an HTML editor built on a QWebEngineView, through its document, command,
 * dialog, event and print interfaces, and checks each result against the serialised body or
 * against scripts run in the page. The helpers share one path: load sets a document and waits for
 * DocumentComplete, select puts the selection or caret in place by script, and body reads
 * DocumentHTML back and cuts it down to the inner HTML of the body. Many page states are reported
 * to the editor asynchronously, so checks made after select use QTRY forms. The print tests hand
 * the print dialog's answers to PdfPrint or ScriptedUi, then read the PDF written to a temporary
 * folder. Some tests destroy or starve the page process so that the editor's recovery from a lost
 * document can be checked.
 */
#include "BlockedDocumentFile.h"
#include "Failure.h"
#include "FindDialog.h"
#include "HtmlEdit.h"
#include "HtmlImageDialog.h"
#include "HtmlLinkDialog.h"
#include "PdfPrint.h"
#include "ScriptedUi.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <QtTest>
#include <csignal>

namespace {
// Runs a script in the view's own world and waits for its result.
QVariant run(HtmlEdit& edit, const QString& script)
{
    // The editor's first child view; every script of the tests goes through it.
    QWebEngineView* view = edit.findChild<QWebEngineView*>();
    QVariant result;
    bool done = false;
    // ApplicationWorld keeps these scripts apart from the page's own script variables while still
    // sharing its DOM.
    view->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    // Spins the event loop for up to five seconds; on time-out it only warns and returns an
    // invalid QVariant, so the caller's comparison fails rather than the test hanging.
    if (!QTest::qWaitFor([&] { return done; }, 5000))
        qWarning("script did not answer");
    return result;
}

// The body's inner HTML, lower-case tags, line breaks dropped.
QString body(HtmlEdit& edit)
{
    QString html = edit.DocumentHTML();
    // The search is for lower-case tags, as DocumentHTML writes them.
    const qsizetype start = html.indexOf(QStringLiteral("<body"));
    const qsizetype open = html.indexOf(u'>', start) + 1;
    const qsizetype end = html.lastIndexOf(QStringLiteral("</body>"));
    // For "<html><head></head><body>\r\n<p>x</p></body></html>", open falls just after "<body>",
    // end falls at "</body>", and the result is "<p>x</p>".
    return html.mid(open, end - open).remove(QStringLiteral("\r\n"));
}

void load(HtmlEdit& edit, const QString& html)
{
    // The spy is made before the document is set, so a DocumentComplete sent at once is not
    // missed.
    QSignalSpy complete(&edit, &HtmlEdit::DocumentComplete);
    edit.setDocumentHTML(html);
    QVERIFY(complete.wait(10000));
}

// A letter of that many paragraphs, about thirty to a printed page.
QString letter(int paragraphs)
{
    QString html;
    for (int i = 0; i < paragraphs; ++i)
        html += QStringLiteral("<p>Gentile :::nom:::, paragrafo %1 della lettera.</p>").arg(i);
    return html;
}

// Selects the text of the first element matching selector.
void select(HtmlEdit& edit, const QString& selector, bool collapse = false)
{
    // querySelector takes the first match; with collapse the range shrinks to a caret at the start
    // of the element's contents, otherwise the whole text is selected.
    run(edit, QStringLiteral("(function(){const n=document.querySelector('%1');const r=document.createRange();"
                             "r.selectNodeContents(n);%2const s=getSelection();s.removeAllRanges();s.addRange(r);})()")
                  .arg(selector, collapse ? QStringLiteral("r.collapse(true);") : QString()));
}
}

// A shown window holding the view and, below it, another control to move the focus to.
struct ShownWithNeighbour {
    // The view fills the top 400x300, and the line edit sits just below it at y 310, inside the
    // 400x340 window.
    ShownWithNeighbour()
    {
        edit->setGeometry(0, 0, 400, 300);
        other->setGeometry(0, 310, 100, 20);
        window.resize(400, 340);
        window.show();
    }
    QWidget window;
    // Members are built in declaration order, so window exists before these children are parented
    // to it, and it deletes them when it goes.
    HtmlEdit* edit = new HtmlEdit(&window);
    QLineEdit* other = new QLineEdit(&window);
};

class tst_HtmlEdit : public QObject {
    Q_OBJECT

private slots:
    void setAndRead()
    {
        HtmlEdit edit;
        // The input has upper-case tags, CRLF breaks and characters outside ASCII, all of which
        // must come back in the expected form.
        edit.setDocumentHTML(QStringLiteral("<HTML>\r\n<BODY>\r\n<P>Città € :::nom:::</P>\r\n</BODY>\r\n</HTML>"));
        const QString html = edit.DocumentHTML();
        QVERIFY2(html.contains(QStringLiteral("<p>Città € :::nom:::</p>")), qPrintable(html));
        QVERIFY(html.contains(QStringLiteral("\r\n")));
        // Every line break read back is CRLF: any LF without a CR before it fails this.
        QVERIFY(!html.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
        QCOMPARE(edit.bodyText(), QStringLiteral("Città € :::nom:::"));
    }

    void commentsBeforeTheDocumentAreKept()
    {
        HtmlEdit edit;
        edit.setDocumentHTML(QStringLiteral("<!DOCTYPE html>\r\n<!-- saved from url=(0014)about:internet -->\r\n"
                                            "<HTML><BODY><P>x</P></BODY></HTML>"));
        // The doctype and the comment before the document stay as written, while the document
        // itself comes back with lower-case tags and an empty head added.
        QCOMPARE(edit.DocumentHTML(), QStringLiteral("<!DOCTYPE html>\r\n<!-- saved from url=(0014)about:internet -->\r\n"
                                                     "<html><head></head><body><p>x</p></body></html>"));
    }

    void readWaitsForTheLatestDocument()
    {
        HtmlEdit edit;
        edit.setDocumentHTML(QStringLiteral("<p>vecchio</p>"));
        edit.setDocumentHTML(QStringLiteral("<p>nuovo</p>"));
        // Read at once after the second set: DocumentHTML gives the latest document, never the
        // earlier one or a page still loading.
        QCOMPARE(body(edit), QStringLiteral("<p>nuovo</p>"));
    }

    void commands_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("result");
        const QString p = QStringLiteral("<p>uno</p>");
        // Each row names its command and gives the body expected after the command acts on the
        // selected text of the paragraph.
        QTest::newRow("bold") << p << 5000 << "" << "<p><b>uno</b></p>";
        QTest::newRow("italic") << p << 5023 << "" << "<p><i>uno</i></p>";
        QTest::newRow("underline") << p << 5048 << "" << "<p><u>uno</u></p>";
        QTest::newRow("centre") << p << 5024 << "" << "<p style=\"text-align: center;\">uno</p>";
        QTest::newRow("right") << p << 5026 << "" << "<p style=\"text-align: right;\">uno</p>";
        QTest::newRow("left") << "<p style=\"text-align: right;\">uno</p>" << 5025 << ""
                              << "<p style=\"text-align: left;\">uno</p>";
        QTest::newRow("numbered list") << p << 5030 << "" << "<p><ol><li>uno</li></ol></p>";
        QTest::newRow("bulleted list") << p << 5051 << "" << "<p><ul><li>uno</li></ul></p>";
        QTest::newRow("indent") << p << 5018 << ""
                                << "<blockquote style=\"margin: 0 0 0 40px; border: none; padding: 0px;\"><p>uno</p>"
                                   "</blockquote>";
        QTest::newRow("outdent") << "<blockquote><p>uno</p></blockquote>" << 5031 << "" << "<p>uno</p>";
        QTest::newRow("font name") << p << 5044 << "Verdana" << "<p><font face=\"Verdana\">uno</font></p>";
        QTest::newRow("font size") << p << 5045 << "2" << "<p><font size=\"2\">uno</font></p>";
        QTest::newRow("fore colour") << p << 5046 << "#FF0000" << "<p><font color=\"#ff0000\">uno</font></p>";
        // The select-all command is followed by a cut in commands, which leaves one empty
        // paragraph once <br> is stripped.
        QTest::newRow("select all, cut") << "<p>uno</p><p>due</p>" << 5035 << "" << "<p></p>";
    }

    void commands()
    {
        QFETCH(QString, html);
        QFETCH(int, command);
        QFETCH(QString, value);
        QFETCH(QString, result);
        HtmlEdit edit;
        load(edit, html);
        select(edit, QStringLiteral("p"));
        // An empty value is sent as a null QVariant, so commands with no argument get none.
        edit.ExecCommand(command, value.isEmpty() ? QVariant() : QVariant(value));
        if (command == HtmlEdit::DECMD_SELECTALL)
            edit.ExecCommand(HtmlEdit::DECMD_CUT);
        // <br> elements the editor may add are dropped before comparing.
        QCOMPARE(body(edit).remove(QStringLiteral("<br>")), result);
        // Every command is undone as one step.
        edit.ExecCommand(HtmlEdit::DECMD_UNDO);
        // Compared without dropping <br>: one undo must bring back exactly the HTML that was
        // loaded.
        QCOMPARE(body(edit), html);
        edit.ExecCommand(HtmlEdit::DECMD_REDO);
        QCOMPARE(body(edit).remove(QStringLiteral("<br>")), result);
    }

    void clipboard()
    {
        HtmlEdit edit;
        load(edit, QStringLiteral("<p>uno</p><p>due</p>"));
        select(edit, QStringLiteral("p"));
        // The state of the commands is reported after the selection script runs, so it is waited
        // for.
        QTRY_VERIFY(edit.queryCommandEnabled(QStringLiteral("COPY")));
        QVERIFY(edit.queryCommandEnabled(QStringLiteral("cut")));
        edit.ExecCommand(HtmlEdit::DECMD_COPY);
        QTRY_COMPARE(QApplication::clipboard()->text(), QStringLiteral("uno"));
        // A caret at the start of the second paragraph: copy has nothing to take, but paste still
        // applies.
        select(edit, QStringLiteral("p:nth-child(2)"), true);
        QTRY_VERIFY(!edit.queryCommandEnabled(QStringLiteral("copy")));
        QVERIFY(edit.queryCommandEnabled(QStringLiteral("paste")));
        edit.ExecCommand(HtmlEdit::DECMD_PASTE);
        // The pasted "uno" goes in at the caret, before "due".
        QTRY_VERIFY(body(edit).startsWith(QStringLiteral("<p>uno</p><p>uno")));
        QVERIFY(body(edit).endsWith(QStringLiteral("due</p>")));
    }

    void insertsAtTheCaretAfterLoad()
    {
        HtmlEdit edit;
        edit.setDocumentHTML(QStringLiteral("<HTML>\r\n<BODY>\r\n</BODY>\r\n</HTML>"));
        // Pasted right after setting the document, without waiting for its load: it must land in
        // the new body.
        edit.pasteHTML(QStringLiteral(":::email:::"));
        QCOMPARE(body(edit).trimmed(), QStringLiteral(":::email:::"));
        edit.pasteHTML(QStringLiteral("<TABLE WIDTH=\"100%\" BORDER=\"0\"><TR><TD>Cella1</TD></TR></TABLE>"));
        QVERIFY(body(edit).contains(QStringLiteral("<td>Cella1</td>")));
    }

    void tableCommands_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("cell"); // where the caret is
        QTest::addColumn<QString>("result");
        const QString row = QStringLiteral("<tr><td>a</td><td>b</td></tr>");
        // Worked case: with the caret in cell d, the new empty row goes in between the rows a b
        // and c d.
        QTest::newRow("insert row") << 5021 << "tr:nth-child(2) td:nth-child(2)"
                                    << "<tr><td>a</td><td>b</td></tr><tr><td><br></td><td><br></td></tr>"
                                       "<tr><td>c</td><td>d</td></tr>";
        // With the caret in cell b, the new empty column goes in between the columns a and b, in
        // both rows.
        QTest::newRow("insert column") << 5020 << "tr:nth-child(1) td:nth-child(2)"
                                       << "<tr><td>a</td><td><br></td><td>b</td></tr>"
                                          "<tr><td>c</td><td><br></td><td>d</td></tr>";
        // With the caret in row one, that row goes and only c d is left.
        QTest::newRow("delete row") << 5007 << "tr:nth-child(1) td:nth-child(2)" << "<tr><td>c</td><td>d</td></tr>";
        // With the caret in cell c, the first column goes, leaving b and d.
        QTest::newRow("delete column") << 5006 << "tr:nth-child(2) td:nth-child(1)"
                                       << "<tr><td>b</td></tr><tr><td>d</td></tr>";
    }

    void tableCommands()
    {
        QFETCH(int, command);
        QFETCH(QString, cell);
        QFETCH(QString, result);
        const QString table = QStringLiteral("<table><tbody><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr>"
                                             "</tbody></table>");
        HtmlEdit edit;
        // The paragraphs around the table show that a command changes only the table.
        load(edit, QStringLiteral("<p>x</p>") + table + QStringLiteral("<p>y</p>"));
        select(edit, cell, true);
        // Enabled only after the page has reported that the caret is in a table cell.
        QTRY_COMPARE(edit.QueryStatus(command), int(HtmlEdit::DECMDF_ENABLED));
        edit.ExecCommand(command);
        QCOMPARE(body(edit), QStringLiteral("<p>x</p><table><tbody>%1</tbody></table><p>y</p>").arg(result));
        // The caret stays in the table, and one undo brings the table back.
        QTRY_COMPARE(edit.QueryStatus(command), int(HtmlEdit::DECMDF_ENABLED));
        edit.ExecCommand(HtmlEdit::DECMD_UNDO);
        // The table comes back whole from a single undo.
        QCOMPARE(body(edit), QStringLiteral("<p>x</p>") + table + QStringLiteral("<p>y</p>"));
    }

    void deletingTheLastRowRemovesTheTable()
    {
        HtmlEdit edit;
        load(edit, QStringLiteral("<p>x</p><table><tbody><tr><td>a</td></tr></tbody></table>"));
        select(edit, QStringLiteral("td"), true);
        QTRY_COMPARE(edit.QueryStatus(HtmlEdit::DECMD_DELETEROWS), int(HtmlEdit::DECMDF_ENABLED));
        edit.ExecCommand(HtmlEdit::DECMD_DELETEROWS);
        // With only one row, removing it removes the table element as well.
        QVERIFY(!body(edit).contains(QStringLiteral("<table")));
    }

    void states()
    {
        HtmlEdit edit;
        QSignalSpy display(&edit, &HtmlEdit::DisplayChanged);
        // One paragraph for bold and colour, one centred with font face and size, and one table,
        // so each kind of state has its own place for the caret.
        load(edit, QStringLiteral("<p><b>grassetto</b> <span style=\"color: #0000ff\">blu</span></p>"
                                  "<p style=\"text-align: center\"><font face=\"Arial\" size=\"5\">centro</font></p>"
                                  "<table><tr><td>cella</td></tr></table>"));
        select(edit, QStringLiteral("b"), true);
        QTRY_VERIFY(edit.queryCommandState(QStringLiteral("BOLD")));
        QVERIFY(!display.isEmpty());
        // At a caret in bold text, bold reads as latched and italic merely as enabled.
        QCOMPARE(edit.QueryStatus(HtmlEdit::DECMD_BOLD), int(HtmlEdit::DECMDF_LATCHED));
        QCOMPARE(edit.QueryStatus(HtmlEdit::DECMD_ITALIC), int(HtmlEdit::DECMDF_ENABLED));
        // The table commands, the same numbers as in tableCommands, are disabled outside a table.
        for (int command : {5021, 5020, 5007, 5006})
            QCOMPARE(edit.QueryStatus(command), int(HtmlEdit::DECMDF_DISABLED));
        // A paragraph with no alignment of its own counts as left-aligned.
        QVERIFY(edit.queryCommandState(QStringLiteral("JUSTIFYLEFT")));
        // Cut needs a selection; a caret is not one.
        QVERIFY(!edit.queryCommandEnabled(QStringLiteral("CUT")));
        QVERIFY(edit.queryCommandEnabled(QStringLiteral("SELECTALL")));

        select(edit, QStringLiteral("span"));
        // The colour comes back in lower-case hexadecimal, as written in the span.
        QTRY_COMPARE(edit.ExecCommand(HtmlEdit::DECMD_GETFORECOLOR).toString(), QStringLiteral("#0000ff"));
        QVERIFY(!edit.queryCommandState(QStringLiteral("bold")));
        QVERIFY(edit.queryCommandEnabled(QStringLiteral("CUT")));

        select(edit, QStringLiteral("font"), true);
        QTRY_VERIFY(edit.queryCommandState(QStringLiteral("JustifyCenter")));
        // Name and size are read from the font element around the caret, the size as given in its
        // size attribute.
        QCOMPARE(edit.ExecCommand(HtmlEdit::DECMD_GETFONTNAME).toString(), QStringLiteral("Arial"));
        QCOMPARE(edit.ExecCommand(HtmlEdit::DECMD_GETFONTSIZE).toString(), QStringLiteral("5"));

        select(edit, QStringLiteral("td"), true);
        QTRY_COMPARE(edit.QueryStatus(HtmlEdit::DECMD_INSERTROW), int(HtmlEdit::DECMDF_ENABLED));
        for (int command : {5020, 5007, 5006})
            QCOMPARE(edit.QueryStatus(command), int(HtmlEdit::DECMDF_ENABLED));

        // Nothing has been undone yet, so redo is off; bolding the cell then makes undo available.
        QVERIFY(!edit.queryCommandEnabled(QStringLiteral("REDO")));
        select(edit, QStringLiteral("td"));
        edit.ExecCommand(HtmlEdit::DECMD_BOLD);
        QTRY_VERIFY(edit.queryCommandEnabled(QStringLiteral("UNDO")));
        // An unknown command fails ExecCommand but is reported by QueryStatus as unsupported
        // instead of failing.
        QVERIFY_THROWS_EXCEPTION(Failure, edit.ExecCommand(4999));
        QCOMPARE(edit.QueryStatus(4999), int(HtmlEdit::DECMDF_NOTSUPPORTED));
    }

    void browseMode()
    {
        HtmlEdit edit;
        // Set before the load, so the document never enters design mode.
        edit.setBrowseMode(true);
        load(edit, QStringLiteral("<p>uno</p>"));
        select(edit, QStringLiteral("p"));
        edit.ExecCommand(HtmlEdit::DECMD_BOLD);
        QCOMPARE(body(edit), QStringLiteral("<p>uno</p>"));
        // In browse mode commands are reported disabled and change nothing in the body.
        QCOMPARE(edit.QueryStatus(HtmlEdit::DECMD_BOLD), int(HtmlEdit::DECMDF_DISABLED));
        QCOMPARE(run(edit, QStringLiteral("document.designMode")).toString(), QStringLiteral("off"));
        edit.setBrowseMode(false);
        // Design mode comes back on asynchronously, so it is waited for.
        QTRY_COMPARE(run(edit, QStringLiteral("document.designMode")).toString(), QStringLiteral("on"));
    }

    void noScriptsNoNavigation()
    {
        HtmlEdit edit;
        edit.setBrowseMode(true);
        edit.show();
        // Each way a page can leave or change itself: a meta refresh, an onload handler, an inline
        // script, a link and a form that point to port 9 on this machine.
        load(edit, QStringLiteral("<html><head><title>t</title><meta http-equiv=\"refresh\" content=\"0;url=about:blank\">"
                                  "</head><body onload=\"document.title='onload'\"><script>document.title='script'"
                                  "</script><a id=\"l\" href=\"http://127.0.0.1:9/\">via</a>"
                                  "<form id=\"f\" action=\"http://127.0.0.1:9/\"><input name=\"q\"></form></body></html>"));
        QWebEngineView* view = edit.findChild<QWebEngineView*>();
        const QUrl url = view->url();
        // Half a second lets the zero-second refresh fire if it is going to.
        QTest::qWait(500);
        QCOMPARE(view->url(), url);
        run(edit, QStringLiteral("document.getElementById('l').click()"));
        QTest::qWait(300);
        QCOMPARE(view->url(), url);
        run(edit, QStringLiteral("document.getElementById('f').submit()"));
        QTest::qWait(300);
        QCOMPARE(view->url(), url);
        run(edit, QStringLiteral("location.href = 'http://127.0.0.1:9/x'"));
        QTest::qWait(300);
        QCOMPARE(view->url(), url);
        // Even the view's own Reload action leaves the address as it was.
        view->page()->triggerAction(QWebEnginePage::Reload);
        QTest::qWait(300);
        QCOMPARE(view->url(), url);
        // The title stays "t", so neither the onload handler nor the inline script ran.
        QCOMPARE(run(edit, QStringLiteral("document.title")).toString(), QStringLiteral("t"));
        // The link is still in the document: it was kept, only not followed.
        QVERIFY(body(edit).contains(QStringLiteral("id=\"l\"")));
    }

    void anchorsKeepTheDocument()
    {
        HtmlEdit edit;
        edit.setBrowseMode(true);
        edit.show();
        load(edit, QStringLiteral("<p><img src=\"x.png\" usemap=\"#m\" width=\"50\" height=\"50\"><map name=\"m\">"
                                  "<area id=\"a\" shape=\"rect\" coords=\"0,0,50,50\" href=\"#giu\"></map></p>"
                                  "<p id=\"giu\">giu</p>"));
        QWebEngineView* view = edit.findChild<QWebEngineView*>();
        const QUrl url = view->url();
        // A link of an image map is a link: it is not followed.
        run(edit, QStringLiteral("document.getElementById('a').click()"));
        QTest::qWait(300);
        QCOMPARE(view->url(), url);
        // A jump to an anchor of the document still leaves the document readable.
        run(edit, QStringLiteral("location.hash = 'giu'"));
        // The fragment does change, which proves the jump to the anchor took place inside the same
        // document.
        QTRY_COMPARE(view->url().fragment(), QStringLiteral("giu"));
        QVERIFY(body(edit).contains(QStringLiteral("<p id=\"giu\">giu</p>")));
    }

    void aLostDocumentFailsTheReaders()
    {
        HtmlEdit edit;
        load(edit, QStringLiteral("<p>messaggio</p>"));
        // Navigating away leaves the view on a page that is not the editor's document.
        run(edit, QStringLiteral("location.href = 'about:blank'"));
        QTRY_COMPARE(edit.findChild<QWebEngineView*>()->url(), QUrl(QStringLiteral("about:blank")));
        // Both readers fail on a page that is not the document, rather than returning its
        // contents.
        QVERIFY_THROWS_EXCEPTION(Failure, edit.DocumentHTML());
        QVERIFY_THROWS_EXCEPTION(Failure, edit.bodyText());
        // Loading a document again recovers the view.
        load(edit, QStringLiteral("<p>di nuovo</p>"));
        QCOMPARE(body(edit), QStringLiteral("<p>di nuovo</p>"));
    }

    // Keys typed while the page gets its document are held, then given to it; a
    // read made at once comes after them. The page takes keys on another road than
    // scripts: a read that did not wait for them would overtake them in one try of
    // two to five (fewer on a busy machine), so it is tried many times.
    void aReadComesAfterTheKeysHeld()
    {
        HtmlEdit edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        // An empty document, so the engine is up before the timed part.
        load(edit, QString());
        QWebEngineView* view = edit.findChild<QWebEngineView*>();
        edit.setFocus();
        // The focus proxy is the widget that takes the page's keys, so keys are sent to it and not
        // to the editor.
        QTRY_VERIFY(view->focusProxy() && view->focusProxy()->hasFocus());
        // Twenty-four tries, for the race described above to show itself if it is there.
        for (int attempt = 1; attempt <= 24; ++attempt) {
            edit.setDocumentHTML(QStringLiteral("<HTML>\r\n<BODY>\r\n</BODY>\r\n</HTML>"));
            QTest::keyClicks(view->focusProxy(), QStringLiteral("abc"));
            // The keys typed while the document loads must be in its body, and nothing else:
            // exactly "abc".
            QVERIFY2(body(edit).trimmed() == QStringLiteral("abc"), qPrintable(QStringLiteral("try %1").arg(attempt)));
        }
    }

    // A page can come without the view's script (a page process made after the
    // last one ended does not always get the page's scripts): such a page neither
    // edits nor can be read. The view gives it the scripts again and loads the
    // document once more, so the keys held go in and the document is read; a page
    // that never gets them holds no document, and says so.
    void aPageWithoutTheViewsScriptGetsItAgain_data()
    {
        QTest::addColumn<bool>("everyTime");
        QTest::newRow("once") << false;
        QTest::newRow("every time") << true;
    }

    void aPageWithoutTheViewsScriptGetsItAgain()
    {
        QFETCH(bool, everyTime);
        HtmlEdit edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        load(edit, QString());
        QWebEngineView* view = edit.findChild<QWebEngineView*>();
        edit.setFocus();
        QTRY_VERIFY(view->focusProxy() && view->focusProxy()->hasFocus());
        QWebEngineScriptCollection& scripts = view->page()->scripts();
        // Clearing the page's scripts stands for a page that came without the view's script.
        scripts.clear();
        if (everyTime)
            connect(view->page(), &QWebEnginePage::loadStarted, &edit, [&scripts] { scripts.clear(); });
        QSignalSpy lost(&edit, &HtmlEdit::documentLost);
        edit.setDocumentHTML(QStringLiteral("<p>nuovo</p>"));
        QTest::keyClicks(view->focusProxy(), QStringLiteral("abc"));
        if (everyTime) {
            // With no script at any try, the read fails, the view holds no document and reports
            // the loss once, with this exact text.
            QVERIFY_THROWS_EXCEPTION(Failure, edit.DocumentHTML());
            QCOMPARE(edit.documentState(), HtmlEdit::DocumentState::None);
            QCOMPARE(lost.size(), 1);
            QCOMPARE(lost.first().first().toString(), QStringLiteral("The page of the HTML view came without the view's script"));
            return;
        }
        // body can throw a Failure, which QCOMPARE does not catch, so it is turned into a test
        // failure that carries its description.
        try {
            // The held keys go in at the start of the retried document, before "nuovo".
            QCOMPARE(body(edit), QStringLiteral("<p>abcnuovo</p>"));
        } catch (const Failure& failure) {
            QFAIL(qPrintable(failure.description()));
        }
        QCOMPARE(run(edit, QStringLiteral("document.designMode")).toString(), QStringLiteral("on"));
        QVERIFY(lost.isEmpty());
    }

    // The report of a load can come while the page still holds the earlier
    // document (the report of a load cut short by the next one) or while it
    // parses the new one, before the view's script ran in it: neither is taken
    // for the new document, nor for a page without the script.
    void aLoadReportedEarlyIsNotTakenForTheDocument()
    {
        // Any warning of a page without the script fails the test at once, even if the body reads
        // back correctly.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("without the view's script")));
        HtmlEdit edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        load(edit, QStringLiteral("<p>vecchio</p>"));
        QWebEngineView* view = edit.findChild<QWebEngineView*>();
        edit.setFocus();
        QTRY_VERIFY(view->focusProxy() && view->focusProxy()->hasFocus());
        QSignalSpy lost(&edit, &HtmlEdit::documentLost);
        QTimer reports;
        // Sends a false loadFinished from the page every millisecond, standing for load reports
        // that come early or out of order.
        connect(&reports, &QTimer::timeout, view->page(), [page = view->page()] { emit page->loadFinished(false); });
        reports.start(1);
        // Twenty thousand extra paragraphs make the parse long enough for several of these reports
        // to arrive during it.
        edit.setDocumentHTML(QStringLiteral("<p>nuovo</p>") + QStringLiteral("<p>riga di testo</p>").repeated(20000));
        QTest::keyClicks(view->focusProxy(), QStringLiteral("abc"));
        try {
            // Only the start is checked; the rest is the repeated filler.
            QVERIFY(body(edit).startsWith(QStringLiteral("<p>abcnuovo</p>")));
        } catch (const Failure& failure) {
            QFAIL(qPrintable(failure.description()));
        }
        reports.stop();
        QCOMPARE(run(edit, QStringLiteral("document.designMode")).toString(), QStringLiteral("on"));
        QVERIFY(lost.isEmpty());
    }

    void slowPicturesDoNotHoldTheDocument()
    {
        // A server that accepts the picture's request and never answers.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QList<QTcpSocket*> held;
        // Each connection is kept in held and never answered, so the picture's request stays open.
        connect(&server, &QTcpServer::newConnection, [&] { held << server.nextPendingConnection(); });
        HtmlEdit edit;
        QElapsedTimer timer;
        timer.start();
        edit.setDocumentHTML(QStringLiteral("<p>prima<img src=\"http://127.0.0.1:%1/logo.png\">dopo</p>")
                                 .arg(server.serverPort()));
        // The read returns while the picture is still waiting, with the img element left as
        // written.
        QCOMPARE(body(edit), QStringLiteral("<p>prima<img src=\"http://127.0.0.1:%1/logo.png\">dopo</p>")
                                 .arg(server.serverPort()));
        // Three seconds is well below any wait for a picture that never comes.
        QVERIFY(timer.elapsed() < 3000);
        QTRY_COMPARE(held.size(), 1); // the picture was asked for
        edit.pasteHTML(QStringLiteral(":::nom:::"));
        // The paste goes at the caret, which stands at the start of the body.
        QVERIFY(body(edit).startsWith(QStringLiteral("<p>:::nom:::prima")));
    }

    void largeDocument()
    {
        QString html = QStringLiteral("<html><body>");
        for (int i = 0; i < 40000; ++i)
            html += QStringLiteral("<p>Riga %1 di un messaggio molto lungo: àèìòù €.</p>\n").arg(i);
        html += QStringLiteral("</body></html>");
        // Over two million characters, so the path for a large document is used.
        QVERIFY(html.size() > 2 * 1024 * 1024);
        HtmlEdit edit;
        load(edit, QString()); // the engine is up
        QElapsedTimer timer;
        timer.start();
        edit.setDocumentHTML(html);
        const QString read = edit.DocumentHTML();
        // Time is only printed, not checked.
        qInfo() << "large document:" << html.size() << "characters read back in" << timer.elapsed() << "ms";
        QCOMPARE(read.count(QStringLiteral("<p>")), 40000);
        // The last line keeps its text and characters, and its LF comes back as CRLF.
        QVERIFY(read.contains(QStringLiteral("<p>Riga 39999 di un messaggio molto lungo: àèìòù €.</p>\r\n")));
    }

    // A shown view lays a large document out once, when it is parsed: laid out at
    // each pause of the parser, its load grows with the square of its size. A
    // hidden view does not lay it out to read it, and does when it comes to show.
    void largeDocumentLaidOutOnceWhereItShows_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("shown") << true;
        QTest::newRow("hidden, then shown") << false;
    }

    void largeDocumentLaidOutOnceWhereItShows()
    {
        QFETCH(bool, shown);
        QString html = QStringLiteral("<html><body>");
        for (int i = 0; i < 20000; ++i)
            html += QStringLiteral("<p>Riga %1 di un messaggio <b>molto</b> lungo: :::nom:::.</p>\n").arg(i);
        html += QStringLiteral("</body></html>");
        QWidget window;
        window.resize(400, 300);
        auto* edit = new HtmlEdit(&window);
        edit->resize(400, 300);
        // Whether the window is shown before loading decides which case runs.
        window.setVisible(shown);
        // An empty load first, so the page exists to take the script below, which applies to later
        // loads only.
        load(*edit, QString());
        // Each height the body is laid out at, watched from the document's creation
        // without making a layout of its own.
        QWebEngineScript watch;
        watch.setWorldId(QWebEngineScript::ApplicationWorld);
        watch.setInjectionPoint(QWebEngineScript::DocumentCreation);
        // The MutationObserver waits until a body exists, then stops itself and leaves a
        // ResizeObserver that records every non-zero height the body is laid out at.
        watch.setSourceCode(QStringLiteral(
            "window.heights = [];"
            "new MutationObserver(function (changes, observer) {"
            "  if (!document.body) return;"
            "  observer.disconnect();"
            "  new ResizeObserver(function (entries) {"
            "    for (const e of entries) if (e.contentRect.height > 0) window.heights.push(e.contentRect.height);"
            "  }).observe(document.body);"
            "}).observe(document, {childList: true, subtree: true});"));
        edit->findChild<QWebEngineView*>()->page()->scripts().insert(watch);
        QSignalSpy display(edit, &HtmlEdit::DisplayChanged);
        load(*edit, html);
        QCOMPARE(edit->DocumentHTML().count(QStringLiteral("<p>")), 20000);
        if (!shown) {
            // A hidden view gives the root element no boxes: it was read without being laid out.
            QCOMPARE(run(*edit, QStringLiteral("document.documentElement.getClientRects().length")).toInt(), 0);
            // No display report came while hidden; it must come once the window is shown.
            QVERIFY(display.isEmpty());
            window.show();
        }
        // Sixty seconds allow for laying out the whole document once.
        QTRY_VERIFY_WITH_TIMEOUT(!display.isEmpty(), 60000);
        // The pause lets any later layout record a height before counting.
        QTest::qWait(500);
        // Exactly one height recorded means the body was laid out once, not at each pause of the
        // parser.
        QCOMPARE(run(*edit, QStringLiteral("window.heights.length")).toInt(), 1);
    }

    void bodyAttributesAndColours()
    {
        HtmlEdit edit;
        load(edit, QStringLiteral("<html><body LEFTMARGIN=\"10\" bgcolor=\"red\" link=\"00ff00\"><p>x</p></body></html>"));
        // Attribute names are matched without regard to case: LEFTMARGIN is found as leftmargin,
        // while a missing one reads as a null string.
        QCOMPARE(edit.bodyAttribute(QStringLiteral("leftmargin")), QStringLiteral("10"));
        QVERIFY(edit.bodyAttribute(QStringLiteral("topmargin")).isNull());
        // Colours come back as lower-case hex: "red" as #ff0000, "00ff00" with its # added; the
        // text, active and visited colours, not set, read as #000000, #ff0000 and #800080.
        QCOMPARE(edit.documentColor(HtmlEdit::DocumentColor::Background), QStringLiteral("#ff0000"));
        QCOMPARE(edit.documentColor(HtmlEdit::DocumentColor::Link), QStringLiteral("#00ff00"));
        QCOMPARE(edit.documentColor(HtmlEdit::DocumentColor::Text), QStringLiteral("#000000"));
        QCOMPARE(edit.documentColor(HtmlEdit::DocumentColor::ActiveLink), QStringLiteral("#ff0000"));
        QCOMPARE(edit.documentColor(HtmlEdit::DocumentColor::VisitedLink), QStringLiteral("#800080"));

        edit.removeBodyAttribute(QStringLiteral("leftmargin"));
        edit.setBodyAttribute(QStringLiteral("topmargin"), QStringLiteral("5"));
        edit.setBodyAttribute(QStringLiteral("background"), QStringLiteral("/home/u/sfondo.png"));
        edit.setDocumentColor(HtmlEdit::DocumentColor::Text, QStringLiteral("#0000FF"));
        edit.setDocumentColor(HtmlEdit::DocumentColor::Background, QStringLiteral("#FFFFFF"));
        QVERIFY(edit.bodyAttribute(QStringLiteral("leftmargin")).isNull());
        QCOMPARE(edit.documentColor(HtmlEdit::DocumentColor::Text), QStringLiteral("#0000ff"));
        const QString html = edit.DocumentHTML();
        // In the saved body, bgcolor changes in place, leftmargin is gone and new attributes
        // follow the old ones, with colours in the case they were set in.
        QVERIFY2(html.contains(QStringLiteral("<body bgcolor=\"#FFFFFF\" link=\"00ff00\" topmargin=\"5\" "
                                              "background=\"/home/u/sfondo.png\" text=\"#0000FF\">")),
                 qPrintable(html));
    }

    void viewStylesStayOutOfTheDocument()
    {
        HtmlEdit edit;
        load(edit, QStringLiteral("<table border=\"0\"><tr><td>a</td></tr></table><form></form>"));
        const QString before = edit.DocumentHTML();
        // Borders and details only add view styles: the outlines are dotted on cells and dashed on
        // forms, while the document itself is unchanged.
        edit.setShowBorders(true);
        edit.setShowDetails(true);
        QCOMPARE(run(edit, QStringLiteral("getComputedStyle(document.querySelector('td')).outlineStyle")).toString(),
                 QStringLiteral("dotted"));
        QCOMPARE(run(edit, QStringLiteral("getComputedStyle(document.querySelector('form')).outlineStyle")).toString(),
                 QStringLiteral("dashed"));
        QCOMPARE(edit.DocumentHTML(), before);
        // They stay on for the next document.
        load(edit, QStringLiteral("<table><tr><td>b</td></tr></table>"));
        QCOMPARE(run(edit, QStringLiteral("getComputedStyle(document.querySelector('td')).outlineStyle")).toString(),
                 QStringLiteral("dotted"));
        edit.setShowBorders(false);
        // Turned off, the cells lose their outline.
        QCOMPARE(run(edit, QStringLiteral("getComputedStyle(document.querySelector('td')).outlineStyle")).toString(),
                 QStringLiteral("none"));
    }

    void imageAndLinkDialogs()
    {
        // While it lives, dialogs that ask the user are answered from ui, such as the file names
        // queued below.
        ScriptedUi ui;
        HtmlEdit edit;
        edit.show();
        load(edit, QStringLiteral("<p>testo</p>"));
        select(edit, QStringLiteral("p"), true);

        edit.ExecCommand(HtmlEdit::DECMD_IMAGE);
        HtmlImageDialog* image = edit.imageDialog();
        QVERIFY(image && image->isVisible());
        ui.fileNames.enqueue(QStringLiteral("/home/u/logo ditta.png"));
        // browse takes the queued name as the picture's path.
        image->browse();
        image->findChild<QLineEdit*>(QStringLiteral("alternate"))->setText(QStringLiteral("Logo \"ditta\""));
        image->accept();
        // Quotes in the alternate text are written as &quot; inside the attribute.
        QTRY_VERIFY(body(edit).contains(QStringLiteral("<img src=\"/home/u/logo ditta.png\" alt=\"Logo &quot;ditta&quot;\">")));

        // Properties of the clicked image: the dialog opens on its values and changes it.
        run(edit, QStringLiteral("(function(){const r=document.createRange();r.selectNode(document.querySelector('img'));"
                                 "getSelection().removeAllRanges();getSelection().addRange(r);})()"));
        // The dialog opens once the page has reported the selected image.
        QTRY_VERIFY((edit.ExecCommand(HtmlEdit::DECMD_PROPERTIES), image->isVisible()));
        QCOMPARE(image->source(), QStringLiteral("/home/u/logo ditta.png"));
        // A file URL given as the source is written back as a plain path.
        image->findChild<QLineEdit*>(QStringLiteral("source"))->setText(QStringLiteral("file:///home/u/altro.png"));
        image->accept();
        QTRY_VERIFY(body(edit).contains(QStringLiteral("<img src=\"/home/u/altro.png\"")));

        select(edit, QStringLiteral("p"));
        edit.ExecCommand(HtmlEdit::DECMD_HYPERLINK);
        HtmlLinkDialog* link = edit.linkDialog();
        QVERIFY(link && link->isVisible());
        link->setAddress(QStringLiteral("http://www.example.com/?a=1&b=2"));
        link->accept();
        // The & of the address is written as &amp; in the attribute.
        QTRY_VERIFY(body(edit).contains(QStringLiteral("<a href=\"http://www.example.com/?a=1&amp;b=2\">")));

        select(edit, QStringLiteral("a"), true);
        QTRY_VERIFY((edit.ExecCommand(HtmlEdit::DECMD_PROPERTIES), link->isVisible()));
        QCOMPARE(link->address(), QStringLiteral("http://www.example.com/?a=1&b=2"));
        link->reject();
        // Cancelling the dialog leaves the one link as it was.
        QCOMPARE(body(edit).count(QStringLiteral("href=")), 1);
    }

    void dialogsOpenOnTheirField()
    {
        ScriptedUi ui;
        HtmlEdit edit;
        edit.show();
        load(edit, QStringLiteral("<p>testo</p>"));
        // What is typed goes into the field, and Enter takes it.
        select(edit, QStringLiteral("p"));
        edit.ExecCommand(HtmlEdit::DECMD_HYPERLINK);
        HtmlLinkDialog* link = edit.linkDialog();
        QVERIFY(link && link->isVisible());
        // The address field has the focus as soon as the dialog opens.
        QCOMPARE(link->focusWidget(), link->findChild<QLineEdit*>(QStringLiteral("address")));
        QTest::keyClicks(link->focusWidget(), QStringLiteral("www.example.com"));
        QTest::keyClick(link->focusWidget(), Qt::Key_Return);
        QVERIFY(!link->isVisible());
        QTRY_VERIFY(body(edit).contains(QStringLiteral("<a href=\"http://www.example.com\">testo</a>")));

        // The offered scheme alone inserts nothing.
        load(edit, QStringLiteral("<p>altro</p>"));
        select(edit, QStringLiteral("p"));
        edit.ExecCommand(HtmlEdit::DECMD_HYPERLINK);
        QCOMPARE(link->focusWidget(), link->findChild<QLineEdit*>(QStringLiteral("address")));
        // Enter on the field as offered, the scheme alone, closes the dialog, clears the address
        // and inserts no link.
        QTest::keyClick(link->focusWidget(), Qt::Key_Return);
        QVERIFY(!link->isVisible());
        QCOMPARE(link->address(), QString());
        QCOMPARE(body(edit), QStringLiteral("<p>altro</p>"));

        // The image dialog opens on the path, wherever the focus was when it last closed.
        select(edit, QStringLiteral("p"), true);
        edit.ExecCommand(HtmlEdit::DECMD_IMAGE);
        HtmlImageDialog* image = edit.imageDialog();
        QVERIFY(image && image->isVisible());
        image->reject();
        // The focus is left on a button after closing, yet the next opening puts it back on the
        // source field.
        image->findChild<QPushButton*>()->setFocus();
        edit.ExecCommand(HtmlEdit::DECMD_IMAGE);
        QCOMPARE(image->focusWidget(), image->findChild<QLineEdit*>(QStringLiteral("source")));
        QTest::keyClicks(image->focusWidget(), QStringLiteral("/home/u/logo.png"));
        QTest::keyClick(image->focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(body(edit).contains(QStringLiteral("<img src=\"/home/u/logo.png\"")));
    }

    void find()
    {
        HtmlEdit edit;
        edit.show();
        load(edit, QStringLiteral("<p>Uno due tre</p><p>due</p>"));
        edit.ExecCommand(HtmlEdit::DECMD_FINDTEXT);
        FindDialog* dialog = edit.findDialog();
        QVERIFY(dialog && dialog->isVisible());
        dialog->setText(QStringLiteral("due"));
        dialog->findNext();
        // The first match is the "due" in the first paragraph, as its parent node shows.
        QTRY_COMPARE(run(edit, QStringLiteral("getSelection().toString()")).toString(), QStringLiteral("due"));
        QCOMPARE(run(edit, QStringLiteral("getSelection().anchorNode.parentNode === document.querySelector('p')")).toBool(),
                 true);
        // A second search moves on to the match in the second paragraph.
        dialog->findNext();
        QTRY_COMPARE(
            run(edit, QStringLiteral("getSelection().anchorNode.parentNode === document.querySelectorAll('p')[1]")).toBool(),
            true);
        dialog->setText(QStringLiteral("quattro"));
        dialog->findNext();
        // A word that is not in the text gives this message in the dialog's result label.
        QTRY_COMPARE(dialog->findChild<QLabel*>(QStringLiteral("result"))->text(), QStringLiteral("Testo non trovato."));
    }

    void events()
    {
        ShownWithNeighbour shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        HtmlEdit* edit = shown.edit;
        QLineEdit* other = shown.other;
        load(*edit, QStringLiteral("<p style=\"font-size: 40px\">testo</p>"));
        QWebEngineView* view = edit->findChild<QWebEngineView*>();
        QTRY_VERIFY(view->focusProxy());
        QWidget* target = view->focusProxy();

        QSignalSpy up(edit, &HtmlEdit::onmouseup);
        QSignalSpy dbl(edit, &HtmlEdit::ondblclick);
        QSignalSpy key(edit, &HtmlEdit::onkeyup);
        QSignalSpy over(edit, &HtmlEdit::onmouseover);
        QSignalSpy left(edit, &HtmlEdit::validate);
        // Inside the 40-pixel text of the paragraph, so the events reach the document.
        const QPoint point(30, 30);
        QTest::mouseMove(target, point);
        QTRY_VERIFY(!over.isEmpty());
        // A right click is reported by onmouseup with its button.
        QTest::mouseClick(target, Qt::RightButton, {}, point);
        QTRY_VERIFY(!up.isEmpty());
        QCOMPARE(up.last().first().value<Qt::MouseButton>(), Qt::RightButton);
        // The double click is sent by script, inside the page.
        run(*edit, QStringLiteral("document.querySelector('p').dispatchEvent(new MouseEvent('dblclick', {bubbles: true}))"));
        QTRY_VERIFY(!dbl.isEmpty());
        view->setFocus();
        // The release of a key pressed elsewhere (the Enter that closed a dialog) is no keystroke.
        QTest::keyRelease(target, Qt::Key_Return);
        // A script round trip and a short wait give any key event time to come back before
        // counting.
        run(*edit, QStringLiteral("0"));
        QTest::qWait(100);
        QCOMPARE(key.size(), 0);
        QTest::keyClick(target, Qt::Key_X);
        QTRY_VERIFY(!key.isEmpty());
        QTRY_VERIFY(body(*edit).contains(u'x'));
        other->setFocus();
        // Moving the focus to another control of the same window sends validate once.
        QTRY_COMPARE(left.size(), 1);
    }

    void validateOnlyForAnotherControlOfTheWindow()
    {
        ShownWithNeighbour shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        QWidget& window = shown.window;
        HtmlEdit* edit = shown.edit;
        QLineEdit* other = shown.other;
        load(*edit, QStringLiteral("<p>testo</p>"));
        QWebEngineView* view = edit->findChild<QWebEngineView*>();
        QTRY_VERIFY(view->focusProxy());
        QSignalSpy left(edit, &HtmlEdit::validate);
        // A dialog or another window taking the focus is not a move to another control.
        QLineEdit elsewhere;
        elsewhere.show();
        QVERIFY(QTest::qWaitForWindowExposed(&elsewhere));
        window.activateWindow();
        QTRY_VERIFY(window.isActiveWindow());
        view->setFocus();
        QTRY_VERIFY(view->focusProxy()->hasFocus());
        elsewhere.activateWindow();
        elsewhere.setFocus();
        QTRY_VERIFY(elsewhere.hasFocus());
        window.activateWindow();
        QTRY_VERIFY(view->focusProxy()->hasFocus());
        // Leaving for another window and coming back sends no validate.
        QCOMPARE(left.size(), 0);
        other->setFocus();
        QTRY_COMPARE(left.size(), 1);
    }

    void print()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("stampa.pdf"));
        HtmlEdit edit;
        load(edit, QStringLiteral("<p>da stampare</p>"));
        QSignalSpy finished(&edit, &HtmlEdit::printFinished);
        {
            // Cancelling the print dialog prints nothing.
            ScriptedUi ui;
            // ScriptedUi cancels the print dialog, and counts it.
            edit.PrintDocument(true);
            QCOMPARE(ui.printDialogs, 1);
            // A cancelled print sends no printFinished.
            QVERIFY(!finished.wait(500));
        }
        // While it lives, the backend answers the print dialog with a PDF file at path and counts
        // how often it was asked.
        PdfPrint backend(path);
        edit.PrintDocument(true);
        QVERIFY(finished.wait(20000));
        QCOMPARE(backend.asked, 1);
        QCOMPARE(finished.first().first().toBool(), true);
        QFile pdf(path);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // Only the PDF header is checked.
        QVERIFY(pdf.read(5) == "%PDF-");
    }

    // A long message prints in seconds into a small file: into a PDF file as the
    // page's own PDF, its text kept as text; through a run that draws each page as a
    // picture (here two copies) at no finer a resolution than paper needs.
    void printsNoFinerThanPaperNeeds_data()
    {
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("pictures");
        QTest::newRow("a PDF file") << 1 << false;
        QTest::newRow("two copies into a PDF file") << 2 << true;
    }

    void printsNoFinerThanPaperNeeds()
    {
        QFETCH(int, copies);
        QFETCH(bool, pictures);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("stampa.pdf"));
        HtmlEdit edit;
        // One hundred and fifty paragraphs, about five printed pages.
        load(edit, letter(150));
        PdfPrint backend(path);
        backend.copies = copies;
        QSignalSpy finished(&edit, &HtmlEdit::printFinished);
        edit.PrintDocument(true);
        QVERIFY(finished.wait(120000));
        QVERIFY(finished.first().first().toBool());
        QFile pdf(path);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(pdf.readAll());
        const QRegularExpressionMatch page =
            QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) [0-9.]+\\]")).match(text);
        QVERIFY(page.hasMatch());
        // The MediaBox width is in points, 72 to the inch; A4 is about 8.27 inches wide.
        const double inches = page.captured(1).toDouble() / 72;
        QVERIFY2(inches > 8 && inches < 8.6, qPrintable(page.captured(0))); // A4, the printer's page
        QStringList widths;
        for (const QRegularExpressionMatch& picture :
             QRegularExpression(QStringLiteral("/Subtype /Image\\s*/Width (\\d+)")).globalMatch(text))
            widths << picture.captured(1);
        if (!pictures) {
            QCOMPARE(widths, QStringList());
            // The embedded font shows the text was kept as text, with no pictures in the file.
            QVERIFY(text.contains(QStringLiteral("/FontFile"))); // the text, as text
            return;
        }
        // At least three pages for each of the two copies.
        QVERIFY(widths.size() >= 2 * 3);
        for (const QString& width : std::as_const(widths)) {
            // For example a picture 1654 pixels wide on an 8.27-inch page gives about 200 dots per
            // inch, inside the 150 to 300 allowed.
            const double dotsPerInch = width.toDouble() / inches;
            QVERIFY2(dotsPerInch >= 150 && dotsPerInch <= 300, qPrintable(width));
        }
    }

    // A document of five pages, each of its own colour: each page of the file printed
    // shows by its colour which page of the document it is.
    void printsThePagesAndCopiesAsked_data()
    {
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("collate");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("lastFirst");
        QTest::addColumn<bool>("grey");
        QTest::addColumn<QList<int>>("printed"); // pages of the document, from 1
        // The printed column lists the document's pages, by colour, in the order they come out of
        // the file.
        QTest::newRow("pages 2 to 4") << 1 << true << 2 << 4 << false << false << QList<int>{2, 3, 4};
        QTest::newRow("two copies of pages 2 to 4")
            << 2 << true << 2 << 4 << false << false << QList<int>{2, 3, 4, 2, 3, 4};
        QTest::newRow("two copies of pages 2 to 4, each page twice")
            << 2 << false << 2 << 4 << false << false << QList<int>{2, 2, 3, 3, 4, 4};
        QTest::newRow("pages 2 to 4, the last first") << 1 << true << 2 << 4 << true << false << QList<int>{4, 3, 2};
        QTest::newRow("two copies of pages 1 to 20 of five")
            << 2 << true << 1 << 20 << false << false << QList<int>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5};
        QTest::newRow("pages 4 to 5 in grey") << 1 << true << 4 << 5 << false << true << QList<int>{4, 5};
        // Zero to zero stands for every page.
        QTest::newRow("every page, twice") << 2 << true << 0 << 0 << false << false << QList<int>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5};
        // A range with no page of the document prints nothing: the file keeps what it held.
        QTest::newRow("pages 900 to 905 of five") << 1 << true << 900 << 905 << false << false << QList<int>{};
        QTest::newRow("pages 6 to 8 of five") << 1 << true << 6 << 8 << false << false << QList<int>{};
        QTest::newRow("two copies of pages 900 to 905 of five")
            << 2 << true << 900 << 905 << false << false << QList<int>{};
        QTest::newRow("pages 900 to 905 of five, the last first")
            << 1 << true << 900 << 905 << true << false << QList<int>{};
        // One partly past the end prints the pages of the document in it.
        QTest::newRow("pages 4 to 9 of five") << 1 << true << 4 << 9 << false << false << QList<int>{4, 5};
        QTest::newRow("two copies of pages 5 to 9 of five, the last first")
            << 2 << true << 5 << 9 << true << false << QList<int>{5, 5};
    }

    void printsThePagesAndCopiesAsked()
    {
        QFETCH(int, copies);
        QFETCH(bool, collate);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, lastFirst);
        QFETCH(bool, grey);
        QFETCH(QList<int>, printed);
        // Apart in grey too.
        const QColor colours[] = {QColor(0xa0, 0x00, 0x00), QColor(0x00, 0xc8, 0x00), QColor(0x80, 0x80, 0xff),
                                  QColor(0xf0, 0xf0, 0x00), QColor(0x00, 0x00, 0x60)};
        QString html;
        for (const QColor& colour : colours)
            html += QStringLiteral("<div style=\"height: 600px; background: %1; -webkit-print-color-adjust: exact;"
                                   " break-after: page\"></div>")
                        .arg(colour.name());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("stampa.pdf"));
        QFile old(path);
        // An earlier file at the path, which must stay as it was when no page is printed.
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("vecchio") == 7);
        old.close();
        HtmlEdit edit;
        load(edit, html);
        PdfPrint backend(path);
        backend.copies = copies;
        backend.collate = collate;
        backend.fromPage = from;
        backend.toPage = to;
        backend.order = lastFirst ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst;
        backend.colorMode = grey ? QPrinter::GrayScale : QPrinter::Color;
        QSignalSpy failed(&edit, &HtmlEdit::printFailed);
        QSignalSpy finished(&edit, &HtmlEdit::printFinished);
        edit.PrintDocument(true);
        QVERIFY(finished.wait(120000));
        // printFinished carries whether anything printed and the path asked for.
        QCOMPARE(finished.first(), (QList<QVariant>{!printed.isEmpty(), path}));
        if (printed.isEmpty()) {
            QCOMPARE(failed.size(), 1);
            QCOMPARE(failed.first().first().value<HtmlEdit::PrintFault>(), HtmlEdit::PrintFault::NoPageInRange);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("vecchio"));
            // The old file is left alone and nothing written beside it remains.
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("stampa.pdf")});
            return;
        }
        QList<int> pages;
        for (const QImage& page : PdfPrint::pages(path)) {
            // The centre pixel of each page gives its colour.
            const QColor middle = page.pixelColor(page.width() / 2, page.height() / 2);
            int closest = 0;
            const auto distance = [&](const QColor& colour) {
                QImage inGrey(1, 1, QImage::Format_RGB32);
                inGrey.fill(colour);
                inGrey.convertTo(QImage::Format_Grayscale8);
                // In grey, only the red channel is compared, against each colour turned to grey;
                // in colour, the three channels' differences are summed.
                return grey ? std::abs(middle.red() - inGrey.pixelColor(0, 0).red())
                            : std::abs(middle.red() - colour.red()) + std::abs(middle.green() - colour.green())
                                  + std::abs(middle.blue() - colour.blue());
            };
            // The nearest of the five colours, starting from the first.
            for (int i = 1; i < 5; ++i)
                closest = distance(colours[i]) < distance(colours[closest]) ? i : closest;
            // Within 30, or the page matches none of the colours.
            QVERIFY2(distance(colours[closest]) < 30, qPrintable(middle.name()));
            if (grey)
                QVERIFY2(middle.red() == middle.green() && middle.green() == middle.blue(), qPrintable(middle.name()));
            // The index from 0 becomes a page number from 1.
            pages << closest + 1;
        }
        QCOMPARE(pages, printed);
    }

    void aPrintRunEndsWhole_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("printed again at once") << "again";
        QTest::newRow("the view goes while it draws the pages") << "gone";
    }

    // A run drawing pages (two copies) outlives what the view does meanwhile: a file
    // is written whole or not at all.
    void aPrintRunEndsWhole()
    {
        QFETCH(QString, meanwhile);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("stampa.pdf"));
        auto edit = std::make_unique<HtmlEdit>();
        load(*edit, letter(300));
        PdfPrint backend(path);
        backend.copies = 2;
        QSignalSpy finished(edit.get(), &HtmlEdit::printFinished);
        edit->PrintDocument(true);
        if (meanwhile == u"again") {
            // A second run started at once on the same path.
            edit->PrintDocument(true);
            QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 120000);
            QVERIFY(finished[0][0].toBool() && finished[1][0].toBool());
            // Two copies of the letter of 300 paragraphs, about ten pages each: twenty pages means
            // the file is whole from a single run, not a mix of both runs.
            QCOMPARE(PdfPrint::pages(path).size(), 20);
            return;
        }
        // The file being written beside the one asked for.
        QTRY_VERIFY_WITH_TIMEOUT(!QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty(), 60000);
        // Destroying the view during the run removes that file and sends no printFinished.
        edit.reset();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(finished.size(), 0);
    }

    void typesInTheFontSetAfterLoad()
    {
        HtmlEdit edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        load(edit, QStringLiteral("<HTML>\r\n<BODY>\r\n</BODY>\r\n</HTML>"));
        // The font is set with the caret in an empty body, before anything is typed.
        edit.ExecCommand(HtmlEdit::DECMD_SETFONTNAME, QStringLiteral("Verdana"));
        edit.ExecCommand(HtmlEdit::DECMD_SETFONTSIZE, QStringLiteral("2"));
        QTRY_COMPARE(edit.ExecCommand(HtmlEdit::DECMD_GETFONTSIZE).toString(), QStringLiteral("2"));
        QCOMPARE(edit.ExecCommand(HtmlEdit::DECMD_GETFONTNAME).toString(), QStringLiteral("Verdana"));
        // The user then moves into the view and types, without a click first.
        edit.setFocus();
        QWebEngineView* view = edit.findChild<QWebEngineView*>();
        QTRY_VERIFY(view->focusProxy() && view->focusProxy()->hasFocus());
        QTest::keyClicks(view->focusProxy(), QStringLiteral("ciao"));
        // The typed text takes the font name and size set earlier.
        QTRY_COMPARE(body(edit).trimmed(), QStringLiteral("<font face=\"Verdana\" size=\"2\">ciao</font>"));
    }

    void documentCompleteAndRefresh()
    {
        HtmlEdit edit;
        load(edit, QStringLiteral("<p>uno</p>"));
        QSignalSpy complete(&edit, &HtmlEdit::DocumentComplete);
        edit.pasteHTML(QStringLiteral("due"));
        // Refresh keeps the edit in the body and does not count as a new document.
        edit.Refresh();
        QCOMPARE(body(edit), QStringLiteral("<p>dueuno</p>"));
        QTest::qWait(300);
        // Neither the paste nor the refresh sends DocumentComplete.
        QCOMPARE(complete.size(), 0);
    }

    // A view whose page holds no document of its own fails its readers, holds no
    // key and gives none to the next document; the next document is read again.
    // Last: a new page made just after a page process was killed may not get the
    // view's script (the web engine's doing).
    void aViewWithNoDocument_data()
    {
        QTest::addColumn<bool>("pageEnds"); // the page process ends, or the hand-over fails
        QTest::newRow("the document cannot be handed to the page") << false;
        QTest::newRow("the page process ends") << true;
    }

    void aViewWithNoDocument()
    {
        QFETCH(bool, pageEnds);
        HtmlEdit edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        load(edit, QStringLiteral("<p>vecchio</p>"));
        QWebEngineView* view = edit.findChild<QWebEngineView*>();
        QSignalSpy lost(&edit, &HtmlEdit::documentLost);
        if (pageEnds) {
            // Ends the page's process at once; the view reports the loss.
            QVERIFY(::kill(view->page()->renderProcessPid(), SIGKILL) == 0);
            QVERIFY(lost.wait(10000));
        } else {
            // While it lives, the document cannot be handed to the page.
            BlockedDocumentFile blocked(&edit);
            QVERIFY(blocked.blocked());
            try {
                edit.setDocumentHTML(QStringLiteral("<p>nuovo</p>"));
                QFAIL("the document was handed over");
            } catch (const Failure& failure) {
                // The failure's description ends with the system's reason.
                QVERIFY2(failure.description().endsWith(QStringLiteral(": Is a directory")),
                         qPrintable(failure.description()));
            }
            // The loss is not signalled, since the failure already reports it.
            QVERIFY(lost.isEmpty()); // the caller is told by the failure
            // Nothing of the earlier document stays on show.
            QCOMPARE(run(edit, QStringLiteral("document.documentElement.outerHTML")).toString(),
                     QStringLiteral("<html></html>"));
        }
        QCOMPARE(edit.documentState(), HtmlEdit::DocumentState::None);
        QVERIFY_THROWS_EXCEPTION(Failure, edit.DocumentHTML());
        edit.setFocus();
        QTRY_VERIFY(view->focusProxy() && view->focusProxy()->hasFocus());
        // Keys typed with no document must not reach the next one.
        QTest::keyClicks(view->focusProxy(), QStringLiteral("xyz"));
        load(edit, QStringLiteral("<p>nuovo</p>"));
        QCOMPARE(edit.documentState(), HtmlEdit::DocumentState::Ready);
        QCOMPARE(body(edit), QStringLiteral("<p>nuovo</p>"));
        // A later read still gives only the new document, with none of the keys typed before it.
        QTest::qWait(300);
        QCOMPARE(body(edit), QStringLiteral("<p>nuovo</p>"));
    }
};

QTEST_MAIN(tst_HtmlEdit)
#include "tst_HtmlEdit.moc"
