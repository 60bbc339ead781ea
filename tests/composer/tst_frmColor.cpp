/*
 * Tests the colour form hosted in a docking frame's popup window, with an HtmlEdit design view as
 * its target. The Editor helper builds a main window whose frame has one toolbar with a custom
 * popup, places the form in that popup and attaches it to the design view. Each test builds its
 * own Editor, then loads HTML, selects it, opens the popup through its menu and clicks a chooser
 * cell found by colour. The tests check the form's size and colours, that a click on a cell
 * colours the selection, emits colorApplied once and closes the menu, and that a colour set in
 * code or a press released off the cells picks nothing.
 */
#include "ColorHexagon.h"
#include "DockingFrame.h"
#include "HtmlEdit.h"
#include "bFunctions.h"
#include "bTheme.h"
#include "frmColor.h"

#include <QMainWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

namespace {
using Kind = DockTool::Kind;
constexpr qint32 kRed = 0x0000FF;  // 0x00BBGGRR
// Same byte order as kRed, so blue sits in the high byte.
constexpr qint32 kBlue = 0xFF0000;

// The popup tool's popupWindow name must match an entry of popupWindows, because the constructor
// looks the window up by that name.
DockDesign editorTools()
{
    DockDesign d;
    d.tools = {{.key = "popColors", .kind = Kind::CustomPopup, .caption = "Tabella colori", .popupWindow = "pwnColor"}};
    d.popupWindows = {"pwnColor"};
    d.bars = {{.name = "HTML", .kind = CommandBar::Kind::ToolBar, .items = {"popColors"}}};
    return d;
}

// The editor's share: the design view, the popup window hosting the form, the
// custom popup that opens it.
struct Editor {
    Editor()
    {
        frame = new DockingFrame(&window);
        frame->build(editorTools());
        design = new HtmlEdit;
        frame->setClientWidget(design);
        popup = frame->PopupWindows(QStringLiteral("pwnColor"));
        form = new frmColor;
        popup->setForm(form);
        // Sizing the popup to the chooser is what makes the host 251 by 266, as designedLook
        // checks.
        popup->setSize(form->color->width(), form->color->height());
        form->attach(design, popup);
        menu = frame->Commands().GetCustomPopup(QStringLiteral("popColors"))->menu();
        window.resize(700, 500);
        window.show();
    }
    void load(const QString& html)
    {
        // The spy is made before the HTML is set so that a DocumentComplete emitted during the
        // call is still counted; the wait gives up after 10 s.
        QSignalSpy complete(design, &HtmlEdit::DocumentComplete);
        design->setDocumentHTML(html);
        QVERIFY(complete.wait(10000));
    }
    void open()
    {
        menu->popup(window.geometry().center());
        QTRY_VERIFY(form->color->isVisible());
    }
    // Linear scan of the chooser's cells; returns -1 when no cell has the colour, which
    // designedLook reports with the colour's HTML form.
    int cellOf(qint32 colour) const
    {
        for (int i = 0; i < form->color->cellCount(); ++i) {
            if (form->color->cellColor(i) == colour)
                return i;
        }
        return -1;
    }
    void click(int cell) { QTest::mouseClick(form->color, Qt::LeftButton, {}, form->color->cellCenter(cell)); }
    // Cut at the body tag so that head content takes no part in the comparisons.
    QString body()
    {
        const QString html = design->DocumentHTML().toLower();
        return html.mid(html.indexOf(QStringLiteral("<body")));
    }

    QMainWindow window;
    DockingFrame* frame;
    HtmlEdit* design;
    PopupWindow* popup;
    frmColor* form;
    QMenu* menu;
};
}

class tst_frmColor : public QObject {
    Q_OBJECT
private slots:
    void designedLook();
    void pickColoursTheSelectionAndCloses_data();
    void pickColoursTheSelectionAndCloses();
    void presetPicksNothing();
};

