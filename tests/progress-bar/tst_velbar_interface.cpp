// The progress bar as a host sees it: creation by ProgID, the property rules and
// their change notifications, the property bag, the least size, the mouse events
// and the about box.
#include "ColorRef.h"
#include "Dispatch.h"
#include "PropertyBag.h"
#include "VelbarHost.h"

#include <QApplication>
#include <QDialog>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <limits>

using namespace VelbarHost;

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Default bar and bar-outline colour: the palette's active Highlight in the control's integer
// colour form.
qint32 highlight()
{
    return ColorRef::fromQColor(QApplication::palette().color(QPalette::Active, QPalette::Highlight));
}

// Property names from each propertyChanged emission, in the order they were emitted.
QStringList notifications(const QSignalSpy& spy)
{
    QStringList names;
    for (const auto& args : spy)
        names << args.at(0).toString();
    return names;
}

// The control's events in the order they came.
class EventLog : public QObject {
    Q_OBJECT
public:
    // The slots take fewer arguments than the signals, which string-based connections allow. One
    // shared list keeps the relative order of the events, which separate spies cannot show.
    explicit EventLog(QObject* control)
    {
        connect(control, SIGNAL(MouseDown(short, short, float, float)), SLOT(down(short)));
        connect(control, SIGNAL(MouseUp(short, short, float, float)), SLOT(up(short)));
        connect(control, SIGNAL(Click()), SLOT(click()));
        connect(control, SIGNAL(DblClick()), SLOT(doubleClick()));
    }
    QStringList events;

private slots:
    void down(short button) { events << QStringLiteral("MouseDown %1").arg(button); }
    void up(short button) { events << QStringLiteral("MouseUp %1").arg(button); }
    void click() { events << QStringLiteral("Click"); }
    void doubleClick() { events << QStringLiteral("DblClick"); }
};

// Sets the colour scheme that the palette reads, for one scope.
class Scheme {
public:
    // Saves the variable's previous value and puts it back on destruction, so a scheme set in one
    // test does not reach the next.
    explicit Scheme(const char* name) : m_previous(qgetenv("CORVENA_COLOR_SCHEME")) { qputenv("CORVENA_COLOR_SCHEME", name); }
    ~Scheme() { qputenv("CORVENA_COLOR_SCHEME", m_previous); }

private:
    QByteArray m_previous;
};
}

class VelbarInterfaceTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void createdByProgId();
    void newControlValues();
    void rangeRules_data();
    void rangeRules();
    void enumerationsStoredAsPassed();
    void colourSetTurnsSystemColourOff();
    void systemColourLoadsStyleColours();
    void systemColourFollowsLastRepaint();
    void newControlWritesNothing();
    void bagRoundTrip();
    void barStyleIsNotStored();
    void bagReadUnchanged();
    void bagWithUnreadableEntry();
    void bagEntryThatDoesNotFit_data();
    void bagEntryThatDoesNotFit();
    void bagUnstoredColoursFollowStyle();
    void leastSize_data();
    void leastSize();
    void mouseEvents();
    void doubleClick();
    void eventsBoundById();
    void informationShowsAboutBox();
};

void VelbarInterfaceTest::initTestCase()
{
    // Every test runs under this scheme, which fixes the expected default colours such as (245,
    // 244, 242); create relies on the ProgID being registered.
    qputenv("CORVENA_COLOR_SCHEME", "Classic");
    QVERIFY(registry().progIds().contains(QStringLiteral("VelbarLib.Velbar")));
}

