#include "AsUser.h"
#include "BlockedDocumentFile.h"
#include "DatabaseLock.h"
#include "DesignedFonts.h"
#include "Dispatch.h"
#include "HtmlEdit.h"
#include "SendingFixture.h"
#include "LanguageFile.h"
#include "LanguageKeyTable.h"
#include "LanguageResolver.h"
#include "TextFile.h"
#include "WindowRegistry.h"
#include "bVAR.h"
#include "frmAccount.h"
#include "frmInvia.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <optional>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {
QRect twips(int left, int top, int width, int height)
{
    return {left / 15, top / 15, width / 15, height / 15};
}

QStringList texts(const QComboBox* list)
{
    QStringList all;
    for (int i = 0; i < list->count(); ++i)
        all << list->itemText(i);
    return all;
}
}

class tst_frmInvia : public QObject {
    Q_OBJECT
private slots:
    // No secret store: an account's password that is not in the account file cannot be read.
    void initTestCase()
    {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/corvena-no-bus");
        // The program's style and fonts, for the places of its texts.
        QApplication::setStyle(QStringLiteral("Fusion"));
        DesignedFonts::install();
    }
    void init() { bVAR::Attenzione = QStringLiteral("Avviso"); }
    void designedPlaces_data();
    void designedPlaces();
    void designedWindow();
    void listsReturnToTheirFirstEntries();
    void counters();
    void closeBoxAndEscAreRefused();
    void messageFileChoice();
    void aMessageFileThatCannotBeLoadedIsTold_data();
    void aMessageFileThatCannotBeLoadedIsTold();
    void startRefusals_data();
    void startRefusals();
    void theMessageSentIsTheFileInTheBoxAtTheStart_data();
    void theMessageSentIsTheFileInTheBoxAtTheStart();
    void startGivesTheControlItsValues();
    void inputsReachableAndTextsWhole_data();
    void inputsReachableAndTextsWhole();
    void blockValuesOfTheStart();
    // Last, and its killed renderer in its last row: pages made after a renderer died
    // in this process no longer get their scripts.
    void startRefusedWhenAPartCannotBeRead_data();
    void startRefusedWhenAPartCannotBeRead();
};

void tst_frmInvia::designedPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<bool>("sized"); // labels size themselves to their text
    const struct {
        const char* name;
        QRect place;
        bool sized;
    } rows[] = {
        {"lblFile", twips(75, 75, 1845, 195), false},      {"chkLog", twips(3000, 30, 2790, 240), true},
        {"txtFile", twips(75, 300, 4965, 315), true},      {"cmdFile", twips(5100, 300, 465, 315), true},
        {"lblMittente", twips(75, 675, 1290, 195), false}, {"lblPausa", twips(2700, 675, 495, 195), false},
        {"lblTimeOut", twips(4200, 675, 630, 195), false}, {"cmbAccount", twips(75, 900, 2565, 315), true},
        {"cmbPausa", twips(2700, 900, 1440, 315), true},   {"cmbTimeout", twips(4200, 900, 1365, 315), true},
        {"pic", twips(75, 1350, 5490, 2190), true},        {"lblDaInviare", twips(225, 75, 1170, 195), false},
        {"prgDaInviare", twips(75, 300, 5265, 390), true}, {"lblFallite", twips(225, 750, 1260, 195), false},
        {"prgFallite", twips(75, 975, 5265, 390), true},   {"lblInviate", twips(225, 1425, 945, 195), false},
        {"prgInviate", twips(75, 1650, 5265, 390), true},  {"chkBlocco", twips(75, 3645, 2265, 240), true},
        {"txtBloccoNum", twips(1950, 3600, 465, 315), true}, {"lblBlocco1", twips(2475, 3675, 705, 195), false},
        {"txtBloccoMin", twips(3525, 3600, 465, 315), true}, {"lblBlocco2", twips(4050, 3675, 480, 195), false},
        {"cmdChiudi", twips(75, 3975, 1740, 390), true},   {"cmdFerma", twips(1950, 3975, 1740, 390), true},
        {"cmdInvia", twips(3825, 3975, 1740, 390), true},
    };
    for (const auto& row : rows)
        QTest::newRow(row.name) << QString::fromLatin1(row.name) << row.place << row.sized;
}

void tst_frmInvia::designedPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(bool, sized);
    SendingFixture s;
    frmInvia* w = s.window();
    w->show();
    auto* widget = w->findChild<QWidget*>(name);
    QVERIFY(widget);
    if (sized)
        QCOMPARE(widget->geometry(), place);
    else
        QCOMPARE(widget->pos(), place.topLeft());
    const bool inPic = name.startsWith(u"lblDaInviare") || name.startsWith(u"lblFallite") ||
                       name.startsWith(u"lblInviate") || name.startsWith(u"prg");
    QCOMPARE(widget->parentWidget(), inPic ? static_cast<QWidget*>(w->pic) : static_cast<QWidget*>(w));
    w->hide();
}

