#include "Failure.h"
#include "TestHome.h"
#include "TextImportReader.h"

#include <QtTest>

// The text import's reader: lines and fields of a file, read block by block.
class tst_TextImportReader : public QObject {
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void fields_data();
    void fields();
    void missingFile();
};

namespace {
constexpr int kBlock = 256 * 1024; // the reader's block
}

void tst_TextImportReader::lines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("CR LF") << QByteArray("a;b\r\nc\r\n") << QStringList{"a;b", "c"};
    QTest::newRow("LF only") << QByteArray("a\nb\n") << QStringList{"a", "b"};
    QTest::newRow("CR only") << QByteArray("a\rb\r") << QStringList{"a", "b"};
    QTest::newRow("mixed, empty lines") << QByteArray("a\r\n\r\nb\n\rc") << QStringList{"a", "", "b", "", "c"};
    QTest::newRow("no final line end") << QByteArray("a\r\nlast") << QStringList{"a", "last"};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("byte-order mark dropped") << QByteArray("\xEF\xBB\xBF\xC3\xA0\r\n") << QStringList{"à"};
    QTest::newRow("Windows-1252") << QByteArray("Citt\xE0 \x80\r\nb") << QStringList{"Città €", "b"};
    QTest::newRow("one bad byte makes the whole file Windows-1252")
        << QByteArray("\xC3\xA0\r\n\xE0") << QStringList{"Ã\u00A0", "à"};
    QByteArray crlfAcross(kBlock - 1, 'x');
    crlfAcross += "\r\nnext";
    QTest::newRow("CR LF across two blocks") << crlfAcross << QStringList{QString(kBlock - 1, u'x'), "next"};
    QByteArray charAcross(kBlock - 1, 'x');
    charAcross += "\xC3\xA0\r\n";
    QTest::newRow("character across two blocks") << charAcross << QStringList{QString(kBlock - 1, u'x') + u'à'};
    QByteArray longLine(3 * kBlock + 5, 'y');
    QTest::newRow("line longer than a block") << (longLine + "\nz") << QStringList{QString(3 * kBlock + 5, u'y'), "z"};
}

void tst_TextImportReader::lines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    TestHome home;
    home.writeFile(QStringLiteral("f.txt"), bytes);
    TextImportReader reader(home.path() + QStringLiteral("f.txt"));
    QStringList read;
    QStringView line;
    while (reader.nextLine(line))
        read << line.toString();
    QCOMPARE(read, lines);
    QVERIFY(!reader.nextLine(line));
}

void tst_TextImportReader::fields_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("semicolons") << "a;b;;c" << ";" << QStringList{"a", "b", "", "c"};
    QTest::newRow("separator at the ends") << ";a;" << ";" << QStringList{"", "a", ""};
    QTest::newRow("quotes do not protect") << "\"a;b\";c" << ";" << QStringList{"\"a", "b\"", "c"};
    QTest::newRow("two characters") << "a;b;;c" << ";;" << QStringList{"a;b", "c"};
    QTest::newRow("three characters") << "a<|>b<|c" << "<|>" << QStringList{"a", "b<|c"};
    QTest::newRow("letter case counts") << "1x2X3" << "X" << QStringList{"1x2", "3"};
    QTest::newRow("empty separator") << "a;b" << "" << QStringList{"a;b"};
    QTest::newRow("empty line") << "" << ";" << QStringList{""};
}

void tst_TextImportReader::fields()
{
    QFETCH(QString, line);
    QFETCH(QString, separator);
    QFETCH(QStringList, fields);
    QList<QStringView> out;
    TextImportReader::fields(line, separator, out);
    QStringList got;
    for (QStringView f : out)
        got << f.toString();
    QCOMPARE(got, fields);
}

void tst_TextImportReader::missingFile()
{
    TestHome home;
    for (const QString& path : {QString(), home.path() + QStringLiteral("none.txt"), home.path()}) {
        try {
            TextImportReader reader(path);
            QFAIL("a file that cannot be read was opened");
        } catch (const Failure& failure) {
            QVERIFY(failure.description().startsWith(QStringLiteral("Impossibile aprire il file di testo.\n")));
        }
    }
}

QTEST_MAIN(tst_TextImportReader)
#include "tst_TextImportReader.moc"
