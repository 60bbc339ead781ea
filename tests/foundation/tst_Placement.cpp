/*
 * Checks how bImpostazioni saves and restores a window's placement in a per-window ".imp" file
 * under the test home's data folder. LoadFormPlacement reads tagged "mnLeft........:" style lines
 * and applies them as geometry and window state. SaveFormPlacement writes them back at 15 file
 * units per pixel. Every slot starts from a fresh TestHome, so no file is left over from an
 * earlier slot. Maximised and minimised saves keep the last stored normal bounds rather than the
 * current geometry.
 */
#include "Failure.h"
#include "TestHome.h"
#include "TextFile.h"
#include "bImpostazioni.h"

#include <QScreen>
#include <QWidget>
#include <clocale>
#include <QtTest>

class tst_Placement : public QObject {
    Q_OBJECT
private slots:
    void reading_data();
    void reading();
    void savesNormalBounds();
    void maximisedKeepsStoredBounds();
    void minimisedWritesNormalState();
    void eachWindowHasItsOwnFile();
    void missingFileKeepsTheDesign();
    void maximisedWithoutFileStoresTheDesign();
    void saveFailurePassesToTheCaller();
    void numbersInPlainDecimalWhateverTheLocale();
    void maximisedRestoresToItsStoredBounds();

private:
    void freshHome()
    {
        m_home.reset(); // the old home restores the environment first
        // The old home must be released before the new one is built, so that the two never
        // overlap.
        m_home = std::make_unique<TestHome>();
    }
    QStringList written(const QString& name) const;
    std::unique_ptr<TestHome> m_home;
};

QStringList tst_Placement::written(const QString& name) const
{
    // The file is named after the window's objectName with an ".imp" suffix in the data folder.
    return TextFile::readLines(m_home->dataPath() + name + QStringLiteral(".imp"));
}

