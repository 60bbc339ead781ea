#pragma once
#include "HtmlEditLoad.h"
#include "HtmlEditPrint.h"

#include <QDeadlineTimer>
#include <QSet>
#include <QVariantMap>
#include <QWidget>
#include <memory>
#include <vector>

class FindDialog;
class HtmlEditBridge;
class HtmlEditPage;
class HtmlImageDialog;
class HtmlLinkDialog;
class QEventLoop;
class QKeyEvent;
class QWebEngineView;

// An HTML document on a Qt WebEngine page, edited in place (design mode) or only
// shown (browse mode). The document's own scripts never run and it can never
// navigate away. Commands go to the page in order; reading the document waits,
// for a bounded time, until the page has run every command given before; the
// busy pointer shows while it waits, and what the user gives meanwhile is dropped.
// A document is laid out once it is parsed and only where it shows: a hidden view
// reads it without laying it out. The command states are pushed by the page after
// every change of a laid-out document and are read here without waiting. Keys
// typed into the view while its page gets a new document ready, or lays out the
// one it has as the view comes to show, are held and given to the page in order
// once it has run what DocumentComplete asked of it; a read of the document comes
// after every key given to the page. A page that comes without the view's script
// gets it again and the document once more. A view whose page holds no document
// of its own (its hand-over failed, its page process ended, its page kept coming
// without the script) holds no keys, and reading it fails until the next document
// is loaded.
class HtmlEdit : public QWidget {
    Q_OBJECT
public:
    // Command identifiers of ExecCommand and QueryStatus.
    enum Command {
        DECMD_BOLD = 5000,
        DECMD_COPY = 5002,
        DECMD_CUT = 5003,
        DECMD_DELETECOLS = 5006,
        DECMD_DELETEROWS = 5007,
        DECMD_FINDTEXT = 5008,
        DECMD_GETFONTNAME = 5013,
        DECMD_GETFONTSIZE = 5014,
        DECMD_GETFORECOLOR = 5015,
        DECMD_HYPERLINK = 5016,
        DECMD_IMAGE = 5017,
        DECMD_INDENT = 5018,
        DECMD_INSERTCOL = 5020,
        DECMD_INSERTROW = 5021,
        DECMD_ITALIC = 5023,
        DECMD_JUSTIFYCENTER = 5024,
        DECMD_JUSTIFYLEFT = 5025,
        DECMD_JUSTIFYRIGHT = 5026,
        DECMD_ORDERLIST = 5030,
        DECMD_OUTDENT = 5031,
        DECMD_PASTE = 5032,
        DECMD_REDO = 5033,
        DECMD_SELECTALL = 5035,
        DECMD_SETFONTNAME = 5044,
        DECMD_SETFONTSIZE = 5045,
        DECMD_SETFORECOLOR = 5046,
        DECMD_UNDERLINE = 5048,
        DECMD_UNDO = 5049,
        DECMD_UNORDERLIST = 5051,
        DECMD_PROPERTIES = 5052,
    };
    // Results of QueryStatus.
    enum CommandStatus {
        DECMDF_NOTSUPPORTED = 0,
        DECMDF_DISABLED = 1,
        DECMDF_ENABLED = 3,
        DECMDF_LATCHED = 7,
    };
    // What the page holds: the view's document being loaded, that document, or none.
    using DocumentState = HtmlEditLoad::State;
    // Why a print run printed nothing.
    using PrintFault = HtmlEditPrint::Fault;
    // The five colours of the document.
    enum class DocumentColor { Background, Text, Link, ActiveLink, VisitedLink };

    explicit HtmlEdit(QWidget* parent = nullptr);
    ~HtmlEdit() override;

    // Browse mode shows the document read-only; off (the default) edits it.
    bool BrowseMode() const { return m_browseMode; }
    void setBrowseMode(bool on);

    // Loads a new document; commands given before the page is ready wait for it.
    // Throws Failure when the document cannot be handed to the page, which then
    // holds none and shows an empty page.
    void setDocumentHTML(const QString& html);
    DocumentState documentState() const { return m_load->state(); }
    // The whole document as the page holds it, lines ended by CR LF. Waits up to a
    // minute for a document being loaded to be parsed, and as long again for the
    // page's answer. Throws Failure when the page does not answer in time or
    // no longer holds the view's document: an empty text is never a stand-in.
    QString DocumentHTML();
    // The body as plain text, as the page renders it, lines ended by CR LF. Throws Failure.
    QString bodyText();

    // Runs a command on the document. The GET commands return the value at the
    // selection as text; the image, link, find and properties commands open the
    // view's own dialogs. Throws Failure for a command identifier not listed above.
    QVariant ExecCommand(int command, const QVariant& value = {});
    // The status of a command at the current selection (CommandStatus).
    int QueryStatus(int command) const;
    // The document's state and availability of a command by its name ("BOLD",
    // "JUSTIFYLEFT", "CUT", "UNDO", "SELECTALL"...), case ignored.
    bool queryCommandState(const QString& name) const;
    bool queryCommandEnabled(const QString& name) const;
    // Pastes HTML at the selection, replacing it. A word without markup goes in as
    // typed text would, in the formatting at the caret.
    void pasteHTML(const QString& html);

