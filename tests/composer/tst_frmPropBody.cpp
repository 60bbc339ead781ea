/*
 * Tests the page-properties dialog frmPropBody against a real design view (HtmlEdit) and source
 * view (CodeEdit). Each test builds an Editor, which fetches the dialog from WindowRegistry and
 * passes it both views. It then loads HTML, waiting for DocumentComplete, and calls PrendiValori
 * to fill the property grid from the BODY tag. The tests change grid items through set, click
 * Salva or Annulla, and check the BODY tag, the source text, the bodyChanged signal and whether
 * the dialog stays visible. cleanup closes every registered window after each test.
 */
#include "CodeEdit.h"
#include "HtmlEdit.h"
#include "PropertiesList.h"
#include "ScriptedUi.h"
#include "WindowRegistry.h"
#include "frmPropBody.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {
// 0xFFFFFF reads the same in either byte order, so it matches whichever colour layout the grid
// uses; other colours in these tests are byte-swapped against their HTML form.
constexpr qint32 kWhite = 0xFFFFFF;

// The editor's design and source views, the dialog working on them.
struct Editor {
    // Members are built in declaration order, so design and source already exist when dialog is
    // fetched and given their addresses; the views die with the Editor.
    Editor() : dialog(WindowRegistry::get<frmPropBody>())
    {
        dialog->setViews(&design, &source);
        design.resize(500, 300);
        design.show();
    }
    void load(const QString& html)
    {
        // The spy is made before setDocumentHTML so a completion signalled during the call is
        // still counted; the wait fails the test after 10 seconds.
        QSignalSpy complete(&design, &HtmlEdit::DocumentComplete);
        design.setDocumentHTML(html);
        QVERIFY(complete.wait(10000));
    }
    // Lookups go by item key, not caption, e.g. "Immaginedisfondo" rather than "Immagine di
    // sfondo".
    QVariant value(const char* key) const { return dialog->prp->Item(QLatin1String(key))->value(); }
    void set(const char* key, const QVariant& value) { dialog->prp->Item(QLatin1String(key))->setValue(value); }
    // The BODY tag of the design view's document, lower case.
    QString bodyTag()
    {
        // Lower-casing lets "<BODY" match and makes attribute names compare in lower case.
        const QString html = design.DocumentHTML().toLower();
        const qsizetype start = html.indexOf(QStringLiteral("<body"));
        // Takes from "<body" up to and including the first ">" after it, e.g. "<html><body
        // a=\"1\"><p>" gives "<body a=\"1\">".
        return html.mid(start, html.indexOf(u'>', start) - start + 1);
    }

    HtmlEdit design;
    CodeEdit source;
    frmPropBody* dialog;
};
}

class tst_frmPropBody : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { WindowRegistry::closeAll(); }
    void designedItems();
    void takesTheDocumentsValues_data();
    void takesTheDocumentsValues();
    void okWritesTheGridAndReloads();
    void okWithoutMarginsWritesWhatTheGridHolds();
    void cancelLeavesTheDocument();
    void failingOkKeepsTheDialogOpen();
    void closeBoxIsRefused();
};

// Checks the dialog as designed, before any document: title, size, the grid's items in order, the
// default Testo colour, item kinds and button texts. Keys drop the spaces that captions keep,
// except "Margini pagina", whose key keeps its space.
void tst_frmPropBody::designedItems()
{
    frmPropBody* dialog = WindowRegistry::get<frmPropBody>();
    QCOMPARE(dialog->windowTitle(), QStringLiteral(" Proprietà"));
    QCOMPARE(dialog->size(), QSize(303, 388));
    QStringList keys, captions;
    for (const PropertyItem* item : dialog->prp->items()) {
        keys << item->key();
        captions << item->caption();
    }
    QCOMPARE(keys, (QStringList{"Margini pagina", "Sinistra", "Superiore", "Larghezza", "Altezza", "Colori", "Sfondo",
                                "Testo", "Link", "LinkAttivi", "LinkVisitati", "Immagini", "Immaginedisfondo"}));
    QCOMPARE(captions, (QStringList{"Margini pagina", "Sinistra", "Superiore", "Larghezza", "Altezza", "Colori",
                                    "Sfondo", "Testo", "Link", "Link Attivi", "Link Visitati", "Immagini",
                                    "Immagine di sfondo"}));
    QCOMPARE(dialog->prp->Item(QStringLiteral("Testo"))->value().toInt(), kWhite);
    QCOMPARE(dialog->prp->Item(QStringLiteral("Sinistra"))->kind(), PropertyItem::Kind::Number);
    QCOMPARE(dialog->prp->Item(QStringLiteral("Immaginedisfondo"))->kind(), PropertyItem::Kind::File);
    QCOMPARE(dialog->cdmSalva->text(), QStringLiteral("Salva"));
    QCOMPARE(dialog->cmdAnnulla->text(), QStringLiteral("Annulla"));
    QCOMPARE(dialog->lbl->text(), QStringLiteral("Proprietà Pagina"));
    QVERIFY(!dialog->isVisible());
}

