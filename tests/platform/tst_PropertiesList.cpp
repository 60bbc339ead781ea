/*
 * Drives a PropertiesList widget through its own calls, through name-based Dispatch calls and
 * through simulated keys, then checks the tree rows, the stored values and the shown texts. Every
 * test builds a fresh Grid, which fills the list with two headers and one item of each kind, shows
 * it and waits until it is exposed, so the tree has real rows and editors can open. Values are set
 * either with setValue or by typing into the line edit the tree opens in its viewport, which is
 * committed with Return followed by an event pass.
 */
#include "Dispatch.h"
#include "Failure.h"
#include "PropertiesList.h"
#include "ScriptedUi.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

using Kind = PropertyItem::Kind;

namespace {
// A grid shaped like the program's: two groups, each kind once.
struct Grid {
    Grid()
    {
        list.resize(300, 400);
        list.addHeader(QStringLiteral("Dati"), QStringLiteral("Dati"), QStringLiteral("Gruppo dei dati"));
        // Each item belongs to the header added last before it. The fourth argument is the
        // description text, which descriptionFollowsTheCurrentItem looks for on the Email item.
        list.addItem(QStringLiteral("Spedire"), QStringLiteral("Spedire"), Kind::Boolean, QStringLiteral("Invio"));
        list.addItem(QStringLiteral("Email"), QStringLiteral("Email"), Kind::Text, QStringLiteral("Indirizzo"));
        list.addItem(QStringLiteral("Sinistra"), QStringLiteral("Sinistra"), Kind::Number, QString());
        list.addHeader(QStringLiteral("Altro"), QStringLiteral("Altro"), QStringLiteral("Altri dati"));
        list.addItem(QStringLiteral("Sfondo"), QStringLiteral("Sfondo"), Kind::Colour, QString());
        list.addItem(QStringLiteral("Immagine"), QStringLiteral("Immagine"), Kind::File, QString());
        list.show();
        // If the wait fails, QVERIFY records the failure and leaves the constructor early, after
        // the items are already in place.
        QVERIFY(QTest::qWaitForWindowExposed(&list));
    }
    // Opens the value editor of an item, types the text and commits it with Enter.
    QLineEdit* type(const QString& key, const QString& text)
    {
        // edit opens the row's value editor, which is then looked up as the line edit inside the
        // tree's viewport. findChild returns the first match, so only one open editor is expected.
        list.edit(list.Item(key));
        auto* editor = list.tree()->viewport()->findChild<QLineEdit*>();
        // A null return lets callers fail with QVERIFY when no editor opened, instead of typing
        // into nothing.
        if (!editor)
            return nullptr;
        // Selecting everything first makes the typed text replace the previous value rather than
        // add to it.
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the view commits the editor's text after the key
        return editor;
    }
    PropertiesList list;
};
}

class tst_PropertiesList : public QObject {
    Q_OBJECT
private slots:
    void itemsStandUnderTheirHeadersInOrder();
    void keysIgnoreCase();
    void missingKeyIsAFailure();
    void languagePathsReachTheCaption();
    void values_data();
    void values();
    void booleanIsACheckBox();
    void typedValues_data();
    void typedValues();
    void fileItemBrowses();
    void keysOnARowEditItsValue_data();
    void keysOnARowEditItsValue();
    void descriptionFollowsTheCurrentItem();
};

void tst_PropertiesList::itemsStandUnderTheirHeadersInOrder()
{
    Grid g;
    QTreeWidget* tree = g.list.tree();
    QCOMPARE(tree->topLevelItemCount(), 2);
    // Three items follow the first header and two follow the second. child(1) of the second header
    // is the second item added under it.
    QCOMPARE(tree->topLevelItem(0)->childCount(), 3);
    QCOMPARE(tree->topLevelItem(1)->child(1)->text(0), QStringLiteral("Immagine"));
    QStringList keys;
    for (const PropertyItem* item : g.list.items())
        keys << item->key();
    // items() lists headers and items together in the order they were added.
    QCOMPARE(keys, (QStringList{"Dati", "Spedire", "Email", "Sinistra", "Altro", "Sfondo", "Immagine"}));
}

void tst_PropertiesList::keysIgnoreCase()
{
    Grid g;
    // A lookup in a different letter case returns the very same item pointer.
    QCOMPARE(g.list.Item(QStringLiteral("altro")), g.list.Item(QStringLiteral("Altro")));
    QCOMPARE(g.list.Item(QStringLiteral("EMAIL"))->caption(), QStringLiteral("Email"));
}

void tst_PropertiesList::missingKeyIsAFailure()
{
    Grid g;
    // find returns null for an unknown key, whereas Item throws a Failure carrying a number.
    QVERIFY(!g.list.find(QStringLiteral("Nessuno")));
    try {
        g.list.Item(QStringLiteral("Nessuno"));
        QFAIL("no failure");
    } catch (const Failure& failure) {
        QCOMPARE(failure.number(), 5);
    }
}