void VelbarInterfaceTest::createdByProgId()
{
    const QJsonObject meta = registry().metaData(QStringLiteral("VelbarLib.Velbar"));
    QCOMPARE(meta.value(u"TypeLibrary").toString(), QStringLiteral("VelbarLib"));
    QCOMPARE(meta.value(u"TypeLibraryVersion").toString(), QStringLiteral("3.0"));
    QCOMPARE(meta.value(u"ClassId").toString(), QStringLiteral("{88D3E184-4EE4-412B-83AF-D53390B648E8}"));
    QCOMPARE(meta.value(u"TypeLibraryId").toString(), QStringLiteral("{C737AE46-3776-4920-BFF8-B12D7AB0A461}"));

    QWidget host;
    auto control = create(&host);
    QCOMPARE(control->parentWidget(), &host);
    // A new control is 200 by 20 and is a child of the host it was given.
    QCOMPARE(control->size(), QSize(200, 20));
    // The host drives it by dispatch id as well as by name.
    QCOMPARE(Dispatch::idOf(control.get(), QStringLiteral("Information")), -552);
    const int valueId = Dispatch::idOf(control.get(), QStringLiteral("Value"));
    Dispatch::set(control.get(), valueId, 25.0);
    QCOMPARE(Dispatch::get(control.get(), valueId).toDouble(), 25.0);
    // Lowering MaxValue to 20 pulls the earlier Value of 25 down with it, as the name-based read
    // shows.
    Dispatch::set(control.get(), Dispatch::idOf(control.get(), QStringLiteral("MaxValue")), 20.0);
    QCOMPARE(get(control.get(), "Value").toDouble(), 20.0);
    Dispatch::call(control.get(), Dispatch::idOf(control.get(), QStringLiteral("Redraw")));
}

void VelbarInterfaceTest::newControlValues()
{
    QWidget host;
    // The control takes its Font from the host at creation, so the host's font is checked on the
    // new control.
    QFont hostFont(QStringLiteral("DejaVu Serif"), 13);
    host.setFont(hostFont);
    auto control = create(&host);
    QCOMPARE(get(control.get(), "BackColor1").toInt(), ColorRef::fromRgb(245, 244, 242));
    QCOMPARE(get(control.get(), "BackColor2").toInt(), ColorRef::fromRgb(213, 210, 202));
    QCOMPARE(get(control.get(), "ForeColor").toInt(), 0);
    QCOMPARE(get(control.get(), "BarColor").toInt(), highlight());
    QCOMPARE(get(control.get(), "BarOutColor").toInt(), highlight());
    QCOMPARE(get(control.get(), "UseSystemColor").toBool(), true);
    QCOMPARE(get(control.get(), "BorderStyle").toInt(), 0);
    QCOMPARE(get(control.get(), "BackColorOriented").toInt(), 1);
    QCOMPARE(get(control.get(), "MinValue").toDouble(), 0.0);
    QCOMPARE(get(control.get(), "MaxValue").toDouble(), 100.0);
    QCOMPARE(get(control.get(), "Value").toDouble(), 50.0);
    QCOMPARE(get(control.get(), "BorderBar").toBool(), true);
    QCOMPARE(get(control.get(), "BorderBarOut").toBool(), true);
    QCOMPARE(get(control.get(), "BarStyle").toInt(), 0);
    QCOMPARE(get(control.get(), "Font").value<QFont>(), hostFont);
}

