#pragma once
#include <QProcess>
#include <QString>

// A private X server (Xvfb) managed by openbox, for tests that look at what really
// reaches the screen. The server takes the first free display number. Made before
// the application object, it sends the process's windows there (DISPLAY and the xcb
// platform). Both programs are stopped by their process ids.
class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    bool isReady() const { return !m_name.isEmpty(); }
    // ":N"; empty when the server or the window manager did not start.
    QString name() const { return m_name; }
    // What went wrong, for the test's message.
    QString error() const { return m_error; }

private:
    // The server's display name, empty when it did not start.
    QString startServer();
    bool startWindowManager(const QString& display);
    static void stop(QProcess& process);

    QProcess m_server;
    QProcess m_windowManager;
    QString m_name;
    QString m_error;
};

// QTEST_MAIN for a test on the private X server: the display first, since the
// application object connects to it. The test includes QApplication and QtTest.
#define VIRTUAL_DISPLAY_TEST_MAIN(TestObject)                   \
    int main(int argc, char* argv[])                            \
    {                                                           \
        VirtualDisplay display;                                 \
        if (!display.isReady()) {                               \
            qCritical("%s", qPrintable(display.error()));       \
            return 1;                                           \
        }                                                       \
        QApplication app(argc, argv);                           \
        TestObject test;                                        \
        return QTest::qExec(&test, argc, argv);                 \
    }
