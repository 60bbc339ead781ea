/*
 * Checks the table of language keys and the shipped language files. Helpers rebuild each key from
 * its row's target, property, object, name and index, proving every row spells its own key. Other
 * tests look keys up by exact spelling, lint the shipped LANG.lng and LANGz.lng, and run the
 * seeding script through cmake. They also load the named texts for each language and resolve every
 * key against the windows WindowCatalogue registers, listing those not built yet.
 */
#include "LanguageFile.h"
#include "LanguageKeyTable.h"
#include "LanguageResolver.h"
#include "ScriptedUi.h"
#include "TestHome.h"
#include "TextFile.h"
#include "WindowCatalogue.h"
#include "WindowRegistry.h"
#include "bGlobal.h"
#include "bLANG.h"
#include "bVAR.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QtTest>

namespace {
using T = LanguageKey::Target;
using P = LanguageKey::Property;

QString propertyName(P property)
{
    switch (property) {
    case P::Value: return {};
    case P::Caption: return QStringLiteral("Caption");
    case P::Text: return QStringLiteral("Text");
    case P::Description: return QStringLiteral("Description");
    case P::Label: return QStringLiteral("Label");
    case P::TabCaption: return QStringLiteral("TabCaption");
    case P::TabToolTip: return QStringLiteral("TabToolTip");
    }
    // Reached only for a value outside the listed cases.
    return {};
}

// Gives the getter for command-bar targets; spelled handles every other target before it reaches
// this.
QString getterName(T target)
{
    switch (target) {
    case T::ToolButton: return QStringLiteral("GetToolButton");
    case T::PopupMenu: return QStringLiteral("GetPopupMenu");
    case T::ComboBox: return QStringLiteral("GetComboBox");
    case T::CustomPopup: return QStringLiteral("GetCustomPopup");
    case T::Edit: return QStringLiteral("GetEdit");
    case T::Static: return QStringLiteral("GetStatic");
    default: return {};
    }
}

// The key that a row's target and property spell, by the key forms of the file.
QString spelled(const LanguageKey& row)
{
    const QString p = propertyName(row.property);
    const QString quoted = u'"' + row.name + u'"';
    switch (row.target) {
    // Examples: a Tab row for frmEditor with TabToolTip and index 2 spells
    // "frmEditor.tb.TabToolTip(2)"; a GridItem row spells "frmPropBody.prp.Item(\"Margini
    // pagina\").Caption".
    case T::NamedText: return QStringLiteral("bVAR.") + row.name;
    case T::Window: return row.object + QStringLiteral(".Caption");
    case T::Control: return row.object + u'.' + row.name + u'.' + p;
    case T::DockPane: return row.object + QStringLiteral(".Dks.DockWindows(%1).").arg(quoted) + p;
    case T::Tab: return row.object + QStringLiteral(".tb.%1(%2)").arg(p).arg(row.index);
    case T::GridItem: return row.object + QStringLiteral(".prp.Item(%1).").arg(quoted) + p;
    // Command tools, e.g. "frmMain.Dks.Commands.GetToolButton(\"cmdInvia\").Caption"; the
    // two-argument arg fills %1 and %2 in one pass.
    default: return row.object + QStringLiteral(".Dks.Commands.%1(%2).").arg(getterName(row.target), quoted) + p;
    }
}

QString sourceFile(const QString& name)
{
    return qEnvironmentVariable("CORVENA_SOURCE_DIR") + QStringLiteral("/data/") + name;
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    // Empty bytes when the file cannot be opened, which the callers' emptiness or equality checks
    // then catch.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}

class tst_LanguageKeys : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { WindowRegistry::closeAll(); }
    void tableHoldsEveryKeyOnce();
    void rowsSpellTheirKeys();
    void namedTextsReachTheirVariables();
    void keysMatchExactly_data();
    void keysMatchExactly();
    void shippedFilesPassTheLint();
    void seedingKeepsTheUsersChoice_data();
    void seedingKeepsTheUsersChoice();
    void shippedFileGivesTheNamedTexts_data();
    void shippedFileGivesTheNamedTexts();
    void keysOfTheBuiltWindowsResolve();
};

void tst_LanguageKeys::tableHoldsEveryKeyOnce()
{
    QMap<QString, int> perObject;
    QSet<QString> keys;
    for (const LanguageKey& row : LanguageKeyTable::all()) {
        ++perObject[row.object];
        keys.insert(row.key);
        // Comparing addresses proves find returns the table's own row, not a copy.
        QCOMPARE(LanguageKeyTable::find(row.key), &row);
    }
    // 365 rows and 365 distinct keys means no key repeats; the per-object counts below also sum to
    // 365.
    QCOMPARE(LanguageKeyTable::all().size(), 365);
    QCOMPARE(keys.size(), 365);
    const QMap<QString, int> expected = {{"bVAR", 35},       {"frmAccount", 21}, {"frmInvia", 15},
                                         {"frmMain", 60},    {"frmEditor", 147}, {"frmScelta", 6},
                                         {"frmImpDB", 31},   {"frmImpTXT", 29},  {"frmDestinatario", 4},
                                         {"frmPropBody", 17}};
    QCOMPARE(perObject, expected);
}

void tst_LanguageKeys::rowsSpellTheirKeys()
{
    for (const LanguageKey& row : LanguageKeyTable::all()) {
        QCOMPARE(spelled(row), row.key);
        // A row carries a namedText pointer exactly when it targets a named text.
        QCOMPARE(row.namedText != nullptr, row.target == T::NamedText);
    }
}

void tst_LanguageKeys::namedTextsReachTheirVariables()
{
    for (const LanguageKey& row : LanguageKeyTable::all()) {
        if (row.target == T::NamedText)
            QVERIFY(LanguageResolver::apply(row, row.name));
    }
    QCOMPARE(bVAR::Attenzione, QStringLiteral("Attenzione"));
    QCOMPARE(bVAR::Lingua, QStringLiteral("Lingua"));
    QCOMPARE(bVAR::ChangeLang01, QStringLiteral("ChangeLang01"));
    QCOMPARE(bVAR::accAutenticazione, QStringLiteral("accAutenticazione"));
    QCOMPARE(bVAR::MailingOpen, QStringLiteral("MailingOpen"));
    QCOMPARE(bVAR::varAddDestinatario, QStringLiteral("varAddDestinatario"));
    QCOMPARE(bVAR::FieldLabels(),
             (QStringList{"xxxRagioneSociale", "xxxNome", "xxxPIva", "xxxIndirizzo", "xxxCAP", "xxxLocalita",
                          "xxxProvincia", "xxxTelefono", "xxxFax", "xxxCampo1", "xxxCampo2", "xxxCampo3",
                          "xxxCampo4", "xxxCampo5", "xxxCampo6", "xxxCampo7", "xxxCampo8", "xxxCampo9"}));
}

// Lookup is exact and case-sensitive: "altro" is a key while "Altro" is not, and "dks" or
// "bVAR.attenzione" miss. Tab index 3 and a combo's caption have no row.
void tst_LanguageKeys::keysMatchExactly_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("known");
    QTest::newRow("grid item in lower case") << R"(frmDestinatario.prp.Item("altro").Caption)" << true;
    QTest::newRow("grid item as the grid spells it") << R"(frmDestinatario.prp.Item("Altro").Caption)" << false;
    QTest::newRow("item key with a space") << R"(frmPropBody.prp.Item("Margini pagina").Caption)" << true;
    QTest::newRow("frame in lower case") << R"(frmMain.dks.Commands.GetToolButton("cmdInvia").Caption)" << false;
    QTest::newRow("label the text import lacks") << "frmImpTXT.lbl(3).Caption" << false;
    QTest::newRow("box without a key") << "frmScelta.txtCartella.Text" << false;
    QTest::newRow("unplaced button") << R"(frmEditor.Dks.Commands.GetToolButton("cmdGiustify").Caption)" << false;
    QTest::newRow("caption of a combo") << R"(frmEditor.Dks.Commands.GetComboBox("cmbFontName").Caption)" << false;
    QTest::newRow("status pane without a key") << R"(frmEditor.Dks.Commands.GetStatic("stcINS").Text)" << false;
    QTest::newRow("menu of the languages") << R"(frmMain.Dks.Commands.GetPopupMenu("mnuLingua").Caption)" << false;
    QTest::newRow("unplaced main command") << R"(frmMain.Dks.Commands.GetToolButton("cmdHelpGuida").Caption)" << true;
    QTest::newRow("tab tooltip") << "frmEditor.tb.TabToolTip(2)" << true;
    QTest::newRow("fourth tab") << "frmEditor.tb.TabCaption(3)" << false;
    QTest::newRow("editor label") << R"(frmEditor.Dks.Commands.GetEdit("txtOggetto").Label)" << true;
    QTest::newRow("account label 12") << "frmAccount.lbl(12).Caption" << true;
    QTest::newRow("named text") << "bVAR.xxxCampo9" << true;
    QTest::newRow("named text in other case") << "bVAR.attenzione" << false;
}

