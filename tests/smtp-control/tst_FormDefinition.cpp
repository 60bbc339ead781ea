/*
 * Tests FormDefinition, which reads form.json to get each control instance's name and ProgID,
 * creates the instance through a ControlRegistry as a child of a window, and applies the values
 * stored for it in a "<name>.bag" JSON file. init rewrites form.json before every test with two
 * Quillet instances and deletes SMTP2.bag, so SMTP2 always starts at its defaults while each test
 * writes SMTP.bag itself. A bad stored value makes creation throw a Failure that names the
 * instance. The last test checks the shipped sending window's definition and creates its controls
 * for real.
 */
#include "ControlRegistry.h"
#include "Dispatch.h"
#include "Failure.h"
#include "FormDefinition.h"
#include "PropertyBag.h"

#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

// Host windows create their controls from their stored definitions.
class tst_FormDefinition : public QObject {
    Q_OBJECT
private:
    // The registry and the temporary directory are members, so all tests in this object share
    // them, and files left by one test remain for the next unless init rewrites them.
    ControlRegistry registry{qEnvironmentVariable("CORVENA_BUILD_DIR") + QStringLiteral("/controls")};
    QTemporaryDir dir;

    // A failing QVERIFY here returns only from this helper, not from the calling test.
    void write(const QString& name, const QByteArray& text)
    {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

private slots:
    void init()
    {
        write(QStringLiteral("form.json"),
              R"({"controls": [{"name": "SMTP", "progId": "QuilletLib.Quillet"},
                              {"name": "SMTP2", "progId": "QuilletLib.Quillet"}]})");
        // Removing the bag makes the second instance rely on defaults alone.
        QFile::remove(dir.filePath(QStringLiteral("SMTP2.bag")));
    }

    void controlsGetTheirStoredValues()
    {
        write(QStringLiteral("SMTP.bag"), R"({"ServerSMTP": "mail.example.org", "TimeOut": 5, "Authentic": true})");
        QWidget window;
        const auto controls = FormDefinition(dir.path()).createControls(&window, registry);
        // Both instances are created, keyed by the names given in form.json.
        QCOMPARE(controls.keys(), (QStringList{QStringLiteral("SMTP"), QStringLiteral("SMTP2")}));
        QWidget* smtp = controls.value(QStringLiteral("SMTP"));
        QCOMPARE(smtp->parentWidget(), &window);
        QCOMPARE(smtp->objectName(), QStringLiteral("SMTP"));
        QCOMPARE(Dispatch::get(smtp, QStringLiteral("ServerSMTP")).toString(), QStringLiteral("mail.example.org"));
        QCOMPARE(Dispatch::get(smtp, QStringLiteral("TimeOut")).toInt(), 5);
        QCOMPARE(Dispatch::get(smtp, QStringLiteral("Authentic")).toBool(), true);
        // ServerPort is not in the bag, so it keeps its default of 25.
        QCOMPARE(Dispatch::get(smtp, QStringLiteral("ServerPort")).toInt(), 25);
        // Without a bag file the instance starts at its defaults.
        QCOMPARE(Dispatch::get(controls.value(QStringLiteral("SMTP2")), QStringLiteral("XMailer")).toString(),
                 QStringLiteral("Quillet"));
    }

    void badStoredValueFailsTheCreation()
    {
        // A string where TimeOut expects a number makes creation throw Failure 13, with SMTP as
        // its source.
        write(QStringLiteral("SMTP.bag"), R"({"TimeOut": "presto"})");
        QWidget window;
        try {
            FormDefinition(dir.path()).createControls(&window, registry);
            QFAIL("no failure");
        } catch (const Failure& failure) {
            QCOMPARE(failure.number(), 13);
            QCOMPARE(failure.source(), QStringLiteral("SMTP"));
        }
        // A bag that is not JSON at all also fails creation.
        write(QStringLiteral("SMTP.bag"), "not json");
        QVERIFY_THROWS_EXCEPTION(Failure, FormDefinition(dir.path()).createControls(&window, registry));
    }

    // The sending window's shipped definition: three bars and the SMTP control at its defaults.
    void sendingWindowDefinition()
    {
        // This is the shipped definition under the build directory, not the temporary one.
        const FormDefinition form(qEnvironmentVariable("CORVENA_BUILD_DIR") + QStringLiteral("/forms/frmInvia"));
        QStringList names;
        for (const auto& instance : form.instances())
            names.append(instance.name + u':' + instance.progId);
        QCOMPARE(names, (QStringList{QStringLiteral("prgDaInviare:VelbarLib.Velbar"),
                                     QStringLiteral("prgFallite:VelbarLib.Velbar"),
                                     QStringLiteral("prgInviate:VelbarLib.Velbar"),
                                     QStringLiteral("SMTP:QuilletLib.Quillet")}));
        PropertyBag bars;
        QVERIFY(bars.load(form.bagPath(QStringLiteral("prgFallite"))));
        QCOMPARE(bars.read(QStringLiteral("BarColor"), 0).toInt(), 0x008080FF);
        PropertyBag smtp;
        QVERIFY(smtp.load(form.bagPath(QStringLiteral("SMTP"))));
        // The SMTP bag loads but holds no values, so that control runs on its defaults.
        QVERIFY(smtp.values().isEmpty());

        // created for real, each bar takes its stored colours
        QWidget window;
        const ControlRegistry controls(qEnvironmentVariable("CORVENA_BUILD_DIR") + QStringLiteral("/controls"));
        const auto created = form.createControls(&window, controls);
        // Creating the form yields all four instances.
        QCOMPARE(created.size(), 4);
        QCOMPARE(Dispatch::get(created.value(QStringLiteral("prgFallite")), QStringLiteral("BarColor")).toInt(),
                 0x008080FF);
        QCOMPARE(Dispatch::get(created.value(QStringLiteral("prgInviate")), QStringLiteral("UseSystemColor")).toBool(),
                 false);
    }
};

QTEST_MAIN(tst_FormDefinition)
#include "tst_FormDefinition.moc"
