#include "ControlRegistry.h"
#include "Dispatch.h"
#include "Failure.h"
#include "FileSizeLimit.h"
#include "IntegerValue.h"
#include "PropertyBag.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>
#include <cmath>
#include <functional>
#include <memory>

class tst_ComponentLayer : public QObject {
    Q_OBJECT
private slots:
    void registryCreatesByProgId();
    void unknownProgIdFails();
    void programRegistryOffersBothControls();
    void dispatchByNameAndId();
    void dispatchErrors();
    void integerFit_data();
    void integerFit();
    void eventsByIdApartFromMembers();
    void bagIntegers_data();
    void bagIntegers();
    void propertyBagRules();
    void propertyBagFileRoundTrip();

private:
    std::unique_ptr<QWidget> probe();
    ControlRegistry m_registry{QStringLiteral(PROBE_CONTROLS)};
};

std::unique_ptr<QWidget> tst_ComponentLayer::probe()
{
    return std::unique_ptr<QWidget>(m_registry.create(QStringLiteral("ProbeLib.Probe"), nullptr));
}

void tst_ComponentLayer::registryCreatesByProgId()
{
    QCOMPARE(m_registry.progIds(), QStringList{"ProbeLib.Probe"});
    QCOMPARE(m_registry.metaData(QStringLiteral("ProbeLib.Probe")).value(u"TypeLibrary").toString(),
             QStringLiteral("ProbeLib"));
    auto control = probe();
    QVERIFY(control);
    QCOMPARE(control->metaObject()->className(), "ProbeControl");
}

void tst_ComponentLayer::unknownProgIdFails()
{
    try {
        m_registry.create(QStringLiteral("Nothing.Here"), nullptr);
        QFAIL("created an unknown control");
    } catch (const Failure& f) {
        QCOMPARE(f.number(), 429);
    }
}

void tst_ComponentLayer::programRegistryOffersBothControls()
{
    ControlRegistry program(qEnvironmentVariable("CORVENA_BUILD_DIR") + QStringLiteral("/controls"));
    QVERIFY(program.progIds().contains(QStringLiteral("QuilletLib.Quillet")));
    QVERIFY(program.progIds().contains(QStringLiteral("VelbarLib.Velbar")));
}

void tst_ComponentLayer::dispatchByNameAndId()
{
    auto control = probe();
    QSignalSpy changes(control.get(), SIGNAL(propertyChanged(QString)));
    QSignalSpy joined(control.get(), SIGNAL(Joined(QString)));

    Dispatch::set(control.get(), QStringLiteral("Caption"), QStringLiteral("abc"));
    QCOMPARE(Dispatch::get(control.get(), 1).toString(), QStringLiteral("abc"));
    Dispatch::set(control.get(), 2, QStringLiteral("42")); // converted to the property's type
    QCOMPARE(Dispatch::get(control.get(), QStringLiteral("Count")).toInt(), 42);
    QCOMPARE(changes.count(), 2);
    QCOMPARE(changes.at(0).at(0).toString(), QStringLiteral("Caption"));

    QCOMPARE(Dispatch::call(control.get(), 3, {QStringLiteral("ab"), 3}).toString(), QStringLiteral("ababab"));
    QCOMPARE(joined.count(), 1);
    QCOMPARE(Dispatch::call(control.get(), QStringLiteral("Join"), {QStringLiteral("x"), QStringLiteral("2")}),
             QVariant(QStringLiteral("xx")));
    QVERIFY(!Dispatch::call(control.get(), -552).isValid());
    QCOMPARE(Dispatch::get(control.get(), 2).toInt(), -552);
    QCOMPARE(Dispatch::idOf(control.get(), QStringLiteral("Information")), -552);
    QCOMPARE(Dispatch::nameOf(control.get(), 3), QStringLiteral("Join"));
}

void tst_ComponentLayer::dispatchErrors()
{
    auto control = probe();
    const auto number = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const Failure& f) {
            return f.number();
        }
        return 0;
    };
    QCOMPARE(number([&] { Dispatch::get(control.get(), 99); }), 438);
    QCOMPARE(number([&] { Dispatch::get(control.get(), QStringLiteral("Nope")); }), 438);
    QCOMPARE(number([&] { Dispatch::call(control.get(), QStringLiteral("Join"), {1}); }), 438);
    QCOMPARE(number([&] { Dispatch::set(control.get(), QStringLiteral("Count"), QStringLiteral("many")); }), 13);
    QCOMPARE(number([&] { Dispatch::call(control.get(), QStringLiteral("Join"), {QStringLiteral("a"), QStringLiteral("b")}); }),
             13);
}