void tst_LanguageKeys::keysMatchExactly()
{
    QFETCH(QString, key);
    QFETCH(bool, known);
    QCOMPARE(LanguageKeyTable::find(key) != nullptr, known);
}

void tst_LanguageKeys::shippedFilesPassTheLint()
{
    const QByteArray bytes = bytesOf(sourceFile(QStringLiteral("LANG.lng")));
    QVERIFY(!bytes.isEmpty());
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    // hasError is read after decode, so any invalid byte in the whole file fails the check.
    QVERIFY2(!utf8.hasError(), "LANG.lng is not UTF-8");
    QVERIFY(bytes.endsWith("\r\n"));
    // The newline and carriage-return counts each equal the CRLF count, so every line break is a
    // CRLF pair.
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    QCOMPARE(bytes.count('\r'), bytes.count("\r\n"));
    // The copy in the build directory must match the source byte for byte.
    QCOMPARE(bytesOf(qEnvironmentVariable("CORVENA_BUILD_DIR") + QStringLiteral("/LANG.lng")), bytes);

    const QStringList lines = TextFile::splitLines(text);
    const QStringList names = LanguageFile::languageNames(lines);
    // The order fixes the numbers 1 and 2 used below to read each language's text of an entry.
    QCOMPARE(names, (QStringList{"Italiano", "English"}));

    QMap<QString, int> seen;
    QStringList problems;
    QString object;
    int firstRecipientKey = -1;
    int namedTextsSection = -1;
    // Walks the file by line kind: skipped lines must be blank or ";" comments, a section sets the
    // current object, and each entry must parse for both languages under a known key with no "|"
    // in its texts.
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        switch (LanguageFile::kind(line)) {
        case LanguageFile::LineKind::Skipped:
            if (!line.isEmpty() && !line.startsWith(u';'))
                problems << QStringLiteral("line %1 is neither blank nor a comment").arg(i + 1);
            break;
        case LanguageFile::LineKind::Declaration:
            break;
        case LanguageFile::LineKind::Section:
            object = LanguageFile::sectionName(line);
            if (object == u"bVAR" && namedTextsSection < 0)
                namedTextsSection = i;
            break;
        case LanguageFile::LineKind::Entry: {
            const auto one = LanguageFile::entry(line, 1, int(names.size()));
            const auto two = LanguageFile::entry(line, 2, int(names.size()));
            // An entry before any section has no object and is reported here.
            if (!one || !two || object.isEmpty()) {
                problems << QStringLiteral("line %1 is not a complete entry").arg(i + 1);
                break;
            }
            const QString key = object + u'.' + one->member;
            if (!LanguageKeyTable::find(key))
                problems << QStringLiteral("line %1: unknown key %2").arg(i + 1).arg(key);
            // Unknown keys are counted as well, but only table keys are checked below.
            ++seen[key];
            if (object == u"frmDestinatario" && firstRecipientKey < 0)
                firstRecipientKey = i;
            if (one->text.contains(u'|') || two->text.contains(u'|'))
                problems << QStringLiteral("line %1 holds \"|\"").arg(i + 1);
            // The sending window keeps its counter captions up to their first ":".
            static const QStringList counters = {QStringLiteral("frmInvia.lblDaInviare.Caption"),
                                                 QStringLiteral("frmInvia.lblFallite.Caption"),
                                                 QStringLiteral("frmInvia.lblInviate.Caption")};
            if (counters.contains(key) && (!one->text.endsWith(u':') || !two->text.endsWith(u':')))
                problems << QStringLiteral("line %1: a counter caption ends with \":\"").arg(i + 1);
            break;
        }
        }
    }
    for (const LanguageKey& row : LanguageKeyTable::all()) {
        // A key missing from the file counts 0, so each table key must stand exactly once.
        if (seen.value(row.key) != 1)
            problems << QStringLiteral("%1 stands %2 times").arg(row.key).arg(seen.value(row.key));
    }
    // firstRecipientKey stays -1 without a frmDestinatario entry, which also fails this check.
    QVERIFY2(namedTextsSection >= 0 && namedTextsSection < firstRecipientKey,
             "the named texts must stand before the recipient form's keys");
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));

    // The choice names a declared language; the build seeds it beside the program.
    const QStringList choice = TextFile::splitLines(TextFile::decode(bytesOf(sourceFile(QStringLiteral("LANGz.lng")))));
    QVERIFY(!choice.isEmpty());
    QVERIFY(names.contains(choice.first()));
    QVERIFY(QFile::exists(qEnvironmentVariable("CORVENA_BUILD_DIR") + QStringLiteral("/LANGz.lng")));
}