// Each row: assignments made in order on a control with range 0 to 100 and value 50,
// the range and value that result, and the notifications of the last assignment.
void VelbarInterfaceTest::rangeRules_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<double>("minValue");
    QTest::addColumn<double>("maxValue");
    QTest::addColumn<double>("value");
    QTest::addColumn<QStringList>("notified");

    const QStringList value{QStringLiteral("Value")};
    const QStringList valueThenMin{QStringLiteral("Value"), QStringLiteral("MinValue")};
    const QStringList valueThenMax{QStringLiteral("Value"), QStringLiteral("MaxValue")};
    // Value is clamped into the range; NaN ends at the minimum, 0, and the infinities at the
    // nearer bound.
    QTest::newRow("value above max") << QStringList{"Value"} << QList<double>{150} << 0.0 << 100.0 << 100.0 << value;
    QTest::newRow("value below min") << QStringList{"Value"} << QList<double>{-5} << 0.0 << 100.0 << 0.0 << value;
    QTest::newRow("value inside") << QStringList{"Value"} << QList<double>{37.5} << 0.0 << 100.0 << 37.5 << value;
    QTest::newRow("value NaN") << QStringList{"Value"} << QList<double>{kNaN} << 0.0 << 100.0 << 0.0 << value;
    QTest::newRow("value +inf") << QStringList{"Value"} << QList<double>{kInf} << 0.0 << 100.0 << 100.0 << value;
    QTest::newRow("value -inf") << QStringList{"Value"} << QList<double>{-kInf} << 0.0 << 100.0 << 0.0 << value;
    // A minimum on or above the maximum is kept 0.00001 below it, and a NaN minimum is treated the
    // same way. Value 50 is then pulled up to the new minimum, so Value is notified before
    // MinValue.
    QTest::newRow("min onto max") << QStringList{"MinValue"} << QList<double>{100} << 100 - 0.00001 << 100.0
                                  << 100 - 0.00001 << valueThenMin;
    QTest::newRow("min NaN") << QStringList{"MinValue"} << QList<double>{kNaN} << 100 - 0.00001 << 100.0
                             << 100 - 0.00001 << valueThenMin;
    QTest::newRow("min above value") << QStringList{"MinValue"} << QList<double>{80} << 80.0 << 100.0 << 80.0
                                     << valueThenMin;
    // A minimum below the current value leaves Value alone, so only MinValue is notified.
    QTest::newRow("min below value") << QStringList{"MinValue"} << QList<double>{20} << 20.0 << 100.0 << 50.0
                                     << QStringList{"MinValue"};
    QTest::newRow("min -inf") << QStringList{"MinValue"} << QList<double>{-kInf} << -kInf << 100.0 << 50.0
                              << QStringList{"MinValue"};
    // The same rules apply from the other side: the maximum is kept 0.00001 above the minimum and
    // Value is pulled down to it.
    QTest::newRow("max onto min") << QStringList{"MaxValue"} << QList<double>{0} << 0.0 << 0.00001 << 0.00001
                                  << valueThenMax;
    QTest::newRow("max NaN") << QStringList{"MaxValue"} << QList<double>{kNaN} << 0.0 << 0.00001 << 0.00001
                             << valueThenMax;
    QTest::newRow("max below value") << QStringList{"MaxValue"} << QList<double>{30} << 0.0 << 30.0 << 30.0
                                     << valueThenMax;
    QTest::newRow("max +inf") << QStringList{"MaxValue"} << QList<double>{kInf} << 0.0 << kInf << 50.0
                              << QStringList{"MaxValue"};
    // Only the last assignment's notifications are kept, so only Value appears here.
    QTest::newRow("raised range") << QStringList{"MaxValue", "MinValue", "Value"} << QList<double>{500, 200, 300}
                                  << 200.0 << 500.0 << 300.0 << value;
    // Value is clamped against the range as it stands when it is set.
    QTest::newRow("value before its range") << QStringList{"Value", "MaxValue"} << QList<double>{300, 500} << 0.0
                                            << 500.0 << 100.0 << QStringList{"MaxValue"};
}

void VelbarInterfaceTest::rangeRules()
{
    QFETCH(QStringList, names);
    QFETCH(QList<double>, values);
    QFETCH(double, minValue);
    QFETCH(double, maxValue);
    QFETCH(double, value);
    QFETCH(QStringList, notified);

    auto control = create();
    QSignalSpy spy(control.get(), SIGNAL(propertyChanged(QString)));
    for (int i = 0; i < names.size(); ++i) {
        // Clearing before each assignment leaves only the notifications of the last one in the
        // spy.
        spy.clear();
        set(control.get(), names[i].toLatin1().constData(), values[i]);
    }
    QCOMPARE(get(control.get(), "MinValue").toDouble(), minValue);
    QCOMPARE(get(control.get(), "MaxValue").toDouble(), maxValue);
    QCOMPARE(get(control.get(), "Value").toDouble(), value);
    QCOMPARE(notifications(spy), notified);
}

