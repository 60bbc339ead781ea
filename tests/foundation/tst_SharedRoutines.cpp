/*
 * Checks the shared helpers in bFunctions: e-mail validation, conversion between colour values and
 * "#RRGGBB" text, quote stripping, and file-existence checks that must not block. It also checks
 * database validation by required table names and centring a window on screen while keeping it on
 * top. Files and SQLite databases are made in one temporary folder shared by every slot. The
 * database checks also test that the pointer is left busy and that the file is not altered.
 */
#include "Failure.h"
#include "Pointer.h"
#include "bFunctions.h"

#include <QScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

class tst_SharedRoutines : public QObject {
    Q_OBJECT
private slots:
    void isValidEmail_data();
    void isValidEmail();
    void htmlToColor_data();
    void htmlToColor();
    void colorToHtml_data();
    void colorToHtml();
    void colorTextRoundTrip();
    void stripQuotes_data();
    void stripQuotes();
    void fileExists();
    void fileExistsNeverWaits();
    void isValidDatabase_data();
    void isValidDatabase();
    void isValidDatabaseRaisesForWhatIsNoDatabase();
    void centerOnTop_data();
    void centerOnTop();

private:
    QString makeDatabase(const QString& name, const QStringList& tables);
    // One folder serves all slots, so each slot uses its own file names.
    QTemporaryDir m_dir;
};

void tst_SharedRoutines::isValidEmail_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("dotted local part") << "mario.rossi@example.it" << true;
    QTest::newRow("= and - in local part") << "a=b-c@example.com" << true;
    QTest::newRow("three labels, four-letter end") << "x@mail.example.info" << true;
    QTest::newRow("capitals and underscores") << "Mario_Rossi@Ex_ample.COM" << true;
    QTest::newRow("one-letter end") << "a@example.c" << false;
    QTest::newRow("six-letter end") << "info@example.online" << true;
    QTest::newRow("museum") << "a@example.museum" << true;
    // The final label may be up to 63 characters; 64 is rejected.
    QTest::newRow("63-character end") << "a@example." + QString(63, u'x') << true;
    QTest::newRow("64-character end") << "a@example." + QString(64, u'x') << false;
    QTest::newRow("plus in the local part") << "name+tag@example.com" << true;
    QTest::newRow("plus in the domain") << "name@exa+mple.com" << false;
    QTest::newRow("leading space") << " a@example.com" << false;
    QTest::newRow("trailing space") << "a@example.com " << false;
    QTest::newRow("trailing line feed") << "a@example.com\n" << false;
    QTest::newRow("line break inside") << "a@example.com\nb@example.com" << false;
    QTest::newRow("two @") << "a@@example.com" << false;
    QTest::newRow("accented letter") << u"perché@example.com"_qs << false;
    QTest::newRow("apostrophe") << "d'amico@example.com" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_SharedRoutines::isValidEmail()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(bFunctions::IsValidEmail(text), valid);
}

void tst_SharedRoutines::htmlToColor_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint32>("color");
    // Red goes to the low byte, so "#FF0000" is 255 and blue would land in the high byte.
    QTest::newRow("red") << "#FF0000" << 255;
    QTest::newRow("lower case") << "#ff8000" << 0x80FF;
    QTest::newRow("white") << "#FFFFFF" << 16777215;
    QTest::newRow("no number sign") << "FF0000" << 255;
    QTest::newRow("three digits") << "#FFF" << 1048575;
    QTest::newRow("not hexadecimal") << "#GG0000" << 0;
    QTest::newRow("a word") << "red" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("eight digits") << "#FF00FF00" << 255;
    // Number signs are dropped wherever they stand, and the remaining pairs fill the bytes from
    // low to high: AB, CD, EF becomes 0xEFCDAB.
    QTest::newRow("number signs anywhere") << "#AB#CD#EF" << 0xEFCDAB;
}

void tst_SharedRoutines::htmlToColor()
{
    QFETCH(QString, text);
    QFETCH(qint32, color);
    QCOMPARE(bFunctions::HtmlToColor(text), color);
}

void tst_SharedRoutines::colorToHtml_data()
{
    QTest::addColumn<qint32>("color");
    QTest::addColumn<QString>("text");
    QTest::newRow("black") << 0 << "#000000";
    QTest::newRow("red") << 255 << "#FF0000";
    QTest::newRow("white") << 16777215 << "#FFFFFF";
    QTest::newRow("mixed") << (171 | 205 << 8 | 239 << 16) << "#ABCDEF";
    // -1 has every bit set, and only the low three bytes are written, giving white.
    QTest::newRow("minus one") << -1 << "#FFFFFF";
    // The high byte is dropped: the low byte 05 is written first, then two zero bytes.
    QTest::newRow("system colour") << qint32(0x80000005) << "#050000";
}

void tst_SharedRoutines::colorToHtml()
{
    QFETCH(qint32, color);
    QFETCH(QString, text);
    QCOMPARE(bFunctions::ColorToHtml(color), text);
}

void tst_SharedRoutines::colorTextRoundTrip()
{
    // Stepping by 97 never lands on 0xFFFFFF, since 16777215/97 is not a whole number, so the top
    // value is checked on its own below.
    for (qint32 value = 0; value <= 0xFFFFFF; value += 97)
        QCOMPARE(bFunctions::HtmlToColor(bFunctions::ColorToHtml(value)), value);
    QCOMPARE(bFunctions::HtmlToColor(bFunctions::ColorToHtml(0xFFFFFF)), 0xFFFFFF);
}

