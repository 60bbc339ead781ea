#pragma once
#include "EditorDispatcher.h"
#include "EditorDocument.h"
#include "LoadableWindow.h"
#include "OpenableWindow.h"

#include <QMainWindow>
#include <QStringList>

class CodeEdit;
class DockingFrame;
class Failure;
class HtmlEdit;
class TabStrip;
class frmAllegati;

// The message editor: one message at a time in three views of the same HTML body
// (design, source, preview) on the tab strip tb, with the command bars, the
// subject box, the attachment pane (dock pane "dckAllegati") and the text-colour
// popup (popup window "pwnColor") of its docking frame. Created hidden once;
// shown modally by showOver; hidden, never closed, by cmdEsci.
class frmEditor : public QMainWindow, public LoadableWindow, public OpenableWindow {
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("Editor Messaggi");
    // The empty document of a new message.
    static inline const QString EmptyDocument = QStringLiteral("<HTML>\r\n<BODY>\r\n</BODY>\r\n</HTML>");

    frmEditor();
    void load() override;

    // Shows the editor modally over its owner until cmdEsci hides it.
    void showOver(QWidget* owner);
    // The editor command: a new message, shown over its owner.
    void openOver(QWidget* owner) override;

    // Resets the editor to a new, empty message.
    void NuovoMessaggio();
    // Title "Editor Messaggi - " + DocumentName.
    void UpdateEditorCaption();
    // Places the view of tab 0, 1 or 2 inside the tab strip; any other index does nothing.
    void PlaceView(int index);
    // The formatting bars and the commands that insert into the design view:
    // available on the design tab, withdrawn elsewhere.
    void ShowFormattingBars(bool available);
    // Saves placement and layout, hides the window.
    void CloseEditor();

    // The change mark.
    void MarkModified();
    bool IsModified() const { return m_document.IsModified(); }
    const EditorDocument& document() const { return m_document; }
    // Pastes HTML at the design view's selection and marks the message modified.
    void InsertHtml(const QString& html);
    // The body as the design view holds it; from a design view that holds no
    // document, the source view's text. The source view keeps the text read on the
    // design tab. Throws Failure when the design view cannot be read.
    QString designBody();
    // Reads the design view as designBody does, for the text the source view keeps.
    // Throws Failure when the design view cannot be read.
    void keepDesignText();
    // A design view that holds no document gets the source view's text again.
    // Throws Failure when it cannot take it.
    void restoreDesignView();
    // Tells the user of a failure: text, then the failure's reason.
    void tellFailure(const QString& text, const Failure& failure);
    void UpdateDesignCommands();
    void UpdateSourceCommands();
    // The design view's image and link dialogs mark the message modified when
    // they insert or change something.
    void watchInsertDialogs();

    // The message file. The saves return whether the message was written; a
    // failure has been told to the user and changed nothing.
    void WriteMessageFile(const QString& path);
    bool SaveMessage();
    bool SaveMessageAs();
    // SaveMessage when the message has a file, SaveMessageAs otherwise.
    bool save();
    void OpenMessage();

    // The attachment pane (none before the load hosts it) and its rows.
    frmAllegati* attachmentPane() const;
    QStringList attachmentPaths() const;
    // Adds a row for an attachable file (a regular file that can be read, its
    // path one line); otherwise tells the user it is missing. Returns whether it
    // was added.
    bool addAttachment(const QString& path);
    // Removes the selected row; false when none is selected.
    bool removeSelectedAttachment();

    DockingFrame* Dks;
    TabStrip* tb;
    HtmlEdit* DHTML;
    CodeEdit* CODE;
    HtmlEdit* WEB;

signals:
    // The window was hidden (the end of a modal showing).
    void hidden();

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void SetupTabs();
    void FillFontNames();
    void FillFontSizes();
    void ApplyEditorTheme();
    void hostPanes();
    void tabSwitched(int previous, int current);
    void copyBetweenViews(int previous, int current);
    // designBody as read while the user works on the given tab.
    QString readDesignView(int workedTab);
    void showEditMenu();
    void showHelp(const QString& text);
    void showViewHelp();
    void presetColor();
    void setSource(const QString& html);
    // Gives the same HTML to the three views; tells the user when the design view
    // cannot take it.
    void setBody(const QString& html);
    // A new message with the given body.
    void newMessage(const QString& html);
    bool saveTo(const QString& path);
    void resetAttachments();
    void wireEvents();
    void imageAccepted();
    void linkAccepted();

    EditorDispatcher m_dispatcher;
    EditorDocument m_document;
    bool m_settingSource = false;
    bool m_settingUpTabs = false;
    bool m_switchingTabs = false;
    // Back on the tab the user left after a copy between the views failed.
    bool m_returningToTab = false;
    // The editor is being loaded, hidden: a failure to show the body is told when
    // the user opens it.
    bool m_loading = false;
};