void tst_frmInvia::designedWindow()
{
    SendingFixture s;
    frmInvia* w = s.window();
    QVERIFY(!w->isVisible()); // created hidden
    QCOMPARE(w->windowTitle(), QStringLiteral(" Invia messaggi"));
    QCOMPARE(w->size(), QSize(378, 295));
    QCOMPARE(w->minimumSize(), w->maximumSize());
    QVERIFY(w->windowFlags().testFlag(Qt::Tool));
    QVERIFY(w->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!w->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!w->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(w->font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(w->txtBloccoNum->text(), QStringLiteral("50"));
    QCOMPARE(w->txtBloccoMin->text(), QStringLiteral("5"));
    QCOMPARE(w->txtBloccoNum->alignment(), Qt::AlignCenter);
    QVERIFY(!w->txtBloccoNum->isEnabled() && !w->txtBloccoMin->isEnabled() && !w->cmdFerma->isEnabled());
    QVERIFY(w->cmdInvia->isEnabled() && !w->chkLog->isChecked() && !w->chkBlocco->isChecked());
    w->chkBlocco->click();
    QVERIFY(w->txtBloccoNum->isEnabled() && w->txtBloccoMin->isEnabled());
    w->chkBlocco->click();
    QVERIFY(!w->txtBloccoNum->isEnabled() && !w->txtBloccoMin->isEnabled());
    QVERIFY(!w->goDHTML->isVisible());
    // The hidden document is no part of the window: a web view inside would have the
    // window, and the main window it is shown over, composed through OpenGL.
    QVERIFY(!w->findChild<QWebEngineView*>());
    QVERIFY(w->SMTP && !w->SMTP->isVisible());
    // the bars' stored colours
    QCOMPARE(Dispatch::get(w->prgDaInviare, QStringLiteral("BarColor")).toInt(), 0x0080FFFF);
    QCOMPARE(Dispatch::get(w->prgFallite, QStringLiteral("BarColor")).toInt(), 0x008080FF);
    QCOMPARE(Dispatch::get(w->prgInviate, QStringLiteral("BarOutColor")).toInt(), 0x0080FF80);
    QCOMPARE(Dispatch::get(w->prgInviate, QStringLiteral("BackColor1")).toInt(), 0x00FFFFFF);
    QCOMPARE(w->pic->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(w->lblFallite->palette().color(QPalette::WindowText), QColor(0x80, 0, 0));
    QCOMPARE(w->lblDaInviare->palette().color(QPalette::WindowText), QColor(0x80, 0x80, 0));
    // the lock of a mailing
    w->EnableControls(false);
    for (QWidget* c : std::initializer_list<QWidget*>{w->chkLog, w->txtFile, w->cmdFile, w->cmbAccount, w->cmbPausa,
                                                      w->cmbTimeout, w->chkBlocco, w->cmdChiudi, w->cmdInvia})
        QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
    QVERIFY(w->cmdFerma->isEnabled());
    QVERIFY(!w->txtBloccoNum->isEnabled()); // keeps its state
    w->EnableControls(true);
    QVERIFY(w->cmdInvia->isEnabled() && !w->cmdFerma->isEnabled());
}

void tst_frmInvia::listsReturnToTheirFirstEntries()
{
    SendingFixture s;
    s.writeAccounts({SendingFixture::account(QStringLiteral("a.example.org"), 25),
                     SendingFixture::account(QStringLiteral("b.example.org"), 25)});
    frmInvia* w = s.window();
    w->CaricaDati();
    QCOMPARE(texts(w->cmbPausa),
             (QStringList{"0.0 secondi", "0.5 secondi", "1.0 secondi", "1.5 secondi", "2.0 secondi", "2.5 secondi",
                          "3.0 secondi", "3.5 secondi", "4.0 secondi", "4.5 secondi", "5.0 secondi", "10 secondi",
                          "20 secondi", "30 secondi", "60 secondi"}));
    QCOMPARE(texts(w->cmbTimeout), (QStringList{"5  secondi", "10 secondi", "20 secondi", "30 secondi", "60 secondi"}));
    QCOMPARE(w->cmbAccount->count(), 2);
    QCOMPARE(w->cmbAccount->itemText(1), QStringLiteral("Ufficio Vendite [vendite@example.org]"));
    QCOMPARE(w->cmbAccount->itemData(1).toInt(), 1);
    QCOMPARE(w->cmbAccount->currentIndex(), 0);
    QCOMPARE(w->cmbPausa->currentIndex(), 0);
    QCOMPARE(w->cmbTimeout->currentIndex(), 0);
    w->cmbPausa->setCurrentIndex(5);
    w->cmbTimeout->setCurrentIndex(3);
    w->cmbAccount->setCurrentIndex(1);
    w->txtFile->setText(QStringLiteral("/tmp/m.mss"));
    w->txtBloccoNum->setText(QStringLiteral("7"));
    w->CaricaDati();
    QCOMPARE(w->cmbPausa->currentText(), QStringLiteral("0.0 secondi"));
    QCOMPARE(w->cmbTimeout->currentText(), QStringLiteral("5  secondi"));
    QCOMPARE(w->cmbAccount->currentIndex(), 0);
    QCOMPARE(w->txtFile->text(), QStringLiteral("/tmp/m.mss"));
    QCOMPARE(w->txtBloccoNum->text(), QStringLiteral("7"));
    // no account file: an empty list without a selection
    QFile::remove(s.fx.home().dataPath() + QStringLiteral("Account.imp"));
    w->CaricaDati();
    QCOMPARE(w->cmbAccount->count(), 0);
    QCOMPARE(w->cmbAccount->currentIndex(), -1);
}

void tst_frmInvia::counters()
{
    SendingFixture s;
    s.fx.exec(QStringLiteral("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 1234) "
                             "INSERT INTO tb_destinatari (id_grp, email, sel) SELECT 0, 'a@x.it', 1 FROM c"));
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    frmInvia* w = s.window();
    w->lblFallite->setText(QStringLiteral("Non inviate")); // a language text without a colon
    w->SetPrgBar();
    QLocale::setDefault(previous);
    QCOMPARE(w->lblDaInviare->text(), QStringLiteral("Email da inviare: 1.234"));
    QCOMPARE(w->lblInviate->text(), QStringLiteral("Email inviate: 0"));
    QCOMPARE(w->lblFallite->text(), QStringLiteral(" 0"));
    w->ShowFailedCount(5);
    QCOMPARE(w->lblFallite->text(), QStringLiteral(" 5"));
    QCOMPARE(w->lblDaInviare->width(), w->lblDaInviare->sizeHint().width());
    for (QWidget* bar : {w->prgDaInviare, w->prgFallite, w->prgInviate})
        QCOMPARE(Dispatch::get(bar, QStringLiteral("MaxValue")).toDouble(), 1234.0);
    QCOMPARE(Dispatch::get(w->prgDaInviare, QStringLiteral("Value")).toDouble(), 1234.0);
    QCOMPARE(Dispatch::get(w->prgInviate, QStringLiteral("Value")).toDouble(), 0.0);
}

void tst_frmInvia::closeBoxAndEscAreRefused()
{
    SendingFixture s;
    frmInvia* w = s.window();
    w->show();
    QVERIFY(!w->close());
    QVERIFY(w->isVisible());
    QTest::keyClick(w, Qt::Key_Escape);
    QVERIFY(w->isVisible());
    w->cmdChiudi->click();
    QVERIFY(!w->isVisible());
}

void tst_frmInvia::messageFileChoice()
{
    SendingFixture s;
    const QString path = s.writeMessage(QStringLiteral("Oggetto"),
                                        QStringLiteral("<html><body><p>Riga uno</p>\r\n<p>Riga :::nom:::</p></body></html>"));
    frmInvia* w = s.window();
    s.ui.fileNames.enqueue(path);
    w->cmdFile->click();
    QCOMPARE(s.ui.fileDialogs.size(), 1);
    QCOMPARE(s.ui.fileDialogs[0].filter, QStringLiteral("Message File (*.mss)|*.mss"));
    QCOMPARE(s.ui.fileDialogs[0].mode, FileDialog::Mode::Open);
    QCOMPARE(w->txtFile->text(), path);
    QVERIFY(w->goDHTML->DocumentHTML().contains(QStringLiteral("<p>Riga :::nom:::</p>")));
    QCOMPARE(w->goDHTML->bodyText(), QStringLiteral("Riga uno\r\n\r\nRiga :::nom:::"));
    // cancelled: the path and the document stay
    w->cmdFile->click();
    QCOMPARE(w->txtFile->text(), path);
    QVERIFY(w->goDHTML->DocumentHTML().contains(QStringLiteral("Riga uno")));
}

void tst_frmInvia::aMessageFileThatCannotBeLoadedIsTold_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("the file cannot be read") << "file";
    QTest::newRow("the user may not read the file") << "rights";
    QTest::newRow("the body cannot be handed to the page") << "page";
}

// The pick is told with its reason; the path shown stays the one chosen before, and
// a start without a loaded message is refused.
void tst_frmInvia::aMessageFileThatCannotBeLoadedIsTold()
{
    QFETCH(QString, fault);
    SendingFixture s;
    frmInvia* w = s.window();
    const QString before = s.writeMessage(QStringLiteral("Prima"), QStringLiteral("<html><body><p>prima</p></body></html>"));
    s.ui.fileNames.enqueue(before);
    w->cmdFile->click();
    QCOMPARE(w->txtFile->text(), before);
    QVERIFY(w->goDHTML->DocumentHTML().contains(QStringLiteral("<p>prima</p>")));

    const QString path = s.writeMessage(QStringLiteral("Dopo"), QStringLiteral("<html><body><p>dopo</p></body></html>"),
                                        {}, MessageFile::Priority::Normal, QStringLiteral("dopo.mss"));
    std::optional<BlockedDocumentFile> blocked;
    std::optional<AsUser> user;
    QString reason;
    if (fault == u"file") {
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkdir(path));
    } else if (fault == u"rights") {
        // The file is there, in a folder the user may search, but the user may not read it:
        // the system's reason is told.
        QVERIFY(QFile::setPermissions(QFileInfo(path).absolutePath(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther));
        QVERIFY(QFile::setPermissions(path, {}));
        user.emplace(65534);
        QVERIFY(user->applied());
        reason = QString::fromLocal8Bit(std::strerror(EACCES));
    } else {
        blocked.emplace(w->goDHTML.get());
        QVERIFY(blocked->blocked());
        reason = QStringLiteral("Cannot hand the document to the page: Is a directory");
    }
    s.ui.fileNames.enqueue(path);
    w->cmdFile->click();
    user.reset();
    QCOMPARE(s.ui.messages.size(), 1);
    QCOMPARE(s.ui.messages[0].title, QStringLiteral("Attenzione"));
    const QString told = QStringLiteral("Impossibile caricare il File messaggio %1.\r\n").arg(path);
    QVERIFY2(s.ui.messages[0].text.startsWith(told) && s.ui.messages[0].text.size() > told.size()
                 && s.ui.messages[0].text.endsWith(reason),
             qPrintable(s.ui.messages[0].text));
    QCOMPARE(w->txtFile->text(), before);
    if (fault != u"page")
        QVERIFY(w->goDHTML->DocumentHTML().contains(QStringLiteral("<p>prima</p>")));
}

void tst_frmInvia::startRefusals_data()
{
    QTest::addColumn<QString>("file"); // "" none, or a name in the program folder; "gone" names a missing .mss
    QTest::addColumn<bool>("account");
    QTest::addColumn<bool>("block");
    QTest::addColumn<QString>("messages");
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<bool>("log");
    QTest::addColumn<int>("ticked");
    QTest::addColumn<QString>("text"); // empty: no message
    QTest::addColumn<QString>("title");
    const QString pick = QStringLiteral("Selezionare un messaggio prima di continuare.");
    const QString sender = QStringLiteral("Creare un mittente per inviare i messaggi.");
    const QString first = QStringLiteral("Inserire il numero di messaggi massimo da inviare entro [X] minuti.");
    const QString second = QStringLiteral("Inserire l'intervallo in minuti per l'invio massimo di [X] email.");
    const QString gone = QStringLiteral("Il File messaggio è stato eliminato o spostato.");
    QTest::newRow("no file") << "" << true << false << "50" << "5" << false << 1 << pick << "Avviso";
    QTest::newRow("another extension") << "m.txt" << true << false << "50" << "5" << false << 1 << pick << "Avviso";
    QTest::newRow("upper-case MSS, no account") << "M.MSS" << false << false << "50" << "5" << false << 1 << sender
                                                << "Avviso";
    QTest::newRow("letters in N") << "m.mss" << true << true << "tanti" << "5" << false << 1 << first << "Avviso";
    QTest::newRow("letters in M") << "m.mss" << true << true << "50" << "x" << false << 1 << second << "Avviso";
    QTest::newRow("letters pass while the limit is off")
        << "m.mss" << true << false << "tanti" << "x" << false << 0 << "Nessun destinatario" << "Avviso";
    QTest::newRow("log dialog cancelled") << "m.mss" << true << false << "50" << "5" << true << 1 << "" << "";
    QTest::newRow("nobody ticked") << "m.mss" << true << false << "50" << "5" << false << 0 << "Nessun destinatario"
                                   << "Avviso";
    QTest::newRow("message file gone") << "gone.mss" << true << false << "50" << "5" << false << 1 << gone
                                       << "Attenzione";
}

void tst_frmInvia::startRefusals()
{
    QFETCH(QString, file);
    QFETCH(bool, account);
    QFETCH(bool, block);
    QFETCH(QString, messages);
    QFETCH(QString, minutes);
    QFETCH(bool, log);
    QFETCH(int, ticked);
    QFETCH(QString, text);
    QFETCH(QString, title);
    SendingFixture s;
    bVAR::AddDestinatario = QStringLiteral("Nessun destinatario");
    if (account)
        s.writeAccounts({SendingFixture::account(QStringLiteral("127.0.0.1"), 25)});
    for (int i = 0; i < ticked; ++i)
        s.addRecipient(QStringLiteral("R"), QStringLiteral("r%1@x.it").arg(i));
    frmInvia* w = s.window();
    w->SetPrgBar();
    w->CaricaDati();
    if (!file.isEmpty() && file != u"gone.mss")
        s.writeMessage(QStringLiteral("Oggetto"), QStringLiteral("<p>x</p>"), {}, MessageFile::Priority::Normal, file);
    w->txtFile->setText(file.isEmpty() ? QString() : s.fx.home().path() + file);
    w->chkBlocco->setChecked(block);
    w->txtBloccoNum->setText(messages);
    w->txtBloccoMin->setText(minutes);
    w->chkLog->setChecked(log);
    w->cmdInvia->click();
    QCOMPARE(s.ui.messages.size(), text.isEmpty() ? 0 : 1);
    if (!text.isEmpty()) {
        QCOMPARE(s.ui.messages[0].text, text);
        QCOMPARE(s.ui.messages[0].title, title);
        QCOMPARE(s.ui.messages[0].icon, MessageBox::Icon::Information);
        QCOMPARE(s.ui.messages[0].buttons, MessageBox::Buttons::Ok);
    }
    QCOMPARE(s.ui.fileDialogs.size(), log ? 1 : 0);
    QVERIFY(!w->mailing().isRunning());
    QVERIFY(w->cmdInvia->isEnabled() && w->cmdChiudi->isEnabled() && !w->cmdFerma->isEnabled());
    QCOMPARE(Dispatch::get(w->SMTP, QStringLiteral("LogWrite")).toBool(), false);
}

// Whatever part of the message, the recipients, the account or the log cannot be
// read or written refuses the start with a message naming it: nothing is sent,
// every tick stays, and the window is unlocked.
void tst_frmInvia::startRefusedWhenAPartCannotBeRead_data()
{
    QTest::addColumn<QString>("text"); // the message; %1 stands for the program folder, REASON for a failed read's
    const QString body = QStringLiteral("Impossibile caricare il File messaggio %1messaggio.mss.\r\n");
    QTest::newRow("document lost during the start's load") << body + "The HTML document is not ready";
    QTest::newRow("the page cannot take the body") << body + "Cannot hand the document to the page: Is a directory";
    QTest::newRow("no marker in the message file") << "Il file messaggio.mss non è un File messaggio.";
    QTest::newRow("empty message file") << "Il file messaggio.mss non è un File messaggio.";
    QTest::newRow("message file unreadable")
        << body + "Impossibile leggere il file %1messaggio.mss: REASON";
    QTest::newRow("typed path unreadable")
        << "Impossibile caricare il File messaggio %1altro.mss.\r\nImpossibile leggere il file %1altro.mss: REASON";
    QTest::newRow("database missing") << "Impossibile contare i destinatari selezionati.\r\nImpossibile trovare il "
                                         "file '%1data/data.db'.";
    QTest::newRow("database locked") << "Impossibile contare i destinatari selezionati.\r\ndatabase is locked";
    // Only a regular file is the claim's file: anything else refuses the start at once,
    // neither waiting for a pipe's writer nor making a file where a link points.
    const QString claim = QStringLiteral("Impossibile avviare l'invio: il file %1data/data.db-invio, che segnala agli "
                                         "altri programmi l'invio in corso sul database, non può essere creato o "
                                         "bloccato.\r\n%1data/data.db-invio ");
    QTest::newRow("claim's file is a folder") << claim + "non è un file";
    QTest::newRow("claim's file is a named pipe") << claim + "non è un file";
    QTest::newRow("claim's file is a device") << claim + "non è un file";
    QTest::newRow("claim's file is a link to a missing file") << claim + "è un collegamento simbolico, non un file";
    QTest::newRow("claim's file is a link to a file") << claim + "è un collegamento simbolico, non un file";
    QTest::newRow("password not in the secret store")
        << "Impossibile leggere la password dell'account Ufficio Vendite [vendite@example.org]: il portachiavi del "
           "sistema è bloccato o non risponde. Sbloccarlo e aprire di nuovo questa finestra.";
    QTest::newRow("log is a folder") << "Impossibile scrivere nel file %1log.xt1.\r\n%1log.xt1 non è un file";
    QTest::newRow("log is a named pipe") << "Impossibile scrivere nel file %1log.xt1.\r\n%1log.xt1 non è un file";
    QTest::newRow("log is a device") << "Impossibile scrivere nel file /dev/null.\r\n/dev/null non è un file";
    QTest::newRow("log is a file of /proc") << "Impossibile scrivere nel file /proc/version.\r\nInvalid argument";
    QTest::newRow("window definition damaged")
        << "Impossibile inviare i messaggi: la definizione della finestra di invio è danneggiata.\r\nIl file "
           "%1forms/frmInvia/prgFallite.bag è danneggiato";
    QTest::newRow("renderer died during the start's load") << body + "The HTML document is not ready";
}

void tst_frmInvia::startRefusedWhenAPartCannotBeRead()
{
    QFETCH(QString, text);
    const QString row = QString::fromLatin1(QTest::currentDataTag());
    SendingFixture s;
    const QString home = s.fx.home().path();
    text.replace(QStringLiteral("%1"), home);
    text.replace(QStringLiteral("REASON"), QString::fromLocal8Bit(std::strerror(EIO)));
    AccountRecord account = SendingFixture::account(QStringLiteral("127.0.0.1"), 25, true, QStringLiteral("utente"),
                                                    row.startsWith(u"password") ? QString() : QStringLiteral("pw"));
    s.writeAccounts({account});
    s.addRecipient(QStringLiteral("A"), QStringLiteral("a@x.it"));
    s.addRecipient(QStringLiteral("B"), QStringLiteral("b@x.it"));
    if (row.startsWith(u"window")) {
        // A copy of the shipped definition, one of its bags damaged.
        QVERIFY(QFile::remove(home + QStringLiteral("forms")));
        const QString shipped = qEnvironmentVariable("CORVENA_BUILD_DIR") + QStringLiteral("/forms/frmInvia/");
        QVERIFY(QDir().mkpath(home + QStringLiteral("forms/frmInvia")));
        for (const QString& name : QDir(shipped).entryList(QDir::Files))
            QVERIFY(QFile::copy(shipped + name, home + QStringLiteral("forms/frmInvia/") + name));
        s.fx.home().writeFile(QStringLiteral("forms/frmInvia/prgFallite.bag"), "{\"BarColor\": ");
    }
    const QString message = s.writeMessage(QStringLiteral("Oggetto"), QStringLiteral("<p>Ciao :::rgs:::</p>"));
    frmInvia* w = s.prepare(message);
    QVERIFY(w->goDHTML->DocumentHTML().contains(QStringLiteral("Ciao")));
    auto* view = w->goDHTML->findChild<QWebEngineView*>();
    std::optional<DatabaseLock> locker;
    std::optional<BlockedDocumentFile> blocked;
    QString logFile;
    bool struck = false;
    QObject striker; // the strike's connection ends with the test
    if (row.startsWith(u"document lost") || row.startsWith(u"renderer died")) {
        // As the start loads the body, the page is taken to another document, or its process ends.
        connect(view->page(), &QWebEnginePage::loadStarted, &striker, [&struck, row, page = view->page()] {
            struck = true;
            if (row.startsWith(u"document lost"))
                QTimer::singleShot(0, page, [page] { page->setUrl(QUrl(QStringLiteral("about:blank"))); });
            else
                ::kill(pid_t(page->renderProcessPid()), SIGKILL);
        }, Qt::SingleShotConnection);
    } else if (row.startsWith(u"the page cannot")) {
        blocked.emplace(w->goDHTML.get());
        QVERIFY(blocked->blocked());
    } else if (row.startsWith(u"no marker")) {
        s.fx.home().writeFile(QStringLiteral("messaggio.mss"), "CREATE TABLE t (\r\n  x INTEGER\r\n);\r\n");
    } else if (row.startsWith(u"empty")) {
        s.fx.home().writeFile(QStringLiteral("messaggio.mss"), QByteArray());
    } else if (row.startsWith(u"message file unreadable")) {
        // A regular file that fails every read.
        QVERIFY(QFile::remove(message));
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), message));
    } else if (row.startsWith(u"typed path unreadable")) {
        // Typed into the box without the dialog, after another file was picked.
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), home + QStringLiteral("altro.mss")));
        w->txtFile->setText(home + QStringLiteral("altro.mss"));
    } else if (row == u"database missing") {
        QVERIFY(QFile::remove(s.fx.databasePath()));
    } else if (row.startsWith(u"claim")) {
        const QByteArray claim = QFile::encodeName(s.fx.databasePath() + QStringLiteral("-invio"));
        if (row.endsWith(u"folder"))
            QVERIFY(QDir().mkpath(QFile::decodeName(claim)));
        else if (row.endsWith(u"pipe"))
            QCOMPARE(::mkfifo(claim.constData(), 0600), 0);
        else if (row.endsWith(u"device"))
            QCOMPARE(::mknod(claim.constData(), S_IFCHR | 0600, makedev(1, 3)), 0);
        else if (row.endsWith(u"missing file"))
            QVERIFY(QFile::link(home + QStringLiteral("altrove"), QFile::decodeName(claim)));
        else
            QVERIFY(QFile::link(message, QFile::decodeName(claim)));
    } else if (row == u"database locked") {
        locker.emplace(s.fx.databasePath());
        QVERIFY(locker->held());
    } else if (row.startsWith(u"log")) {
        logFile = row.endsWith(u"device") ? QStringLiteral("/dev/null")
                  : row.endsWith(u"/proc") ? QStringLiteral("/proc/version")
                                           : home + QStringLiteral("log.xt1");
        if (row.endsWith(u"folder"))
            QVERIFY(QDir().mkpath(logFile));
        if (row.endsWith(u"pipe"))
            QCOMPARE(::mkfifo(QFile::encodeName(logFile).constData(), 0600), 0);
        w->chkLog->setChecked(true);
        s.ui.fileNames.enqueue(logFile);
    }
    QElapsedTimer clock;
    clock.start();
    w->cmdInvia->click();
    const qint64 took = clock.elapsed();
    locker.reset();
    QCOMPARE(s.ui.messages.size(), 1);
    QCOMPARE(s.ui.messages[0].text, text);
    QCOMPARE(s.ui.messages[0].title, QStringLiteral("Attenzione"));
    QVERIFY2(took < (row == u"database locked" ? 10000 : 2000), qPrintable(QString::number(took)));
    QVERIFY(!w->SMTP || !w->mailing().isRunning());
    for (QWidget* c : std::initializer_list<QWidget*>{w->chkLog, w->txtFile, w->cmdFile, w->cmbAccount, w->cmbPausa,
                                                      w->cmbTimeout, w->chkBlocco, w->cmdChiudi, w->cmdInvia})
        QVERIFY2(c->isEnabled(), qPrintable(c->objectName()));
    QVERIFY(!w->cmdFerma->isEnabled());
    if (w->SMTP)
        QCOMPARE(Dispatch::get(w->SMTP, QStringLiteral("LogWrite")).toBool(), false);
    else
        QVERIFY(w->findChildren<QWidget*>(QStringLiteral("prgDaInviare")).isEmpty()); // no half-made window
    if (row != u"database missing")
        QCOMPARE(s.tickedAddresses(), (QStringList{"a@x.it", "b@x.it"}));
    if (row.endsWith(u"link to a missing file"))
        QVERIFY(!QFileInfo::exists(home + QStringLiteral("altrove")));
    if (row.startsWith(u"document lost") || row.startsWith(u"renderer died") || row.startsWith(u"the page cannot")) {
        QVERIFY(struck || blocked);
        // The next start loads the body again and goes on.
        blocked.reset();
        w->cmdInvia->click();
        QVERIFY(w->mailing().isRunning());
        QVERIFY(w->mailing().settings().htmlTemplate.contains(QStringLiteral("Ciao :::rgs:::")));
        w->cmdFerma->click();
    }
}

