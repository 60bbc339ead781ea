/*
 * Checks bLANG::ApplyLanguage and bLANG::SelectLanguage against language files written into a
 * TestHome folder. Results are read through a list-backed LanguageMenu, the bVAR named texts and,
 * for selection, the ScriptedUi message log. Each test writes LANG.lng (declarations, section
 * headers and entries) and, optionally, LANGz.lng (the chosen name), then runs ApplyLanguage. It
 * compares the stored text, the menu entries, the current index and the language count. init
 * rebuilds the menu and resets the bLANG and bVAR globals before every test, so no row sees
 * another row's state. The selection tests need ApplyLanguage first, because they pick from the
 * list it built.
 */
#include "LanguageMenu.h"
#include "ScriptedUi.h"
#include "TestHome.h"
#include "bLANG.h"
#include "bVAR.h"

#include <QFileInfo>
#include <QtTest>

namespace {
// Sentinel that init puts into bVAR::Attenzione; a row expecting it proves the loader never
// assigned that member, which an empty expected text could not show.
const QString kUntouched = QStringLiteral("(untouched)");

// The main window's language menu as a plain list.
class ListMenu : public LanguageMenu {
public:
    // Receives what the loader appends, in order; clear() empties it, which rules() checks by
    // seeding a stale entry first.
    QStringList entries;
    // Set by a test to the text the user chose, before SelectLanguage reads it through pickedText.
    QString picked;
    // Starts as &Lingua so a test can tell whether setMenuCaption ran at all; only the row without
    // a language file expects it unchanged.
    QString caption = QStringLiteral("&Lingua");

