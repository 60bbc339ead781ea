// The main window on a real X server (Xvfb with openbox, no compositor): what the
// screen shows of it must be what it paints once the windows, lists and menus that
// covered it are gone. Offscreen tests cannot see this: only a real server sends
// the exposures that the window must repaint.
#include "DockingFrame.h"
#include "HtmlEdit.h"
#include "ScriptedUi.h"
#include "StoreFixture.h"
#include "VirtualDisplay.h"
#include "WindowCatalogue.h"
#include "WindowRegistry.h"
#include "frmEditor.h"
#include "frmInvia.h"
#include "frmMain.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDeadlineTimer>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {
constexpr int kScreenMilliseconds = 5000;

QImage rgb(const QPixmap& pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

// Empty when the screen shows exactly what the widget paints, leaving out the
// areas (in the widget's coordinates) that other windows cover; otherwise where
// the two differ.
QString screenDifference(QWidget* widget, const QList<QRect>& covered)
{
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    QImage screen = rgb(widget->screen()->grabWindow(0, origin.x(), origin.y(), widget->width(), widget->height()));
    QImage painted = rgb(widget->grab());
    if (screen.size() != painted.size())
        return QStringLiteral("the screen holds %1x%2 of the widget's %3x%4")
            .arg(screen.width()).arg(screen.height()).arg(painted.width()).arg(painted.height());
    for (QImage* image : {&screen, &painted}) {
        QPainter painter(image);
        for (const QRect& area : covered)
            painter.fillRect(area, Qt::black);
    }
    QRect differing;
    int count = 0;
    for (int y = 0; y < screen.height(); ++y) {
        const auto* shown = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        const auto* own = reinterpret_cast<const QRgb*>(painted.constScanLine(y));
        for (int x = 0; x < screen.width(); ++x) {
            if (shown[x] != own[x]) {
                differing |= QRect(x, y, 1, 1);
                ++count;
            }
        }
    }
    if (count == 0)
        return {};
    return QStringLiteral("%1 pixels differ within x %2-%3, y %4-%5")
        .arg(count).arg(differing.left()).arg(differing.right()).arg(differing.top()).arg(differing.bottom());
}

// Waits until the screen shows what the widget paints, a few seconds at most;
// the last difference, empty once they match.
QString waitForScreen(QWidget* widget, const QList<QRect>& covered = {})
{
    const QDeadlineTimer deadline(kScreenMilliseconds);
    QString difference = screenDifference(widget, covered);
    while (!difference.isEmpty() && !deadline.hasExpired()) {
        QTest::qWait(20);
        difference = screenDifference(widget, covered);
    }
    return difference;
}

// The area of a window, in the coordinates of the widget it covers.
QRect coveredBy(const QWidget* window, const QWidget* widget)
{
    return QRect(widget->mapFromGlobal(window->frameGeometry().topLeft()), window->frameGeometry().size());
}

// A started main window on the screen, with one ticked recipient.
struct Started {
    Started()
    {
        fx.home().addProgramParts();
        fx.addRecipient(fx.addGroup(0, QStringLiteral("Clienti")), QStringLiteral("Rossi"), QStringLiteral("r@x.it"), true);
        // The pointer away from every window: no hover repaints while the test looks.
        QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
        main = WindowRegistry::get<frmMain>();
        // As in the program, the sending window exists from the start with its
        // hidden document loaded.
        WindowRegistry::get<frmInvia>()->goDHTML->DocumentHTML();
        main->show();
    }
    ~Started() { WindowRegistry::closeAll(); }
    void run(const char* key) { main->Dks->Commands().Item(QLatin1String(key))->action()->trigger(); }

    // Runs a command that shows a window modally; the script runs once that window
    // is on the screen, and the window is hidden after it whatever the script found.
    void runModal(const char* key, QWidget* window, const std::function<void()>& script)
    {
        bool ran = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, main, [&] {
            if (!window->isVisible())
                return;
            poll.stop();
            if (QTest::qWaitForWindowExposed(window)) {
                ran = true;
                script();
            }
            window->hide();
        });
        poll.start();
        run(key);
        QVERIFY2(ran, key);
    }

    StoreFixture fx;
    ScriptedUi ui;
    frmMain* main;
};
}

