#include "ControlRegistry.h"
#include "Dispatch.h"
#include "Failure.h"
#include "Quillet.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>

// The control's interface: properties, dispatch ids, stored definition, attachment list.
class tst_Quillet : public QObject {
    Q_OBJECT
private:
    struct Prop {
        const char* name;
        int dispId;
        QVariant def;
        QVariant other;
    };
    static QList<Prop> table()
    {
        return {
            {"ServerSMTP", 0x6803005D, QString(), QStringLiteral("mail.example.org")},
            {"Username", 0x6803005C, QString(), QStringLiteral("user")},
            {"Password", 0x6803005B, QString(), QStringLiteral("secret")},
            {"Email", 0x6803005A, QString(), QStringLiteral("a@example.org")},
            {"ServerPort", 0x68030059, 25, 587},
            {"LocalPort", 0x68030058, 0, 40000},
            {"Authentic", 0x68030057, false, true},
            {"FromEmail", 0x68030056, QString(), QStringLiteral("from@example.org")},
            {"FromName", 0x68030055, QString(), QStringLiteral("Mario Rossi")},
            {"MailToName", 0x68030054, QString(), QStringLiteral("Anna")},
            {"MailToEmail", 0x68030053, QString(), QStringLiteral("anna@example.org")},
            {"Subject", 0x68030052, QString(), QStringLiteral("Saluti")},
            {"Priority", 0x68030051, 3, 2},
            {"ReplyTo", 0x68030050, QString(), QStringLiteral("r@example.org")},
            {"Format", 0x6803004F, 0, 7},
            {"BodyHTML", 0x6803004E, QString(), QStringLiteral("<p>x</p>")},
            {"BodyTXT", 0x6803004D, QString(), QStringLiteral("x")},
            {"TimeOut", 0x6803004C, short(30), short(-1)},
            {"Presentation", 0x6803004B, 0, 1},
            {"XMailer", 0x6803004A, QStringLiteral("Quillet"), QString()},
            {"LogWrite", 0x68030049, false, true},
            {"LogFile", 0x68030048, QString(), QStringLiteral("/tmp/log.xt1")},
        };
    }
    static std::unique_ptr<Quillet> newControl()
    {
        auto control = std::make_unique<Quillet>();
        control->InitProperties();
        return control;
    }
    static void setAll(QObject* control)
    {
        for (const Prop& p : table())
            Dispatch::set(control, QLatin1String(p.name), p.other);
    }

private slots:
    // Defaults, then each assignment by name and by dispatch id: stored unchanged and
    // notified once, with its own name, after the value was stored.
    void propertiesByNameAndId()
    {
        for (const bool byId : {false, true}) {
            auto control = newControl();
            QStringList notified;
            connect(control.get(), &Quillet::propertyChanged, this, [&](const QString& name) {
                QCOMPARE(Dispatch::get(control.get(), name), table()[int(notified.size())].other);
                notified.append(name);
            });
            QStringList names;
            for (const Prop& p : table()) {
                QCOMPARE(Dispatch::idOf(control.get(), QLatin1String(p.name)), p.dispId);
                QCOMPARE(Dispatch::get(control.get(), p.dispId), p.def);
                if (byId)
                    Dispatch::set(control.get(), p.dispId, p.other);
                else
                    Dispatch::set(control.get(), QLatin1String(p.name), p.other);
                QCOMPARE(byId ? Dispatch::get(control.get(), p.dispId) : Dispatch::get(control.get(), QLatin1String(p.name)),
                         p.other);
                names.append(QLatin1String(p.name));
            }
            QCOMPARE(notified, names);
        }
    }