void tst_Placement::reading_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QRect>("geometry"); // pixels
    QTest::addColumn<int>("state");
    // Values are 15 file units per pixel: left 1500 reads as x 100, top 3000 as y 200, width 6000
    // as 400 and height 4500 as 300.
    QTest::newRow("as written") << "[Form frmMain]\r\nmnLeft........: 1500\r\nmnTop.........: 3000\r\n"
                                   "mnWidth.......: 6000\r\nmnHeight......: 4500\r\nmnWindowState.: 0\r\n"
                                << QRect(100, 200, 400, 300) << 0;
    QTest::newRow("any order, other header, extra lines")
        << "mnHeight......: 4500\r\nsomething else\r\nmnWidth.......: 6000\r\n[x]\r\nmnTop.........: 3000\r\n"
           "mnLeft........: 1500\r\n"
        << QRect(100, 200, 400, 300) << 0;
    // When a tag repeats, the later line wins: 15 is overwritten by 1500.
    QTest::newRow("last of a tag given twice") << "mnLeft........: 15\r\nmnLeft........: 1500\r\n"
                                                  "mnTop.........: 3000\r\nmnWidth.......: 6000\r\n"
                                                  "mnHeight......: 4500\r\n"
                                               << QRect(100, 200, 400, 300) << 0;
    QTest::newRow("trailing words, padded values") << "mnLeft........: 1500 twips\r\nmnTop.........:   3000  \r\n"
                                                      "mnWidth.......: 6000\r\nmnHeight......: 4500\r\n"
                                                   << QRect(100, 200, 400, 300) << 0;
    // Tags must match exactly, including case and the count of dots, so both 9000 lines are
    // ignored.
    QTest::newRow("tags in other case or short a dot are ignored")
        << "mnLeft........: 1500\r\nMNTOP.........: 9000\r\nmnTop.......: 9000\r\nmnTop.........: 3000\r\n"
           "mnWidth.......: 6000\r\nmnHeight......: 4500\r\n"
        << QRect(100, 200, 400, 300) << 0;
    // An unparseable value counts as 0, giving x 0 while the other bounds still apply.
    QTest::newRow("not a number reads 0") << "mnLeft........: abc\r\nmnTop.........: 3000\r\n"
                                             "mnWidth.......: 6000\r\nmnHeight......: 4500\r\n"
                                          << QRect(0, 200, 400, 300) << 0;
    // The comma stops the number, so 1500,9 reads as 1500.
    QTest::newRow("decimal comma reads the whole part") << "mnLeft........: 1500,9\r\nmnTop.........: 3000\r\n"
                                                           "mnWidth.......: 6000\r\nmnHeight......: 4500\r\n"
                                                        << QRect(100, 200, 400, 300) << 0;
    // Values too large for a window are skipped, so left, top and width each stay 0. Only the
    // height of 4500, which is 300 pixels, applies.
    QTest::newRow("bounds no window takes are skipped")
        << "mnLeft........: 1e999\r\nmnTop.........: -1e12\r\nmnWidth.......: 1e30\r\nmnHeight......: 4500\r\n"
        << QRect(0, 0, 0, 300) << 0;
    // 0.5e400 overflows even though its mantissa is small. It is skipped, and the earlier 1500
    // stands.
    QTest::newRow("too large behind a small mantissa is skipped")
        << "mnLeft........: 1500\r\nmnLeft........: 0.5e400\r\nmnTop.........: 3000\r\nmnWidth.......: 6000\r\n"
           "mnHeight......: 4500\r\n"
        << QRect(100, 200, 400, 300) << 0;
    QTest::newRow("maximised") << "mnLeft........: 1500\r\nmnTop.........: 3000\r\nmnWidth.......: 6000\r\n"
                                  "mnHeight......: 4500\r\nmnWindowState.: 2\r\n"
                               << QRect(100, 200, 400, 300) << 2;
    // A top of -150000 is -10000 pixels, well above any screen, and the window is pulled down to y
    // 0.
    QTest::newRow("title bar above every screen comes back")
        << "mnLeft........: 1500\r\nmnTop.........: -150000\r\nmnWidth.......: 6000\r\nmnHeight......: 4500\r\n"
        << QRect(100, 0, 400, 300) << 0;
    // A left of 600000 is 40000 pixels. The window is moved back so that its right edge meets the
    // right of the available area.
    QTest::newRow("title bar beyond the right edge comes back")
        << "mnLeft........: 600000\r\nmnTop.........: 3000\r\nmnWidth.......: 6000\r\nmnHeight......: 4500\r\n"
        << QRect(QGuiApplication::primaryScreen()->availableGeometry().right() + 1 - 400, 200, 400, 300) << 0;
    // A left of -1500 gives x -100. The window is still partly on screen, so it is left as read.
    QTest::newRow("partly off the screen stays") << "mnLeft........: -1500\r\nmnTop.........: 3000\r\n"
                                                    "mnWidth.......: 6000\r\nmnHeight......: 4500\r\n"
                                                 << QRect(-100, 200, 400, 300) << 0;
    // A window state of 2.5 rounds to the even 2, which means maximised.
    QTest::newRow("state rounds halves to even") << "mnLeft........: 1500\r\nmnTop.........: 3000\r\n"
                                                    "mnWidth.......: 6000\r\nmnHeight......: 4500\r\n"
                                                    "mnWindowState.: 2.5\r\n"
                                                 << QRect(100, 200, 400, 300) << 2;
}

void tst_Placement::reading()
{
    QFETCH(QString, file);
    QFETCH(QRect, geometry);
    QFETCH(int, state);
    freshHome();
    static int row = 0; // a window of its own per row: its record starts at zero
    const QString name = QStringLiteral("frmProva%1").arg(++row);
    m_home->writeFile(QStringLiteral("data/") + name + QStringLiteral(".imp"), file.toUtf8());
    QWidget window;
    window.setObjectName(name);
    bImpostazioni::LoadFormPlacement(&window);
    // A maximised window reports the screen's geometry, so it is restored to normal before its
    // stored bounds are compared.
    if (state == 2) {
        QVERIFY(window.windowState() & Qt::WindowMaximized);
        window.setWindowState(Qt::WindowNoState);
    }
    QCOMPARE(window.geometry(), geometry);
}

