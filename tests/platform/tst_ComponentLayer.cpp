#include "ControlRegistry.h"
#include "Dispatch.h"
#include "Failure.h"
#include "PropertyBag.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>
#include <memory>

class tst_ComponentLayer : public QObject {
    Q_OBJECT
private slots:
    void registryCreatesByProgId();
    void unknownProgIdFails();
    void programRegistryOffersBothControls();
    void dispatchByNameAndId();
    void dispatchErrors();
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
