/*
 * Tests TextImportReader and TextImportFields. It covers how bytes become lines on CR, LF or CR
 * LF, how each line is decoded as UTF-8 or else as Windows-1252, and how a line is split into
 * fields on a separator of any length, with each field cut to kKept characters. Most tests write
 * bytes into a TestHome directory, read them back with nextLine(), fields() and values(), and
 * compare the joined text. Lines that straddle or span several kBlock-sized blocks must give the
 * same results as short lines, with bounded peak memory and time linear in their length. Paths
 * that cannot be read as text must throw a Failure whose description starts with a fixed Italian
 * prefix.
 */
#include "Failure.h"
#include "ProcessMemory.h"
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
    void longLineReadAsShortOne_data();
    void longLineReadAsShortOne();
    void longLineInBoundedMemory();
    void missingFile();
    void utf16Refused_data();
    void utf16Refused();
    void notAFileRefusedAtOnce();
    void longLineReadInLinearTime();
};

namespace {
// The "across two blocks" rows only put a byte pair on a block edge if this equals the reader's
// block size.
constexpr int kBlock = 256 * 1024; // the reader's block
// Each field keeps at most this many characters. fields_data shows that a longer field is cut to
// it and flagged by longer().
constexpr int kKept = TextImportFields::Kept;

// The fields of a line as kept, "+" after one that goes on past that.
QStringList keptOf(const TextImportFields& fields)
{
    QStringList kept;
    // Fields are numbered from 1 to count(). A field of kKept + 1 'a' characters becomes kKept
    // 'a's plus "+".
    for (int k = 1; k <= fields.count(); ++k)
        kept << fields.kept(k).toString() + (fields.longer(k) ? QStringLiteral("+") : QString());
    return kept;
}

// Each line of the file: its fields as kept, then " => " and its 19 values with
// slot i on field i % 18 + 1.
QStringList readLines(const QString& path, const QString& separator)
{
    TextImportReader::Columns columns{};
    // Slot 0 reads field 1, slot 17 reads field 18 and slot 18 wraps back to field 1, so the last
    // value repeats the first.
    for (int slot = 0; slot < FieldSlots::Count; ++slot)
        columns[size_t(slot)] = slot % TextImportFields::Count + 1;
    TextImportReader reader(path, separator);
    QStringList lines;
    while (reader.nextLine()) {
        // values() is called only after nextLine() has returned true, so the values belong to the
        // line just read.
        const FieldSlots::Texts values = reader.values(columns);
        // Fields and values are joined into one string so that two readings can be compared line
        // by line with a single QCOMPARE.
        lines << keptOf(reader.fields()).join(u'|') + QStringLiteral(" => ") +
                     QStringList(values.cbegin(), values.cend()).join(u'|');
    }
    return lines;
}
}

