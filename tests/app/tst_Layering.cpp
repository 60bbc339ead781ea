#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

// The layers of the tree: the platform stand-ins, the foundation and the recipient
// database never reach into the subsystems built on them, and the platform never
// into the foundation. The subsystems with windows never include one another's
// headers: the imports and the sending window tell the main window what they
// changed through the recipient database's events, and the main window opens the
// others' windows by name. The program's composition root (app/) is the one place
// that names every window. The two control libraries link against Qt only: the
// program loads them by name and includes none of their headers; they take the
// platform's component layer, and of the subsystems and of each other only the code
// built into each of them from the same source (the palette, the about box). An
// include never climbs out of its folder with "..", which would pass by these rules.
class tst_Layering : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void lowerLayersIncludeNoUpperHeader_data();
    void lowerLayersIncludeNoUpperHeader();

private:
    static QDir source();
    // The names of the headers in the folders or files given (relative to the
    // source folder); a path that yields none goes into empty.
    static QSet<QString> headersOf(const QStringList& paths, QStringList& empty);
};

QDir tst_Layering::source()
{
    const QString named = qEnvironmentVariable("CORVENA_SOURCE_DIR");
    return QDir(named.isEmpty() ? QStringLiteral(CORVENA_SOURCE) : named);
}

QSet<QString> tst_Layering::headersOf(const QStringList& paths, QStringList& empty)
{
    QSet<QString> names;
    for (const QString& path : paths) {
        const QFileInfo info(source().filePath(path));
        qsizetype found = 0;
        if (info.isFile() && info.suffix() == u"h") {
            names.insert(info.fileName());
            ++found;
        }
        QDirIterator it(info.filePath(), {QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        for (; it.hasNext(); ++found)
            names.insert(QFileInfo(it.next()).fileName());
        if (found == 0)
            empty << path;
    }
    return names;
}

void tst_Layering::initTestCase()
{
    QVERIFY2(source().exists(QStringLiteral("CMakeLists.txt")),
             qPrintable(QStringLiteral("no source tree at '%1' (CORVENA_SOURCE_DIR)").arg(source().path())));
}

void tst_Layering::lowerLayersIncludeNoUpperHeader_data()
{
    QTest::addColumn<QString>("layer");
    QTest::addColumn<QStringList>("forbidden");
    QTest::addColumn<QStringList>("shared"); // headers of forbidden folders built into the layer too
    const QStringList windows = {"main-window", "composer", "sending", "imports", "app"};
    const QStringList controls = {"smtp-control", "progress-bar"};
    const QStringList program = QStringList(windows) << "recipients" << "foundation";
    QTest::newRow("recipients") << "recipients" << (windows + controls) << QStringList();
    QTest::newRow("foundation") << "foundation" << (QStringList(windows) << "recipients") + controls << QStringList();
    QTest::newRow("platform") << "platform" << program + controls << QStringList();
    QTest::newRow("main-window") << "main-window" << QStringList{"composer", "sending", "imports", "app"} + controls
                                 << QStringList();
    QTest::newRow("composer") << "composer" << QStringList{"main-window", "sending", "imports", "app"} + controls
                              << QStringList();
    // The sending window reads message files of the composer.
    QTest::newRow("sending") << "sending" << QStringList{"main-window", "imports", "app"} + controls << QStringList();
    QTest::newRow("imports") << "imports" << QStringList{"main-window", "composer", "sending", "app"} + controls
                             << QStringList();
    QTest::newRow("smtp-control") << "smtp-control" << (QStringList(program) << "progress-bar") << QStringList();
    QTest::newRow("progress-bar") << "progress-bar" << (QStringList(program) << "smtp-control")
                                  << QStringList{"foundation/bTheme.h", "smtp-control/about"};
}

void tst_Layering::lowerLayersIncludeNoUpperHeader()
{
    QFETCH(QString, layer);
    QFETCH(QStringList, forbidden);
    QFETCH(QStringList, shared);
    // A header name that the layer has itself is its own, whatever else bears it. A
    // path that yields no header (the layer's own among them) checks nothing.
    QStringList empty;
    const QSet<QString> own = headersOf({layer}, empty);
    const QSet<QString> upper = headersOf(forbidden, empty) - own - headersOf(shared, empty);
    QVERIFY2(empty.isEmpty(), qPrintable(QStringLiteral("no header in: ") + empty.join(QStringLiteral(", "))));
    // Both forms, "name" and <name>.
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*(?:\"([^\"]+)\"|<([^>]+)>)"),
                                            QRegularExpression::MultilineOption);
    QStringList found;
    QDirIterator it(source().filePath(layer), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const QString text = QString::fromUtf8(file.readAll());
        for (auto m = include.globalMatch(text); m.hasNext();) {
            const QRegularExpressionMatch match = m.next();
            const QString named = match.hasCaptured(1) ? match.captured(1) : match.captured(2);
            if (named.split(u'/').contains(QStringLiteral("..")) || upper.contains(QFileInfo(named).fileName()))
                found << source().relativeFilePath(path) + QStringLiteral(" -> ") + named;
        }
    }
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
}

QTEST_GUILESS_MAIN(tst_Layering)
#include "tst_Layering.moc"
