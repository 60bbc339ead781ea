/*
 * Checks the failure model of the program through four parts: Guard, which runs a step and either
 * discards or absorbs a Failure while letting ProgramEnd through; WindowRegistry, which creates a
 * window once, keeps it hidden and loads it; and Pointer, which sets the busy cursor. Warnings are
 * caught by a LogCapture for the life of a test, so a test can compare the exact line Guard wrote.
 * The window classes count their loads in static fields, and these stay set from one test to the
 * next.
 */
#include "Failure.h"
#include "Guard.h"
#include "LoadableWindow.h"
#include "Pointer.h"
#include "ProgramEnd.h"
#include "WindowRegistry.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTimer>
#include <QWidget>
#include <QtTest>

// Warnings of this category are on, so the warning Guard writes for the caller's category reaches
// the capture handler.
Q_LOGGING_CATEGORY(CORVENA_TESTLOG, "corvena.test", QtWarningMsg)

namespace {
// The warnings written while it lives, each as "category: message".
struct LogCapture {
    // Static because the handler is a captureless lambda passed as a plain function pointer, so it
    // can only reach static state.
    static inline QStringList lines;
    QtMessageHandler previous;
    LogCapture()
    {
        lines.clear();
        // Only warnings are kept; every other message type is dropped here and is not passed on to
        // the previous handler.
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (type == QtWarningMsg)
                lines << QLatin1String(context.category) + QStringLiteral(": ") + text;
        });
    }
    // The handler that was in place before is restored, so capture ends with the object.
    ~LogCapture() { qInstallMessageHandler(previous); }
};

// A window whose load touches itself and counts its loads.
class SelfTouchingWindow : public QWidget, public LoadableWindow {
    Q_OBJECT
public:
    // Never reset, so the registry test's counts of 1 and then 2 assume no earlier test loaded
    // this window.
    static inline int loads = 0;
    static inline QWidget* seenDuringLoad = nullptr;
    void load() override
    {
        ++loads;
        // This returns the window being loaded only if the registry registered it before calling
        // load; otherwise a second window would be made.
        seenDuringLoad = WindowRegistry::get<SelfTouchingWindow>();
    }
};

class FailingWindow : public QWidget, public LoadableWindow {
    Q_OBJECT
public:
    // Every load fails, so the registry must keep the window and pass the Failure on to the caller
    // of get.
    void load() override { throw Failure(7, QStringLiteral("load failed")); }
};
}

class tst_FailureModel : public QObject {
    Q_OBJECT
private slots:
    void discardFailureRunsOrDiscardsAStep();
    void handlerKeepsFailuresInside();
    void programEndFromAHandlerLeavesTheEventLoop();
    void registryCreatesHiddenAndRegistersBeforeLoad();
    void registryPassesALoadFailureToTheToucher();
    void pointerIsIdempotent();
};

void tst_FailureModel::discardFailureRunsOrDiscardsAStep()
{
    const LogCapture log;
    int after = 0;
    // true means the step ran to its end.
    QVERIFY(Guard::discardFailure(CORVENA_TESTLOG, "counting", [&] { ++after; }));
    QVERIFY(log.lines.isEmpty());
    QVERIFY(!Guard::discardFailure(CORVENA_TESTLOG, "reading the groups", [&] {
        throw Failure(5, QStringLiteral("bad"), QStringLiteral("MXQuery"));
        // Never reached, so after stays at 1 from the first step.
        ++after;
    }));
    QCOMPARE(after, 1);
    // The discarded failure is seen under the caller's category, with its step, number and text.
    QCOMPARE(log.lines, QStringList{"corvena.test: discarded the failure of reading the groups: 5 bad (MXQuery)"});
    // ProgramEnd is not a Failure to discard: it passes out of discardFailure.
    QVERIFY_THROWS_EXCEPTION(ProgramEnd, Guard::discardFailure(CORVENA_TESTLOG, "ending", [] { throw ProgramEnd(); }));
}

void tst_FailureModel::handlerKeepsFailuresInside()
{
    bool reached = false;
    // The Failure ends the step but does not leave handler, and it does not count as a request to
    // end the program.
    Guard::handler([&] {
        reached = true;
        throw Failure(91, QStringLiteral("object variable not set"));
    });
    QVERIFY(reached);
    QVERIFY(!Guard::endRequested());
}

void tst_FailureModel::programEndFromAHandlerLeavesTheEventLoop()
{
    bool afterEnd = false;
    // Fires only once exec below runs the event loop.
    QTimer::singleShot(0, [&] {
        Guard::handler([&] {
            throw ProgramEnd(3);
            afterEnd = true;
        });
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    watchdog.start(5000);
    // If the ProgramEnd never reaches the loop, the watchdog ends it with 99, and the comparison
    // fails instead of hanging.
    connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
    // 3 is the code given to ProgramEnd, passed on as the exit code of the loop.
    QCOMPARE(QCoreApplication::exec(), 3);
    QVERIFY(!afterEnd);
    QVERIFY(Guard::endRequested());
}

void tst_FailureModel::registryCreatesHiddenAndRegistersBeforeLoad()
{
    auto* w = WindowRegistry::get<SelfTouchingWindow>();
    QCOMPARE(SelfTouchingWindow::loads, 1);
    QCOMPARE(SelfTouchingWindow::seenDuringLoad, w);
    QVERIFY(!w->isVisible());
    QCOMPARE(w->objectName(), QStringLiteral("SelfTouchingWindow"));
    // get and touch return the registered window without loading it again, as the unchanged count
    // of 1 shows.
    QCOMPARE(WindowRegistry::get<SelfTouchingWindow>(), w);
    QCOMPARE(WindowRegistry::touch(QStringLiteral("SelfTouchingWindow")), w);
    QCOMPARE(SelfTouchingWindow::loads, 1);
    // A name with no window gives null rather than a Failure.
    QCOMPARE(WindowRegistry::touch(QStringLiteral("NoSuchWindow")), nullptr);

    WindowRegistry::close(QStringLiteral("SelfTouchingWindow"));
    QCOMPARE(WindowRegistry::existing(QStringLiteral("SelfTouchingWindow")), nullptr);
    // Once closed, a window is created and loaded again, so the count goes to 2.
    WindowRegistry::get<SelfTouchingWindow>();
    QCOMPARE(SelfTouchingWindow::loads, 2);
    WindowRegistry::closeAll();
}

void tst_FailureModel::registryPassesALoadFailureToTheToucher()
{
    // The Failure of load reaches the caller of get, while the window it belongs to stays
    // registered.
    QVERIFY_THROWS_EXCEPTION(Failure, WindowRegistry::get<FailingWindow>());
    // the window exists with what its load completed; the next touch does not load again
    QVERIFY(WindowRegistry::existing(QStringLiteral("FailingWindow")));
    QVERIFY(WindowRegistry::get<FailingWindow>());
    WindowRegistry::closeAll();
}

void tst_FailureModel::pointerIsIdempotent()
{
    // Qt's override cursors stack, so busy set twice and then cleared once leaves no override only
    // if setBusy does not stack them.
    Pointer::setBusy(true);
    Pointer::setBusy(true);
    QVERIFY(Pointer::isBusy());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    Pointer::setBusy(false);
    QVERIFY(!Pointer::isBusy());
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    Pointer::setBusy(false);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

QTEST_MAIN(tst_FailureModel)
#include "tst_FailureModel.moc"