// The separator is empty, so each line is one whole field, and the expected text is that field as
// kept.
void tst_TextImportReader::lines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("CR LF") << QByteArray("a;b\r\nc\r\n") << QStringList{"a;b", "c"};
    QTest::newRow("LF only") << QByteArray("a\nb\n") << QStringList{"a", "b"};
    QTest::newRow("CR only") << QByteArray("a\rb\r") << QStringList{"a", "b"};
    // "a\r\n\r\nb\n\rc" traces as "a" (CR LF), "" (CR LF), "b" (LF), "" (lone CR), "c" (end of
    // file). An LF followed by a CR is two line ends, not one.
    QTest::newRow("mixed, empty lines") << QByteArray("a\r\n\r\nb\n\rc") << QStringList{"a", "", "b", "", "c"};
    QTest::newRow("no final line end") << QByteArray("a\r\nlast") << QStringList{"a", "last"};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("byte-order mark dropped") << QByteArray("\xEF\xBB\xBF\xC3\xA0\r\n") << QStringList{"à"};
    // The byte \x80 cannot be read as UTF-8, so the whole line falls back to Windows-1252, where
    // the expected text shows it as the euro sign.
    QTest::newRow("Windows-1252") << QByteArray("Citt\xE0 \x80\r\nb") << QStringList{"Città €", "b"};
    // The encoding is chosen per line. The third line mixes a valid two-byte sequence with a lone
    // \xE0, so both are read as Windows-1252 single characters, while its neighbours stay UTF-8.
    QTest::newRow("each line its own encoding")
        << QByteArray("Caff\xC3\xA8\r\nCitt\xE0\r\n\xC3\xA0 \xE0\r\n\xE2\x82\xAC")
        << QStringList{"Caffè", "Città", "Ã\u00A0 à", "€"};
    // A multi-byte sequence cut short by the line end makes that line invalid as UTF-8. This holds
    // both before a CR LF and at the end of the file.
    QTest::newRow("a character cut by the line's end") << QByteArray("a\xE2\x82\r\n\xC3") << QStringList{"aâ‚", "Ã"};
    // The CR is the last byte of the first block and the LF the first byte of the next. Together
    // they must still count as one line end, not a line end followed by an empty line.
    QByteArray crlfAcross(kBlock - 1, 'x');
    crlfAcross += "\r\nnext";
    QTest::newRow("CR LF across two blocks") << crlfAcross << QStringList{QString(kKept, u'x'), "next"};
    // Leading spaces are not kept: the character is.
    QTest::newRow("character across two blocks")
        << (QByteArray(kBlock - 1, ' ') + "\xC3\xA0x\r\n") << QStringList{QStringLiteral("àx")};
    // Only the lead byte falls in the first block. The other three continuation bytes arrive with
    // the next block.
    QTest::newRow("three bytes of a character in the next block")
        << (QByteArray(kBlock - 1, ' ') + "\xF0\x9F\x98\x80") << QStringList{QStringLiteral("\U0001F600")};
    // A line over three blocks long keeps only kKept characters, yet the following "z" line must
    // still be found.
    QByteArray longLine(3 * kBlock + 5, 'y');
    QTest::newRow("line longer than a block") << (longLine + "\nz") << QStringList{QString(kKept, u'y'), "z"};
}

void tst_TextImportReader::lines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    TestHome home;
    home.writeFile(QStringLiteral("f.txt"), bytes);
    TextImportReader reader(home.path() + QStringLiteral("f.txt"), QString());
    QStringList read;
    while (reader.nextLine()) {
        // An empty separator never splits, so every line has exactly one field.
        QCOMPARE(reader.fields().count(), 1);
        read << reader.fields().kept(1).toString();
    }
    QCOMPARE(read, lines);
    // Once the file is exhausted, another call keeps returning false.
    QVERIFY(!reader.nextLine());
}

// These rows drive TextImportFields directly, with no file or decoding.
void tst_TextImportReader::fields_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("fields"); // as kept, "+" after one that goes on
    QTest::newRow("semicolons") << "a;b;;c" << ";" << QStringList{"a", "b", "", "c"};
    QTest::newRow("separator at the ends") << ";a;" << ";" << QStringList{"", "a", ""};
    // Quote characters are dropped but do not shield the separator, so "a;b" in quotes still
    // splits.
    QTest::newRow("quotes do not protect") << "\"a;b\";c" << ";" << QStringList{"a", "b", "c"};
    QTest::newRow("two characters") << "a;b;;c" << ";;" << QStringList{"a;b", "c"};
    QTest::newRow("three characters") << "a<|>b<|c" << "<|>" << QStringList{"a", "b<|c"};
    // In "aaab;aab" with separator "aab", the first "aa" is a false start. The matcher must shift
    // by one and find "aab" at index 1, leaving "a", then ";", then "" after the final match.
    QTest::newRow("separator that starts again within itself") << "aaab;aab" << "aab" << QStringList{"a", ";", ""};
    // "abab" fails against "abac" at its fourth character. The second "ab" must stay a candidate,
    // so the match lands at index 3 and gives "xab" and "".
    QTest::newRow("separator that starts again after two") << "xababac" << "abac" << QStringList{"xab", ""};
    QTest::newRow("letter case counts") << "1x2X3" << "X" << QStringList{"1x2", "3"};
    QTest::newRow("empty separator") << "a;b" << "" << QStringList{"a;b"};
    QTest::newRow("empty line") << "" << ";" << QStringList{""};
    QStringList twenty;
    for (int k = 1; k <= 20; ++k)
        twenty << QString::number(k);
    QTest::newRow("the first 18 fields") << twenty.join(u';') << ";" << twenty.mid(0, 18);
    // Leading spaces and all quotes are dropped, while inner and trailing spaces stay. So the
    // first field gives "a b " plus the space before ";", and the second gives just "x".
    QTest::newRow("quotes and leading spaces not kept") << "  \"a b \" ;\"\" x" << ";" << QStringList{"a b  ", "x"};
    QTest::newRow("a value past what is kept")
        << QString(kKept + 1, u'a') + ";b" << ";" << QStringList{QString(kKept, u'a') + "+", "b"};
    // Spaces and quotes past the cap would have been dropped anyway, so they do not make the field
    // go on and no "+" is added.
    QTest::newRow("spaces and quotes past what is kept")
        << QString(kKept, u'a') + "  \" \"" + ";b" << ";" << QStringList{QString(kKept, u'a'), "b"};
    // The extra "<|" before the real separator lies past the cap and is real content, so the field
    // is marked as going on.
    QTest::newRow("a separator past what is kept")
        << QString(kKept, u'a') + "<|<|>b" << "<|>" << QStringList{QString(kKept, u'a') + "+", "b"};
}

