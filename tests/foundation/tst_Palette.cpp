/*
 * Checks the colour-scheme layer of bTheme. Loading a scheme by name fills the scheme table,
 * DetectTheme picks a scheme from the CORVENA_COLOR_SCHEME variable, and system colours follow the
 * Qt application palette. BlendColors mixes two colours by a weight out of 255, and TranslateColor
 * turns system-colour codes into plain RGB. The slots share the process-wide palette state and run
 * in declaration order, so the first slot sees a table no earlier slot has loaded.
 */
#include "ColorRef.h"
#include "bTheme.h"

#include <QApplication>
#include <QPalette>
#include <QtTest>

namespace {
qint32 rgb(int r, int g, int b)
{
    return ColorRef::fromRgb(r, g, b);
}
// All three channels are 255, so this value is white in any byte order.
constexpr qint32 kWhite = 0xFFFFFF;
}

class tst_Palette : public QObject {
    Q_OBJECT
private slots:
    void unknownSchemeBeforeAnyKnownLeavesBlack();
    void schemes_data();
    void schemes();
    void detectThemeFollowsTheEnvironment();
    void systemColors();
    void blendIdentities();
    void translateColor();
};

void tst_Palette::unknownSchemeBeforeAnyKnownLeavesBlack()
{
    // No known scheme has been loaded yet in this process, so this unmatched name leaves the table
    // at its starting zeros. QtTest runs slots in declared order, and that is why this slot comes
    // first.
    bTheme::LoadThemePalette(QStringLiteral("normalcolor"));
    for (qint32 c : bTheme::SchemeColors())
        QCOMPARE(c, 0);
    // Index 20 is not a scheme colour: it is read from the live application palette even when no
    // scheme is loaded.
    QCOMPARE(bTheme::SystemColors()[20], ColorRef::fromQColor(QApplication::palette().color(QPalette::Base)));
}

void tst_Palette::schemes_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<qint32>("slot0");
    QTest::addColumn<qint32>("slot24");
    QTest::addColumn<qint32>("light");
    QTest::addColumn<qint32>("strong");
    QTest::newRow("Classic") << "Classic" << rgb(212, 208, 200) << rgb(128, 128, 128) << rgb(253, 253, 253)
                             << rgb(247, 246, 244);
    QTest::newRow("NormalColor") << "NormalColor" << rgb(196, 218, 250) << rgb(144, 153, 174)
                                 << rgb(253, 254, 255) << rgb(243, 248, 254);
    QTest::newRow("Metallic") << "Metallic" << rgb(243, 243, 247) << rgb(155, 154, 179) << rgb(255, 255, 255)
                              << rgb(253, 253, 253);
    QTest::newRow("HomeStead") << "HomeStead" << rgb(242, 241, 228) << rgb(151, 160, 123) << rgb(254, 254, 254)
                               << rgb(252, 252, 250);
}

void tst_Palette::schemes()
{
    QFETCH(QString, scheme);
    QFETCH(qint32, slot0);
    QFETCH(qint32, slot24);
    QFETCH(qint32, light);
    QFETCH(qint32, strong);
    bTheme::LoadThemePalette(scheme);
    QCOMPARE(bTheme::SchemeColors()[0], slot0);
    QCOMPARE(bTheme::SchemeColors()[24], slot24);
    // The weight is the first colour's share out of 255, rounded to nearest. For Classic's blue
    // channel, 200*10 + 255*245 = 64475, and 64475/255 = 252.84, which rounds to 253.
    QCOMPARE(bTheme::BlendColors(slot0, kWhite, 10), light);
    QCOMPARE(bTheme::BlendColors(slot0, kWhite, 50), strong);
    // a name in other case is not a scheme: the palette stays as it is
    bTheme::LoadThemePalette(scheme.toLower());
    QCOMPARE(bTheme::SchemeColors()[0], slot0);
}

void tst_Palette::detectThemeFollowsTheEnvironment()
{
    qunsetenv("CORVENA_COLOR_SCHEME");
    // With the variable unset the name falls back to Classic, and that scheme is loaded as well.
    QCOMPARE(bTheme::DetectTheme(nullptr), QStringLiteral("Classic"));
    QCOMPARE(bTheme::SchemeColors()[13], rgb(10, 36, 106));
    qputenv("CORVENA_COLOR_SCHEME", "Metallic");
    QCOMPARE(bTheme::DetectTheme(nullptr), QStringLiteral("Metallic"));
    QCOMPARE(bTheme::SchemeColors()[13], rgb(75, 75, 111));
    qputenv("CORVENA_COLOR_SCHEME", "Luna");
    // An unknown name comes back as given, but the table keeps the Metallic colours loaded just
    // before.
    QCOMPARE(bTheme::DetectTheme(nullptr), QStringLiteral("Luna"));
    QCOMPARE(bTheme::SchemeColors()[13], rgb(75, 75, 111));
    qunsetenv("CORVENA_COLOR_SCHEME");
}

void tst_Palette::systemColors()
{
    bTheme::LoadThemePalette(QStringLiteral("Classic"));
    QCOMPARE(bTheme::SystemColors()[0], 0);
    QCOMPARE(bTheme::SystemColors()[1], 0);
    QCOMPARE(bTheme::SystemColors()[6], ColorRef::fromQColor(QApplication::palette().color(QPalette::Button)));
}

void tst_Palette::blendIdentities()
{
    const QList<qint32> colors = {0, kWhite, rgb(1, 2, 3), rgb(200, 17, 99)};
    for (qint32 a : colors) {
        for (int w : {0, 1, 10, 50, 128, 254, 255})
            QCOMPARE(bTheme::BlendColors(a, a, w), a);
        for (qint32 b : colors) {
            // Weight 255 gives the whole of the first colour and weight 0 the whole of the second,
            // whatever the pair.
            QCOMPARE(bTheme::BlendColors(a, b, 255), a);
            QCOMPARE(bTheme::BlendColors(a, b, 0), b);
        }
    }
    // a system colour mixes its current value; an untranslatable one mixes white
    const qint32 window = bTheme::TranslateColor(qint32(0x80000005));
    QCOMPARE(bTheme::BlendColors(qint32(0x80000005), 0, 255), window);
    // This code has no translation, so the blend takes white in its place.
    QCOMPARE(bTheme::BlendColors(qint32(0x7F000000), 0, 255), kWhite);
}

void tst_Palette::translateColor()
{
    QCOMPARE(bTheme::TranslateColor(rgb(1, 2, 3)), rgb(1, 2, 3));
    QCOMPARE(bTheme::TranslateColor(qint32(0x80000005)),
             ColorRef::fromQColor(QApplication::palette().color(QPalette::Base)));
    // A system-colour code outside the known set, or any other high byte, translates to -1.
    QCOMPARE(bTheme::TranslateColor(qint32(0x800000FF)), -1);
    QCOMPARE(bTheme::TranslateColor(qint32(0x01000000)), -1);
    QCOMPARE(ColorRef::toQColor(rgb(10, 20, 30)), QColor(10, 20, 30));
}

QTEST_MAIN(tst_Palette)
#include "tst_Palette.moc"