void tst_LanguageKeys::seedingKeepsTheUsersChoice_data()
{
    QTest::addColumn<QByteArray>("before"); // empty: no choice yet
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("first build") << QByteArray() << QByteArray("Italiano\r\n");
    QTest::newRow("the user's choice") << QByteArray("English\r\n") << QByteArray("English\r\n");
}

void tst_LanguageKeys::seedingKeepsTheUsersChoice()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    const QString cmake = QStandardPaths::findExecutable(QStringLiteral("cmake"));
    const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    // Needs cmake and sqlite3 on the PATH; the test fails rather than skips without them.
    QVERIFY2(!cmake.isEmpty() && !sqlite.isEmpty(), "cmake or sqlite3 is not installed (scripts/setup.sh installs both)");
    TestHome home;
    // An empty value means no choice file is written before seeding.
    if (!before.isEmpty())
        home.writeFile(QStringLiteral("LANGz.lng"), before);
    QProcess seed;
    // The -D definitions come before -P, since cmake defines script variables only when they
    // precede the script.
    seed.start(cmake, {QStringLiteral("-DSQLITE3=") + sqlite,
                       QStringLiteral("-DSOURCE_DIR=") + qEnvironmentVariable("CORVENA_SOURCE_DIR") + QStringLiteral("/data"),
                       QStringLiteral("-DDATA_DIR=") + home.dataPath(), QStringLiteral("-DPROGRAM_DIR=") + home.path(),
                       QStringLiteral("-P"),
                       qEnvironmentVariable("CORVENA_SOURCE_DIR") + QStringLiteral("/data/SeedData.cmake")});
    QVERIFY(seed.waitForFinished(60000));
    QCOMPARE(seed.exitCode(), 0);
    // A first build seeds "Italiano\r\n", and an existing choice is left as it was.
    QCOMPARE(home.readFile(QStringLiteral("LANGz.lng")), after);
}

