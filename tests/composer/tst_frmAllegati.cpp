/*
 * Tests the frmAllegati attachment pane inside a real window. Each Editor builds a DockingFrame
 * from the editor's tool design, sets the pane into the dckAllegati dock and watches its list
 * model with QAbstractItemModelTester. Tests add fixture files through InsFile and clear them with
 * IniList, then check the rows, the size text in each locale, the column widths, the paths refused
 * with failure 53, and how a mouse release and a hover drive the delete command, the popup and the
 * status text. The default locale is set to C around every test so size texts stay predictable.
 */
#include "AttachmentFile.h"
#include "DockingFrame.h"
#include "Failure.h"
#include "frmAllegati.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <sys/stat.h>

namespace {
using Kind = DockTool::Kind;

// The editor's tools that the pane drives.
DockDesign editorTools()
{
    // Only what the pane uses: its two commands, the popup that lists them, the status bar text
    // stcHelp, and the dckAllegati pane that receives the form.
    DockDesign d;
    d.tools = {
        {.key = "cmdAllegatiNew", .kind = Kind::Button, .caption = "Nuovo Allegato"},
        {.key = "cmdAllegatiDel", .kind = Kind::Button, .caption = "Elimina Allegato"},
        {.key = "popAllegati", .kind = Kind::PopupMenu, .items = {"cmdAllegatiNew", "cmdAllegatiDel"}},
        {.key = "stcHelp", .kind = Kind::Static, .text = "Pronto..."},
    };
    d.bars = {{.name = "StatusBar", .kind = CommandBar::Kind::StatusBar, .items = {"stcHelp"}}};
    d.panes = {{.key = "dckAllegati", .caption = "Allegati", .area = Qt::BottomDockWidgetArea}};
    return d;
}

struct Editor {
    // The frame must be built before its dock is looked up by key, and the tester is attached once
    // the pane exists so that it watches every later change; the window is shown so the viewport
    // can take mouse events.
    Editor()
    {
        frame = new DockingFrame(&window);
        frame->build(editorTools());
        pane = new frmAllegati(frame);
        frame->DockWindows(QStringLiteral("dckAllegati"))->setForm(pane);
        // In QtTest mode any inconsistency in the model's signals or structure fails the running
        // test.
        tester = std::make_unique<QAbstractItemModelTester>(pane->LIST->model(),
                                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        window.resize(700, 400);
        window.show();
    }
    QMainWindow window;
    DockingFrame* frame;
    frmAllegati* pane;
    std::unique_ptr<QAbstractItemModelTester> tester;

    DockTool* tool(const char* key) { return frame->Commands().find(QLatin1String(key)); }
    // Sends only a release at the viewport's center, with no press first; the tests below show
    // that this alone updates the commands.
    void release(Qt::MouseButton button)
    {
        QWidget* viewport = pane->LIST->viewport();
        QTest::mouseRelease(viewport, button, {}, viewport->rect().center());
    }
};

// The name, size and path texts of one top-level row, which must exist.
QStringList row(const QTreeWidget* list, int index)
{
    const QTreeWidgetItem* item = list->topLevelItem(index);
    return {item->text(0), item->text(1), item->text(2)};
}
}

class tst_frmAllegati : public QObject {
    Q_OBJECT
private slots:
    // sizeText changes the process-wide default locale, so it is put back to C before and after
    // each test.
    void init() { QLocale::setDefault(QLocale::c()); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void sizeText_data();
    void sizeText();
    void columnsAfterIniList();
    void rowsKeepTheirOrderAndPath();
    void widthsFitTheLastRow();
    void onlyRegularFilesAreAdded_data();
    void onlyRegularFilesAreAdded();
    void releaseDrivesTheCommands();
    void hoverShowsTheHelpText();

private:
    QString file(const QString& name, qint64 bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(QByteArray(bytes, 'x')) != bytes)
            qFatal("cannot write fixture");
        return path;
    }
    QTemporaryDir m_dir;
};

void tst_frmAllegati::sizeText_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    // Bytes are divided by 1024 and shown with two decimals and " Kb": 1536 gives 1.50, 100 gives
    // 0.0977 shown as 0.10, and 5000000 gives 4882.8125 shown as 4882.81.
    QTest::newRow("C, empty") << QLocale::c() << qint64(0) << "0.00 Kb";
    QTest::newRow("C, 1024") << QLocale::c() << qint64(1024) << "1.00 Kb";
    QTest::newRow("C, 1536") << QLocale::c() << qint64(1536) << "1.50 Kb";
    QTest::newRow("C, below 1") << QLocale::c() << qint64(100) << "0.10 Kb";
    QTest::newRow("C, large") << QLocale::c() << qint64(5000000) << "4882.81 Kb";
    QTest::newRow("Italian, empty") << italian << qint64(0) << "0,00 Kb";
    QTest::newRow("Italian, 1536") << italian << qint64(1536) << "1,50 Kb";
    // The locale sets both the decimal separator and the group separator, so Italian gives
    // "4.882,81"; the C locale groups nothing.
    QTest::newRow("Italian, grouped") << italian << qint64(5000000) << "4.882,81 Kb";
}

