#include "CodeEdit.h"

#include "ColorRef.h"
#include "FindDialog.h"

#include <Qsci/qscilexerhtml.h>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>

CodeEdit::CodeEdit(QWidget* parent)
    : QsciScintilla(parent)
    , m_lexer(new QsciLexerHTML(this))
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(10);
    m_lexer->setDefaultFont(font);
    m_lexer->setFont(font, -1);
    setLexer(m_lexer);
    setUtf8(true);
    setEolMode(EolWindows);
    setMarginLineNumbers(0, true);
    setMarginWidth(0, QStringLiteral("00000"));
    viewport()->setMouseTracking(true);
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int) { emit activity(); });
}

void CodeEdit::setText(const QString& text)
{
    QsciScintilla::setText(text);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
}

void CodeEdit::runCommand(int number)
{
    switch (number) {
    case Undo: undo(); break;
    case Redo: redo(); break;
    case Cut: cut(); break;
    case Copy: copy(); break;
    case Paste: paste(); break;
    case SelectAll: selectAll(true); break;
    case Find:
        if (!m_find) {
            m_find = new FindDialog(this);
            connect(m_find, &FindDialog::findRequested, this, &CodeEdit::find);
        }
        if (hasSelectedText() && !selectedText().contains(u'\n'))
            m_find->setText(selectedText());
        m_find->popUp();
        break;
    default: break;
    }
}

void CodeEdit::setSlotColor(int slot, qint32 color)
{
    const QColor c = ColorRef::toQColor(color);
    switch (slot) {
    case WindowColor:
        m_lexer->setDefaultPaper(c);
        m_lexer->setPaper(c, -1);
        break;
    case LineNumberColor: setMarginsForegroundColor(c); break;
    case MarginColor: setMarginsBackgroundColor(c); break;
    case SelectionColor: setSelectionBackgroundColor(c); break;
    default: break;
    }
}

bool CodeEdit::canUndo() const
{
    return isUndoAvailable();
}

bool CodeEdit::canRedo() const
{
    return isRedoAvailable();
}

bool CodeEdit::canCut() const
{
    return hasSelectedText() && !isReadOnly();
}

bool CodeEdit::canCopy() const
{
    return hasSelectedText();
}

bool CodeEdit::canPaste() const
{
    // The editor itself only knows whether the text takes a paste; there must
    // also be text to paste.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return SendScintilla(SCI_CANPASTE) != 0 && data && data->hasText();
}

void CodeEdit::mouseMoveEvent(QMouseEvent* event)
{
    QsciScintilla::mouseMoveEvent(event);
    emit mouseMoved();
}

void CodeEdit::mouseReleaseEvent(QMouseEvent* event)
{
    QsciScintilla::mouseReleaseEvent(event);
    emit mouseReleased(event->button());
}

void CodeEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // The editor shows its own popup on the right button's release.
    event->accept();
}

void CodeEdit::find(const QString& text, bool matchCase, bool backward)
{
    int line = -1;
    int index = -1;
    if (backward && hasSelectedText()) {
        // Search backward from the start of the current match.
        int lineTo = 0;
        int indexTo = 0;
        getSelection(&line, &index, &lineTo, &indexTo);
    }
    m_find->showResult(findFirst(text, false, matchCase, false, true, !backward, line, index));
}