void tst_frmInvia::theMessageSentIsTheFileInTheBoxAtTheStart_data()
{
    QTest::addColumn<bool>("picked");   // prima.mss chosen with "..." first
    QTest::addColumn<QString>("typed"); // then the path of this file typed into the box; empty: none
    QTest::newRow("picked, then changed on disk") << true << QString();
    QTest::newRow("typed, never picked") << false << "dopo.mss";
    QTest::newRow("picked, then another typed") << true << "dopo.mss";
}

// The message mailed is, whole, the file named in the box as the mailing starts: a
// file saved again after its pick, or a path typed without the dialog, sends its own
// subject, priority, attachments and body, never a body loaded before.
void tst_frmInvia::theMessageSentIsTheFileInTheBoxAtTheStart()
{
    QFETCH(bool, picked);
    QFETCH(QString, typed);
    SendingFixture s;
    s.writeAccounts({SendingFixture::account(QStringLiteral("127.0.0.1"), 25)});
    s.addRecipient(QStringLiteral("R"), QStringLiteral("r@x.it"));
    const QString attachment = s.writeMessage(QStringLiteral("a"), QStringLiteral("a"), {},
                                              MessageFile::Priority::Normal, QStringLiteral("allegato.txt"));
    const QString first =
        s.writeMessage(QStringLiteral("Prima"), QStringLiteral("<html><body><p>Corpo di prima</p></body></html>"), {},
                       MessageFile::Priority::Normal, QStringLiteral("prima.mss"));
    frmInvia* w = s.window();
    w->SetPrgBar();
    w->CaricaDati();
    if (picked) {
        s.ui.fileNames.enqueue(first);
        w->cmdFile->click();
        QCOMPARE(w->txtFile->text(), first);
    }
    // Saved after the pick, as the editor saves it: the picked file again, or another.
    const QString path = s.writeMessage(
        QStringLiteral("Dopo :::rgs:::"),
        QStringLiteral("<html><body><p>Corpo della prova</p>\r\n<p>per :::rgs:::</p></body></html>"), {attachment},
        MessageFile::Priority::High, typed.isEmpty() ? QStringLiteral("prima.mss") : typed);
    if (!typed.isEmpty())
        w->txtFile->setText(path);
    w->cmdInvia->click();
    QCOMPARE(s.ui.messages.size(), 0);
    QVERIFY(w->mailing().isRunning());
    const Mailing::Settings& settings = w->mailing().settings();
    QCOMPARE(settings.subjectTemplate, QStringLiteral("Dopo :::rgs:::"));
    QVERIFY2(settings.htmlTemplate.contains(QStringLiteral("<p>Corpo della prova</p>"))
                 && settings.htmlTemplate.contains(QStringLiteral("<p>per :::rgs:::</p>"))
                 && !settings.htmlTemplate.contains(QStringLiteral("prima")),
             qPrintable(settings.htmlTemplate));
    QCOMPARE(settings.textTemplate, QStringLiteral("Corpo della prova\r\n\r\nper :::rgs:::"));
    QCOMPARE(Dispatch::get(w->SMTP, QStringLiteral("Priority")).toInt(), 1);
    auto* list = Dispatch::get(w->SMTP, QStringLiteral("Attachments")).value<QObject*>();
    QCOMPARE(Dispatch::get(list, QStringLiteral("Count")).toInt(), 1);
    QCOMPARE(w->txtFile->text(), path);
    w->cmdFerma->click();
    QVERIFY(!w->mailing().isRunning());
}