// Out-of-range enumeration values are stored unchanged. Each assignment notifies its own name
// once, and changing something other than a colour leaves UseSystemColor on.
void VelbarInterfaceTest::enumerationsStoredAsPassed()
{
    auto control = create();
    QSignalSpy spy(control.get(), SIGNAL(propertyChanged(QString)));
    set(control.get(), "BorderStyle", 9);
    set(control.get(), "BackColorOriented", -3);
    set(control.get(), "BarStyle", 7);
    set(control.get(), "BorderBar", false);
    set(control.get(), "Font", QFont(QStringLiteral("DejaVu Sans"), 17));
    QCOMPARE(get(control.get(), "BorderStyle").toInt(), 9);
    QCOMPARE(get(control.get(), "BackColorOriented").toInt(), -3);
    QCOMPARE(get(control.get(), "BarStyle").toInt(), 7);
    QCOMPARE(get(control.get(), "BorderBar").toBool(), false);
    QCOMPARE(get(control.get(), "Font").value<QFont>().pointSize(), 17);
    QCOMPARE(notifications(spy), (QStringList{"BorderStyle", "BackColorOriented", "BarStyle", "BorderBar", "Font"}));
    QCOMPARE(get(control.get(), "UseSystemColor").toBool(), true);
}

void VelbarInterfaceTest::colourSetTurnsSystemColourOff()
{
    // A fresh control for each colour keeps the results apart: setting any colour notifies its
    // name and then UseSystemColor, which turns off.
    for (const char* name : {"BackColor1", "BackColor2", "ForeColor", "BarColor", "BarOutColor"}) {
        auto control = create();
        QSignalSpy spy(control.get(), SIGNAL(propertyChanged(QString)));
        set(control.get(), name, ColorRef::fromRgb(10, 20, 30));
        QCOMPARE(get(control.get(), name).toInt(), ColorRef::fromRgb(10, 20, 30));
        QCOMPARE(get(control.get(), "UseSystemColor").toBool(), false);
        QCOMPARE(notifications(spy), (QStringList{QString::fromLatin1(name), "UseSystemColor"}));
    }
}

void VelbarInterfaceTest::systemColourLoadsStyleColours()
{
    auto control = create();
    set(control.get(), "BackColor1", ColorRef::fromRgb(255, 0, 0));
    set(control.get(), "BackColor2", ColorRef::fromRgb(0, 255, 0));
    set(control.get(), "ForeColor", ColorRef::fromRgb(0, 0, 255));
    set(control.get(), "BarColor", ColorRef::fromRgb(1, 2, 3));
    set(control.get(), "BarOutColor", qint32(0x80000005));

    // The spy starts after the five colours are set, so it sees only what turning UseSystemColor
    // on does. Each reloaded colour is notified together with UseSystemColor, in the order the
    // colours were set, and a last UseSystemColor closes the sequence.
    QSignalSpy spy(control.get(), SIGNAL(propertyChanged(QString)));
    set(control.get(), "UseSystemColor", true);
    QCOMPARE(get(control.get(), "UseSystemColor").toBool(), true);
    QCOMPARE(get(control.get(), "BackColor1").toInt(), ColorRef::fromRgb(245, 244, 242));
    QCOMPARE(get(control.get(), "BackColor2").toInt(), ColorRef::fromRgb(213, 210, 202));
    QCOMPARE(get(control.get(), "ForeColor").toInt(), 0);
    QCOMPARE(get(control.get(), "BarColor").toInt(), highlight());
    QCOMPARE(get(control.get(), "BarOutColor").toInt(), highlight());
    QCOMPARE(notifications(spy),
             (QStringList{"BackColor1", "UseSystemColor", "BackColor2", "UseSystemColor", "ForeColor", "UseSystemColor",
                          "BarColor", "UseSystemColor", "BarOutColor", "UseSystemColor", "UseSystemColor"}));

    // Turning it off notifies only UseSystemColor and keeps the colours that were loaded.
    spy.clear();
    set(control.get(), "UseSystemColor", false);
    QCOMPARE(notifications(spy), QStringList{"UseSystemColor"});
    QCOMPARE(get(control.get(), "BackColor1").toInt(), ColorRef::fromRgb(245, 244, 242));
}