// The same fields, whatever pieces the line comes in.
void tst_TextImportReader::fields()
{
    QFETCH(QString, line);
    QFETCH(QString, separator);
    QFETCH(QStringList, fields);
    TextImportFields split(separator);
    // Feeding the line in pieces of 1, 2, 3 characters and then whole checks that partial
    // separator matches and dropped characters carry across add() calls. An empty line adds
    // nothing at all.
    for (const qsizetype piece : {qsizetype(1), qsizetype(2), qsizetype(3), line.size()}) {
        // clear() resets the fields between passes; without it the passes would pile up on each
        // other.
        split.clear();
        for (qsizetype at = 0; at < line.size(); at += piece)
            split.add(QStringView(line).mid(at, piece));
        // end() closes the line, so a separator prefix still pending at the end is settled before
        // the comparison.
        split.end();
        QCOMPARE(keptOf(split), fields);
    }
}

// A line of a few blocks gives what the same line gives with the filler a few
// hundred times in it: the same fields, values, reading and lines. The long
// line's end is the last byte of a block.
void tst_TextImportReader::longLineReadAsShortOne_data()
{
    // Each file is head + before + filler repeated + after + end + "next;line", and is read with
    // readLines().
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("filler");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QByteArray>("end");
    QTest::newRow("separator far out, CR LF") << QByteArray() << QByteArray("x") << QByteArray(";y;z") << ";"
                                              << QByteArray("\r\n");
    QTest::newRow("separator far out, LF") << QByteArray() << QByteArray("x") << QByteArray(";y;z") << ";"
                                           << QByteArray("\n");
    QTest::newRow("separator far out, CR") << QByteArray() << QByteArray("x") << QByteArray(";y;z") << ";"
                                           << QByteArray("\r");
    // One invalid byte after megabytes of ASCII must turn the whole line, "Città" at its start
    // included, into Windows-1252. The reader cannot settle the encoding from the line's first
    // block.
    QTest::newRow("a bad byte far past decides the reading")
        << QByteArray("Citt\xC3\xA0;") << QByteArray("x") << QByteArray("\xE0") << ";" << QByteArray("\r\n");
    QTest::newRow("UTF-8 to the end") << QByteArray("Citt\xC3\xA0;") << QByteArray("\xC3\xA8") << QByteArray(";\xC3\xA8")
                                      << ";" << QByteArray("\r\n");
    QTest::newRow("a character cut by the line's end")
        << QByteArray("Citt\xC3\xA0;") << QByteArray("x") << QByteArray("\xC3") << ";" << QByteArray("\n");
    QTest::newRow("three-byte characters across blocks")
        << QByteArray() << QByteArray("\xE2\x82\xAC") << QByteArray(";e") << ";" << QByteArray("\r\n");
    QTest::newRow("four-byte characters cut by what is kept")
        << QByteArray("a") << QByteArray("\xF0\x9F\x98\x80") << QByteArray(";e") << ";" << QByteArray("\r\n");
    QTest::newRow("separator starts across blocks")
        << QByteArray() << QByteArray("<|") << QByteArray("<|>z") << "<|>" << QByteArray("\r\n");
    QTest::newRow("separator that starts again within itself")
        << QByteArray() << QByteArray("a") << QByteArray("b;c") << "aab" << QByteArray("\r\n");
    // The separator is given as text, and must match the byte \x80 because that line is read as
    // Windows-1252.
    QTest::newRow("Windows-1252 separator")
        << QByteArray("a\x80" "b\x80") << QByteArray("x") << QByteArray("\x80" "c") << "€" << QByteArray("\r\n");
    QTest::newRow("empty separator") << QByteArray("a;b") << QByteArray("x") << QByteArray(";c") << ""
                                     << QByteArray("\r\n");
    QTest::newRow("spaces and quotes far past a value")
        << QByteArray("v@esempio.it") << QByteArray(" \"") << QByteArray(";w") << ";" << QByteArray("\r\n");
    QTest::newRow("a value far past spaces") << QByteArray("\"") << QByteArray(" ") << QByteArray("w\";e") << ";"
                                             << QByteArray("\r\n");
    QTest::newRow("an e-mail that goes on far")
        << QByteArray("1;2;e@esempio.it") << QByteArray(" ") << QByteArray("x") << ";" << QByteArray("\r\n");
    // Seventeen filled fields, then "y;" fillers, push everything after the 18th field out of what
    // values() can reach.
    QTest::newRow("past the 18th field")
        << QByteArray("1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;") << QByteArray("y;") << QByteArray("z") << ";"
        << QByteArray("\r\n");
}

