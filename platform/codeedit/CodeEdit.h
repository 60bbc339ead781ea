#pragma once
#include <Qsci/qsciscintilla.h>

class FindDialog;
class QsciLexerHTML;

// The source view: the HTML text of a message in a QScintilla editor with the
// HTML lexer, CR LF line ends and a monospaced font. The editor window drives it
// through its command numbers and colour slots, and refreshes its own command
// states from the can-* queries when activity() is raised.
class CodeEdit : public QsciScintilla {
    Q_OBJECT
public:
    // Command numbers of runCommand.
    enum Command {
        Undo = 129,
        Redo = 139,
        Cut = 197,
        Copy = 198,
        Paste = 140,
        SelectAll = 137,
        Find = 178,
    };
    // Colour slots of setSlotColor.
    enum ColorSlot {
        WindowColor = 0,     // background of the text
        LineNumberColor = 26, // numbers in the margin
        MarginColor = 27,    // background of the margin
        SelectionColor = 29, // background of the selected text
    };

    explicit CodeEdit(QWidget* parent = nullptr);

    // Replaces the text; the undo history starts afresh.
    void setText(const QString& text) override;
    // Runs one of the seven commands; any other number does nothing.
    void runCommand(int number);
    // Sets a colour slot to a 0x00BBGGRR value; any other slot does nothing.
    void setSlotColor(int slot, qint32 color);

    bool canUndo() const;
    bool canRedo() const;
    bool canCut() const;
    bool canCopy() const;
    bool canPaste() const;

    // The find dialog, created at the first Find.
    FindDialog* findDialog() const { return m_find; }

signals:
    // The text, the selection or the caret changed: the command states may have.
    void activity();
    // The pointer moved over the text.
    void mouseMoved();
    // A mouse button was released over the text.
    void mouseReleased(Qt::MouseButton button);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void find(const QString& text, bool matchCase, bool backward);

    QsciLexerHTML* m_lexer;
    FindDialog* m_find = nullptr;
};