void VelbarInterfaceTest::systemColourFollowsLastRepaint()
{
    auto control = create();
    {
        const Scheme blue("NormalColor");
        // Until a repaint the control keeps the colours of the style it last saw.
        set(control.get(), "UseSystemColor", true);
        QCOMPARE(get(control.get(), "BackColor1").toInt(), ColorRef::fromRgb(245, 244, 242));
        // Redraw lets the control see the current scheme; setting UseSystemColor again then loads
        // that scheme's colours.
        Dispatch::call(control.get(), QStringLiteral("Redraw"));
        set(control.get(), "UseSystemColor", true);
        QCOMPARE(get(control.get(), "BackColor1").toInt(), ColorRef::fromRgb(221, 236, 254));
        QCOMPARE(get(control.get(), "BackColor2").toInt(), ColorRef::fromRgb(129, 169, 226));
    }
}

void VelbarInterfaceTest::newControlWritesNothing()
{
    QWidget host;
    auto control = create(&host);
    const QVariantMap bag = VelbarHost::written(control.get());
    // A new control writes an empty bag; on failure, the message lists the keys that were written.
    QVERIFY2(bag.isEmpty(), qPrintable(QStringList(bag.keys()).join(u',')));
}

void VelbarInterfaceTest::bagRoundTrip()
{
    QWidget host;
    auto control = create(&host);
    set(control.get(), "BorderStyle", 3);
    set(control.get(), "BackColorOriented", 0);
    set(control.get(), "MaxValue", 250.0);
    set(control.get(), "Value", 187.25);
    set(control.get(), "BarColor", qint32(0x8000000F));
    set(control.get(), "BorderBarOut", false);
    set(control.get(), "Font", QFont(QStringLiteral("DejaVu Sans Mono"), 11));

    const QVariantMap written = VelbarHost::written(control.get());
    // QVariantMap keys come out sorted. UseSystemColor is written because setting BarColor turned
    // it off, while MinValue and the unchanged colours are left out.
    QCOMPARE(QStringList(written.keys()),
             (QStringList{"BackColorOriented", "BarColor", "BorderBarOut", "BorderStyle", "Font", "MaxValue",
                          "UseSystemColor", "Value"}));

    // Through the bag file the host keeps.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prgInviate.bag"));
    // Saving to a file and loading it back covers the bag's file form as well as the in-memory
    // map.
    QVERIFY(PropertyBag(written).save(path));
    PropertyBag stored;
    QVERIFY(stored.load(path));

    auto reloaded = create(&host);
    QSignalSpy spy(reloaded.get(), SIGNAL(propertyChanged(QString)));
    QVERIFY(VelbarHost::read(reloaded.get(), stored.values()));
    // Reading a bag emits no change notifications.
    QCOMPARE(spy.count(), 0);
    // BackColor1 and MinValue were not in the bag, yet they must still match the source control.
    for (const char* name : {"BorderStyle", "BackColorOriented", "MaxValue", "Value", "BarColor", "BorderBarOut",
                             "UseSystemColor", "Font", "BackColor1", "MinValue"})
        QCOMPARE(get(reloaded.get(), name), get(control.get(), name));
    // Writing the reloaded control gives back the same bag.
    QCOMPARE(VelbarHost::written(reloaded.get()), written);
}

void VelbarInterfaceTest::barStyleIsNotStored()
{
    auto control = create();
    set(control.get(), "BarStyle", 1);
    const QVariantMap written = VelbarHost::written(control.get());
    // BarStyle was changed, yet nothing is written, so a reloaded control shows 0.
    QVERIFY(written.isEmpty());
    auto reloaded = create();
    QVERIFY(VelbarHost::read(reloaded.get(), written));
    QCOMPARE(get(reloaded.get(), "BarStyle").toInt(), 0);
}