void tst_TextImportReader::longLineReadAsShortOne()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, filler);
    QFETCH(QByteArray, after);
    QFETCH(QString, separator);
    QFETCH(QByteArray, end);
    const QByteArray head = "first;line\r\n";
    // The bytes before the line end total 4 × kBlock − 1 when the filler size divides evenly, so
    // end starts on the last byte of the fourth block. Otherwise it starts up to filler.size() − 1
    // bytes earlier.
    const qsizetype fillerEnd = 4 * kBlock - 1 - head.size() - before.size() - after.size();
    TestHome home;
    QStringList read[2];
    // The first count is already past kKept, so both readings cut fields. Only the number of
    // blocks the line spans differs.
    for (const qsizetype times : {qsizetype(kKept + 44), fillerEnd / filler.size()}) {
        home.writeFile(QStringLiteral("f.txt"), head + before + filler.repeated(times) + after + end + "next;line");
        // The bool indexes the array: 0 for the short reading and 1 for the long one.
        read[times > kKept + 44] = readLines(home.path() + QStringLiteral("f.txt"), separator);
    }
    // The file holds the head line, the filled line and "next;line".
    QCOMPARE(read[0].size(), 3);
    QCOMPARE(read[1], read[0]);
}

// However long its line, the reader holds a few blocks of it.
void tst_TextImportReader::longLineInBoundedMemory()
{
    TestHome home;
    const QString path = home.path() + QStringLiteral("long.txt");
    {
        // The QFile is closed at the end of this scope, so the data is written out before reading
        // starts.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Each piece is just under 1 MiB, and 64 of them make a single line tens of megabytes
        // long.
        const QByteArray piece = QByteArray("Citt\xC3\xA0 ").repeated(1024 * 1024 / 8);
        for (int i = 0; i < 64; ++i)
            QCOMPARE(file.write(piece), piece.size());
        // The lone \xE0 near the end makes the whole line Windows-1252, which the startsWith check
        // below relies on.
        QVERIFY(file.write(";a@esempio.it;\xE0\r\nnext;line") > 0);
    }
    // The peak is reset after writing, so growth measures reading, not the buffers used to write
    // the file.
    QVERIFY(ProcessMemory::resetPeak());
    const qint64 before = ProcessMemory::statusBytes("VmHWM:");
    const QStringList lines = readLines(path, QStringLiteral(";"));
    const qint64 growth = ProcessMemory::statusBytes("VmHWM:") - before;
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith(QStringLiteral("CittÃ\u00A0 CittÃ\u00A0 ")), qPrintable(lines[0].left(40)));
    QVERIFY2(growth < 16 * 1024 * 1024, qPrintable(QStringLiteral("the reader's peak grew by %1 bytes").arg(growth)));
}

