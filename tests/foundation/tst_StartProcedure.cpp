/*
 * Runs the program's start-up, bMain::Main, inside a throwaway TestHome with a ScriptedUi
 * answering dialogs. Main picks the database from data/pathDBase.imp, sets bGlobal's path and
 * connection string, shows a splash, then shows and captions the window registered as "frmMain".
 * The same file also covers the error-log start line, Qt's translated button texts and the
 * application and data folders. After each slot, cleanup closes every registered window and clears
 * the busy pointer, so no slot sees another's windows.
 */
#include "Pointer.h"
#include "ScriptedUi.h"
#include "TestHome.h"
#include "WindowCatalogue.h"
#include "WindowRegistry.h"
#include "bError.h"
#include "bGlobal.h"
#include "bImpostazioni.h"
#include "QtStandardTexts.h"
#include "bMain.h"

#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QWidget>
#include <QtTest>

class tst_StartProcedure : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { WindowCatalogue::registerAll(); }
    void cleanup();
    void startsOnTheDefaultDatabase();
    void reachesTheMainWindowByItsName();
    void splashIsPaintedAndLeavesTheQuestionsFree();
    void qtStandardTextsInTheUsersLanguage();
    void errorLogHoldsOneStartLine();
    void databasePath_data();
    void databasePath();
    void folders();
};

void tst_StartProcedure::cleanup()
{
    WindowRegistry::closeAll();
    Pointer::setBusy(false);
}

void tst_StartProcedure::startsOnTheDefaultDatabase()
{
    TestHome home;
    ScriptedUi ui;
    home.addDatabase();
    // On the line after the header, the marker "XXX" means data.db in the data folder.
    home.writeFile(QStringLiteral("data/pathDBase.imp"), "[Path dabatase Ostrel]\r\nXXX\r\n");
    QVERIFY(bMain::Main());
    QCOMPARE(bGlobal::DatabasePath, home.dataPath() + QStringLiteral("data.db"));
    QCOMPARE(bGlobal::DbConnectionString, QStringLiteral("Provider = SQLite; Data Source = ") + bGlobal::DatabasePath);
    QWidget* main = WindowRegistry::existing(QStringLiteral("frmMain"));
    QVERIFY(main);
    QVERIFY(main->isVisible());
    QCOMPARE(main->windowTitle(), QStringLiteral("Corvena - Ver. 3.0.2130"));
    // The splash is gone and the pointer is idle once the main window is up.
    QCOMPARE(WindowRegistry::existing(QStringLiteral("frmSplash")), nullptr);
    QVERIFY(!Pointer::isBusy());
    QVERIFY(ui.messages.isEmpty());
}

// The start knows its windows by name only: whatever the program registered under
// "frmMain" is the window it shows and captions.
void tst_StartProcedure::reachesTheMainWindowByItsName()
{
    TestHome home;
    ScriptedUi ui;
    home.addDatabase();
    QPointer<QWidget> shown;
    // This factory takes the place of the catalogue's "frmMain", so Main shows this plain widget.
    WindowRegistry::add(QStringLiteral("frmMain"), [&] { return shown = new QWidget; });
    const bool started = bMain::Main();
    WindowCatalogue::registerAll();
    QVERIFY(started);
    QVERIFY(shown);
    QVERIFY(shown->isVisible());
    QCOMPARE(shown->windowTitle(), QStringLiteral("Corvena - Ver. 3.0.2130"));
}

void tst_StartProcedure::errorLogHoldsOneStartLine()
{
    TestHome home;
    home.writeFile(QStringLiteral("Error.txt"), "old line\r\nanother\r\n");
    bError::StartErrorLog();
    // Two starts in a row still leave a single line: each start replaces the whole file, old lines
    // included.
    bError::StartErrorLog();
    const QByteArray log = home.readFile(QStringLiteral("Error.txt"));
    QVERIFY2(log.startsWith("Inizio applicazione: "), log.constData());
    QVERIFY(log.endsWith("\r\n"));
    QCOMPARE(log.count("\r\n"), 1);
    // The general date form: "22/01/2007 20.04.46".
    static const QRegularExpression form(QStringLiteral("^Inizio applicazione: \\d\\d/\\d\\d/\\d{4} \\d\\d\\.\\d\\d\\.\\d\\d\r\n$"));
    QVERIFY2(form.match(QString::fromUtf8(log)).hasMatch(), log.constData());
}