void VelbarInterfaceTest::bagReadUnchanged()
{
    auto control = create();
    // Reading does not apply the range rules: a minimum of 10 above a maximum of 5 and a value of
    // 99 outside both are kept as stored. The grab then paints with this inverted range.
    const QVariantMap bag{{"MinValue", 10.0}, {"MaxValue", 5.0}, {"Value", 99.0}, {"BorderStyle", 12}};
    QVERIFY(VelbarHost::read(control.get(), bag));
    QCOMPARE(get(control.get(), "MinValue").toDouble(), 10.0);
    QCOMPARE(get(control.get(), "MaxValue").toDouble(), 5.0);
    QCOMPARE(get(control.get(), "Value").toDouble(), 99.0);
    QCOMPARE(get(control.get(), "BorderStyle").toInt(), 12);
    control->grab(); // draws without failing
}

void VelbarInterfaceTest::bagWithUnreadableEntry()
{
    auto control = create();
    const QVariantMap bag{{"BorderStyle", 4}, {"MaxValue", 60.0}, {"Value", QStringLiteral("molti")},
                          {"BarColor", 255}};
    // Reading returns false at the first entry it cannot convert. BorderStyle and MaxValue are
    // taken, but BarColor is not, although it sorts first in the map. So entries are read in the
    // control's own property order, not in the order of the bag's keys.
    QVERIFY(!VelbarHost::read(control.get(), bag));
    // The entries before the unreadable one were taken, the later ones were not.
    QCOMPARE(get(control.get(), "BorderStyle").toInt(), 4);
    QCOMPARE(get(control.get(), "MaxValue").toDouble(), 60.0);
    QCOMPARE(get(control.get(), "Value").toDouble(), 50.0);
    QCOMPARE(get(control.get(), "BarColor").toInt(), highlight());

    auto other = create();
    // A font string that cannot be parsed also fails the read; the QFont warning is expected so
    // that it does not fail the test.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^QFont::fromString")));
    QVERIFY(!VelbarHost::read(other.get(), QVariantMap{{"Font", QStringLiteral("no font here,,x")}}));
}

// A 32-bit entry that holds no whole number of 32 bits is refused with the overflow
// failure, never wrapped or rounded: the entry and those after it keep their defaults.
void VelbarInterfaceTest::bagEntryThatDoesNotFit_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QVariant>("stored");
    // 4294967298 is 2^32 + 2, and 1e20 is far above 32 bits; 2.5 is not a whole number, and
    // -2147483649 is one below the smallest 32-bit integer.
    QTest::newRow("2^32 + 2") << "BorderStyle" << QVariant(4294967298.0);
    QTest::newRow("1e20") << "BackColor1" << QVariant(1e20);
    QTest::newRow("2.5") << "BarColor" << QVariant(2.5);
    QTest::newRow("below 32 bits") << "ForeColor" << QVariant(-2147483649.0);
}

void VelbarInterfaceTest::bagEntryThatDoesNotFit()
{
    QFETCH(QString, entry);
    QFETCH(QVariant, stored);
    auto reference = create();
    auto control = create();
    // BorderBarOut is a later entry with a non-default value. The check that it stays true relies
    // on it being read after each tested entry.
    const QVariantMap bag{{entry, stored}, {QStringLiteral("BorderBarOut"), false}};
    PersistentControl::ReadFailure failure;
    // ReadProperties is called directly so that the failure number and description can be checked.
    QVERIFY(!qobject_cast<PersistentControl*>(control.get())->ReadProperties(PropertyBag(bag), failure));
    QCOMPARE(failure.number, 6);
    QVERIFY(failure.description.contains(entry));
    // A fresh control supplies the default that the refused entry must still have.
    QCOMPARE(get(control.get(), entry.toLatin1().constData()), get(reference.get(), entry.toLatin1().constData()));
    QCOMPARE(get(control.get(), "BorderBarOut").toBool(), true);
}