// Each row gives a document and the margin, colour and image values the grid should read from it
// after PrendiValori.
void tst_frmPropBody::takesTheDocumentsValues_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QVariantList>("margins");
    QTest::addColumn<QVariantList>("colours");
    QTest::addColumn<QVariant>("image");
    // Four null variants: a body without margin attributes leaves every margin item null, not zero
    // or empty text.
    const QVariantList noMargins = {QVariant(), QVariant(), QVariant(), QVariant()};
    // Colours the document does not set read as the view's defaults.
    const QVariantList defaults = {kWhite, 0, 0xFF0000, 0x0000FF, 0x800080};
    QTest::newRow("bare body") << "<html><body><p>x</p></body></html>" << noMargins << defaults << QVariant();
    // Mixed-case names such as LEFTMARGIN still count, margins stay as the attribute strings
    // ("-2.5" verbatim), and colours come back byte-swapped: "#000080" reads as 0x800000 and
    // "#112233" as 0x332211.
    QTest::newRow("everything set")
        << "<html><body LEFTMARGIN=\"10\" topmargin=\"5\" marginwidth=\"7\" marginheight=\"-2.5\" bgcolor=\"#000080\" "
           "text=\"#00ff00\" link=\"#112233\" alink=\"#445566\" vlink=\"#778899\" background=\"/img/sfondo.png\">"
           "<p>x</p></body></html>"
        << QVariantList{"10", "5", "7", "-2.5"} << QVariantList{0x800000, 0x00FF00, 0x332211, 0x665544, 0x998877}
        << QVariant(QStringLiteral("/img/sfondo.png"));
}

void tst_frmPropBody::takesTheDocumentsValues()
{
    QFETCH(QString, html);
    QFETCH(QVariantList, margins);
    QFETCH(QVariantList, colours);
    QFETCH(QVariant, image);
    Editor editor;
    // The bare-body row then expects null here, so PrendiValori must overwrite an earlier value
    // rather than keep it.
    editor.set("Sinistra", QStringLiteral("99")); // a value left from an earlier showing
    editor.load(html);
    editor.dialog->PrendiValori();
    const char* marginKeys[] = {"Sinistra", "Superiore", "Larghezza", "Altezza"};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(editor.value(marginKeys[i]), margins.at(i));
    const char* colourKeys[] = {"Sfondo", "Testo", "Link", "LinkAttivi", "LinkVisitati"};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(editor.value(colourKeys[i]).toInt(), colours.at(i).toInt());
    QCOMPARE(editor.value("Immaginedisfondo"), image);
}