void tst_frmInvia::startGivesTheControlItsValues()
{
    SendingFixture s;
    AccountRecord account = SendingFixture::account(QStringLiteral("smtp.example.org"), 40000);
    account.greeting = QStringLiteral("HELO");
    account.localPort = QStringLiteral("40001");
    account.displayName = QStringLiteral("Mario Rossi");
    s.writeAccounts({account});
    s.addRecipient(QStringLiteral("R"), QStringLiteral("r@x.it"));
    const QString present = s.writeMessage(QStringLiteral("a"), QStringLiteral("a"), {}, MessageFile::Priority::Normal,
                                           QStringLiteral("allegato.txt"));
    const QString missing = s.fx.home().path() + QStringLiteral("sparito.pdf");
    const QString path = s.writeMessage(QStringLiteral("  Offerta per :::rgs:::  "), QStringLiteral("<p>Ciao</p>"),
                                        {missing, present}, MessageFile::Priority::High);
    frmInvia* w = s.prepare(path);
    w->cmbPausa->setCurrentIndex(1);   // 0.5
    w->cmbTimeout->setCurrentIndex(2); // 20
    w->chkLog->setChecked(true);
    const QString logFile = s.fx.home().path() + QStringLiteral("smtp.xt1");
    s.ui.fileNames.enqueue(logFile);
    w->cmdInvia->click();
    QVERIFY(w->mailing().isRunning());
    QCOMPARE(s.ui.messages.size(), 1);
    QCOMPARE(s.ui.messages[0].text, QStringLiteral("Il file sparito.pdf allegato non esiste più o è stato spostato."));
    QCOMPARE(s.ui.messages[0].title, QStringLiteral("Attenzione"));
    QCOMPARE(s.ui.fileDialogs.last().mode, FileDialog::Mode::Save);
    QCOMPARE(s.ui.fileDialogs.last().title, w->chkLog->text());
    QCOMPARE(s.ui.fileDialogs.last().filter, bVAR::FileAssistenza + QStringLiteral(" (*.xt1)|*.xt1|"));
    const auto get = [w](const char* name) { return Dispatch::get(w->SMTP, QLatin1String(name)); };
    QCOMPARE(get("FromEmail").toString(), QStringLiteral("vendite@example.org"));
    QCOMPARE(get("FromName").toString(), QStringLiteral("Mario Rossi"));
    QCOMPARE(get("Presentation").toInt(), 1);
    QCOMPARE(get("LocalPort").toInt(), 40001);
    QCOMPARE(get("TimeOut").toInt(), 20);
    QCOMPARE(get("Format").toInt(), 1);
    QCOMPARE(get("Priority").toInt(), 1);
    QCOMPARE(get("LogWrite").toBool(), true);
    QCOMPARE(get("LogFile").toString(), logFile);
    auto* list = get("Attachments").value<QObject*>();
    QCOMPARE(Dispatch::get(list, QStringLiteral("Count")).toInt(), 1);
    const Mailing::Settings& settings = w->mailing().settings();
    QCOMPARE(settings.pauseMs, 500);
    QCOMPARE(settings.subjectTemplate, QStringLiteral("Offerta per :::rgs:::"));
    QVERIFY(settings.htmlTemplate.contains(QStringLiteral("<p>Ciao</p>")));
    QCOMPARE(settings.textTemplate, QStringLiteral("Ciao"));
    QCOMPARE(settings.account.port, std::optional<int>(40000));
    // locked while it runs, the block fields as they were
    QVERIFY(!w->cmdInvia->isEnabled() && !w->cmdChiudi->isEnabled() && w->cmdFerma->isEnabled());
    QVERIFY(!w->txtBloccoNum->isEnabled());
    // a stop while it waits for its first step ends it at once
    w->cmdFerma->click();
    QVERIFY(!w->mailing().isRunning());
    QVERIFY(w->cmdInvia->isEnabled() && w->cmdChiudi->isEnabled() && !w->cmdFerma->isEnabled());
    QCOMPARE(w->mailing().sent() + w->mailing().failed(), 0);
}