void VelbarInterfaceTest::bagUnstoredColoursFollowStyle()
{
    QVariantMap written;
    {
        auto control = create();
        set(control.get(), "Value", 70.0);
        set(control.get(), "BackColor2", ColorRef::fromRgb(1, 2, 3));
        written = VelbarHost::written(control.get());
        // The bag is written under the default scheme; BackColor1 was never changed, so it is not
        // in the bag.
        QVERIFY(!written.contains(QStringLiteral("BackColor1")));
    }
    const Scheme olive("HomeStead");
    auto control = create();
    QVERIFY(VelbarHost::read(control.get(), written));
    // Under another scheme, the unwritten colours take that scheme's values even though
    // UseSystemColor reads back false. The written BackColor2 and Value are kept as stored.
    QCOMPARE(get(control.get(), "BackColor1").toInt(), ColorRef::fromRgb(244, 247, 222));
    QCOMPARE(get(control.get(), "ForeColor").toInt(), 0);
    QCOMPARE(get(control.get(), "BackColor2").toInt(), ColorRef::fromRgb(1, 2, 3));
    QCOMPARE(get(control.get(), "UseSystemColor").toBool(), false);
    QCOMPARE(get(control.get(), "Value").toDouble(), 70.0);
}

// The least size is 40 by 20, and each side is raised to its minimum independently of the other.
void VelbarInterfaceTest::leastSize_data()
{
    QTest::addColumn<QSize>("asked");
    QTest::addColumn<QSize>("kept");
    QTest::newRow("too narrow") << QSize(39, 30) << QSize(40, 30);
    QTest::newRow("too low") << QSize(120, 19) << QSize(120, 20);
    QTest::newRow("both") << QSize(1, 1) << QSize(40, 20);
    QTest::newRow("least") << QSize(40, 20) << QSize(40, 20);
    QTest::newRow("larger") << QSize(351, 27) << QSize(351, 27);
}

void VelbarInterfaceTest::leastSize()
{
    QFETCH(QSize, asked);
    QFETCH(QSize, kept);
    QWidget host;
    auto control = create(&host);
    host.show();
    control->resize(asked);
    QCOMPARE(control->size(), kept);
    // The drawing surface follows the clamped size, not the requested one.
    QCOMPARE(surface(control.get()).size(), kept);
}

void VelbarInterfaceTest::mouseEvents()
{
    auto control = create();
    control->show();
    QVERIFY(QTest::qWaitForWindowExposed(control.get()));
    QObject* c = control.get();
    QSignalSpy down(c, SIGNAL(MouseDown(short, short, float, float)));
    QSignalSpy up(c, SIGNAL(MouseUp(short, short, float, float)));
    QSignalSpy move(c, SIGNAL(MouseMove(short, short, float, float)));
    QSignalSpy click(c, SIGNAL(Click()));
    EventLog log(c);

    QTest::mousePress(control.get(), Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 6));
    QTest::mouseRelease(control.get(), Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 6));
    QCOMPARE(down.count(), 1);
    // Arguments are button, modifiers, x and y as floats: left is 1 and Shift is 1.
    QCOMPARE(down.at(0), (QVariantList{short(1), short(1), 5.0f, 6.0f}));
    QCOMPARE(up.count(), 1);
    QCOMPARE(up.at(0), (QVariantList{short(1), short(1), 5.0f, 6.0f}));
    QCOMPARE(click.count(), 1);

    QTest::mousePress(control.get(), Qt::RightButton, Qt::ControlModifier | Qt::AltModifier, QPoint(30, 12));
    // Right is 2, and Control with Alt gives 6.
    QCOMPARE(down.at(1), (QVariantList{short(2), short(6), 30.0f, 12.0f}));
    QTest::mouseMove(control.get(), QPoint(31, 13));
    // Waits until a move event arrives; the event reports the button still held (2).
    QTRY_VERIFY(!move.isEmpty());
    QCOMPARE(move.last().at(0).value<short>(), short(2));
    QCOMPARE(move.last().at(2).toFloat(), 31.0f);
    QCOMPARE(move.last().at(3).toFloat(), 13.0f);
    QTest::mouseRelease(control.get(), Qt::RightButton, Qt::NoModifier, QPoint(31, 13));
    QCOMPARE(up.at(1), (QVariantList{short(2), short(0), 31.0f, 13.0f}));
    QCOMPARE(click.count(), 2);

    QTest::mousePress(control.get(), Qt::MiddleButton, Qt::NoModifier, QPoint(8, 8));
    QCOMPARE(down.at(2).at(0).value<short>(), short(4));
    QTest::mouseRelease(control.get(), Qt::MiddleButton, Qt::NoModifier, QPoint(8, 8));
    // A Click follows every press and release pair, whatever the button; middle is 4.
    QCOMPARE(log.events, (QStringList{"MouseDown 1", "MouseUp 1", "Click", "MouseDown 2", "MouseUp 2", "Click",
                                      "MouseDown 4", "MouseUp 4", "Click"}));
}