void tst_Placement::savesNormalBounds()
{
    freshHome();
    QWidget window;
    window.setObjectName(QStringLiteral("frmMain"));
    // These bounds are saved as 1500, 3000, 6000 and 4500, with state 0.
    window.setGeometry(100, 200, 400, 300);
    bImpostazioni::SaveFormPlacement(&window);
    QCOMPARE(written(QStringLiteral("frmMain")),
             (QStringList{"[Form frmMain]", "mnLeft........: 1500", "mnTop.........: 3000", "mnWidth.......: 6000",
                          "mnHeight......: 4500", "mnWindowState.: 0"}));
}

void tst_Placement::maximisedKeepsStoredBounds()
{
    freshHome();
    m_home->writeFile(QStringLiteral("data/frmMax.imp"),
                      "mnLeft........: 150\r\nmnTop.........: 300\r\nmnWidth.......: 4500\r\nmnHeight......: 3000\r\n");
    QWidget window;
    window.setObjectName(QStringLiteral("frmMax"));
    bImpostazioni::LoadFormPlacement(&window);
    // The save happens while maximised, so it keeps the bounds read from the file and writes only
    // the new state 2.
    window.setWindowState(Qt::WindowMaximized);
    window.show();
    bImpostazioni::SaveFormPlacement(&window);
    const QStringList lines = written(QStringLiteral("frmMax"));
    QCOMPARE(lines.mid(1), (QStringList{"mnLeft........: 150", "mnTop.........: 300", "mnWidth.......: 4500",
                                        "mnHeight......: 3000", "mnWindowState.: 2"}));
}

void tst_Placement::minimisedWritesNormalState()
{
    freshHome();
    QWidget window;
    window.setObjectName(QStringLiteral("frmMin"));
    window.setGeometry(10, 20, 300, 200);
    bImpostazioni::SaveFormPlacement(&window);
    window.setGeometry(50, 60, 500, 400);
    // While minimised, the save keeps the bounds from the first save (10, 20, 300, 200, written as
    // 150 and so on) and writes state 0, not the newer geometry.
    window.setWindowState(Qt::WindowMinimized);
    bImpostazioni::SaveFormPlacement(&window);
    QCOMPARE(written(QStringLiteral("frmMin")).mid(1),
             (QStringList{"mnLeft........: 150", "mnTop.........: 300", "mnWidth.......: 4500",
                          "mnHeight......: 3000", "mnWindowState.: 0"}));
}

void tst_Placement::eachWindowHasItsOwnFile()
{
    freshHome();
    QWidget main;
    main.setObjectName(QStringLiteral("frmMain"));
    main.setGeometry(10, 20, 300, 200);
    bImpostazioni::SaveFormPlacement(&main);
    QWidget editor;
    editor.setObjectName(QStringLiteral("frmEditor"));
    editor.setGeometry(30, 40, 500, 400);
    bImpostazioni::SaveFormPlacement(&editor);
    // a maximised main window keeps its own bounds, not the editor's
    main.setWindowState(Qt::WindowMaximized);
    bImpostazioni::SaveFormPlacement(&main);
    QCOMPARE(written(QStringLiteral("frmMain")).at(1), QStringLiteral("mnLeft........: 150"));
    // The header line reads "[Form frmMain]" even in another window's file. Only the file name
    // tells the windows apart.
    QCOMPARE(written(QStringLiteral("frmEditor")).at(0), QStringLiteral("[Form frmMain]"));
    QCOMPARE(written(QStringLiteral("frmEditor")).at(1), QStringLiteral("mnLeft........: 450"));
}

void tst_Placement::missingFileKeepsTheDesign()
{
    freshHome();
    QWidget window;
    window.setObjectName(QStringLiteral("frmNone"));
    window.setGeometry(7, 8, 123, 45);
    bImpostazioni::LoadFormPlacement(&window);
    // Without a file, loading leaves the geometry set in code as it is.
    QCOMPARE(window.geometry(), QRect(7, 8, 123, 45));
}