class tst_frmMainScreen : public QObject {
    Q_OBJECT
public:
    enum Cover { Menu, Window, Editor };
    Q_ENUM(Cover)

private slots:
    void initTestCase() { WindowCatalogue::registerAll(); }
    void aClosedListOfTheSendingWindowLeavesNoTrace();
    void whatCoveredTheMainWindowLeavesNoTrace_data();
    void whatCoveredTheMainWindowLeavesNoTrace();
};

void tst_frmMainScreen::aClosedListOfTheSendingWindowLeavesNoTrace()
{
    Started s;
    QVERIFY(QTest::qWaitForWindowExposed(s.main));
    auto* sending = WindowRegistry::get<frmInvia>();
    s.runModal("cmdInvia", sending, [&] {
        sending->cmbPausa->showPopup();
        QWidget* list = sending->cmbPausa->view()->window();
        QCOMPARE(waitForScreen(list), QString());
        // The list reaches beyond the sending window, onto the main window.
        QVERIFY(!coveredBy(sending, s.main).contains(coveredBy(list, s.main)));
        sending->cmbPausa->hidePopup();
        QCOMPARE(waitForScreen(s.main, {coveredBy(sending, s.main)}), QString());
    });
}

void tst_frmMainScreen::whatCoveredTheMainWindowLeavesNoTrace_data()
{
    QTest::addColumn<Cover>("cover");
    QTest::newRow("the Mailing menu") << Menu;
    QTest::newRow("another window") << Window;
    QTest::newRow("the editor, maximised and restored") << Editor;
}

// After the sending window was shown and closed, as the user does before anything else.
void tst_frmMainScreen::whatCoveredTheMainWindowLeavesNoTrace()
{
    QFETCH(Cover, cover);
    Started s;
    QVERIFY(QTest::qWaitForWindowExposed(s.main));
    auto* sending = WindowRegistry::get<frmInvia>();
    s.runModal("cmdInvia", sending, [&] { sending->cmdChiudi->click(); });
    switch (cover) {
    case Menu: {
        QAction* mailing = s.main->menuBar()->actions().value(2);
        QVERIFY(mailing && mailing->menu());
        QCOMPARE(mailing->text(), QStringLiteral("&Mailing"));
        // At the menu bar's place, though not through the menu bar: its own repaint
        // could carry the uncovered area to the screen by chance.
        mailing->menu()->popup(s.main->menuBar()->mapToGlobal(s.main->menuBar()->actionGeometry(mailing).bottomLeft()));
        QCOMPARE(waitForScreen(mailing->menu()), QString());
        mailing->menu()->hide();
        break;
    }
    case Window: {
        QWidget other;
        other.setGeometry(s.main->geometry().adjusted(40, 40, -40, -40));
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QCOMPARE(waitForScreen(&other), QString());
        other.hide();
        break;
    }
    case Editor: {
        auto* editor = WindowRegistry::get<frmEditor>();
        s.runModal("cmdEditor", editor, [&] {
            const QSize normal = editor->size();
            editor->showMaximized();
            QTRY_VERIFY_WITH_TIMEOUT(editor->width() > normal.width(), kScreenMilliseconds);
            editor->showNormal();
            QTRY_COMPARE_WITH_TIMEOUT(editor->size(), normal, kScreenMilliseconds);
            editor->Dks->Commands().Item(QStringLiteral("cmdEsci"))->action()->trigger();
        });
        break;
    }
    }
    QCOMPARE(waitForScreen(s.main), QString());
}

VIRTUAL_DISPLAY_TEST_MAIN(tst_frmMainScreen)

#include "tst_frmMainScreen.moc"