void tst_LanguageKeys::shippedFileGivesTheNamedTexts_data()
{
    QTest::addColumn<QByteArray>("choice");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("attenzione");
    QTest::addColumn<QString>("town");
    // current is the 1-based position of the chosen language in LANG.lng.
    QTest::newRow("Italiano") << QByteArray("Italiano\r\n") << 1 << "Attenzione" << "Località";
    QTest::newRow("English") << QByteArray("English\r\n") << 2 << "Warning" << "Town";
}

void tst_LanguageKeys::shippedFileGivesTheNamedTexts()
{
    QFETCH(QByteArray, choice);
    QFETCH(int, current);
    QFETCH(QString, attenzione);
    QFETCH(QString, town);
    TestHome home;
    home.writeFile(QStringLiteral("LANG.lng"), bytesOf(sourceFile(QStringLiteral("LANG.lng"))));
    home.writeFile(QStringLiteral("LANGz.lng"), choice);
    // The language list is loaded first, setting CurrentLanguage and LanguageCount from the two
    // files.
    bLANG::LoadLanguageList();
    QCOMPARE(int(bLANG::CurrentLanguage), current);
    QCOMPARE(int(bLANG::LanguageCount), 2);
    // Only the named texts: no window is registered in this test.
    bLANG::LoadLanguageStrings();
    QCOMPARE(bVAR::Attenzione, attenzione);
    QCOMPARE(bVAR::xxxLocalita, town);
    // Every named text must be non-empty in both languages, so the shipped file covers all of
    // them.
    for (const LanguageKey& row : LanguageKeyTable::all()) {
        if (row.target == T::NamedText)
            QVERIFY2(!row.namedText->isEmpty(), qPrintable(row.key));
    }
}