void tst_frmColor::designedLook()
{
    Editor editor;
    QCOMPARE(editor.form->color->objectName(), QStringLiteral("color"));
    QCOMPARE(editor.form->color->geometry(), QRect(0, 0, 251, 266));
    const qint32 background = bTheme::SchemeColors()[0];
    QCOMPARE(editor.form->color->backColor(), background);
    // backColor is 0x00BBGGRR, so the bytes are swapped to build the QColor; masking with 0xFFFFFF
    // drops alpha. For example, 0x0000FF gives QColor(255, 0, 0).
    QCOMPARE(editor.form->palette().color(QPalette::Window).rgb() & 0xFFFFFF,
             QColor(background & 0xFF, (background >> 8) & 0xFF, (background >> 16) & 0xFF).rgb() & 0xFFFFFF);
    QCOMPARE(editor.popup->host()->size(), QSize(251, 266));
    // The chooser offers the pure colours, white and black.
    for (qint32 colour : {kRed, kBlue, qint32(0x00FF00), qint32(0xFFFFFF), qint32(0)})
        QVERIFY2(editor.cellOf(colour) >= 0, qPrintable(bFunctions::ColorToHtml(colour)));
}

void tst_frmColor::pickColoursTheSelectionAndCloses_data()
{
    QTest::addColumn<qint32>("colour");
    QTest::addColumn<qint32>("preset");
    QTest::addColumn<QString>("written");
    // Expected text is the #rrggbb form: kRed, 0x0000FF, is written "#ff0000".
    QTest::newRow("pure red") << kRed << qint32(0) << "#ff0000";
    QTest::newRow("pure blue") << kBlue << qint32(0) << "#0000ff";
    // The colour the popup opened with is a pick all the same.
    QTest::newRow("the preset colour") << kRed << kRed << "#ff0000";
}

void tst_frmColor::pickColoursTheSelectionAndCloses()
{
    QFETCH(qint32, colour);
    QFETCH(qint32, preset);
    QFETCH(QString, written);
    Editor editor;
    editor.load(QStringLiteral("<html><body><p>uno</p></body></html>"));
    editor.design->ExecCommand(HtmlEdit::DECMD_SELECTALL);
    QSignalSpy applied(editor.form, &frmColor::colorApplied);
    // Set before the popup opens, so the popup opens showing the preset.
    editor.form->color->setColor(preset);
    editor.open();
    editor.click(editor.cellOf(colour));
    QCOMPARE(applied.size(), 1);
    QTRY_VERIFY(!editor.menu->isVisible());
    QCOMPARE(editor.form->color->color(), colour);
    QVERIFY2(editor.body().contains(QStringLiteral("<font color=\"%1\">uno</font>").arg(written)),
             qPrintable(editor.body()));
}

void tst_frmColor::presetPicksNothing()
{
    Editor editor;
    editor.load(QStringLiteral("<html><body><p>uno</p></body></html>"));
    editor.design->ExecCommand(HtmlEdit::DECMD_SELECTALL);
    const QString before = editor.body();
    QSignalSpy applied(editor.form, &frmColor::colorApplied);
    QSignalSpy changed(editor.form->color, &ColorHexagon::Change);
    editor.open();
    // Set while the popup is shown; a colour set in code must not count as a pick.
    editor.form->color->setColor(kBlue);
    QCOMPARE(editor.form->color->color(), kBlue);
    // Gives any queued signal or hide time to happen before the counts are read.
    QTest::qWait(100);
    QVERIFY(editor.menu->isVisible());
    QCOMPARE(changed.size(), 0);
    QCOMPARE(applied.size(), 0);
    QCOMPARE(editor.body(), before);
    // A press that ends outside the chooser's cells is no pick either.
    QTest::mousePress(editor.form->color, Qt::LeftButton, {}, editor.form->color->cellCenter(0));
    QTest::mouseRelease(editor.form->color, Qt::LeftButton, {}, QPoint(1, 1));
    QCOMPARE(changed.size(), 0);
    editor.menu->hide();
}

QTEST_MAIN(tst_frmColor)
#include "tst_frmColor.moc"
