#include "Base64Encoder.h"
#include "ProgressCount.h"

#include <QRandomGenerator>
#include <QTest>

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

    void file_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("empty") << 0 << QByteArray("\r\n");
        QTest::newRow("1") << 1 << bytes(1).toBase64() + "\r\n";
        QTest::newRow("2") << 2 << bytes(2).toBase64() + "\r\n";
        QTest::newRow("3") << 3 << bytes(3).toBase64() + "\r\n";
        QTest::newRow("57") << 57 << bytes(57).toBase64() + "\r\n\r\n";
        QTest::newRow("58") << 58 << bytes(58).toBase64().left(76) + "\r\n" + bytes(58).toBase64().mid(76) + "\r\n";
    }
    void file()
    {
        QFETCH(int, size);
        QFETCH(QByteArray, expected);
        const QByteArray out = Base64Encoder::encodeFile(bytes(size));
        QCOMPARE(out, expected);
        if (size == 58)
            QVERIFY(out.endsWith("==\r\n"));
    }

    // A large random file: lines of 76 (the last shorter), CR LF only, decodes to itself;
    // the encoder yields while it works, but not per group of three bytes.
    void largeFileDecodesBack()
    {
        QByteArray data(5 * 1024 * 1024 + 13, Qt::Uninitialized);
        QRandomGenerator gen(42);
        for (char& c : data)
            c = char(gen.generate());
        int yields = 0;
        const QByteArray out = Base64Encoder::encodeFile(data, [&] { ++yields; });
        QVERIFY(yields > 10 && yields < 10000);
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
