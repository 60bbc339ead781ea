/*
 * Tests bBinary's text to bit-string conversion, eight '0'/'1' digits per character taken from the
 * character's Cp1252 code. A character with no Cp1252 code, such as U+4E2D, becomes 00000000, and
 * a surrogate pair becomes a single zero group. Reading back, a short last group is padded with
 * zeros on the right, any digit but '1' reads as 0, and empty input gives one NUL. Round trips are
 * checked over all 256 codes and a sample record.
 */
#include "Cp1252.h"
#include "bBinary.h"

#include <QtTest>

class tst_BitText : public QObject {
    Q_OBJECT
private slots:
    void toBitText_data();
    void toBitText();
    void fromBitText_data();
    void fromBitText();
    void everyCodeRoundTrips();
    void charCode();
};

void tst_BitText::toBitText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("bits");
    QTest::newRow("A") << "A" << "01000001";
    QTest::newRow("AB") << "AB" << "0100000101000010";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("separator") << "|" << "01111100";
    QTest::newRow("euro sign") << u"€"_qs << "10000000";
    QTest::newRow("no code") << u"\u4E2D"_qs << "00000000";
    // U+1F600 is one zero group, then "x" is 0x78, giving 16 digits in all.
    QTest::newRow("outside the basic plane") << u"\U0001F600x"_qs << "0000000001111000";
}

void tst_BitText::toBitText()
{
    QFETCH(QString, text);
    QFETCH(QString, bits);
    QCOMPARE(bBinary::ToBitText(text), bits);
}

void tst_BitText::fromBitText_data()
{
    QTest::addColumn<QString>("bits");
    QTest::addColumn<QString>("text");
    QTest::newRow("A") << "01000001" << "A";
    // "01110" is padded to "01110000", which is 112.
    QTest::newRow("short last group") << "0100000101110" << QStringLiteral("A") + QChar(112);
    // Empty input gives one NUL character, not an empty string.
    QTest::newRow("empty") << "" << QString(QChar(0));
    QTest::newRow("single one") << "1" << QString(Cp1252::toChar(128));
    QTest::newRow("other characters read as 0") << "0000a001" << QString(QChar(1));
}

void tst_BitText::fromBitText()
{
    QFETCH(QString, bits);
    QFETCH(QString, text);
    QCOMPARE(bBinary::FromBitText(bits), text);
}

void tst_BitText::everyCodeRoundTrips()
{
    QString all;
    for (int code = 0; code < 256; ++code)
        all.append(Cp1252::toChar(code));
    // First proves the 256 codes map to 256 distinct characters, so the round trip checks every
    // code.
    QCOMPARE(QSet<QChar>(all.begin(), all.end()).size(), 256);
    QCOMPARE(bBinary::FromBitText(bBinary::ToBitText(all)), all);
    const QString record = u"1|Mario Rossì|m@x.it|smtp.x.it|25|1|mario|pässword|EHLO|0|1"_qs;
    QCOMPARE(bBinary::FromBitText(bBinary::ToBitText(record)), record);
}

void tst_BitText::charCode()
{
    QCOMPARE(bBinary::CharCode(QString()), 0);
    QCOMPARE(bBinary::CharCode(QStringLiteral("Ciao")), int('C'));
    // CharCode gives the Cp1252 code of the first character, 0 for an empty string.
    QCOMPARE(bBinary::CharCode(u"è"_qs), 0xE8);
}

QTEST_GUILESS_MAIN(tst_BitText)
#include "tst_BitText.moc"