void tst_TextImportReader::missingFile()
{
    TestHome home;
    // An empty path, a name that does not exist, and a directory must each make the constructor
    // throw.
    for (const QString& path : {QString(), home.path() + QStringLiteral("none.txt"), home.path()}) {
        try {
            TextImportReader reader(path, QStringLiteral(";"));
            QFAIL("a file that cannot be read was opened");
        } catch (const Failure& failure) {
            QVERIFY(failure.description().startsWith(QStringLiteral("Impossibile aprire il file di testo.\n")));
        }
    }
}

void tst_TextImportReader::utf16Refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The length is given explicitly, because the embedded zero bytes would otherwise end the
    // literal early.
    QTest::newRow("little-endian") << QByteArray("\xFF\xFE" "a\0;\0b\0\r\0\n\0", 12);
    QTest::newRow("big-endian") << QByteArray("\xFE\xFF\0a\0;\0b\0\r\0\n", 12);
    // A byte-order mark with no text after it is still refused.
    QTest::newRow("mark only") << QByteArray("\xFF\xFE");
}

void tst_TextImportReader::utf16Refused()
{
    QFETCH(QByteArray, bytes);
    TestHome home;
    home.writeFile(QStringLiteral("f.txt"), bytes);
    try {
        TextImportReader reader(home.path() + QStringLiteral("f.txt"), QStringLiteral(";"));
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
    // Opening a FIFO with no writer, or reading /dev/zero, could wait or run without end.
    // Finishing within two seconds shows the path is refused before any read.
    for (const QString& path : {fifo, QStringLiteral("/dev/zero")}) {
        QElapsedTimer timer;
        timer.start();
        try {
            TextImportReader reader(path, QStringLiteral(";"));
            QFAIL(qPrintable(path + QStringLiteral(" was opened")));
        } catch (const Failure& failure) {
            QVERIFY(failure.description().startsWith(QStringLiteral("Impossibile aprire il file di testo.\n")));
            QVERIFY(failure.description().contains(QStringLiteral("non è un file")));
        }
        QVERIFY(timer.elapsed() < 2000);
    }
}

// A line without an end costs about what reading the file whole and decoding it
// costs, not the square of its length. Processor time, the least of three
// readings, so that the load of the machine weighs little.
void tst_TextImportReader::longLineReadInLinearTime()
{
    // The file is 64 MiB of 'x' with no line end, so the reader sees one line as long as the file.
    constexpr qsizetype kSize = 64 * 1024 * 1024;
    TestHome home;
    home.writeFile(QStringLiteral("long.txt"), QByteArray(kSize, 'x'));
    const QString path = home.path() + QStringLiteral("long.txt");
    const auto timeOf = [](const auto& work) {
        const std::clock_t start = std::clock();
        work();
        // std::clock measures processor time of this process, converted here to milliseconds.
        return double(std::clock() - start) * 1000 / CLOCKS_PER_SEC;
    };
    double whole = std::numeric_limits<double>::max();
    double reader = whole;
    QList<qsizetype> lines;
    for (int run = 0; run < 3; ++run) {
        // Each run takes the minimum over three runs, so one slow run under load does not decide
        // the result.
        whole = std::min(whole, timeOf([&] {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            lines << QString::fromUtf8(file.readAll()).size();
        }));
        reader = std::min(reader, timeOf([&] {
            TextImportReader text(path, QStringLiteral(";"));
            while (text.nextLine())
                lines << text.fields().kept(1).size();
        }));
    }
    // The entries alternate per run: the full decoded length from the whole read, then the single
    // field of kKept characters from the reader.
    QCOMPARE(lines, (QList<qsizetype>{kSize, kKept, kSize, kKept, kSize, kKept}));
    QVERIFY2(reader < 2 * whole,
             qPrintable(QStringLiteral("read whole: %1 ms, by the reader: %2 ms").arg(whole).arg(reader)));
}

QTEST_MAIN(tst_TextImportReader)
#include "tst_TextImportReader.moc"