void tst_PropertiesList::languagePathsReachTheCaption()
{
    Grid g;
    // The lookup goes through Dispatch by method name with a lower-case key, and the pointer comes
    // back inside a QVariant.
    auto* item = Dispatch::call(&g.list, QStringLiteral("Item"), {QStringLiteral("altro")}).value<PropertyItem*>();
    QVERIFY(item);
    // Setting Caption by name also changes the header's text in column 0 of the tree.
    Dispatch::set(item, QStringLiteral("Caption"), QStringLiteral("Other"));
    QCOMPARE(g.list.tree()->topLevelItem(1)->text(0), QStringLiteral("Other"));
}

void tst_PropertiesList::values_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");
    // value is what setValue gets, stored is what value() must then hold (an invalid QVariant
    // means no value), and shown is the text valueText() gives.
    QTest::newRow("text") << "Email" << QVariant("a@b.it") << QVariant("a@b.it") << "a@b.it";
    QTest::newRow("empty text") << "Email" << QVariant(QString("")) << QVariant(QString("")) << "";
    QTest::newRow("text without value") << "Email" << QVariant() << QVariant() << "";
    QTest::newRow("boolean") << "Spedire" << QVariant(true) << QVariant(true) << "True";
    // A Boolean item turns the text "False" into the bool false.
    QTest::newRow("boolean as text") << "Spedire" << QVariant("False") << QVariant(false) << "False";
    QTest::newRow("boolean without value") << "Spedire" << QVariant() << QVariant() << "";
    QTest::newRow("colour") << "Sfondo" << QVariant(0xFF0000) << QVariant(0xFF0000) << "#0000FF";
    QTest::newRow("number") << "Sinistra" << QVariant("-1.5") << QVariant("-1.5") << "-1.5";
}

void tst_PropertiesList::values()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    Grid g;
    PropertyItem* item = g.list.Item(key);
    // The first call sets the opposite of the expected state, so the second setValue must really
    // replace it. For example, in "text without value" Email first holds "True" and must end with
    // no value.
    item->setValue(stored.isValid() ? QVariant() : QVariant(QStringLiteral("True"))); // to be overwritten
    item->setValue(value);
    QCOMPARE(item->value().isValid(), stored.isValid());
    if (stored.isValid())
        QCOMPARE(item->value().toString(), stored.toString());
    QCOMPARE(item->valueText(), shown);
    // After the refresh, column 1 of the row must show the same text. Boolean rows are skipped
    // because their column holds a check state instead.
    g.list.Refresh(true, true);
    if (item->kind() != Kind::Boolean)
        QCOMPARE(item->row()->text(1), shown);
}

void tst_PropertiesList::booleanIsACheckBox()
{
    Grid g;
    PropertyItem* send = g.list.Item(QStringLiteral("Spedire"));
    send->setValue(true);
    QCOMPARE(send->row()->checkState(1), Qt::Checked);
    // Changing only the tree item's check state updates the item's value and text, so the list
    // follows edits made on its rows.
    send->row()->setCheckState(1, Qt::Unchecked); // as a click on the box does
    QCOMPARE(send->value(), QVariant(false));
    QCOMPARE(send->valueText(), QStringLiteral("False"));
    // Text that is not a Boolean throws a Failure and leaves the earlier value in place.
    QVERIFY_THROWS_EXCEPTION(Failure, send->setValue(QStringLiteral("forse")));
    QCOMPARE(send->value(), QVariant(false));
}

void tst_PropertiesList::typedValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("text keeps every character") << "Email" << "dell'orto@x.it" << "dell'orto@x.it";
    // Characters outside the allowed ones are dropped, so "-1a2.5" becomes "-12.5".
    QTest::newRow("number takes digits, minus and point only") << "Sinistra" << "-1a2.5" << "-12.5";
    QTest::newRow("colour takes six hex digits") << "Sfondo" << "#00ff00" << "#00FF00";
    // "#12" is too short to be a colour, so Sfondo keeps the value set before typing.
    QTest::newRow("colour with a short text keeps its value") << "Sfondo" << "#12" << "#FFFFFF";
}

void tst_PropertiesList::typedValues()
{
    QFETCH(QString, key);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    Grid g;
    // Every row starts with this colour, which gives the short-colour row a known value to keep.
    g.list.Item(QStringLiteral("Sfondo"))->setValue(0xFFFFFF);
    QVERIFY(g.type(key, typed));
    QCOMPARE(g.list.Item(key)->valueText(), shown);
}

