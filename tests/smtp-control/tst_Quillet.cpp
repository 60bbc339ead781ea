/*
 * Exercises the Quillet mail control through its typed setters, through the Dispatch layer by name
 * and by numeric id, and through the stored definition kept in a PropertyBag. A shared table lists
 * each property in a fixed order with its id, its default and a second value. Most tests walk the
 * table in that order, so the order of notifications and of reading failures is checked against
 * the row order. newControl gives a control whose properties hold their defaults, and setAll moves
 * every property to its second value. Further tests read the library's metadata through
 * ControlRegistry and follow the lifetime of the shared attachment list and its items.
 */
#include "ControlRegistry.h"
#include "Dispatch.h"
#include "Failure.h"
#include "Quillet.h"

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QMetaEnum>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>

// The control's interface: properties, dispatch ids, stored definition, attachment list.
class tst_Quillet : public QObject {
    Q_OBJECT
private:
    // One property of the interface: the name used by Dispatch and QObject::property, its numeric
    // dispatch id, the value a freshly initialised control holds, and a different value the tests
    // assign.
    struct Prop {
        const char* name;
        int dispId;
        QVariant def;
        // Always differs from def, so a successful assignment is visible. For XMailer it is the
        // empty string, because that property's default is not empty.
        QVariant other;
    };
    // Row order is significant: propertiesByNameAndId expects notifications in this order, and
    // badValueEndsTheReading treats the rows after a bad entry as unread.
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
    // Returns a control after InitProperties, which puts every property at the def value the table
    // lists.
    static std::unique_ptr<Quillet> newControl()
    {
        auto control = std::make_unique<Quillet>();
        control->InitProperties();
        return control;
    }
    // Assigns through Dispatch by name, the same way a script would, so every property ends up
    // holding its table's other value.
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
        // Runs the whole walk twice, on a fresh control each time: once assigning by name and once
        // by dispatch id.
        for (const bool byId : {false, true}) {
            auto control = newControl();
            QStringList notified;
            connect(control.get(), &Quillet::propertyChanged, this, [&](const QString& name) {
                // notified.size() is the position of this notification, so the nth notice must
                // carry the nth row's name, and its value must already be readable when the signal
                // fires.
                QCOMPARE(Dispatch::get(control.get(), name), table()[int(notified.size())].other);
                notified.append(name);
            });
            QStringList names;
            for (const Prop& p : table()) {
                QCOMPARE(Dispatch::idOf(control.get(), QLatin1String(p.name)), p.dispId);
                // The default is read before this row is assigned; earlier rows are already
                // changed and must not disturb it.
                QCOMPARE(Dispatch::get(control.get(), p.dispId), p.def);
                if (byId)
                    Dispatch::set(control.get(), p.dispId, p.other);
                else
                    Dispatch::set(control.get(), QLatin1String(p.name), p.other);
                QCOMPARE(byId ? Dispatch::get(control.get(), p.dispId) : Dispatch::get(control.get(), QLatin1String(p.name)),
                         p.other);
                names.append(QLatin1String(p.name));
            }
            // Exactly one notification per property, in table order; a missing or repeated notice
            // makes the lists differ.
            QCOMPARE(notified, names);
        }
    }

    void methodsAndEventsHaveTheirIds()
    {
        auto control = newControl();
        // The method and event ids are compared exactly as listed, including the negative and the
        // small ones.
        QCOMPARE(Dispatch::nameOf(control.get(), 0x60030064), QStringLiteral("Send"));
        QCOMPARE(Dispatch::nameOf(control.get(), 0x60030068), QStringLiteral("StopSends"));
        QCOMPARE(Dispatch::nameOf(control.get(), -552), QStringLiteral("Information"));
        QCOMPARE(Dispatch::nameOf(control.get(), 3), QStringLiteral("Progress"));
        QVERIFY(!control->stopFlag() && !control->errorFlag());
        // Invoking StopSends by its id only raises the stop flag here; no send is running.
        Dispatch::call(control.get(), 0x60030068);
        QVERIFY(control->stopFlag());
        // The control keeps a fixed 39 by 39 size, the same as its picture, and ignores both
        // resize and show.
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
        // Dispatch::call blocks in the modal box's event loop until the box closes, so the
        // inspection and the closing click are queued beforehand and run from inside that loop.
        QTimer::singleShot(0, this, [&] {
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box);
            shown = box->findChild<QLabel*>(QStringLiteral("lbl(0)"))->text();
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 90));
        });
        // Returns only after the click has closed the box; shown is therefore filled when the
        // comparison runs.
        Dispatch::call(control.get(), -552);
        QCOMPARE(shown, QStringLiteral("Quillet - Ver. 1.0.1358"));
    }

    void initAndReadRaiseNoNotification()
    {
        // Built without InitProperties, so that initialisation itself is observed by the spy.
        Quillet control;
        QSignalSpy spy(&control, &Quillet::propertyChanged);
        control.InitProperties();
        PersistentControl::ReadFailure failure;
        // A bag holding only one entry is accepted, and neither initialising nor reading emits
        // propertyChanged.
        QVERIFY(control.ReadProperties(PropertyBag(QVariantMap{{QStringLiteral("Subject"), QStringLiteral("s")}}), failure));
        QCOMPARE(spy.count(), 0);
    }

    void unchangedControlWritesNothing()
    {
        auto control = newControl();
        // 587 and back to 25: the port ends up at its default again, so WriteProperties stores
        // only values that differ from the defaults, not every value that was ever assigned.
        control->setServerPort(587);
        control->setServerPort(25);
        PropertyBag bag;
        control->WriteProperties(bag);
        QVERIFY(bag.values().isEmpty());
        Quillet loaded;
        PersistentControl::ReadFailure failure;
        // Reading an empty bag succeeds and leaves every property at its default.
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
        // The password is left out of the bag even though setAll changed it.
        QVERIFY(!bag.contains(QStringLiteral("Password")));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("SMTP.bag"));
        QVERIFY(bag.save(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The raw file is checked as well, so the password's text appears nowhere in what was
        // saved.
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

    // Each row replaces one stored entry with a bad value, together with the error number
    // expected: 13 for text where a number or a boolean is wanted, 6 for a number that does not
    // fit.
    void badValueEndsTheReading_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("number");
        QTest::newRow("text for TimeOut") << "TimeOut" << QVariant(QStringLiteral("presto")) << 13;
        // 40000 does not fit a 16-bit TimeOut, which tops out at 32767, and wrapping would give
        // 40000 - 65536 = -25536.
        QTest::newRow("TimeOut too large") << "TimeOut" << QVariant(40000) << 6;
        QTest::newRow("TimeOut not whole") << "TimeOut" << QVariant(2.5) << 6;
        QTest::newRow("text for Authentic") << "Authentic" << QVariant(QStringLiteral("forse")) << 13;
        QTest::newRow("ServerPort above the ports") << "ServerPort" << QVariant(70000) << 6;
        QTest::newRow("LocalPort below the ports") << "LocalPort" << QVariant(-1) << 6;
        // 4294967298 is 2^32 + 2; cut to 32 bits it would wrap to 2, which is exactly Priority's
        // other value, so a wrap would look like a correct read.
        QTest::newRow("Priority beyond 32 bits") << "Priority" << QVariant(4294967298.0) << 6;
    }
    void badValueEndsTheReading()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, stored);
        QFETCH(int, number);
        // The good bag comes from a changed control, so every row except Password has an entry
        // that the bad value then replaces.
        auto source = newControl();
        setAll(source.get());
        PropertyBag good;
        source->WriteProperties(good);
        QVariantMap values = good.values();
        values.insert(name, stored);
        auto control = newControl();
        // The target is changed too, so any property that comes out at its default was set by the
        // reading itself and not left over from construction.
        setAll(control.get());
        PersistentControl::ReadFailure failure;
        // ReadProperties reports failure through its return value and the failure record; nothing
        // is thrown out of it.
        QVERIFY(!control->ReadProperties(PropertyBag(values), failure));
        QCOMPARE(failure.number, number);
        QVERIFY(failure.description.contains(name));
        // Those before keep their stored values; the bad one and those after it their
        // defaults (never zero: a TimeOut of 0 would fail every send).
        bool after = false;
        for (const Prop& p : table()) {
            // Becomes true on the bad row and stays true, marking that row and every one after it.
            after = after || name == QLatin1String(p.name);
            // Example for the TimeOut rows: ServerSMTP through BodyTXT hold their other values,
            // except Password, which has no entry; TimeOut, Presentation, XMailer, LogWrite and
            // LogFile hold their defaults.
            const QVariant expected = after ? p.def : (QByteArray(p.name) == "Password" ? p.def : p.other);
            QCOMPARE(control->property(p.name), expected);
        }
    }

    // The ports take 0 to 65535 by every way in: the setter, the component layer and the
    // stored definition; what is refused leaves the port as it was.
    void portRange_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("taken");
        // Each row gives a port name, a value and whether that value is accepted; 0 is accepted
        // for LocalPort.
        QTest::newRow("server, highest") << "ServerPort" << 65535 << true;
        QTest::newRow("server, above") << "ServerPort" << 65536 << false;
        QTest::newRow("server, negative") << "ServerPort" << -1 << false;
        QTest::newRow("local, none") << "LocalPort" << 0 << true;
        QTest::newRow("local, above") << "LocalPort" << 70000 << false;
    }
    void portRange()
    {
        QFETCH(QString, name);
        QFETCH(int, value);
        QFETCH(bool, taken);
        auto control = newControl();
        // 587 is set first, so a refused value can be told apart from the default that a reset
        // would give.
        Dispatch::set(control.get(), name, 587);
        int failure = 0;
        try {
            // A refused value by dispatch throws Failure with number 6; an accepted one throws
            // nothing.
            Dispatch::set(control.get(), name, value);
        } catch (const Failure& f) {
            failure = f.number();
        }
        QCOMPARE(failure, taken ? 0 : 6);
        QCOMPARE(Dispatch::get(control.get(), name).toInt(), taken ? value : 587);
        QSignalSpy notified(control.get(), &Quillet::propertyChanged);
        // Through the QObject property system a refused value does not throw; it is silently
        // dropped.
        control->setProperty(name.toLatin1(), value);
        QCOMPARE(control->property(name.toLatin1()).toInt(), taken ? value : 587);
        // Accepted rows notify once even though Dispatch::set already stored the same value, so
        // the setter notifies without checking for a change.
        QCOMPARE(notified.count(), taken ? 1 : 0);
        // What the control stores, it reads back.
        PropertyBag bag;
        control->WriteProperties(bag);
        auto loaded = newControl();
        PersistentControl::ReadFailure readFailure;
        QVERIFY(loaded->ReadProperties(bag, readFailure));
        // Whether the port holds 587, 65535 or its default 0, writing it and reading it back gives
        // the same value.
        QCOMPARE(loaded->property(name.toLatin1()), control->property(name.toLatin1()));
    }

    // TimeOut is 16-bit: a larger value by dispatch is an overflow, not a wrap.
    void timeOutDoesNotWrap()
    {
        auto control = newControl();
        try {
            // 40000 fits an int but not the 16-bit TimeOut.
            Dispatch::set(control.get(), 0x6803004C, 40000);
            QFAIL("TimeOut took 40000");
        } catch (const Failure& f) {
            QCOMPARE(f.number(), 6);
        }
        // The rejected assignment leaves the default of 30 in place.
        QCOMPARE(control->TimeOut(), short(30));
    }

    // Every member of the interface and every enumeration member has its help string, and
    // the control's picture is there: all in the library's metadata, read without creating
    // a control.
    void helpStringsAndPicture()
    {
        // The metadata is read from the built controls directory named by the environment, without
        // creating any control.
        ControlRegistry registry(qEnvironmentVariable("CORVENA_BUILD_DIR") + QStringLiteral("/controls"));
        const QJsonObject meta = registry.metaData(QStringLiteral("QuilletLib.Quillet"));
        const QJsonObject help = meta.value(u"HelpStrings").toObject();
        QCOMPARE(help.value(u"ServerSMTP").toString(), QStringLiteral("Return/set SMTP server address"));
        // The expected text ends with a space, and the comparison is exact.
        QCOMPARE(help.value(u"FromEmail").toString(), QStringLiteral("Return/set the email sender visualized "));
        QCOMPARE(help.value(u"Progress").toString(), QStringLiteral("It signals the message's percentage sent"));
        QCOMPARE(help.value(u"Information").toString(), QStringLiteral("Visualizes information"));
        QVERIFY(!help.contains(u"LocalPort")); // the one member without a help string
        const QMetaObject& mo = Quillet::staticMetaObject;
        int members = 0;
        for (int i = 0; i < mo.classInfoCount(); ++i) {
            const QByteArray entry = mo.classInfo(i).name();
            // Only class-info entries named with the dispid: prefix count as members; LocalPort is
            // skipped because it has no help string.
            if (!entry.startsWith("dispid:") || entry == "dispid:LocalPort")
                continue;
            ++members;
            // mid(7) strips the seven characters of dispid:, leaving the member name used as the
            // help key.
            QVERIFY2(!help.value(QString::fromLatin1(entry.mid(7))).toString().isEmpty(), entry.constData());
        }
        // The number of members checked, and so of dispid: entries other than LocalPort.
        QCOMPARE(members, 29);
        const QJsonObject enums = meta.value(u"Enumerations").toObject();
        for (const char* name : {"HelloCostant", "PriorityCostant", "FormatCostant"}) {
            const QMetaEnum e = mo.enumerator(mo.indexOfEnumerator(name));
            const QJsonArray members = enums.value(QLatin1String(name)).toArray();
            QCOMPARE(members.size(), e.keyCount());
            for (int k = 0; k < e.keyCount(); ++k) {
                QCOMPARE(members[k][u"name"].toString(), QLatin1String(e.key(k)));
                QCOMPARE(members[k][u"value"].toInt(), e.value(k));
                // Each enumeration member's help string is simply its own key name.
                QCOMPARE(members[k][u"help"].toString(), QLatin1String(e.key(k)));
            }
        }
        const QJsonObject picture = meta.value(u"Picture").toObject();
        // The picture is stored as base64 text, together with the name of its image format, which
        // is handed to QImage to decode it.
        const QImage image = QImage::fromData(QByteArray::fromBase64(picture.value(u"data").toString().toLatin1()),
                                              qPrintable(picture.value(u"format").toString()));
        // The picture has the same 39 by 39 size as the control itself.
        QCOMPARE(image.size(), QSize(39, 39));
    }

    void attachmentsIdentityAndReset()
    {
        auto control = newControl();
        const QSharedPointer<cItems> list = control->Attachments();
        // Repeated gets return the same shared list, not a new one each time.
        QCOMPARE(control->Attachments(), list);
        // Getting by id gives the same object whether it is asked for as cItems* or as QObject*.
        QCOMPARE(Dispatch::get(control.get(), 0x4003005E).value<cItems*>(), list.data());
        QCOMPARE(Dispatch::get(control.get(), 0x4003005E).value<QObject*>(), list.data());
        list->Add(QStringLiteral("/tmp/a.pdf"), QStringLiteral("a.pdf"));
        // Shared with another control, then dropped: the next get makes a new empty list.
        Quillet other;
        // Handing the list to another control shares it; no copy is made.
        Dispatch::set(&other, QStringLiteral("Attachments"), Dispatch::get(control.get(), QStringLiteral("Attachments")));
        QCOMPARE(other.Attachments(), list);
        // Assigning an empty value drops this control's reference to the list.
        Dispatch::set(control.get(), QStringLiteral("Attachments"), QVariant());
        const QSharedPointer<cItems> fresh = control->Attachments();
        QVERIFY(fresh != list);
        QCOMPARE(fresh->Count(), 0);
        // The old list keeps its item because list and other still hold it.
        QCOMPARE(list->Count(), 1);
    }

    // A list and an item live as long as anyone holds a reference to them: the value a
    // call returned, or another control the list was given to.
    void sharedLifetime()
    {
        QVariant item;
        QVariant heldList;
        Quillet second;
        {
            auto first = newControl();
            QObject* list = Dispatch::get(first.get(), QStringLiteral("Attachments")).value<QObject*>();
            Dispatch::call(list, QStringLiteral("Add"), {QStringLiteral("/p/1"), QStringLiteral("uno")});
            Dispatch::call(list, QStringLiteral("Add"), {QStringLiteral("/p/2"), QStringLiteral("due")});
            // Id 0 on the list takes a 1-based index and returns that item, which the QVariant
            // then keeps alive.
            item = Dispatch::call(list, 0, {1});
            Dispatch::call(list, QStringLiteral("Remove"), {1});
            Dispatch::call(list, QStringLiteral("Clear"));
            // Deferred deletions are forced to run here, so an item freed too early by Remove or
            // Clear would be gone before the checks.
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCOMPARE(Dispatch::get(list, QStringLiteral("Count")).toInt(), 0);
            Dispatch::call(list, QStringLiteral("Add"), {QStringLiteral("/p/3"), QStringLiteral("tre")});
            Dispatch::set(&second, QStringLiteral("Attachments"), Dispatch::get(first.get(), QStringLiteral("Attachments")));
            // A second reference to the list, taken through first, which is destroyed at the end
            // of this block.
            heldList = Dispatch::get(first.get(), QStringLiteral("Attachments"));
        }
        // Flushes any deletion queued while first was destroyed, before the survivors are
        // examined.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The item outlived its removal and the list; the list outlived the first control.
        QObject* kept = item.value<QObject*>();
        QVERIFY(kept);
        QCOMPARE(Dispatch::get(kept, QStringLiteral("NameFile")).toString(), QStringLiteral("uno"));
        QCOMPARE(second.Attachments()->Count(), 1);
        QCOMPARE(second.Attachments()->Item(1)->NameFile(), QStringLiteral("tre"));
        // The list held by second is the very object taken through the first control.
        QCOMPARE(second.Attachments().data(), heldList.value<QObject*>());
        // Released by its last holder, an item goes.
        QPointer<QObject> watch(kept);
        // Dropping the last reference deletes the item at once, without running the event loop.
        item = QVariant();
        QVERIFY(watch.isNull());
    }

    void itemsList()
    {
        const QSharedPointer<cItems> shared = cItems::create();
        cItems& list = *shared;
        QCOMPARE(list.Count(), 0);
        // An empty list gives a null item and refuses removal.
        QVERIFY(!list.Item(1));
        QVERIFY(!list.Remove(1));
        list.Add(QStringLiteral("/p/1"), QStringLiteral("uno"));
        list.Add(QStringLiteral("/p/2"), QStringLiteral("due"));
        // An identical duplicate is stored as a separate entry.
        list.Add(QStringLiteral("/p/2"), QStringLiteral("due"));
        QCOMPARE(list.Count(), 3);
        QCOMPARE(list.Item(1)->PathFile(), QStringLiteral("/p/1"));
        QCOMPARE(list.Item(1)->NameFile(), QStringLiteral("uno"));
        // Valid indexes run from 1 to Count; 0, negative and past-the-end indexes return null or
        // false and change nothing.
        for (const int bad : {0, -1, 4})
            QVERIFY(!list.Item(bad) && !list.Remove(bad));
        QCOMPARE(list.Count(), 3);
        // The item given out is the entry itself.
        list.Item(2)->setNameFile(QStringLiteral("changed"));
        // Id 0 on the list behaves like Item and hands out the same entry, so the change made
        // through Item(2) is visible here.
        QCOMPARE(Dispatch::call(&list, 0, {2}).value<cItem*>()->NameFile(), QStringLiteral("changed"));
        // Removing entry 1 moves the later entries down, so the changed item becomes Item(1).
        QVERIFY(list.Remove(1));
        QCOMPARE(list.Count(), 2);
        QCOMPARE(list.Item(1)->NameFile(), QStringLiteral("changed"));
        list.Clear();
        QCOMPARE(list.Count(), 0);
        // Clearing a list that is already empty is allowed and leaves Count at 0.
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
        // Created by ProgID with no parent; the unique_ptr owns the widget and deletes it at the
        // end of the test.
        std::unique_ptr<QWidget> control(registry.create(QStringLiteral("QuilletLib.Quillet"), nullptr));
        // A control made through the registry starts at the same defaults as one built directly.
        QCOMPARE(Dispatch::get(control.get(), QStringLiteral("XMailer")), QVariant(QStringLiteral("Quillet")));
        for (const Prop& p : table()) {
            Dispatch::set(control.get(), p.dispId, p.other);
            QCOMPARE(Dispatch::get(control.get(), QLatin1String(p.name)), p.other);
        }
        // The attachment list is reached through the generic dispatch interface only.
        auto* list = Dispatch::get(control.get(), 0x4003005E).value<QObject*>();
        Dispatch::call(list, QStringLiteral("Add"), {QStringLiteral("/p"), QStringLiteral("n")});
        QCOMPARE(Dispatch::get(list, QStringLiteral("Count")).toInt(), 1);
        // The created widget must also be a PersistentControl, or it could not be stored.
        auto* persistent = qobject_cast<PersistentControl*>(control.get());
        QVERIFY(persistent);
        PropertyBag bag;
        persistent->WriteProperties(bag);
        // 587 differs from the default of 25, so ServerPort is written.
        QCOMPARE(bag.values().value(QStringLiteral("ServerPort")).toInt(), 587);
    }
};

// Creates the application object the widget tests and the modal box need, then runs every private
// slot as a test.
QTEST_MAIN(tst_Quillet)
#include "tst_Quillet.moc"