// In both windows and both shipped languages: the widget under the centre of every
// input is the input (no label lies over it), and every caption shows whole: inside
// its own box and the window, and clear of every input.
void tst_frmInvia::inputsReachableAndTextsWhole_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("language"); // of the shipped language file
    for (const char* window : {"frmInvia", "frmAccount"}) {
        QTest::addRow("%s, Italiano", window) << QString::fromLatin1(window) << 1;
        QTest::addRow("%s, English", window) << QString::fromLatin1(window) << 2;
    }
}

void tst_frmInvia::inputsReachableAndTextsWhole()
{
    QFETCH(QString, window);
    QFETCH(int, language);
    SendingFixture s;
    QWidget* w = window == u"frmInvia" ? static_cast<QWidget*>(s.window()) : WindowRegistry::get<frmAccount>();
    const QStringList lines = TextFile::readLines(qEnvironmentVariable("CORVENA_BUILD_DIR") + QStringLiteral("/LANG.lng"));
    LanguageFile::forEachKey(lines, language, int(LanguageFile::languageNames(lines).size()),
                             [&](const QString& key, const QString& text) {
                                 if (key.startsWith(window + u'.'))
                                     QVERIFY(LanguageResolver::apply(*LanguageKeyTable::find(key), text));
                             });
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const auto isInput = [](const QWidget* widget) {
        return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget)
            || qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QListWidget*>(widget);
    };
    QList<QWidget*> inputs;
    for (QWidget* widget : w->findChildren<QWidget*>()) {
        if (isInput(widget) && widget->isVisible())
            inputs << widget;
    }
    QVERIFY(inputs.size() >= 12);
    for (QWidget* input : std::as_const(inputs)) {
        QWidget* under = w->childAt(input->mapTo(w, input->rect().center()));
        QVERIFY2(under == input || input->isAncestorOf(under),
                 qPrintable(input->objectName() + QStringLiteral(" lies under ")
                            + (under ? under->objectName() : QStringLiteral("nothing"))));
    }
    for (QWidget* captioned : w->findChildren<QWidget*>()) {
        auto* label = qobject_cast<QLabel*>(captioned);
        auto* box = qobject_cast<QCheckBox*>(captioned);
        if (!captioned->isVisible() || !(label ? !label->text().isEmpty() : box != nullptr))
            continue;
        const QString name = captioned->objectName();
        if (label && label->wordWrap()) {
            QVERIFY2(label->heightForWidth(label->width()) <= label->height(), qPrintable(name));
            continue;
        }
        const int needed = captioned->sizeHint().width();
        QVERIFY2(needed <= captioned->width(), qPrintable(QStringLiteral("%1 needs %2 px, has %3")
                                                               .arg(name).arg(needed).arg(captioned->width())));
        const Qt::Alignment alignment = label ? label->alignment() : Qt::AlignLeft | Qt::AlignVCenter;
        const QSize size(needed, std::min(captioned->sizeHint().height(), captioned->height()));
        const QRect text = QStyle::alignedRect(Qt::LeftToRight, alignment, size, captioned->geometry());
        QVERIFY2(captioned->parentWidget()->rect().contains(text),
                 qPrintable(name + QStringLiteral(" runs out of its window")));
        for (QWidget* input : std::as_const(inputs)) {
            if (input != captioned && input->parentWidget() == captioned->parentWidget())
                QVERIFY2(!input->geometry().intersects(text),
                         qPrintable(name + QStringLiteral(" runs under ") + input->objectName()));
        }
    }
    w->hide();
}

// The block boxes reach the mailing's settings (their reading: tst_Mailing::blockValues).
void tst_frmInvia::blockValuesOfTheStart()
{
    SendingFixture s;
    s.writeAccounts({SendingFixture::account(QStringLiteral("127.0.0.1"), 25)});
    s.addRecipient(QStringLiteral("R"), QStringLiteral("r@x.it"));
    frmInvia* w = s.prepare(s.writeMessage(QStringLiteral("a"), QStringLiteral("<p>a</p>")));
    w->chkBlocco->setChecked(true);
    w->txtBloccoNum->setText(QStringLiteral("3"));
    w->txtBloccoMin->setText(QStringLiteral("2.5"));
    w->cmdInvia->click();
    QVERIFY(w->mailing().isRunning());
    QVERIFY(w->mailing().settings().blockMode);
    QCOMPARE(w->mailing().settings().blockMaxMessages, 3);
    QCOMPARE(w->mailing().settings().blockWindowSeconds, 150);
    w->cmdFerma->click();
}

QTEST_MAIN(tst_frmInvia)
#include "tst_frmInvia.moc"