void tst_PropertiesList::fileItemBrowses()
{
    Grid g;
    ScriptedUi ui;
    // ScriptedUi answers the file dialog with the queued name and records each dialog, as the
    // checks on fileDialogs and on the value below show.
    ui.fileNames << QStringLiteral("/tmp/sfondo.png");
    g.list.edit(g.list.Item(QStringLiteral("Immagine")));
    auto* editor = g.list.tree()->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    QVERIFY(!editor->actions().isEmpty());
    // The editor's first action opens the file dialog. The chosen name lands in the editor, and
    // Return commits it.
    editor->actions().constFirst()->trigger();
    QCOMPARE(ui.fileDialogs.size(), 1);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(g.list.Item(QStringLiteral("Immagine"))->value().toString(), QStringLiteral("/tmp/sfondo.png"));
}

void tst_PropertiesList::keysOnARowEditItsValue_data()
{
    QTest::addColumn<QString>("start");   // the row selected first
    QTest::addColumn<QList<int>>("keys"); // pressed before typing
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("send");
    // The keys are pressed first, then the text goes in one key per character. email and send are
    // what Email and Spedire must hold after the final Return.
    QTest::newRow("typing") << "Email" << QList<int>{} << "nuovo@x.it" << "nuovo@x.it" << false;
    QTest::newRow("Return, then typing") << "Email" << QList<int>{Qt::Key_Return} << "nuovo@x.it" << "nuovo@x.it"
                                         << false;
    // From Spedire, Down moves to the next row, Email, so the typing edits Email.
    QTest::newRow("Down, then typing") << "Spedire" << QList<int>{Qt::Key_Down} << "nuovo@x.it" << "nuovo@x.it"
                                       << false;
    // From the header Dati, two presses of Down pass Spedire and reach Email.
    QTest::newRow("from the header") << "Dati" << QList<int>{Qt::Key_Down, Qt::Key_Down} << "n" << "n" << false;
    QTest::newRow("F2, then typing") << "Email" << QList<int>{Qt::Key_F2} << "nuovo@x.it" << "nuovo@x.it" << false;
    // Space ticks the Boolean row. Nothing is typed, so Email keeps its old value.
    QTest::newRow("space ticks a Boolean") << "Spedire" << QList<int>{Qt::Key_Space} << "" << "vecchio@x.it" << true;
    QTest::newRow("typing on a header edits nothing") << "Dati" << QList<int>{} << "E" << "vecchio@x.it" << false;
}

// The keyboard alone, as in any property grid: typing on a selected row (reached
// with Down, or after Return) edits its value, and Return commits it.
void tst_PropertiesList::keysOnARowEditItsValue()
{
    QFETCH(QString, start);
    QFETCH(QList<int>, keys);
    QFETCH(QString, typed);
    QFETCH(QString, email);
    QFETCH(bool, send);
    Grid g;
    // These known starting values let each row show whether Email or Spedire changed.
    g.list.Item(QStringLiteral("Email"))->setValue(QStringLiteral("vecchio@x.it"));
    g.list.Item(QStringLiteral("Spedire"))->setValue(false);
    // Key clicks reach the focus widget only in the active window, so the test waits for
    // activation before sending any.
    QApplication::setActiveWindow(&g.list);
    QVERIFY(QTest::qWaitForWindowActive(&g.list));
    g.list.tree()->setFocus();
    g.list.tree()->setCurrentItem(g.list.Item(start)->row());
    // Each key goes where the keyboard focus is, as the user's would.
    const auto focus = [&] { return QApplication::focusWidget() ? QApplication::focusWidget() : g.list.tree(); };
    for (int key : keys)
        QTest::keyClick(focus(), Qt::Key(key));
    for (QChar c : typed)
        QTest::keyClick(focus(), c.toLatin1());
    QTest::keyClick(focus(), Qt::Key_Return);
    QCoreApplication::processEvents(); // the view commits the editor's text after the key
    QCOMPARE(g.list.Item(QStringLiteral("Email"))->valueText(), email);
    QCOMPARE(g.list.Item(QStringLiteral("Spedire"))->value(), QVariant(send));
    // The captions are never edited.
    QCOMPARE(g.list.Item(QStringLiteral("Email"))->caption(), QStringLiteral("Email"));
    QCOMPARE(g.list.tree()->topLevelItem(0)->text(0), QStringLiteral("Dati"));
}

void tst_PropertiesList::descriptionFollowsTheCurrentItem()
{
    Grid g;
    g.list.tree()->setCurrentItem(g.list.Item(QStringLiteral("Email"))->row());
    // The description label is found by its object name among the list's children.
    auto* help = g.list.findChild<QLabel*>(QStringLiteral("description"));
    QVERIFY(help);
    QVERIFY(help->text().contains(QStringLiteral("Indirizzo")));
}

QTEST_MAIN(tst_PropertiesList)
#include "tst_PropertiesList.moc"
