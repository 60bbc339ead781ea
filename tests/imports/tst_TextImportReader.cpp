#include "Failure.h"
#include "TestHome.h"
#include "TextImportReader.h"

#include <QElapsedTimer>
#include <QtTest>

#include <ctime>
#include <limits>
#include <sys/stat.h>

// The text import's reader: lines and fields of a file, read block by block.
class tst_TextImportReader : public QObject {
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void fields_data();
    void fields();
    void missingFile();
    void utf16Refused_data();
    void utf16Refused();
    void notAFileRefusedAtOnce();
    void longLineReadInLinearTime();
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
    QTest::newRow("each line its own encoding")
        << QByteArray("Caff\xC3\xA8\r\nCitt\xE0\r\n\xC3\xA0 \xE0\r\n\xE2\x82\xAC")
        << QStringList{"Caffè", "Città", "Ã\u00A0 à", "€"};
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
    QStringList twenty;
    for (int k = 1; k <= 20; ++k)
        twenty << QString::number(k);
    QTest::newRow("the first 18 fields") << twenty.join(u';') << ";" << twenty.mid(0, 18);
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

void tst_TextImportReader::utf16Refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("little-endian") << QByteArray("\xFF\xFE" "a\0;\0b\0\r\0\n\0", 12);
    QTest::newRow("big-endian") << QByteArray("\xFE\xFF\0a\0;\0b\0\r\0\n", 12);
    QTest::newRow("mark only") << QByteArray("\xFF\xFE");
}

void tst_TextImportReader::utf16Refused()
{
    QFETCH(QByteArray, bytes);
    TestHome home;
    home.writeFile(QStringLiteral("f.txt"), bytes);
    try {
        TextImportReader reader(home.path() + QStringLiteral("f.txt"));
        QFAIL("a UTF-16 file was read");
    } catch (const Failure& failure) {
        QVERIFY(failure.description().startsWith(QStringLiteral("Impossibile aprire il file di testo.\n")));
        QVERIFY(failure.description().contains(QStringLiteral("UTF-16")));
    }
}

void tst_TextImportReader::notAFileRefusedAtOnce()
{
    TestHome home;
    const QString fifo = home.path() + QStringLiteral("pipe.txt");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {fifo, QStringLiteral("/dev/zero")}) {
        QElapsedTimer timer;
        timer.start();
        try {
            TextImportReader reader(path);
            QFAIL(qPrintable(path + QStringLiteral(" was opened")));
        } catch (const Failure& failure) {
            QVERIFY(failure.description().startsWith(QStringLiteral("Impossibile aprire il file di testo.\n")));
            QVERIFY(failure.description().contains(QStringLiteral("non è un file")));
        }
        QVERIFY(timer.elapsed() < 2000);
    }
}

// A line without an end costs about what reading the file whole and decoding it
// costs (the same memory), not the square of its length. Processor time, the
// least of three readings, so that the load of the machine weighs little.
void tst_TextImportReader::longLineReadInLinearTime()
{
    constexpr qsizetype kSize = 64 * 1024 * 1024;
    TestHome home;
    home.writeFile(QStringLiteral("long.txt"), QByteArray(kSize, 'x'));
    const QString path = home.path() + QStringLiteral("long.txt");
    const auto timeOf = [](const auto& work) {
        const std::clock_t start = std::clock();
        work();
        return double(std::clock() - start) * 1000 / CLOCKS_PER_SEC;
    };
    double whole = std::numeric_limits<double>::max();
    double reader = whole;
    QList<qsizetype> lines;
    for (int run = 0; run < 3; ++run) {
        whole = std::min(whole, timeOf([&] {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            lines << QString::fromUtf8(file.readAll()).size();
        }));
        reader = std::min(reader, timeOf([&] {
            TextImportReader text(path);
            QStringView line;
            while (text.nextLine(line))
                lines << line.size();
        }));
    }
    QCOMPARE(lines, QList<qsizetype>(6, kSize));
    QVERIFY2(reader < 2 * whole,
             qPrintable(QStringLiteral("read whole: %1 ms, by the reader: %2 ms").arg(whole).arg(reader)));
}

QTEST_MAIN(tst_TextImportReader)
#include "tst_TextImportReader.moc"