void tst_Placement::maximisedWithoutFileStoresTheDesign()
{
    freshHome();
    QWidget window;
    window.setObjectName(QStringLiteral("frmFirst"));
    window.setGeometry(10, 20, 300, 200);
    bImpostazioni::LoadFormPlacement(&window);
    window.setWindowState(Qt::WindowMaximized);
    // With no stored bounds yet, the maximised save writes the geometry the window had before
    // maximising, 10, 20, 300, 200, as 150, 300, 4500 and 3000.
    bImpostazioni::SaveFormPlacement(&window);
    QCOMPARE(written(QStringLiteral("frmFirst")).mid(1),
             (QStringList{"mnLeft........: 150", "mnTop.........: 300", "mnWidth.......: 4500",
                          "mnHeight......: 3000", "mnWindowState.: 2"}));
}

void tst_Placement::saveFailurePassesToTheCaller()
{
    freshHome();
    // Removing the data folder makes the write fail, and that failure must reach the caller as a
    // Failure.
    QDir(m_home->dataPath()).removeRecursively();
    QWidget window;
    window.setObjectName(QStringLiteral("frmMain"));
    QVERIFY_THROWS_EXCEPTION(Failure, bImpostazioni::SaveFormPlacement(&window));
}

// Under a locale with a decimal comma the file still reads and writes "." and
// never an exponent: the numbers of a maximised window come back as they were.
void tst_Placement::numbersInPlainDecimalWhateverTheLocale()
{
    // The current locale is kept so it can be put back afterwards.
    const QByteArray before = setlocale(LC_ALL, nullptr);
    QVERIFY2(setlocale(LC_ALL, "it_IT.UTF-8"), "the it_IT.UTF-8 locale is not installed (scripts/setup.sh makes it)");
    freshHome();
    m_home->writeFile(QStringLiteral("data/frmDecimal.imp"),
                      "mnLeft........: 1500.5\r\nmnTop.........: 0.00001\r\nmnWidth.......: 12030\r\n"
                      "mnHeight......: 4500.25\r\nmnWindowState.: 2\r\n");
    QWidget window;
    window.setObjectName(QStringLiteral("frmDecimal"));
    bImpostazioni::LoadFormPlacement(&window);
    QVERIFY(window.windowState() & Qt::WindowMaximized);
    bImpostazioni::SaveFormPlacement(&window);
    const QStringList lines = written(QStringLiteral("frmDecimal"));
    // The locale is restored before the comparison, so a failing QCOMPARE cannot leave it changed
    // for later slots.
    setlocale(LC_ALL, before.constData());
    QCOMPARE(lines.mid(1), (QStringList{"mnLeft........: 1500.5", "mnTop.........: 0.00001", "mnWidth.......: 12030",
                                        "mnHeight......: 4500.25", "mnWindowState.: 2"}));
}

// A window that opens maximised restores to the stored outer bounds, frame
// included, and writes them back unchanged: no growth from one run to the next.
void tst_Placement::maximisedRestoresToItsStoredBounds()
{
    freshHome();
    const QByteArray file = "[Form frmMain]\r\nmnLeft........: 1500\r\nmnTop.........: 3000\r\n"
                            "mnWidth.......: 12030\r\nmnHeight......: 4500\r\nmnWindowState.: 2\r\n";
    m_home->writeFile(QStringLiteral("data/frmGrow.imp"), file);
    // Two runs over the same file show that a load, maximise and save cycle leaves the numbers
    // unchanged.
    for (int run = 0; run < 2; ++run) {
        QWidget window;
        window.setObjectName(QStringLiteral("frmGrow"));
        bImpostazioni::LoadFormPlacement(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.windowState() & Qt::WindowMaximized);
        window.setWindowState(Qt::WindowNoState);
        // The stored width 12030 divided by 15 is 802, and the height 4500 divided by 15 is 300.
        // Both apply to the outer frame, not the client area.
        QTRY_COMPARE(window.frameGeometry().size(), QSize(802, 300));
        QVERIFY(window.frameGeometry().size() != window.size()); // a frame is there
        window.setWindowState(Qt::WindowMaximized);
        QTRY_VERIFY(window.windowState() & Qt::WindowMaximized);
        bImpostazioni::SaveFormPlacement(&window);
        // The file must come back byte for byte, header and CRLF endings included.
        QCOMPARE(m_home->readFile(QStringLiteral("data/frmGrow.imp")), file);
    }
}

QTEST_MAIN(tst_Placement)
#include "tst_Placement.moc"