// Lists the keys whose window or component is not built yet; fails on a key whose
// window exists but lacks its target.
void tst_LanguageKeys::keysOfTheBuiltWindowsResolve()
{
    TestHome home;
    ScriptedUi ui;
    home.addDatabase();
    // The data folder gets this file before the windows are registered and built.
    home.writeFile(QStringLiteral("data/pathDBase.imp"), "[Path dabatase Ostrel]\r\nXXX\r\n");
    bGlobal::ProviderPrefix = bGlobal::ProviderText;
    bGlobal::UseDatabase(home.dataPath() + QStringLiteral("data.db"));
    WindowCatalogue::registerAll();

    QMap<QString, QStringList> pending;
    QStringList broken;
    int resolved = 0;
    for (const LanguageKey& row : LanguageKeyTable::all()) {
        const LanguageResolver::Target target = LanguageResolver::resolve(row);
        // Not-built outcomes are only grouped by reason and printed; only TargetMissing fails the
        // test.
        switch (target.outcome) {
        case LanguageResolver::Outcome::Resolved: ++resolved; break;
        case LanguageResolver::Outcome::WindowNotBuilt:
        case LanguageResolver::Outcome::ComponentNotBuilt: pending[target.reason] << row.key; break;
        case LanguageResolver::Outcome::TargetMissing: broken << row.key + QStringLiteral(": ") + target.reason; break;
        }
    }
    // These qInfo lines report progress and never fail the test.
    qInfo("%d of %d keys resolve", resolved, int(LanguageKeyTable::all().size()));
    for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
        qInfo("not resolving yet (%s): %d keys", qPrintable(it.key()), int(it.value().size()));
        for (const QString& key : it.value())
            qInfo("    %s", qPrintable(key));
    }
    QVERIFY2(broken.isEmpty(), qPrintable(broken.join(u'\n')));
}

QTEST_MAIN(tst_LanguageKeys)
#include "tst_LanguageKeys.moc"
