#include "CodeEdit.h"
#include "ColorRef.h"
#include "FindDialog.h"

#include <Qsci/qscilexer.h>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

class tst_CodeEdit : public QObject {
    Q_OBJECT

private slots:
    void textRoundTrip()
    {
        CodeEdit edit;
        const QString html = QStringLiteral("<HTML>\r\n<BODY>\r\n<P>Città € :::nom:::</P>\r\n</BODY>\r\n</HTML>");
        edit.setText(html);
        QCOMPARE(edit.text(), html);
        QVERIFY(!edit.canUndo());
        // New lines typed in the view are CR LF as well.
        edit.setCursorPosition(0, 6);
        edit.SendScintilla(QsciScintillaBase::SCI_NEWLINE);
        QVERIFY(edit.text().startsWith(QStringLiteral("<HTML>\r\n\r\n<BODY>")));
        QVERIFY(edit.canUndo());
        // A new text is a new history: undo does not bring back the old one.
        edit.setText(QStringLiteral("x"));
        QVERIFY(!edit.canUndo());
        edit.runCommand(CodeEdit::Undo);
        QCOMPARE(edit.text(), QStringLiteral("x"));
    }

    void commands()
    {
        CodeEdit edit;
        edit.setText(QStringLiteral("<P>uno due</P>"));
        QVERIFY(!edit.canCut() && !edit.canCopy());
        // Nothing to paste from an empty clipboard.
        QApplication::clipboard()->clear();
        QVERIFY(!edit.canPaste());

        edit.runCommand(CodeEdit::SelectAll);
        QCOMPARE(edit.selectedText(), QStringLiteral("<P>uno due</P>"));
        QVERIFY(edit.canCut() && edit.canCopy());

        edit.setSelection(0, 3, 0, 6);
        edit.runCommand(CodeEdit::Copy);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("uno"));
        QVERIFY(edit.canPaste());
        edit.runCommand(CodeEdit::Cut);
        QCOMPARE(edit.text(), QStringLiteral("<P> due</P>"));
        QVERIFY(edit.canUndo() && !edit.canRedo());

        edit.setCursorPosition(0, 7);
        edit.runCommand(CodeEdit::Paste);
        QCOMPARE(edit.text(), QStringLiteral("<P> dueuno</P>"));

        edit.runCommand(CodeEdit::Undo);
        QCOMPARE(edit.text(), QStringLiteral("<P> due</P>"));
        QVERIFY(edit.canRedo());
        edit.runCommand(CodeEdit::Redo);
        QCOMPARE(edit.text(), QStringLiteral("<P> dueuno</P>"));

        edit.runCommand(12345); // unknown: nothing
        QCOMPARE(edit.text(), QStringLiteral("<P> dueuno</P>"));
    }

    void find()
    {
        CodeEdit edit;
        edit.setText(QStringLiteral("<P>Ciao</P>\r\n<P>ciao</P>"));
        edit.show();
        edit.runCommand(CodeEdit::Find);
        FindDialog* dialog = edit.findDialog();
        QVERIFY(dialog && dialog->isVisible());

        dialog->setText(QStringLiteral("ciao"));
        dialog->findNext();
        int lineFrom, indexFrom, lineTo, indexTo;
        edit.getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        QCOMPARE(QList<int>({lineFrom, indexFrom, lineTo, indexTo}), QList<int>({0, 3, 0, 7}));
        dialog->findNext();
        edit.getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        QCOMPARE(QList<int>({lineFrom, indexFrom}), QList<int>({1, 3}));

        dialog->setText(QStringLiteral("assente"));
        dialog->findNext();
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("result"))->text(), QStringLiteral("Testo non trovato."));
    }

    void colorSlots()
    {
        CodeEdit edit;
        edit.setSlotColor(CodeEdit::WindowColor, ColorRef::fromRgb(250, 240, 230));
        QCOMPARE(edit.lexer()->paper(0), QColor(250, 240, 230));
        QCOMPARE(edit.lexer()->defaultPaper(), QColor(250, 240, 230));
        edit.setSlotColor(CodeEdit::SelectionColor, ColorRef::fromRgb(1, 2, 3));
        edit.setSlotColor(CodeEdit::LineNumberColor, ColorRef::fromRgb(4, 5, 6));
        edit.setSlotColor(CodeEdit::MarginColor, ColorRef::fromRgb(7, 8, 9));
        edit.setSlotColor(99, 0); // unknown slot: nothing
        QCOMPARE(edit.SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, QsciScintillaBase::STYLE_LINENUMBER),
                 long(ColorRef::fromRgb(7, 8, 9)));
        QCOMPARE(edit.SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, QsciScintillaBase::STYLE_LINENUMBER),
                 long(ColorRef::fromRgb(4, 5, 6)));
    }

    void events()
    {
        CodeEdit edit;
        edit.resize(300, 200);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        edit.setText(QStringLiteral("<P>testo</P>"));
        QSignalSpy activity(&edit, &CodeEdit::activity);
        QSignalSpy released(&edit, &CodeEdit::mouseReleased);
        QSignalSpy moved(&edit, &CodeEdit::mouseMoved);

        edit.setSelection(0, 0, 0, 3);
        QTRY_VERIFY(!activity.isEmpty());

        const QPoint inside(80, 10);
        QTest::mouseMove(edit.viewport(), inside);
        QTRY_VERIFY(!moved.isEmpty());
        QTest::mouseClick(edit.viewport(), Qt::RightButton, {}, inside);
        QCOMPARE(released.size(), 1);
        QCOMPARE(released.first().first().value<Qt::MouseButton>(), Qt::RightButton);
    }
};

QTEST_MAIN(tst_CodeEdit)
#include "tst_CodeEdit.moc"
