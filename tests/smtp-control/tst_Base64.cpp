#include "Base64Encoder.h"
#include "Base64File.h"
#include "ProgressCount.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

class tst_Base64 : public QObject {
    Q_OBJECT
private:
    static QByteArray bytes(int n)
    {
        QByteArray b;
        for (int i = 0; i < n; ++i)
            b.append(char(i * 7 + 1));
        return b;
    }
    // A file's part as one piece: the whole encoded at once, cut into lines of 76
    // characters and CR LF, with an empty line after a last line that is full.
    static QByteArray part(const QByteArray& content)
    {
        const QByteArray whole = content.toBase64();
        QByteArray lines;
        for (qsizetype at = 0; at < whole.size(); at += 76)
            lines += whole.mid(at, 76) + "\r\n";
        if (content.size() % 57 == 0)
            lines += "\r\n";
        return lines;
    }

private slots:
    void wrapped_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("1") << QByteArray("M") << QByteArray("TQ==");
        QTest::newRow("2") << QByteArray("Ma") << QByteArray("TWE=");
        QTest::newRow("3") << QByteArray("Man") << QByteArray("TWFu");
        const QByteArray b57 = bytes(57);
        QTest::newRow("57: one full line, line end") << b57 << b57.toBase64() + "\r\n";
        const QByteArray b58 = bytes(58);
        QTest::newRow("58: a second line") << b58 << b58.toBase64().left(76) + "\r\n" + b58.toBase64().mid(76);
    }
    void wrapped()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, expected);
        QCOMPARE(Base64Encoder::encodeWrapped(input), expected);
    }

    // A file's part: lines of 76 characters and CR LF, then the last, shorter line and CR
    // LF; an empty file gives CR LF alone. Sizes around the reader's block of 2048 lines too.
    // A file that changes after its check: its part is the bytes it had then; one that has
    // lost some of them fails before the part's end, however much of it was read, and one
    // that has grown gives no more. One that another file replaced under its name (renamed
    // over it, as programs save) still gives the bytes of the file checked.
    void file_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("changedAfter"); // blocks read before the file gets newSize; -1: never
        QTest::addColumn<int>("newSize");
        QTest::addColumn<bool>("replaced"); // another file renamed over it, else changed in place
        const int block = 57 * 2048;
        QTest::newRow("empty") << 0 << -1 << 0 << false;
        QTest::newRow("1") << 1 << -1 << 0 << false;
        QTest::newRow("2") << 2 << -1 << 0 << false;
        QTest::newRow("3") << 3 << -1 << 0 << false;
        QTest::newRow("57") << 57 << -1 << 0 << false;
        QTest::newRow("58") << 58 << -1 << 0 << false;
        QTest::newRow("one block") << block << -1 << 0 << false;
        QTest::newRow("one block and 1") << block + 1 << -1 << 0 << false;
        QTest::newRow("a few blocks") << block * 3 + 100 << -1 << 0 << false;
        QTest::newRow("emptied before its first block") << 3 * block << 0 << 0 << false;
        QTest::newRow("cut in its second block") << 3 * block << 1 << block + 100 << false;
        QTest::newRow("cut at the end of a block") << 3 * block << 1 << block << false;
        QTest::newRow("one byte short") << 3 * block + 7 << 2 << 3 * block + 6 << false;
        QTest::newRow("grown before its first block") << 100 << 0 << 1000 << false;
        QTest::newRow("grown in its last block") << block + 5 << 1 << 2 * block << false;
        QTest::newRow("replaced by a larger file before its first block") << 3 * block << 0 << 6 * block << true;
        QTest::newRow("replaced by a smaller file before its first block") << 3 * block << 0 << 100 << true;
        QTest::newRow("replaced in its second block") << 3 * block << 1 << 5 * block << true;
    }
    void file()
    {
        QFETCH(int, size);
        QFETCH(int, changedAfter);
        QFETCH(int, newSize);
        QFETCH(bool, replaced);
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("f.bin")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes(size));
        f.close();
        Base64File file(f.fileName());
        QVERIFY(file.check());
        QCOMPARE(file.size(), qint64(size));
        QByteArray out;
        QByteArray lines;
        qint64 fullLines = 0;
        qint64 counted = 0;
        int blocks = 0;
        for (;; ++blocks) {
            if (blocks == changedAfter && !replaced)
                QVERIFY(f.resize(newSize));
            if (blocks == changedAfter && replaced) {
                QFile other(dir.filePath(QStringLiteral("f.bin.new")));
                QVERIFY(other.open(QIODevice::WriteOnly));
                QCOMPARE(other.write(QByteArray(newSize, 'R')), qint64(newSize));
                other.close();
                QVERIFY(::rename(QFile::encodeName(other.fileName()).constData(),
                                 QFile::encodeName(f.fileName()).constData()) == 0);
            }
            if (!file.next(lines, fullLines))
                break;
            out += lines;
            counted += fullLines;
        }
        QVERIFY(blocks <= size / (57 * 2048) + 2);
        if (changedAfter >= 0 && newSize < size && !replaced) {
            QVERIFY2(file.failure().contains(QString::number(size)), qPrintable(file.failure()));
            QVERIFY(out.size() < part(bytes(size)).size());
            return;
        }
        QVERIFY(file.failure().isEmpty());
        QCOMPARE(counted, qint64(size / 57));
        QCOMPARE(out, part(bytes(size)));
        if (size == 58)
            QVERIFY(out.endsWith("==\r\n"));
    }

    // What cannot be read is found before anything is sent: a missing file, a folder, and a
    // file that opens but fails to read (the process's own memory from address 0).
    void unreadableFiles()
    {
        Base64File missing(QStringLiteral("/nonexistent/file.bin"));
        QVERIFY(!missing.check());
        QVERIFY(!missing.failure().isEmpty());
        Base64File folder(QDir::tempPath());
        QVERIFY(!folder.check());
        QCOMPARE(folder.failure(), QStringLiteral("not a file"));
        if (QFileInfo(QStringLiteral("/proc/self/mem")).isFile()) {
            Base64File memory(QStringLiteral("/proc/self/mem"));
            QVERIFY(!memory.check());
            QVERIFY(!memory.failure().isEmpty());
        }
    }

    // A large random file decodes back to itself.
    void largeFileDecodesBack()
    {
        QByteArray data(5 * 1024 * 1024 + 13, Qt::Uninitialized);
        QRandomGenerator gen(42);
        for (char& c : data)
            c = char(gen.generate());
        // Whole lines first, then the rest that ends the file.
        const qsizetype taken = data.size() - 13 - (data.size() - 13) % 57;
        QByteArray out;
        Base64Encoder::appendLines(data.constData(), taken, false, out);
        Base64Encoder::appendLines(data.constData() + taken, data.size() - taken, true, out);
        const QList<QByteArray> lines = out.split('\n');
        QVERIFY(lines.last().isEmpty());
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            QVERIFY(lines[i].endsWith('\r'));
            if (i + 2 < lines.size())
                QCOMPARE(lines[i].size(), 77);
        }
        QCOMPARE(QByteArray::fromBase64(QByteArray(out).replace("\r\n", "")), data);
    }

    void longCredentialsStayOnOneLine()
    {
        const QByteArray user(80, 'u');
        QVERIFY(Base64Encoder::encodeWrapped(user).contains("\r\n"));
        QVERIFY(!Base64Encoder::encodeLine(user).contains("\r\n"));
        QCOMPARE(QByteArray::fromBase64(Base64Encoder::encodeLine(user)), user);
    }

    void progress()
    {
        ProgressCount p;
        p.start(1000);
        QCOMPARE(p.add(333), 33.3f);
        QCOMPARE(p.add(1), 33.4f);
        p.start(3);
        QCOMPARE(p.add(1), 33.33f);
        QCOMPARE(p.add(3), 133.33f);
    }
};

QTEST_MAIN(tst_Base64)
#include "tst_Base64.moc"