void VelbarInterfaceTest::doubleClick()
{
    auto control = create();
    control->show();
    QVERIFY(QTest::qWaitForWindowExposed(control.get()));
    EventLog log(control.get());
    // Through the window, as the window system delivers a double click.
    QTest::mouseDClick(control->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // Within a double click, the second press gives DblClick instead of MouseDown, and its release
    // gives no second Click.
    QCOMPARE(log.events, (QStringList{"MouseDown 1", "MouseUp 1", "Click", "DblClick", "MouseUp 1"}));
}

// The events have their own dispatch ids, Click 1 to MouseUp 5, apart from the properties'
// (the property with id 1 is Font): a host binds a handler by id.
void VelbarInterfaceTest::eventsBoundById()
{
    auto control = create();
    const QStringList names{"Click", "DblClick", "MouseDown", "MouseMove", "MouseUp"};
    for (int id = 1; id <= 5; ++id) {
        QCOMPARE(QString::fromLatin1(Dispatch::eventOf(control.get(), id).name()), names[id - 1]);
        QCOMPARE(Dispatch::idOf(control.get(), names[id - 1]), id);
    }
    QCOMPARE(Dispatch::nameOf(control.get(), 1), QStringLiteral("Font"));
    control->show();
    QVERIFY(QTest::qWaitForWindowExposed(control.get()));
    // The spies are bound through the method that eventOf returns for an id, not through a signal
    // name.
    QSignalSpy click(control.get(), Dispatch::eventOf(control.get(), 1));
    QSignalSpy down(control.get(), Dispatch::eventOf(control.get(), 3));
    QTest::mouseClick(control.get(), Qt::LeftButton, Qt::NoModifier, QPoint(7, 9));
    QCOMPARE(click.count(), 1);
    QCOMPARE(down.count(), 1);
    // With no modifier held, the shift argument is 0.
    QCOMPARE(down.first(), (QVariantList{short(1), short(0), 7.0f, 9.0f}));
}

void VelbarInterfaceTest::informationShowsAboutBox()
{
    QWidget host;
    auto control = create(&host);
    host.show();
    QByteArray shownClass;
    QWidget* shownOwner = nullptr;
    QTimer closer;
    closer.setInterval(10);
    // The about box is modal, so Dispatch::call blocks inside its event loop. This 10 ms timer
    // polls for the active modal dialog, records its class and owner, and rejects it so that the
    // call returns.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            shownClass = dialog->metaObject()->className();
            shownOwner = dialog->parentWidget();
            dialog->reject();
        }
    });
    closer.start();
    Dispatch::call(control.get(), -552);
    closer.stop();
    QCOMPARE(shownClass, QByteArray("frmInfo"));
    // The dialog is owned by the control, not by the host widget.
    QCOMPARE(shownOwner, control.get());
}

QTEST_MAIN(VelbarInterfaceTest)
#include "tst_velbar_interface.moc"