    void methodsAndEventsHaveTheirIds()
    {
        auto control = newControl();
        QCOMPARE(Dispatch::nameOf(control.get(), 0x60030064), QStringLiteral("Send"));
        QCOMPARE(Dispatch::nameOf(control.get(), 0x60030068), QStringLiteral("StopSends"));
        QCOMPARE(Dispatch::nameOf(control.get(), -552), QStringLiteral("Information"));
        QCOMPARE(Dispatch::nameOf(control.get(), 3), QStringLiteral("Progress"));
        QVERIFY(!control->stopFlag() && !control->errorFlag());
        Dispatch::call(control.get(), 0x60030068);
        QVERIFY(control->stopFlag());
        QCOMPARE(control->size(), QSize(39, 39));
        control->resize(200, 10);
        control->show();
        QCOMPARE(control->size(), QSize(39, 39));
        QVERIFY(!control->isVisible());
    }

    // Information shows the about box modally and returns once it is closed.
    void informationShowsTheAboutBox()
    {
        auto control = newControl();
        QString shown;
        QTimer::singleShot(0, this, [&] {
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box);
            shown = box->findChild<QLabel*>(QStringLiteral("lbl(0)"))->text();
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 90));
        });
        Dispatch::call(control.get(), -552);
        QCOMPARE(shown, QStringLiteral("Quillet - Ver. 1.0.1358"));
    }

    void initAndReadRaiseNoNotification()
    {
        Quillet control;
        QSignalSpy spy(&control, &Quillet::propertyChanged);
        control.InitProperties();
        PersistentControl::ReadFailure failure;
        QVERIFY(control.ReadProperties(PropertyBag(QVariantMap{{QStringLiteral("Subject"), QStringLiteral("s")}}), failure));
        QCOMPARE(spy.count(), 0);
    }

    void unchangedControlWritesNothing()
    {
        auto control = newControl();
        control->setServerPort(587);
        control->setServerPort(25);
        PropertyBag bag;
        control->WriteProperties(bag);
        QVERIFY(bag.values().isEmpty());
        Quillet loaded;
        PersistentControl::ReadFailure failure;
        QVERIFY(loaded.ReadProperties(bag, failure));
        for (const Prop& p : table())
            QCOMPARE(loaded.property(p.name), p.def);
    }

    // Every changed value survives a bag file, but the password is never written.
    void roundTripThroughFile()
    {
        auto control = newControl();
        setAll(control.get());
        PropertyBag bag;
        control->WriteProperties(bag);
        QVERIFY(!bag.contains(QStringLiteral("Password")));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("SMTP.bag"));
        QVERIFY(bag.save(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("secret"));
        PropertyBag read;
        QVERIFY(read.load(path));
        Quillet loaded;
        PersistentControl::ReadFailure failure;
        QVERIFY(loaded.ReadProperties(read, failure));
        for (const Prop& p : table())
            QCOMPARE(loaded.property(p.name), QByteArray(p.name) == "Password" ? p.def : p.other);
        // A definition that does hold a password is still accepted.
        QVERIFY(loaded.ReadProperties(PropertyBag(QVariantMap{{QStringLiteral("Password"), QStringLiteral("pw")}}), failure));
        QCOMPARE(loaded.Password(), QStringLiteral("pw"));
    }

    void badValueEndsTheReading_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("number");
        QTest::newRow("text for TimeOut") << "TimeOut" << QVariant(QStringLiteral("presto")) << 13;
        QTest::newRow("TimeOut too large") << "TimeOut" << QVariant(40000) << 6;
        QTest::newRow("text for Authentic") << "Authentic" << QVariant(QStringLiteral("forse")) << 13;
    }
    void badValueEndsTheReading()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, stored);
        QFETCH(int, number);
        auto source = newControl();
        setAll(source.get());
        PropertyBag good;
        source->WriteProperties(good);
        QVariantMap values = good.values();
        values.insert(name, stored);
        auto control = newControl();
        PersistentControl::ReadFailure failure;
        QVERIFY(!control->ReadProperties(PropertyBag(values), failure));
        QCOMPARE(failure.number, number);
        QVERIFY(failure.description.contains(name));
        // Those before keep their stored values; from the bad one on, a new instance's empty values.
        bool after = false;
        for (const Prop& p : table()) {
            after = after || name == QLatin1String(p.name);
            const QVariant expected = after ? QVariant(p.def.metaType()) : (QByteArray(p.name) == "Password" ? p.def : p.other);
            QCOMPARE(control->property(p.name), expected);
        }
    }

    void attachmentsIdentityAndReset()
    {
        auto control = newControl();
        cItems* list = control->Attachments();
        QCOMPARE(control->Attachments(), list);
        QCOMPARE(Dispatch::get(control.get(), 0x4003005E).value<cItems*>(), list);
        list->Add(QStringLiteral("/tmp/a.pdf"), QStringLiteral("a.pdf"));
        // Shared with another control, then dropped: the next get makes a new empty list.
        Quillet other;
        Dispatch::set(&other, QStringLiteral("Attachments"), QVariant::fromValue(list));
        QCOMPARE(other.Attachments(), list);
        Dispatch::set(control.get(), QStringLiteral("Attachments"), QVariant::fromValue<cItems*>(nullptr));
        cItems* fresh = control->Attachments();
        QVERIFY(fresh != list);
        QCOMPARE(fresh->Count(), 0);
        QCOMPARE(list->Count(), 1);
    }

    void itemsList()
    {
        cItems list;
        QCOMPARE(list.Count(), 0);
        QVERIFY(!list.Item(1));
        QVERIFY(!list.Remove(1));
        list.Add(QStringLiteral("/p/1"), QStringLiteral("uno"));
        list.Add(QStringLiteral("/p/2"), QStringLiteral("due"));
        list.Add(QStringLiteral("/p/2"), QStringLiteral("due"));
        QCOMPARE(list.Count(), 3);
        QCOMPARE(list.Item(1)->PathFile(), QStringLiteral("/p/1"));
        QCOMPARE(list.Item(1)->NameFile(), QStringLiteral("uno"));
        for (const int bad : {0, -1, 4})
            QVERIFY(!list.Item(bad) && !list.Remove(bad));
        QCOMPARE(list.Count(), 3);
        // The item given out is the entry itself.
        list.Item(2)->setNameFile(QStringLiteral("changed"));
        QCOMPARE(Dispatch::call(&list, 0, {2}).value<cItem*>()->NameFile(), QStringLiteral("changed"));
        QVERIFY(list.Remove(1));
        QCOMPARE(list.Count(), 2);
        QCOMPARE(list.Item(1)->NameFile(), QStringLiteral("changed"));
        list.Clear();
        QCOMPARE(list.Count(), 0);
        list.Clear();
        QCOMPARE(list.Count(), 0);
    }

    // The library's own control, through the registry, by ProgID.
    void createdThroughTheRegistry()
    {
        ControlRegistry registry(qEnvironmentVariable("CORVENA_BUILD_DIR") + QStringLiteral("/controls"));
        const QJsonObject meta = registry.metaData(QStringLiteral("QuilletLib.Quillet"));
        QCOMPARE(meta.value(u"TypeLibraryVersion").toString(), QStringLiteral("3.0"));
        QCOMPARE(meta.value(u"LibraryVersion").toString(), QStringLiteral("1.00.1358"));
        std::unique_ptr<QWidget> control(registry.create(QStringLiteral("QuilletLib.Quillet"), nullptr));
        QCOMPARE(Dispatch::get(control.get(), QStringLiteral("XMailer")), QVariant(QStringLiteral("Quillet")));
        for (const Prop& p : table()) {
            Dispatch::set(control.get(), p.dispId, p.other);
            QCOMPARE(Dispatch::get(control.get(), QLatin1String(p.name)), p.other);
        }
        auto* list = Dispatch::get(control.get(), 0x4003005E).value<QObject*>();
        Dispatch::call(list, QStringLiteral("Add"), {QStringLiteral("/p"), QStringLiteral("n")});
        QCOMPARE(Dispatch::get(list, QStringLiteral("Count")).toInt(), 1);
        auto* persistent = qobject_cast<PersistentControl*>(control.get());
        QVERIFY(persistent);
        PropertyBag bag;
        persistent->WriteProperties(bag);
        QCOMPARE(bag.values().value(QStringLiteral("ServerPort")).toInt(), 587);
    }
};

QTEST_MAIN(tst_Quillet)
#include "tst_Quillet.moc"
