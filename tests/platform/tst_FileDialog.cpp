#include "FileDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

// The real file dialog, shown over folders whose files never answer a read.
class tst_FileDialog : public QObject {
    Q_OBJECT
private slots:
    void listsAFolderOfSilentFiles();
};

void tst_FileDialog::listsAFolderOfSilentFiles()
{
    // /proc/kmsg blocks a reader until the kernel logs something; guessing its type
    // from its bytes froze the dialog for good.
    if (!QFileInfo(QStringLiteral("/proc/kmsg")).isReadable())
        QSKIP("/proc/kmsg cannot be read by this user");
    std::atomic<bool> done{false};
    std::thread watchdog([&done] {
        for (int i = 0; i < 300 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!done) {
            std::fputs("FAIL: the file dialog froze while it listed /proc\n", stderr);
            std::_Exit(1);
        }
    });
    int ticks = 0;
    bool shown = false;
    QTimer poll;
    poll.setInterval(50);
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shown = true;
        // Long enough for the folder to be read and its files typed.
        if (++ticks == 40)
            dialog->reject();
    });
    poll.start();
    const QString chosen = FileDialog::save(nullptr, QStringLiteral("Salva"), QStringLiteral("Tutti|*.*"),
                                            QStringLiteral("/proc/"));
    done = true;
    watchdog.join();
    QVERIFY(shown);
    QVERIFY(chosen.isEmpty());
}

QTEST_MAIN(tst_FileDialog)
#include "tst_FileDialog.moc"
