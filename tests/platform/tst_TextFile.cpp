#include "Failure.h"
#include "TextFile.h"

#include <QTemporaryDir>
#include <QtTest>

class tst_TextFile : public QObject {
    Q_OBJECT
private slots:
    void readsLines_data();
    void readsLines();
    void writesCrLfInUtf8();
    void missingFileFails();
    void trimSpaces_data();
    void trimSpaces();

private:
    QTemporaryDir m_dir;
};

void tst_TextFile::readsLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("lf only") << QByteArray("a\nb\n") << QStringList{"a", "b"};
    QTest::newRow("cr only") << QByteArray("a\rb\r") << QStringList{"a", "b"};
    QTest::newRow("mixed, last line open") << QByteArray("a\r\n\rb\nc") << QStringList{"a", "", "b", "c"};
    QTest::newRow("blank lines kept") << QByteArray("\r\n\r\n") << QStringList{"", ""};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("utf-8") << QByteArray("caff\xC3\xA8 \xE2\x82\xAC\r\n") << QStringList{u"caffè €"_qs};
    QTest::newRow("bom dropped") << QByteArray("\xEF\xBB\xBFx\r\n") << QStringList{"x"};
    QTest::newRow("second bom is text") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx\r\n") << QStringList{u"\uFEFFx"_qs};
    QTest::newRow("windows-1252") << QByteArray("caff\xE8 \x80 \x96\r\n") << QStringList{u"caffè € –"_qs};
    QTest::newRow("undefined 1252 codes") << QByteArray("\x81\x8D\x8F\x90\x9D")
                                           << QStringList{u"\u0081\u008D\u008F\u0090\u009D"_qs};
    QTest::newRow("spaces kept") << QByteArray("  a  \r\n") << QStringList{"  a  "};
}

void tst_TextFile::readsLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    const QString path = m_dir.filePath(QStringLiteral("in.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    QCOMPARE(TextFile::readLines(path), lines);
}

void tst_TextFile::writesCrLfInUtf8()
{
    const QString path = m_dir.filePath(QStringLiteral("out.txt"));
    TextFile::writeLines(path, {u"perché"_qs, QString(), QStringLiteral("z")});
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("perch\xC3\xA9\r\n\r\nz\r\n"));
    // rewriting empties the file first
    TextFile::writeLines(path, {QStringLiteral("x")});
    QCOMPARE(TextFile::readLines(path), QStringList{"x"});
}

void tst_TextFile::missingFileFails()
{
    QVERIFY_THROWS_EXCEPTION(Failure, TextFile::readLines(m_dir.filePath(QStringLiteral("nothing.txt"))));
    QVERIFY_THROWS_EXCEPTION(Failure, TextFile::readLines(QString()));
    QVERIFY_THROWS_EXCEPTION(Failure, TextFile::writeLines(m_dir.filePath(QStringLiteral("no/such/dir.txt")), {}));
}

void tst_TextFile::trimSpaces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("both ends") << "  a b  " << "a b";
    QTest::newRow("tabs stay") << "\t a \t" << "\t a \t";
    QTest::newRow("only spaces") << "   " << "";
    QTest::newRow("empty") << "" << "";
}

void tst_TextFile::trimSpaces()
{
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    QCOMPARE(TextFile::trimSpaces(text), trimmed);
}

QTEST_GUILESS_MAIN(tst_TextFile)
#include "tst_TextFile.moc"