// The splash is painted at each of its two showings, though no event loop runs
// yet, and it steps aside while the start asks for a database.
void tst_StartProcedure::splashIsPaintedAndLeavesTheQuestionsFree()
{
    struct SplashWatch : QObject {
        int paints = 0;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && watched->objectName() == u"frmSplash")
                ++paints;
            return false;
        }
    } watch;
    struct AskingUi : ScriptedUi {
        QList<bool> splashShown;
        // Each question records whether the splash was visible at the moment it was asked.
        void noteSplash()
        {
            const QWidget* splash = WindowRegistry::existing(QStringLiteral("frmSplash"));
            splashShown << (splash && splash->isVisible());
        }
        MessageBox::Answer ask(const MessageBox::Request& request) override
        {
            noteSplash();
            return ScriptedUi::ask(request);
        }
        QString ask(const FileDialog::Request& request) override
        {
            noteSplash();
            return ScriptedUi::ask(request);
        }
    };
    TestHome home;
    AskingUi ui;
    const QString database = home.addDatabase(QStringLiteral("altro.db"));
    home.writeFile(QStringLiteral("data/pathDBase.imp"), "[Path dabatase Ostrel]\r\n/manca/data.db\r\n");
    // The configured path does not exist, so Main asks for a database, and this file name is the
    // answer the dialog gives.
    ui.fileNames << database;
    qApp->installEventFilter(&watch);
    const bool started = bMain::Main();
    qApp->removeEventFilter(&watch);
    QVERIFY(started);
    // Two questions were asked, and the splash was hidden at both.
    QCOMPARE(ui.splashShown, (QList<bool>{false, false}));
    QVERIFY2(watch.paints >= 2, qPrintable(QString::number(watch.paints)));
}

// Qt's own texts speak the user's language.
void tst_StartProcedure::qtStandardTextsInTheUsersLanguage()
{
    QVERIFY(QtStandardTexts::install(QLocale(QLocale::Italian, QLocale::Italy)));
    QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Yes);
    const QString cancel = buttons.button(QDialogButtonBox::Cancel)->text();
    const QString yes = buttons.button(QDialogButtonBox::Yes)->text();
    // The C locale has no translation to install, so this returns false. The button texts were
    // already read under Italian.
    QVERIFY(!QtStandardTexts::install(QLocale::c()));
    QCOMPARE(cancel, QStringLiteral("Annulla"));
    QCOMPARE(yes, QStringLiteral("&Sì"));
}

void tst_StartProcedure::databasePath_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: no pathDBase.imp
    QTest::addColumn<QString>("path");    // "<data>" stands for the data folder
    QTest::newRow("default marker") << QByteArray("[Path dabatase Ostrel]\r\nXXX\r\n") << "<data>data.db";
    QTest::newRow("lower case is a path") << QByteArray("[Path dabatase Ostrel]\r\nxxx\r\n") << "xxx";
    QTest::newRow("trailing blank is a path") << QByteArray("[Path dabatase Ostrel]\r\nXXX \r\n") << "XXX ";
    // Only the second line counts, kept with all its blanks; the first line and any later ones are
    // ignored.
    QTest::newRow("blanks kept") << QByteArray("h\r\n  /srv/db/list.db \r\nmore\r\n") << "  /srv/db/list.db ";
    QTest::newRow("one line") << QByteArray("/only/line.db") << "/only/line.db";
    // With no file the path stays empty.
    QTest::newRow("missing file") << QByteArray() << "";
}

void tst_StartProcedure::databasePath()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, path);
    TestHome home;
    ScriptedUi ui; // a database that cannot be used is asked for; the scripted dialog cancels
    if (!file.isEmpty())
        home.writeFile(QStringLiteral("data/pathDBase.imp"), file);
    // Clearing the path first stops a value from an earlier row from passing this row.
    bGlobal::DatabasePath.clear();
    bMain::Main();
    path.replace(QStringLiteral("<data>"), home.dataPath());
    QCOMPARE(bGlobal::DatabasePath, path);
    QCOMPARE(bGlobal::DbConnectionString, bGlobal::ProviderPrefix + path);
    QCOMPARE(bGlobal::ProviderPrefix, QStringLiteral("Provider = SQLite; Data Source = "));
}

void tst_StartProcedure::folders()
{
    TestHome home;
    QCOMPARE(bImpostazioni::AppPath(), home.path());
    QCOMPARE(bImpostazioni::DataPath(), home.path() + QStringLiteral("data/"));
    // CORVENA_HOME overrides the home, and data/ is appended to it.
    qputenv("CORVENA_HOME", "/");
    QCOMPARE(bImpostazioni::AppPath(), QStringLiteral("/"));
    QCOMPARE(bImpostazioni::DataPath(), QStringLiteral("/data/"));
    // The repeated trailing slash collapses to one.
    qputenv("CORVENA_HOME", "/opt/corvena//");
    QCOMPARE(bImpostazioni::AppPath(), QStringLiteral("/opt/corvena/"));
}

QTEST_MAIN(tst_StartProcedure)
#include "tst_StartProcedure.moc"