// A number that does not fit an integer property (its type, or the range the control
// declares) raises the overflow failure and leaves the property as it was; a fraction is
// rounded half to even.
void tst_ComponentLayer::integerFit_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("failure");
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("16-bit, fits") << "Small" << QVariant(-32768) << 0 << QVariant(short(-32768));
    QTest::newRow("16-bit, 40000") << "Small" << QVariant(40000) << 6 << QVariant(short(7));
    QTest::newRow("16-bit, -32769") << "Small" << QVariant(-32769) << 6 << QVariant(short(7));
    QTest::newRow("16-bit, text 40000") << "Small" << QVariant(QStringLiteral("40000")) << 6 << QVariant(short(7));
    QTest::newRow("16-bit, no number") << "Small" << QVariant(QStringLiteral("molti")) << 13 << QVariant(short(7));
    QTest::newRow("16-bit, half to even") << "Small" << QVariant(2.5) << 0 << QVariant(short(2));
    QTest::newRow("32-bit, 2^32 + 2") << "Count" << QVariant(qint64(4294967298)) << 6 << QVariant(7);
    QTest::newRow("32-bit, 1e20") << "Count" << QVariant(1e20) << 6 << QVariant(7);
    QTest::newRow("32-bit, not a number") << "Count" << QVariant(std::nan("")) << 6 << QVariant(7);
    QTest::newRow("32-bit, unsigned above") << "Count" << QVariant(uint(0x80000005)) << 6 << QVariant(7);
    QTest::newRow("declared range, top") << "Percent" << QVariant(100) << 0 << QVariant(100);
    QTest::newRow("declared range, above") << "Percent" << QVariant(101) << 6 << QVariant(7);
    QTest::newRow("declared range, below") << "Percent" << QVariant(-1) << 6 << QVariant(7);
}

void tst_ComponentLayer::integerFit()
{
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    QFETCH(int, failure);
    QFETCH(QVariant, stored);
    auto control = probe();
    Dispatch::set(control.get(), property, 7);
    int number = 0;
    try {
        Dispatch::set(control.get(), Dispatch::idOf(control.get(), property), value);
    } catch (const Failure& f) {
        number = f.number();
    }
    QCOMPARE(number, failure);
    QCOMPARE(Dispatch::get(control.get(), property), stored);
    // A method's arguments follow the same rule.
    if (property == u"Count" && failure == 6) {
        try {
            Dispatch::call(control.get(), QStringLiteral("Join"), {QStringLiteral("x"), value});
            QFAIL("an argument that does not fit was taken");
        } catch (const Failure& f) {
            QCOMPARE(f.number(), 6);
        }
    }
}

// Events have ids of their own: the probe's event Joined has the id of its property Caption.
void tst_ComponentLayer::eventsByIdApartFromMembers()
{
    auto control = probe();
    QCOMPARE(Dispatch::nameOf(control.get(), 1), QStringLiteral("Caption"));
    QCOMPARE(Dispatch::get(control.get(), 1).toString(), QString());
    const QMetaMethod event = Dispatch::eventOf(control.get(), 1);
    QCOMPARE(event.name(), QByteArray("Joined"));
    QCOMPARE(Dispatch::eventOf(control.get(), QStringLiteral("Joined")), event);
    QSignalSpy bound(control.get(), event);
    Dispatch::call(control.get(), 3, {QStringLiteral("ab"), 2});
    QCOMPARE(bound.count(), 1);
    QCOMPARE(bound.first().first().toString(), QStringLiteral("abab"));
    for (const auto& lookup : std::initializer_list<std::function<void()>>{
             [&] { Dispatch::eventOf(control.get(), 2); }, // a property, not an event
             [&] { Dispatch::eventOf(control.get(), QStringLiteral("propertyChanged")); }, // no id
             [&] { Dispatch::eventOf(control.get(), 99); }}) {
        try {
            lookup();
            QFAIL("found an event that is none");
        } catch (const Failure& f) {
            QCOMPARE(f.number(), 438);
        }
    }
}

