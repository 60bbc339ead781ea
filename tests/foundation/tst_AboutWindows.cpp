/*
 * Tests the splash and about windows, which both carry a BrandPanel. designedPicturesAndBorder
 * runs once per window through its data rows, checking the panel's picture sizes and sampling a
 * grab of the window for a dark border around a white ground. splashShowsNameAndVersion expects
 * the splash to be visible and on top as soon as it is fetched. aboutWindowHidesOnlyOnItsFreeArea
 * drives the modal about window from timers queued before showOver. It records which clicks and
 * keys left the window open, and ScriptedUi records the addresses it opened.
 */
#include "ScriptedUi.h"
#include "WindowRegistry.h"
#include "frmInfoSu.h"
#include "frmSplash.h"

#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QtTest>

class tst_AboutWindows : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { WindowRegistry::closeAll(); }
    void splashShowsNameAndVersion();
    void aboutWindowHidesOnlyOnItsFreeArea();
    void designedPicturesAndBorder_data();
    void designedPicturesAndBorder();
};

void tst_AboutWindows::designedPicturesAndBorder_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("splash") << "frmSplash";
    QTest::newRow("about") << "frmInfoSu";
}

// Both windows carry the banner and the logo at their designed sizes, and a thin
// dark border around the white ground.
void tst_AboutWindows::designedPicturesAndBorder()
{
    QFETCH(QString, window);
    // The cast to QWidget* gives both branches of the conditional a common type.
    QWidget* shown = window == u"frmSplash" ? static_cast<QWidget*>(WindowRegistry::get<frmSplash>())
                                            : WindowRegistry::get<frmInfoSu>();
    const BrandPanel& panel = window == u"frmSplash" ? static_cast<frmSplash*>(shown)->panel
                                                     : static_cast<frmInfoSu*>(shown)->panel;
    QCOMPARE(panel.Picture1->pixmap().size(), QSize(350, 21));
    QCOMPARE(panel.Image1->pixmap().size(), QSize(140, 91));
    const QImage picture = shown->grab().toImage();
    // Samples the left and right edges at mid height and the bottom centre; lightness below 128
    // counts as dark border.
    const int middle = picture.height() / 2;
    for (const QPoint edge : {QPoint(0, middle), QPoint(picture.width() - 1, middle),
                              QPoint(picture.width() / 2, picture.height() - 1)})
        QVERIFY2(picture.pixelColor(edge).lightness() < 128, qPrintable(QStringLiteral("%1,%2").arg(edge.x()).arg(edge.y())));
    // Twenty pixels below the middle lies inside the border, on the white ground.
    QCOMPARE(picture.pixelColor(picture.width() / 2, middle + 20), QColor(Qt::white));
}

void tst_AboutWindows::splashShowsNameAndVersion()
{
    auto* splash = WindowRegistry::get<frmSplash>();
    QVERIFY(splash->isVisible());
    QVERIFY(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(splash->panel.lblApplication->text(), QStringLiteral("Corvena"));
    QCOMPARE(splash->panel.lblVersion->text(), QStringLiteral("Ver. 3.0.2130"));
    QCOMPARE(splash->size(), QSize(352, 191));
}

void tst_AboutWindows::aboutWindowHidesOnlyOnItsFreeArea()
{
    ScriptedUi ui;
    auto* about = WindowRegistry::get<frmInfoSu>();
    QCOMPARE(about->panel.lblVersion->text(), QStringLiteral("Ver. 3.0.2130"));
    QStringList stillOpen;
    // showOver returns only once the window is done, and its result is read right after, so the
    // clicks are queued on a zero-delay timer that fires inside the loop it runs.
    QTimer::singleShot(0, about, [&] {
        const auto check = [&](const QString& step) {
            if (about->isVisible())
                stillOpen << step;
        };
        QTest::mouseClick(about->panel.Link, Qt::LeftButton);
        check(QStringLiteral("link"));
        QTest::mouseClick(about->panel.MailTo, Qt::LeftButton);
        check(QStringLiteral("mail"));
        QTest::mouseClick(about->panel.Picture1, Qt::LeftButton);
        check(QStringLiteral("picture"));
        QTest::mouseClick(about->panel.lblApplication, Qt::LeftButton);
        check(QStringLiteral("title"));
        // close() is also expected to leave the window open.
        about->close();
        check(QStringLiteral("close"));
        QTest::keyClick(about, Qt::Key_Escape);
        check(QStringLiteral("escape"));
        QTest::keyClick(about, Qt::Key_Return);
        check(QStringLiteral("enter"));
        // A click on the free area at (330, 175) must accept the window and end showOver.
        QTest::mouseClick(about, Qt::LeftButton, {}, QPoint(330, 175));
    });
    // Guard: if no click hides the window, done(-1) ends the loop after 5 seconds and the Accepted
    // check fails instead of the test hanging.
    QTimer::singleShot(5000, about, [about] { about->done(-1); });
    about->showOver(nullptr);
    QCOMPARE(about->result(), int(QDialog::Accepted));
    QCOMPARE(stillOpen, (QStringList{"link", "mail", "picture", "title", "close", "escape", "enter"}));
    // The link and mail clicks each open their address, in click order, without hiding the window.
    QCOMPARE(ui.opened, (QStringList{"https://www.corvena.org", "mailto:supporto@corvena.org"}));

    // shown again: the same texts, and a click on the version hides it
    QTimer::singleShot(0, about, [about] { QTest::mouseClick(about->panel.lblVersion, Qt::LeftButton); });
    about->showOver(nullptr);
    QCOMPARE(about->result(), int(QDialog::Accepted));
    QCOMPARE(about->panel.lblApplication->text(), QStringLiteral("Corvena"));
}

QTEST_MAIN(tst_AboutWindows)
#include "tst_AboutWindows.moc"
