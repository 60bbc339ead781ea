#include "BusyWait.h"

#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// Writes down the keys and buttons it gets.
class Recorder : public QWidget {
public:
    Recorder() { setFocusPolicy(Qt::StrongFocus); }
    QStringList seen;

protected:
    void keyPressEvent(QKeyEvent* event) override { seen << QStringLiteral("press ") + event->text(); }
    void keyReleaseEvent(QKeyEvent* event) override { seen << QStringLiteral("release ") + event->text(); }
    void mousePressEvent(QMouseEvent*) override { seen << QStringLiteral("button down"); }
    void mouseReleaseEvent(QMouseEvent*) override { seen << QStringLiteral("button up"); }
};

bool busy()
{
    return QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
}
}

class tst_BusyWait : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        window = std::make_unique<QWidget>();
        recorder = new Recorder;
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(recorder);
        window->resize(200, 200);
        // Modal, as the message editor is.
        window->setWindowModality(Qt::ApplicationModal);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        recorder->setFocus();
    }
    void cleanup() { window.reset(); }

    // Pressed during the wait: neither the press nor, after the wait, its release.
    void dropsWhatIsGivenDuringTheWait()
    {
        QWindow* target = window->windowHandle();
        const QPoint at = recorder->mapTo(window.get(), recorder->rect().center());
        {
            const BusyWait wait;
            QVERIFY(busy());
            QTest::keyPress(target, Qt::Key_A);
            QTest::mousePress(target, Qt::LeftButton, {}, at);
            {
                const BusyWait nested;
            }
            QVERIFY(busy());
        }
        QVERIFY(!busy());
        QTest::keyRelease(target, Qt::Key_A);
        QTest::mouseRelease(target, Qt::LeftButton, {}, at);
        QCOMPARE(recorder->seen, QStringList());
        QTest::keyClick(target, Qt::Key_B);
        QCOMPARE(recorder->seen, (QStringList{"press b", "release b"}));
    }

    // Pressed before the wait, released during it: the release goes where the press went.
    void releasesWhatWasPressedBefore()
    {
        QWindow* target = window->windowHandle();
        const QPoint at = recorder->mapTo(window.get(), recorder->rect().center());
        QTest::keyPress(target, Qt::Key_A);
        QTest::mousePress(target, Qt::LeftButton, {}, at);
        {
            const BusyWait wait;
            QTest::keyRelease(target, Qt::Key_A);
            QTest::mouseRelease(target, Qt::LeftButton, {}, at);
        }
        QCOMPARE(recorder->seen, (QStringList{"press a", "button down", "release a", "button up"}));
    }

    // A message shown modally during the wait takes its keys.
    void aWindowModalSinceTheWaitTakesInput()
    {
        const BusyWait wait;
        QDialog message(window.get());
        auto* field = new QLineEdit(&message);
        message.setModal(true);
        message.show();
        QVERIFY(QTest::qWaitForWindowExposed(&message));
        field->setFocus();
        QTest::keyClick(message.windowHandle(), Qt::Key_O);
        QTest::keyClick(message.windowHandle(), Qt::Key_K);
        QCOMPARE(field->text(), QStringLiteral("ok"));
        QTest::keyClick(window->windowHandle(), Qt::Key_C);
        QCOMPARE(recorder->seen, QStringList());
    }

private:
    std::unique_ptr<QWidget> window;
    Recorder* recorder = nullptr;
};

QTEST_MAIN(tst_BusyWait)
#include "tst_BusyWait.moc"