// Stored integers: a whole number within the range, or refused, never wrapped or rounded.
void tst_ComponentLayer::bagIntegers_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("result");
    QTest::addColumn<qint64>("read");
    QTest::newRow("absent") << QVariant() << int(IntegerValue::Result::Taken) << qint64(30);
    QTest::newRow("whole") << QVariant(12.0) << int(IntegerValue::Result::Taken) << qint64(12);
    QTest::newRow("text") << QVariant(QStringLiteral("-7")) << int(IntegerValue::Result::Taken) << qint64(-7);
    QTest::newRow("2^32 + 2") << QVariant(4294967298.0) << int(IntegerValue::Result::Overflow) << qint64(-1);
    QTest::newRow("1e20") << QVariant(1e20) << int(IntegerValue::Result::Overflow) << qint64(-1);
    QTest::newRow("2.5") << QVariant(2.5) << int(IntegerValue::Result::Overflow) << qint64(-1);
    QTest::newRow("no number") << QVariant(QStringLiteral("presto")) << int(IntegerValue::Result::NotANumber) << qint64(-1);
}

void tst_ComponentLayer::bagIntegers()
{
    QFETCH(QVariant, stored);
    QFETCH(int, result);
    QFETCH(qint64, read);
    QVariantMap values;
    if (stored.isValid())
        values.insert(QStringLiteral("N"), stored);
    qint64 out = -1;
    QCOMPARE(int(PropertyBag(values).readInteger(QStringLiteral("N"), 30, INT32_MIN, INT32_MAX, out)), result);
    QCOMPARE(out, read);
}

void tst_ComponentLayer::propertyBagRules()
{
    PropertyBag bag;
    bag.write(QStringLiteral("Port"), 25, 25);
    QVERIFY(!bag.contains(QStringLiteral("Port")));
    bag.write(QStringLiteral("Port"), 587, 25);
    QCOMPARE(bag.read(QStringLiteral("Port"), 25).toInt(), 587);
    bag.write(QStringLiteral("Port"), 25, 25); // back to the default: no longer stored
    QVERIFY(bag.values().isEmpty());

    PropertyBag stored(QVariantMap{{QStringLiteral("TimeOut"), QStringLiteral("soon")},
                                   {QStringLiteral("Value"), QStringLiteral("12.5")},
                                   {QStringLiteral("Html"), QStringLiteral("True")}});
    bool ok = true;
    QCOMPARE(stored.read(QStringLiteral("TimeOut"), 60, &ok).toInt(), 60);
    QVERIFY(!ok);
    QCOMPARE(stored.read(QStringLiteral("Value"), 0.0, &ok).toDouble(), 12.5);
    QVERIFY(ok);
    QCOMPARE(stored.read(QStringLiteral("Html"), false, &ok).toBool(), true);
    QVERIFY(ok);
    QCOMPARE(stored.read(QStringLiteral("Absent"), QStringLiteral("d"), &ok).toString(), QStringLiteral("d"));
    QVERIFY(ok);
}

void tst_ComponentLayer::propertyBagFileRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("SMTP.bag"));
    PropertyBag bag;
    bag.write(QStringLiteral("Server"), QStringLiteral("mail.example.org"), QString());
    bag.write(QStringLiteral("Value"), 12.5, 0.0);
    bag.write(QStringLiteral("Colour"), 0x00FF8000, 0);
    bag.write(QStringLiteral("MaxValue"), std::numeric_limits<double>::infinity(), 100.0);
    QVERIFY(bag.save(path));
    PropertyBag loaded;
    QVERIFY(loaded.load(path));
    QCOMPARE(loaded.read(QStringLiteral("Server"), QString()).toString(), QStringLiteral("mail.example.org"));
    QCOMPARE(loaded.read(QStringLiteral("Value"), 0.0).toDouble(), 12.5);
    QCOMPARE(loaded.read(QStringLiteral("Colour"), 0).toInt(), 0x00FF8000);
    bool ok = false;
    QCOMPARE(loaded.read(QStringLiteral("MaxValue"), 100.0, &ok).toDouble(), std::numeric_limits<double>::infinity());
    QVERIFY(ok);
    {
        // A full disk: the save says so and the bag file stays as it was.
        FileSizeLimit limit(10);
        QVERIFY(limit.applied());
        PropertyBag other;
        other.write(QStringLiteral("Server"), QStringLiteral("altro.example.org"), QString());
        QVERIFY(!other.save(path));
    }
    QVERIFY(loaded.load(path));
    QCOMPARE(loaded.read(QStringLiteral("Server"), QString()).toString(), QStringLiteral("mail.example.org"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"SMTP.bag"});

    QVERIFY(!loaded.load(dir.filePath(QStringLiteral("missing.bag"))));
    QVERIFY(loaded.values().isEmpty());
    QFile garbage(dir.filePath(QStringLiteral("garbage.bag")));
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write("not json [");
    garbage.close();
    QVERIFY(!loaded.load(garbage.fileName()));
}

QTEST_MAIN(tst_ComponentLayer)
#include "tst_ComponentLayer.moc"