void tst_frmAllegati::sizeText()
{
    QFETCH(QLocale, locale);
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(AttachmentFile::sizeText(bytes, locale), text);
    // The pane writes the size in the user's own format.
    QLocale::setDefault(locale);
    Editor editor;
    // The pane formats with the default locale, so its size column must show the same text as the
    // direct call.
    editor.pane->InsFile(file(QStringLiteral("sized.bin"), bytes));
    QCOMPARE(editor.pane->LIST->topLevelItem(0)->text(1), text);
}

void tst_frmAllegati::columnsAfterIniList()
{
    Editor editor;
    editor.pane->InsFile(file(QStringLiteral("a.txt"), 10));
    // IniList drops every row and rebuilds the three headers: the size header is right-aligned and
    // the last column does not stretch.
    editor.pane->IniList();
    QTreeWidget* list = editor.pane->LIST;
    QCOMPARE(list->objectName(), QStringLiteral("LIST"));
    QCOMPARE(list->topLevelItemCount(), 0);
    QCOMPARE(list->columnCount(), 3);
    const QTreeWidgetItem* header = list->headerItem();
    QCOMPARE((QStringList{header->text(0), header->text(1), header->text(2)}), (QStringList{"File", "Size", "Path"}));
    QCOMPARE(header->data(1, Qt::UserRole).toString(), QStringLiteral("Size"));
    QVERIFY(Qt::Alignment(header->textAlignment(1)) & Qt::AlignRight);
    QVERIFY(Qt::Alignment(header->textAlignment(0)) & Qt::AlignLeft);
    QVERIFY(!list->header()->stretchLastSection());
}

void tst_frmAllegati::rowsKeepTheirOrderAndPath()
{
    Editor editor;
    const QString first = file(QStringLiteral("listino prezzi.pdf"), 1536);
    const QString second = file(QStringLiteral("logo è.png"), 0);
    editor.pane->InsFile(first);
    // The editor reaches the pane's operations by name.
    QVERIFY(QMetaObject::invokeMethod(editor.pane, "InsFile", Q_ARG(QString, second)));
    // No duplicate check is made: the same path again appends an identical row.
    editor.pane->InsFile(first); // the same file twice makes two rows
    QTreeWidget* list = editor.pane->LIST;
    QCOMPARE(list->topLevelItemCount(), 3);
    QCOMPARE(row(list, 0), (QStringList{"listino prezzi.pdf", "1.50 Kb", first}));
    QCOMPARE(row(list, 1), (QStringList{u"logo è.png"_qs, "0.00 Kb", second}));
    QCOMPARE(row(list, 2), row(list, 0));
    QVERIFY(!list->topLevelItem(0)->icon(0).isNull());
    QVERIFY(Qt::Alignment(list->topLevelItem(0)->textAlignment(1)) & Qt::AlignRight);
    // The editor removes a row through the list's model; the others keep their order.
    QVERIFY(list->model()->removeRow(1));
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(row(list, 1), row(list, 0));
    QVERIFY(QMetaObject::invokeMethod(editor.pane, "IniList"));
    QCOMPARE(list->topLevelItemCount(), 0);
}

