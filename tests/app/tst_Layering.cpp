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
// that names every window.
class tst_Layering : public QObject {
    Q_OBJECT
private slots:
    void lowerLayersIncludeNoUpperHeader_data();
    void lowerLayersIncludeNoUpperHeader();

private:
    static QDir source();
    static QSet<QString> headersOf(const QStringList& folders);
};

QDir tst_Layering::source()
{
    return QDir(qEnvironmentVariable("CORVENA_SOURCE_DIR"));
}

QSet<QString> tst_Layering::headersOf(const QStringList& folders)
{
    QSet<QString> names;
    for (const QString& folder : folders) {
        QDirIterator it(source().filePath(folder), {QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            names.insert(QFileInfo(it.next()).fileName());
    }
    return names;
}

void tst_Layering::lowerLayersIncludeNoUpperHeader_data()
{
    QTest::addColumn<QString>("layer");
    QTest::addColumn<QStringList>("forbidden");
    const QStringList windows = {"main-window", "composer", "sending", "imports", "app"};
    QTest::newRow("recipients") << "recipients" << windows;
    QTest::newRow("foundation") << "foundation" << (QStringList(windows) << "recipients");
    QTest::newRow("platform") << "platform" << (QStringList(windows) << "recipients" << "foundation");
    QTest::newRow("main-window") << "main-window" << QStringList{"composer", "sending", "imports", "app"};
    QTest::newRow("composer") << "composer" << QStringList{"main-window", "sending", "imports", "app"};
    // The sending window reads message files of the composer.
    QTest::newRow("sending") << "sending" << QStringList{"main-window", "imports", "app"};
    QTest::newRow("imports") << "imports" << QStringList{"main-window", "composer", "sending", "app"};
}

void tst_Layering::lowerLayersIncludeNoUpperHeader()
{
    QFETCH(QString, layer);
    QFETCH(QStringList, forbidden);
    if (qEnvironmentVariableIsEmpty("CORVENA_SOURCE_DIR"))
        QSKIP("CORVENA_SOURCE_DIR is not set");
    // A header name that the layer has itself is its own, whatever else bears it.
    const QSet<QString> own = headersOf({layer});
    const QSet<QString> upper = headersOf(forbidden) - own;
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    QStringList found;
    QDirIterator it(source().filePath(layer), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (auto m = include.globalMatch(text); m.hasNext();) {
            const QString name = QFileInfo(m.next().captured(1)).fileName();
            if (upper.contains(name))
                found << source().relativeFilePath(path) + QStringLiteral(" -> ") + name;
        }
    }
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
}

QTEST_GUILESS_MAIN(tst_Layering)
#include "tst_Layering.moc"