    // Attributes of the BODY element (names without regard to case). The value is
    // a null text when the attribute is absent. Reading throws Failure like DocumentHTML.
    QString bodyAttribute(const QString& name);
    void setBodyAttribute(const QString& name, const QString& value);
    void removeBodyAttribute(const QString& name);
    // A document colour as "#rrggbb"; one the document does not set reads as the
    // usual default (white background, black text, blue links, red active links,
    // purple visited links). Reading throws Failure like DocumentHTML.
    QString documentColor(DocumentColor which);
    void setDocumentColor(DocumentColor which, const QString& color);

    // Dotted outlines on borderless tables and marks on forms and anchors, shown
    // only: never part of the document.
    bool ShowBorders() const { return m_showBorders; }
    void setShowBorders(bool on);
    bool ShowDetails() const { return m_showDetails; }
    void setShowDetails(bool on);

    // Prints the document, through the print dialog when prompt is true, once the
    // page has every key typed into it. The run goes on after the call returns, the
    // page's PDF made once the last run's is; printFinished tells its end. Throws
    // Failure like DocumentHTML.
    void PrintDocument(bool prompt);
    // Gives the page the keys held for its document, waiting for it as a read
    // does: a key reaches the page only while the view has the keyboard, so a
    // command that moves the keyboard elsewhere (a dialog, another tab) calls
    // this first. Does nothing when no key is held.
    void flushKeys();
    // The redisplay call: the page is always current, and a reload would throw
    // away the edits, so it does nothing.
    void Refresh() {}

    // The view's dialogs, created when first opened.
    FindDialog* findDialog() const { return m_find; }
    HtmlImageDialog* imageDialog() const { return m_imageDialog; }
    HtmlLinkDialog* linkDialog() const { return m_linkDialog; }

signals:
    // A document finished loading; the caret is at the start of its body.
    void DocumentComplete();
    // The selection or the content changed; the command states are current.
    void DisplayChanged();
    void onmouseup(Qt::MouseButton button);
    void ondblclick();
    // A key pressed in the document was released there: raised as the view hands
    // the release to the page.
    void onkeyup();
    void onmouseover();
    // The keyboard focus left the view.
    void validate();
    // A print run printed nothing: it failed, or the page range asked for holds no
    // page of the document. printFinished follows.
    void printFailed(HtmlEdit::PrintFault fault, const QString& target);
    // A print run ended; target is the file it printed to, or the printer's name.
    void printFinished(bool success, const QString& target);
    // The page lost the document it held or was loading (its process ended): what
    // was changed in it since it was last read is gone. reason says why.
    void documentLost(const QString& reason);
    // The keys held were given to the page.
    void keysReleased(QPrivateSignal);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void received(const QString& kind, const QVariantMap& detail, const QVariantMap& state);
    // The document was set up: DocumentComplete, then the keys typed meanwhile.
    void documentComplete();
    // The page holds no document of the view's: its states and the keys held for it go.
    void documentDropped();
    void call(const QString& function, const QVariantList& arguments = {});
    QVariant evaluate(const QString& function, const QVariantList& arguments = {});
    // Waits until the document is no longer being loaded and no key is held for it.
    void awaitHeldKeys(const QDeadlineTimer& deadline);
    // Waits until the page holds the document and has every key typed into it.
    // Throws Failure when it holds none, or does not get there before the deadline.
    void awaitDocument(const QDeadlineTimer& deadline);
    // The page's answer to a script. Throws Failure when none comes before the deadline.
    QVariant answer(const QString& script, const QDeadlineTimer& deadline);
    // One turn of a wait: the events until the loop is told to quit, or the deadline,
    // the user's input dropped (BusyWait).
    void wait(QEventLoop& loop, const QDeadlineTimer& deadline);
    void applySetup();
    QVariantMap setupOptions() const;
    void openImageDialog();
    void openLinkDialog();
    void openFindDialog();
    // Keys wait for the page's answer to a script given after every earlier one.
    void holdKeys();
    void holdKeysUntilThePageAnswers();
    void releaseKeys();
    static QString withCrLf(const QString& text);

    HtmlEditPage* m_page;
    QWebEngineView* m_view;
    HtmlEditBridge* m_bridge;
    HtmlEditPrint* m_print;
    HtmlEditLoad* m_load = nullptr;
    // Keys are held only for a document handed to the page, which will show them.
    bool m_holdingKeys = false;
    int m_keyWait = 0;
    std::vector<std::unique_ptr<QKeyEvent>> m_heldKeys;
    // Key presses and releases given to the page's current document, and how many
    // of them it has reported seeing.
    int m_keysGiven = 0;
    int m_keysSeen = 0;
    // The keys pressed in the page's current document and not yet released.
    QSet<int> m_keysDown;
    QVariantMap m_state;
    bool m_browseMode = false;
    bool m_showBorders = false;
    bool m_showDetails = false;
    FindDialog* m_find = nullptr;
    HtmlImageDialog* m_imageDialog = nullptr;
    HtmlLinkDialog* m_linkDialog = nullptr;
};