void tst_frmAllegati::widthsFitTheLastRow()
{
    Editor editor;
    QTreeWidget* list = editor.pane->LIST;
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("una/cartella/molto/lunga/per/gli/allegati")));
    const QString longPath = file(QStringLiteral("una/cartella/molto/lunga/per/gli/allegati/documento.pdf"), 5000000);
    const QString shortPath = file(QStringLiteral("b.txt"), 1);
    const QFontMetrics metrics(list->font());

    editor.pane->InsFile(longPath);
    const int longWidth = list->columnWidth(2);
    // The path column is at least one pixel wider than the path text.
    QVERIFY(longWidth >= metrics.horizontalAdvance(longPath) + 1);
    for (int column = 0; column < 3; ++column)
        QVERIFY(list->columnWidth(column) >= metrics.horizontalAdvance(list->topLevelItem(0)->text(column)));

    editor.pane->InsFile(shortPath);
    // Narrower again: each column fits the row added last, also the last column.
    QVERIFY(list->columnWidth(2) < longWidth);
    QVERIFY(list->columnWidth(2) >= metrics.horizontalAdvance(shortPath) + 1);
    QVERIFY(list->columnWidth(2) < metrics.horizontalAdvance(shortPath) + 40);
    // The name column shrinks to fit "b.txt" instead of staying wide enough for "documento.pdf".
    QVERIFY(list->columnWidth(0) < metrics.horizontalAdvance(QStringLiteral("documento.pdf")) + 16);
}

void tst_frmAllegati::onlyRegularFilesAreAdded_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing") << "nothing.txt";
    QTest::newRow("folder") << "folder";
    QTest::newRow("fifo") << "fifo";
    QTest::newRow("device") << "/dev/null";
    // This file really exists, written below, yet a path with CRLF in it is still refused.
    QTest::newRow("line break in the path") << "a\r\nb.txt";
    QTest::newRow("empty path") << "";
}

void tst_frmAllegati::onlyRegularFilesAreAdded()
{
    QFETCH(QString, name);
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("folder")));
    const QString fifo = m_dir.filePath(QStringLiteral("fifo"));
    // The temporary directory is shared across rows, so the FIFO is made only on the first row.
    if (!QFile::exists(fifo))
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    file(QStringLiteral("a\r\nb.txt"), 3);
    Editor editor;
    // Absolute names and the empty name are used as they stand; all others are placed in the
    // temporary directory.
    const QString path = name.isEmpty() || name.startsWith(u'/') ? name : m_dir.filePath(name);
    try {
        editor.pane->InsFile(path);
        QFAIL("the file was taken");
    } catch (const Failure& failure) {
        // Each refused path raises failure 53 and leaves the list without rows.
        QCOMPARE(failure.number(), 53);
    }
    QCOMPARE(editor.pane->LIST->topLevelItemCount(), 0);
}

void tst_frmAllegati::releaseDrivesTheCommands()
{
    Editor editor;
    DockTool* del = editor.tool("cmdAllegatiDel");
    QMenu* popup = editor.tool("popAllegati")->menu();

    // Right button over the empty list: delete disabled, the popup opens.
    editor.release(Qt::RightButton);
    QVERIFY(!del->isEnabled());
    QTRY_VERIFY(popup->isVisible());
    popup->hide();

    // Left button over a list with rows: delete enabled, no popup.
    editor.pane->InsFile(file(QStringLiteral("c.txt"), 2));
    editor.release(Qt::LeftButton);
    QVERIFY(del->isEnabled());
    // A popup that opens later would have time to show before its absence is checked.
    QTest::qWait(50);
    QVERIFY(!popup->isVisible());

    // After clearing, a release disables delete again: its state follows whether the list has rows
    // at the time of the release.
    editor.pane->IniList();
    editor.release(Qt::LeftButton);
    QVERIFY(!del->isEnabled());
}

void tst_frmAllegati::hoverShowsTheHelpText()
{
    Editor editor;
    DockTool* help = editor.tool("stcHelp");
    QCOMPARE(help->text(), QStringLiteral("Pronto..."));
    QWidget* viewport = editor.pane->LIST->viewport();
    QTest::mouseMove(viewport, viewport->rect().center());
    // Retries until the status text changes, so the pane need not update it at once.
    QTRY_COMPARE(help->text(), QStringLiteral("Allegati"));
}

QTEST_MAIN(tst_frmAllegati)
#include "tst_frmAllegati.moc"