    void clear() override { entries.clear(); }
    void append(const QString& text) override { entries.append(text); }
    QString pickedText() const override { return picked; }
    void setMenuCaption(const QString& text) override { caption = text; }
};

// Joins with CRLF and adds a final CRLF, so every line, the last included, is terminated; e.g.
// {"a","b"} gives "a\r\nb\r\n" as UTF-8.
QByteArray lines(const QStringList& list)
{
    return (list.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

// Three languages, the second one chosen, unless a row says otherwise.
const QStringList kThree = {"[<LNG1>]IT", "[<LNG2>]EN", "[<LNG3>]DE"};
// Section header under which entries set bVAR members; rows vary its case, its tail and its tag to
// show how strictly it is matched.
const QString kSection = QStringLiteral("[<MDLO>]->bVAR");

// Builds one entry line: the member after [<NOME>], then the texts for languages 1 to 3, each
// ended by the next tag, with [<LNG4>] closing the third; e.g. ("Attenzione","uno","due","tre")
// gives [<NOME>]Attenzione[<LNG1>]uno[<LNG2>]due[<LNG3>]tre[<LNG4>].
QString entry(const QString& member, const QString& one, const QString& two, const QString& three)
{
    return QStringLiteral("[<NOME>]%1[<LNG1>]%2[<LNG2>]%3[<LNG3>]%4[<LNG4>]").arg(member, one, two, three);
}
}

// Fixture whose one ListMenu is handed to bLANG by address in init and rebuilt for every test.
class tst_LanguageLoader : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rules_data();
    void rules();
    void menuTakesTheNamedTextLingua_data();
    void menuTakesTheNamedTextLingua();
    void pickingTheCurrentLanguageDoesNothing();
    void pickingAnotherLanguageStoresIt();
    void failedStoreIsShown();
    void readerTimeGrowsLinearlyWithTheLanguages();

private:
    // Registered with bLANG by address, so it must outlive every bLANG call; cleanup removes the
    // registration.
    ListMenu m_menu;
};

void tst_LanguageLoader::init()
{
    // Assigning a fresh object resets entries, picked and caption together, caption back to
    // &Lingua.
    m_menu = ListMenu();
    bLANG::setMenu(&m_menu);
    // These globals persist between test functions and rows, so each is reset here rather than
    // relying on the loader to do it.
    bLANG::CurrentLanguage = 0;
    bLANG::LanguageCount = 0;
    bVAR::Attenzione = kUntouched;
    bVAR::Lingua.clear();
    bVAR::ChangeLang01.clear();
}

void tst_LanguageLoader::cleanup()
{
    // Unregisters the menu so no later bLANG call reaches this fixture's member.
    bLANG::setMenu(nullptr);
}

void tst_LanguageLoader::rules_data()
{
    QTest::addColumn<QStringList>("file");  // LANG.lng; empty: no file
    QTest::addColumn<QByteArray>("choice"); // LANGz.lng; "-": no file
    QTest::addColumn<QString>("attenzione");
    QTest::addColumn<QStringList>("entries");
    // current is the 1-based index expected in CurrentLanguage, 0 when nothing was declared.
    QTest::addColumn<int>("current");

    // Expected menu lists: the current language is shown as ">> name <<", the others bare.
    const QStringList marked = {"IT", ">> EN <<", "DE"};
    const QStringList first = {">> IT <<", "EN", "DE"};
    const QString good = entry("Attenzione", "uno", "due", "tre");

    // Base case: the choice names EN, declared second, so the entry's second text, due, is stored
    // and index 2 becomes current.
    QTest::newRow("the chosen language's text") << kThree + QStringList{kSection, good} << QByteArray("EN\r\n") << "due" << marked << 2;
    // The text is taken verbatim between its tags: blanks are not trimmed and an empty slot gives
    // an empty text.
    QTest::newRow("blanks kept") << kThree + QStringList{kSection, entry("Attenzione", "a", "  due ", "c")}
                                 << QByteArray("EN") << "  due " << marked << 2;
    QTest::newRow("empty text") << kThree + QStringList{kSection, entry("Attenzione", "a", "", "c")}
                                << QByteArray("EN") << "" << marked << 2;
    // A bar is not a separator: in another language's slot it changes nothing, and in the chosen
    // slot it stays in the text.
    QTest::newRow("bar in another text") << kThree + QStringList{kSection, entry("Attenzione", "u|n|o", "due", "tre")}
                                         << QByteArray("EN") << "due" << marked << 2;
    QTest::newRow("bar in its own text") << kThree + QStringList{kSection, entry("Attenzione", "uno", "d|ue", "tre")}
                                         << QByteArray("EN") << "d|ue" << marked << 2;
    // Entries are applied in file order, so a repeated member ends with the later text, 2.
    QTest::newRow("later text stands") << kThree + QStringList{kSection, good, entry("Attenzione", "1", "2", "3")}
                                       << QByteArray("EN") << "2" << marked << 2;
    // Member and section names match exactly and case-sensitively; any mismatch, a trailing blank
    // included, leaves the sentinel.
    QTest::newRow("member in other case") << kThree + QStringList{kSection, entry("attenzione", "a", "b", "c")}
                                          << QByteArray("EN") << kUntouched << marked << 2;
    QTest::newRow("section in other case") << kThree + QStringList{"[<MDLO>]->bvar", good}
                                           << QByteArray("EN") << kUntouched << marked << 2;
    QTest::newRow("section with a trailing blank") << kThree + QStringList{"[<MDLO>]->bVAR ", good}
                                                   << QByteArray("EN") << kUntouched << marked << 2;
    // The header is read as a bracketed tag, two characters that are not checked, then the name,
    // so [<FORM>]xy works like [<MDLO>]->.
    QTest::newRow("any two characters after the section tag")
        << kThree + QStringList{"[<FORM>]xybVAR", good} << QByteArray("EN") << "due" << marked << 2;
    // An entry before any section header belongs to no member set and is dropped.
    QTest::newRow("entry before the first section") << kThree + QStringList{good, "[<MDLO>]->bVAR"}
                                                    << QByteArray("EN") << kUntouched << marked << 2;
    // Lines starting with ;, empty lines and lines not of the tag form are skipped while the
    // declarations around them still count.
    QTest::newRow("comments and short lines pass")
        << QStringList{"; comment", "[<LNG1>]IT", "[ note ]", "[<LNG2", "", "[<LNG2>]EN", "[<LNG3>]DE", kSection, good}
        << QByteArray("EN") << "due" << marked << 2;
    // The leading tag only has to be bracketed; the [<NOME>] after it still opens the entry.
    QTest::newRow("any bracketed tag opens an entry")
        << kThree + QStringList{kSection, "[<XXXX>]" + good} << QByteArray("EN") << "due" << marked << 2;
    // Each malformed entry is skipped without undoing the earlier good one: no [<NOME>] tag, no
    // closing [<LNG4>], or tags out of ascending order.
    QTest::newRow("entry without its member tag is skipped")
        << kThree + QStringList{kSection, good, "[<XXXX>]Attenzione[<LNG1>]a[<LNG2>]b[<LNG3>]c[<LNG4>]"}
        << QByteArray("EN") << "due" << marked << 2;
    QTest::newRow("entry without its closing tag is skipped")
        << kThree + QStringList{kSection, good, "[<NOME>]Attenzione[<LNG1>]a[<LNG2>]b[<LNG3>]c"}
        << QByteArray("EN") << "due" << marked << 2;
    QTest::newRow("entry with tags out of order is skipped")
        << kThree + QStringList{kSection, good, "[<NOME>]Attenzione[<LNG1>]a[<LNG3>]b[<LNG2>]c[<LNG4>]"}
        << QByteArray("EN") << "due" << marked << 2;
    // Declarations are gathered over the whole file, so EN declared after the entry still selects
    // its second text.
    QTest::newRow("declarations count wherever they stand")
        << QStringList{"[<LNG1>]IT", kSection, entry("Attenzione", "a", "due", "c"), "[<LNG2>]EN", "[<LNG3>]DE"}
        << QByteArray("EN") << "due" << marked << 2;
    // Every declaration matching the choice is marked, but the index kept is the last match, 3, so
    // tre is read.
    QTest::newRow("same name twice: both marked, the later current")
        << QStringList{"[<LNG1>]IT", "[<LNG2>]EN", "[<LNG3>]EN", kSection, good} << QByteArray("EN")
        << "tre" << QStringList{"IT", ">> EN <<", ">> EN <<"} << 3;
    // Without a usable choice language 1 is current; only the first line of the choice file is
    // compared, so en, a trailing blank or an empty file matches nothing.
    QTest::newRow("no choice file: language 1") << kThree + QStringList{kSection, good} << QByteArray("-")
                                                << "uno" << first << 1;
    QTest::newRow("empty choice: language 1") << kThree + QStringList{kSection, good} << QByteArray("")
                                              << "uno" << first << 1;
    QTest::newRow("unknown choice: language 1") << kThree + QStringList{kSection, good} << QByteArray("en\r\nEN\r\n")
                                                << "uno" << first << 1;
    QTest::newRow("choice with a trailing blank: language 1") << kThree + QStringList{kSection, good}
                                                              << QByteArray("EN \r\n") << "uno" << first << 1;
    // Empty names still count as declarations: two entries appear, the current one as ">>  <<",
    // and text 1, uno, is read.
    QTest::newRow("no choice file, empty names: language 1")
        << QStringList{"[<LNG1>]", "[<LNG2>]", kSection, "[<NOME>]Attenzione[<LNG1>]uno[<LNG2>]due[<LNG3>]"}
        << QByteArray("-") << "uno" << QStringList{">>  <<", ""} << 1;
    // Only the exact tag [<LNG2>] ends text 1; [<LNG02>] stays inside the text.
    QTest::newRow("tag with a leading zero is text")
        << kThree + QStringList{kSection, "[<NOME>]Attenzione[<LNG1>]a[<LNG02>]b[<LNG2>]c[<LNG3>]d[<LNG4>]"}
        << QByteArray("IT") << "a[<LNG02>]b" << first << 1;
    // With one language the entry closes at [<LNG2>], and nothing between the tags gives an empty
    // text.
    QTest::newRow("one language, empty text")
        << QStringList{"[<LNG1>]IT", kSection, "[<NOME>]Attenzione[<LNG1>][<LNG2>]"} << QByteArray("IT") << ""
        << QStringList{">> IT <<"} << 1;
    // With no language file or no declaration nothing is applied: no entries, index 0, sentinel
    // kept.
    QTest::newRow("no language file") << QStringList() << QByteArray("EN") << kUntouched << QStringList() << 0;
    QTest::newRow("no declaration") << QStringList{kSection, "[<NOME>]Attenzione[<LNG1>]a[<LNG2>]"}
                                    << QByteArray("EN") << kUntouched << QStringList() << 0;
}

void tst_LanguageLoader::rules()
{
    QFETCH(QStringList, file);
    QFETCH(QByteArray, choice);
    QFETCH(QString, attenzione);
    QFETCH(QStringList, entries);
    QFETCH(int, current);
    // home is the folder both files are written into; an empty list or a "-" choice leaves that
    // file out.
    TestHome home;
    if (!file.isEmpty())
        home.writeFile(QStringLiteral("LANG.lng"), lines(file));
    if (choice != "-")
        home.writeFile(QStringLiteral("LANGz.lng"), choice);
    // A stale entry proves ApplyLanguage clears the menu before filling it, even where the
    // expected list is empty.
    m_menu.entries = QStringList{"stale"};

    bLANG::ApplyLanguage();

    QCOMPARE(bVAR::Attenzione, attenzione);
    QCOMPARE(m_menu.entries, entries);
    QCOMPARE(int(bLANG::CurrentLanguage), current);
    // The count must match the menu entries, one per declaration.
    QCOMPARE(int(bLANG::LanguageCount), int(entries.size()));
}

void tst_LanguageLoader::menuTakesTheNamedTextLingua_data()
{
    QTest::addColumn<QStringList>("file");
    QTest::addColumn<QString>("caption");
    // The caption is the Lingua entry's text for EN; an empty text and an absent entry both give
    // an empty caption, and only a missing file keeps &Lingua.
    QTest::newRow("given") << kThree + QStringList{kSection, entry("Lingua", "L1", "L2", "L3")} << "L2";
    QTest::newRow("empty") << kThree + QStringList{kSection, entry("Lingua", "L1", "", "L3")} << "";
    QTest::newRow("not given") << kThree + QStringList{kSection, entry("Attenzione", "a", "b", "c")} << "";
    QTest::newRow("no language file") << QStringList() << "&Lingua";
}

void tst_LanguageLoader::menuTakesTheNamedTextLingua()
{
    QFETCH(QStringList, file);
    QFETCH(QString, caption);
    TestHome home;
    if (!file.isEmpty())
        home.writeFile(QStringLiteral("LANG.lng"), lines(file));
    home.writeFile(QStringLiteral("LANGz.lng"), "EN\r\n");
    bLANG::ApplyLanguage();
    QCOMPARE(m_menu.caption, caption);
}

void tst_LanguageLoader::pickingTheCurrentLanguageDoesNothing()
{
    TestHome home;
    ScriptedUi ui;
    home.writeFile(QStringLiteral("LANG.lng"), lines(kThree));
    // Written with a bare LF, while a stored choice ends with CRLF, so any rewrite would change
    // these bytes.
    home.writeFile(QStringLiteral("LANGz.lng"), "EN\n");
    bLANG::ApplyLanguage();
    // entries.at(1) is the marked current entry, ">> EN <<"; picking it must neither rewrite the
    // choice nor show a message.
    m_menu.picked = m_menu.entries.at(1);
    bLANG::SelectLanguage();
    QCOMPARE(home.readFile(QStringLiteral("LANGz.lng")), QByteArray("EN\n"));
    QVERIFY(ui.messages.isEmpty());
}

void tst_LanguageLoader::pickingAnotherLanguageStoresIt()
{
    TestHome home;
    ScriptedUi ui;
    // The Attenzione and ChangeLang01 texts are the title and body of the message shown after a
    // new choice, taken in the current language.
    home.writeFile(QStringLiteral("LANG.lng"),
                   lines(kThree + QStringList{kSection, entry("Attenzione", "Attenzione", "Warning", "Achtung"),
                                              entry("ChangeLang01", "Dal prossimo avvio", "From the next start", "Ab")}));
    home.writeFile(QStringLiteral("LANGz.lng"), "EN\r\n");
    bLANG::ApplyLanguage();
    const QStringList before = m_menu.entries;

    // Picking DE stores the bare name plus CRLF, then shows one information box with Ok, body from
    // ChangeLang01 and title from Attenzione, both in EN.
    m_menu.picked = QStringLiteral("DE");
    bLANG::SelectLanguage();
    QCOMPARE(home.readFile(QStringLiteral("LANGz.lng")), QByteArray("DE\r\n"));
    QCOMPARE(ui.messages.size(), 1);
    QCOMPARE(ui.messages.at(0).text, QStringLiteral("From the next start"));
    QCOMPARE(ui.messages.at(0).title, QStringLiteral("Warning"));
    QCOMPARE(ui.messages.at(0).icon, MessageBox::Icon::Information);
    QCOMPARE(ui.messages.at(0).buttons, MessageBox::Buttons::Ok);

    // IT is picked while the mark still sits on EN, since selecting does not reload; it is stored
    // and a second message is shown.
    m_menu.picked = QStringLiteral("IT");
    bLANG::SelectLanguage();
    QCOMPARE(home.readFile(QStringLiteral("LANGz.lng")), QByteArray("IT\r\n"));
    QCOMPARE(ui.messages.size(), 2);
    // The running program keeps its language and its list.
    QCOMPARE(m_menu.entries, before);
    QCOMPARE(int(bLANG::CurrentLanguage), 2);
    QCOMPARE(bVAR::Attenzione, QStringLiteral("Warning"));
}

void tst_LanguageLoader::failedStoreIsShown()
{
    TestHome home;
    ScriptedUi ui;
    home.writeFile(QStringLiteral("LANG.lng"), lines(kThree + QStringList{kSection, entry("ChangeLang01", "a", "b", "c")}));
    // Writing a file inside LANGz.lng makes that path a folder, so storing the choice there fails.
    home.writeFile(QStringLiteral("LANGz.lng/keep"), "x"); // a folder where the choice should go
    bLANG::ApplyLanguage();
    m_menu.picked = QStringLiteral("EN");
    bLANG::SelectLanguage();
    // The failure is reported as one message with a fixed prefix, and the folder and its content
    // stay as they were.
    QCOMPARE(ui.messages.size(), 1);
    QVERIFY2(ui.messages.at(0).text.startsWith(QStringLiteral("Impossibile salvare la lingua scelta")),
             qPrintable(ui.messages.at(0).text));
    QVERIFY(QFileInfo(home.path() + QStringLiteral("LANGz.lng")).isDir());
    QCOMPARE(home.readFile(QStringLiteral("LANGz.lng/keep")), QByteArray("x"));
}

// Many declared languages: each entry line is read in one pass, not once per tag.
void tst_LanguageLoader::readerTimeGrowsLinearlyWithTheLanguages()
{
    // 20000 declarations give an entry with 20001 tags; the entry line is written twice, so it is
    // parsed twice.
    constexpr int count = 20000;
    QStringList file;
    QString line = QStringLiteral("[<NOME>]Attenzione");
    for (int k = 1; k <= count; ++k) {
        file << QStringLiteral("[<LNG1>]L%1").arg(k); // the position numbers a declaration
        line += QStringLiteral("[<LNG%1>]t%1").arg(k);
    }
    // The extra tag closes text 20000; without it the entry would be skipped as unclosed.
    line += QStringLiteral("[<LNG%1>]").arg(count + 1);
    file << kSection << line << line;
    TestHome home;
    home.writeFile(QStringLiteral("LANG.lng"), lines(file));
    // L19999 is the 19999th declaration, so its text t19999 is expected.
    home.writeFile(QStringLiteral("LANGz.lng"), QByteArray("L19999\r\n"));
    QElapsedTimer clock;
    clock.start();
    bLANG::ApplyLanguage();
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(bVAR::Attenzione, QStringLiteral("t19999"));
    // A pass per tag takes minutes here; one pass a small fraction of a second.
    QVERIFY2(elapsed < 5000, qPrintable(QString::number(elapsed)));
}

QTEST_MAIN(tst_LanguageLoader)
#include "tst_LanguageLoader.moc"