// Starts from leftmargin 3 and topmargin 4, changes some items and saves. The dialog must hide,
// emit bodyChanged once and make the design view reload.
void tst_frmPropBody::okWritesTheGridAndReloads()
{
    Editor editor;
    editor.load(QStringLiteral("<html><body leftmargin=\"3\" topmargin=\"4\"><p>testo</p></body></html>"));
    editor.dialog->PrendiValori();
    editor.set("Sinistra", QStringLiteral("12"));
    editor.set("Larghezza", QStringLiteral("0"));
    editor.set("Altezza", QStringLiteral("1.5"));
    // Byte-swapped layout: 0xFF0000 is written as "#0000ff".
    editor.set("Testo", 0xFF0000); // pure blue
    editor.set("Sfondo", 0x00FFFF); // yellow
    editor.set("Immaginedisfondo", QStringLiteral("file:///srv/immagini/sfondo.png"));
    QSignalSpy changed(editor.dialog, &frmPropBody::bodyChanged);
    // Made after load, so this spy counts only the reload that Salva causes.
    QSignalSpy reloaded(&editor.design, &HtmlEdit::DocumentComplete);
    editor.dialog->show();
    QTest::mouseClick(editor.dialog->cdmSalva, Qt::LeftButton);
    QVERIFY(!editor.dialog->isVisible());
    QCOMPARE(changed.size(), 1);
    QVERIFY(reloaded.wait(10000));

    const QString tag = editor.bodyTag();
    for (const QString& part : {QStringLiteral("leftmargin=\"12\""), QStringLiteral("topmargin=\"4\""),
                                QStringLiteral("marginwidth=\"0\""), QStringLiteral("marginheight=\"1.5\""),
                                QStringLiteral("text=\"#0000ff\""), QStringLiteral("bgcolor=\"#ffff00\""),
                                QStringLiteral("link=\"#0000ff\""), QStringLiteral("alink=\"#ff0000\""),
                                QStringLiteral("vlink=\"#800080\""),
                                QStringLiteral("background=\"/srv/immagini/sfondo.png\"")})
        QVERIFY2(tag.contains(part), qPrintable(tag + QStringLiteral(" lacks ") + part));
    // The source view holds the document the design view was reloaded from.
    QVERIFY(editor.source.text().toLower().contains(QStringLiteral("leftmargin=\"12\"")));
    // The paragraph text survives the rewrite of the BODY tag.
    QVERIFY(editor.source.text().contains(QStringLiteral("testo")));
}

// A body without margins reads as null margins, and saving writes each of them as an empty
// attribute; the tag is read straight after the click, with no wait for DocumentComplete.
void tst_frmPropBody::okWithoutMarginsWritesWhatTheGridHolds()
{
    Editor editor;
    editor.load(QStringLiteral("<html><body><p>x</p></body></html>"));
    editor.dialog->PrendiValori();
    QTest::mouseClick(editor.dialog->cdmSalva, Qt::LeftButton);
    const QString tag = editor.bodyTag();
    for (const char* attribute : {"leftmargin=\"\"", "topmargin=\"\"", "marginwidth=\"\"", "marginheight=\"\""})
        QVERIFY2(tag.contains(QLatin1String(attribute)), qPrintable(tag));
}

void tst_frmPropBody::cancelLeavesTheDocument()
{
    Editor editor;
    editor.load(QStringLiteral("<html><body leftmargin=\"3\"><p>x</p></body></html>"));
    const QString before = editor.design.DocumentHTML();
    // A marker text, not the document, so any write to the source view would show.
    editor.source.setText(QStringLiteral("sorgente"));
    editor.dialog->PrendiValori();
    editor.set("Sinistra", QStringLiteral("40"));
    editor.set("Testo", 0xFF0000);
    QSignalSpy changed(editor.dialog, &frmPropBody::bodyChanged);
    editor.dialog->show();
    // Annulla must hide the dialog without emitting bodyChanged, leaving both the design HTML and
    // the marker text as they were.
    QTest::mouseClick(editor.dialog->cmdAnnulla, Qt::LeftButton);
    QVERIFY(!editor.dialog->isVisible());
    QCOMPARE(changed.size(), 0);
    QCOMPARE(editor.design.DocumentHTML(), before);
    QCOMPARE(editor.source.text(), QStringLiteral("sorgente"));
}

void tst_frmPropBody::failingOkKeepsTheDialogOpen()
{
    Editor editor;
    editor.load(QStringLiteral("<html><body><p>x</p></body></html>"));
    editor.dialog->PrendiValori();
    // A null Link value makes Salva leave the dialog visible and emit nothing.
    editor.set("Link", QVariant()); // a colour that is no number stops the OK
    QSignalSpy changed(editor.dialog, &frmPropBody::bodyChanged);
    editor.dialog->show();
    QTest::mouseClick(editor.dialog->cdmSalva, Qt::LeftButton);
    QVERIFY(editor.dialog->isVisible());
    QCOMPARE(changed.size(), 0);
    // Hidden by hand, since the dialog stayed open.
    editor.dialog->hide();
}

void tst_frmPropBody::closeBoxIsRefused()
{
    frmPropBody* dialog = WindowRegistry::get<frmPropBody>();
    dialog->show();
    // close() returns false because the close is refused; Escape is refused too, so the test hides
    // the dialog itself.
    QVERIFY(!dialog->close());
    QVERIFY(dialog->isVisible());
    QTest::keyClick(dialog, Qt::Key_Escape);
    QVERIFY(dialog->isVisible());
    dialog->hide();
}

QTEST_MAIN(tst_frmPropBody)
#include "tst_frmPropBody.moc"
