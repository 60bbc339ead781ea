// A command-line host of the control libraries, for tests and by hand:
//
//   controlhost [--controls DIR] [--ca FILE] PROGID ACTION...
//
// ACTION, run in order:
//   Name=Value     set a property by name          #ID=Value   set a property by dispatch id
//   Name@=FILE     set a property to a UTF-8 file's text
//   +PATH=NAME     add an attachment (Attachments.Add PATH, NAME)
//   call:Method    call a method by name           call:#ID    by dispatch id
//   get:Name       print "Name=value"              get:#ID     by dispatch id
// Every event of the control is printed as one line: its name and its arguments.
// --ca adds a trusted certificate authority (PEM) to the process's TLS settings.
// Exit status: 0 when the last call ended with the event Sent (or no call was made and
// every action succeeded), 1 otherwise, 2 for a bad command line or a failed action.
#include "ControlRegistry.h"
#include "Dispatch.h"
#include "Failure.h"

#include <QApplication>
#include <QFile>
#include <QMetaMethod>
#include <QSslConfiguration>
#include <QWidget>

#include <cstdio>

namespace {
void printLine(const QString& line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

// Receives every signal that the control declares and prints it.
class EventPrinter : public QObject {
public:
    explicit EventPrinter(QObject* control)
    {
        const QMetaObject* mo = control->metaObject();
        for (int i = QWidget::staticMetaObject.methodCount(); i < mo->methodCount(); ++i) {
            const QMetaMethod method = mo->method(i);
            if (method.methodType() != QMetaMethod::Signal)
                continue;
            QMetaObject::connect(control, i, this, QObject::staticMetaObject.methodCount() + int(m_signals.size()),
                                 Qt::DirectConnection);
            m_signals.append(method);
        }
    }
    bool sawSent = false;

    int qt_metacall(QMetaObject::Call call, int id, void** args) override
    {
        id = QObject::qt_metacall(call, id, args);
        if (id < 0 || call != QMetaObject::InvokeMetaMethod)
            return id;
        if (id < m_signals.size()) {
            const QMetaMethod& method = m_signals.at(id);
            QString line = QString::fromLatin1(method.name());
            for (int k = 0; k < method.parameterCount(); ++k)
                line += u' ' + QVariant(method.parameterMetaType(k), args[k + 1]).toString();
            if (method.name() == "Sent")
                sawSent = true;
            printLine(line);
        }
        return -1;
    }

private:
    QList<QMetaMethod> m_signals;
};

// A property or method named as "Name" or "#ID".
void setValue(QObject* control, const QString& key, const QVariant& value)
{
    if (key.startsWith(u'#'))
        Dispatch::set(control, key.mid(1).toInt(), value);
    else
        Dispatch::set(control, key, value);
}
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString folder = qEnvironmentVariable("CORVENA_BUILD_DIR", QCoreApplication::applicationDirPath()) +
                     QStringLiteral("/controls");
    while (args.size() >= 2 && args.first().startsWith(u"--")) {
        const QString option = args.takeFirst();
        const QString value = args.takeFirst();
        if (option == u"--controls") {
            folder = value;
        } else if (option == u"--ca") {
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            if (!tls.addCaCertificates(value)) {
                printLine(QStringLiteral("cannot read %1").arg(value));
                return 2;
            }
            QSslConfiguration::setDefaultConfiguration(tls);
        } else {
            printLine(QStringLiteral("unknown option %1").arg(option));
            return 2;
        }
    }
    if (args.isEmpty()) {
        printLine(QStringLiteral("usage: controlhost [--controls DIR] [--ca FILE] PROGID ACTION..."));
        return 2;
    }
    try {
        ControlRegistry registry(folder);
        QWidget* control = registry.create(args.takeFirst(), nullptr);
        EventPrinter printer(control);
        bool lastCallSent = true;
        for (const QString& action : args) {
            if (action.startsWith(u"call:")) {
                const QString method = action.mid(5);
                printer.sawSent = false;
                if (method.startsWith(u'#'))
                    Dispatch::call(control, method.mid(1).toInt());
                else
                    Dispatch::call(control, method);
                lastCallSent = printer.sawSent;
            } else if (action.startsWith(u"get:")) {
                const QString key = action.mid(4);
                const QVariant value = key.startsWith(u'#') ? Dispatch::get(control, key.mid(1).toInt())
                                                            : Dispatch::get(control, key);
                printLine(key + u'=' + value.toString());
            } else if (action.startsWith(u'+')) {
                const qsizetype eq = action.indexOf(u'=');
                auto* list = Dispatch::get(control, QStringLiteral("Attachments")).value<QObject*>();
                Dispatch::call(list, QStringLiteral("Add"), {action.mid(1, eq - 1), action.mid(eq + 1)});
            } else if (const qsizetype at = action.indexOf(QLatin1String("@=")); at > 0) {
                QFile file(action.mid(at + 2));
                if (!file.open(QIODevice::ReadOnly))
                    throw Failure(53, QStringLiteral("File not found: %1").arg(file.fileName()));
                setValue(control, action.left(at), QString::fromUtf8(file.readAll()));
            } else if (const qsizetype eq = action.indexOf(u'='); eq > 0) {
                setValue(control, action.left(eq), action.mid(eq + 1));
            } else {
                printLine(QStringLiteral("unknown action %1").arg(action));
                return 2;
            }
        }
        delete control;
        return lastCallSent ? 0 : 1;
    } catch (const Failure& failure) {
        printLine(QStringLiteral("failure %1 %2").arg(failure.number()).arg(failure.description()));
        return 2;
    }
}