void tst_SharedRoutines::stripQuotes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stripped");
    // Quotes of both kinds are removed anywhere in the text, and spaces are trimmed from the ends.
    QTest::newRow("quoted and padded") << "  'Rossi' " << "Rossi";
    QTest::newRow("apostrophe inside") << "D'Amico" << "DAmico";
    QTest::newRow("double quotes") << "\"Bianchi\"" << "Bianchi";
    QTest::newRow("only quotes and spaces") << " '\" ' " << "";
    // Only spaces are trimmed: tabs at either end stay.
    QTest::newRow("tabs stay") << "\tVerdi\t" << "\tVerdi\t";
}

void tst_SharedRoutines::stripQuotes()
{
    QFETCH(QString, text);
    QFETCH(QString, stripped);
    QCOMPARE(bFunctions::StripQuotes(text), stripped);
}

void tst_SharedRoutines::fileExists()
{
    const QString file = m_dir.filePath(QStringLiteral("present.txt"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY(bFunctions::FileExists(file));
    // A directory does not count as a file, and neither does an empty path.
    QVERIFY(!bFunctions::FileExists(m_dir.path()));
    QVERIFY(!bFunctions::FileExists(m_dir.filePath(QStringLiteral("absent.txt"))));
    QVERIFY(!bFunctions::FileExists(QString()));
}

// A path read from a message file may name a pipe or a device: the answer comes at
// once, and it is no.
void tst_SharedRoutines::fileExistsNeverWaits()
{
    const QString pipe = m_dir.filePath(QStringLiteral("pipe"));
    // Opening a FIFO for reading blocks until a writer appears, so a check that opens the path
    // would hang here.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // The check runs on its own thread so the test can time out instead of hanging with it.
    auto answer = std::async(std::launch::async, [&] { return bFunctions::FileExists(pipe); });
    const bool answered = answer.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!answered) {
        // Release the waiting open before failing.
        const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
        answer.wait();
        ::close(writer);
    }
    QVERIFY(answered);
    QVERIFY(!answer.get());
    // A device node also counts as no file.
    QVERIFY(!bFunctions::FileExists(QStringLiteral("/dev/null")));
}

QString tst_SharedRoutines::makeDatabase(const QString& name, const QStringList& tables)
{
    const QString path = m_dir.filePath(name);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.open();
        for (const QString& table : tables)
            QSqlQuery(db).exec(QStringLiteral("CREATE TABLE %1 (id INTEGER)").arg(table));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return path;
}

void tst_SharedRoutines::isValidDatabase_data()
{
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<bool>("valid");
    QTest::newRow("both tables") << QStringList{"tb_destinatari", "tb_gruppi"} << true;
    QTest::newRow("capitals") << QStringList{"TB_Destinatari", "Tb_Gruppi"} << true;
    QTest::newRow("extra tables") << QStringList{"other", "tb_gruppi", "tb_destinatari"} << true;
    QTest::newRow("recipients only") << QStringList{"tb_destinatari"} << false;
    QTest::newRow("similar name") << QStringList{"tb_destinatari_old", "tb_gruppi"} << false;
    QTest::newRow("no tables") << QStringList{} << false;
}

void tst_SharedRoutines::isValidDatabase()
{
    QFETCH(QStringList, tables);
    QFETCH(bool, valid);
    // The row's data tag gives each row its own database file.
    const QString path = makeDatabase(QString::fromLatin1(QTest::currentDataTag()) + ".db", tables);
    const QByteArray before = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // The pointer is cleared first, so the check below shows that validation leaves it busy.
    Pointer::setBusy(false);
    QCOMPARE(bFunctions::IsValidDatabase(path), valid);
    QVERIFY(Pointer::isBusy());
    QFile after(path);
    QVERIFY(after.open(QIODevice::ReadOnly));
    // Validation must not write to the file: its bytes are the same before and after.
    QCOMPARE(after.readAll(), before);
}

void tst_SharedRoutines::isValidDatabaseRaisesForWhatIsNoDatabase()
{
    const QString text = m_dir.filePath(QStringLiteral("text.db"));
    QFile f(text);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("this is a text file, not a database\r\n");
    f.close();
    Pointer::setBusy(false);
    QVERIFY_THROWS_EXCEPTION(Failure, bFunctions::IsValidDatabase(text));
    QVERIFY(Pointer::isBusy());

    const QString missing = m_dir.filePath(QStringLiteral("missing.db"));
    QVERIFY_THROWS_EXCEPTION(Failure, bFunctions::IsValidDatabase(missing));
    // A missing file raises a Failure and is not created by the check.
    QVERIFY(!QFile::exists(missing));
    QVERIFY_THROWS_EXCEPTION(Failure, bFunctions::IsValidDatabase(m_dir.path()));
}

void tst_SharedRoutines::centerOnTop_data()
{
    QTest::addColumn<int>("overWidth"); // beyond the screen's width and height, in pixels
    QTest::newRow("smaller than the screen") << -200;
    QTest::newRow("larger than the screen") << 100;
}

void tst_SharedRoutines::centerOnTop()
{
    QFETCH(int, overWidth);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QWidget window;
    window.resize(screen.width() + overWidth, screen.height() + overWidth);
    bFunctions::CenterOnTop(&window);
    QVERIFY(window.isVisible());
    QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(window.testAttribute(Qt::WA_ShowWithoutActivating));
    const QRect frame = window.frameGeometry();
    // Centring uses integer division of the spare space, which is negative when the window is
    // larger than the screen.
    QCOMPARE(frame.x() - screen.x(), (screen.width() - frame.width()) / 2);
    QCOMPARE(frame.y() - screen.y(), (screen.height() - frame.height()) / 2);
    // Only the larger window starts left of the screen's edge.
    QCOMPARE(frame.x() < screen.x(), overWidth > 0);
}

QTEST_MAIN(tst_SharedRoutines)
#include "tst_SharedRoutines.moc"
