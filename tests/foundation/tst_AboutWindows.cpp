#include "ScriptedUi.h"
#include "WindowRegistry.h"
#include "frmInfoSu.h"
#include "frmSplash.h"

#include <QLabel>
#include <QTimer>
#include <QtTest>

class tst_AboutWindows : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { WindowRegistry::closeAll(); }
    void splashShowsNameAndVersion();
    void aboutWindowHidesOnlyOnItsFreeArea();
};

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
        about->close();
        check(QStringLiteral("close"));
        QTest::keyClick(about, Qt::Key_Escape);
        check(QStringLiteral("escape"));
        QTest::keyClick(about, Qt::Key_Return);
        check(QStringLiteral("enter"));
        QTest::mouseClick(about, Qt::LeftButton, {}, QPoint(330, 175));
    });
    QTimer::singleShot(5000, about, [about] { about->done(-1); });
    about->showOver(nullptr);
    QCOMPARE(about->result(), int(QDialog::Accepted));
    QCOMPARE(stillOpen, (QStringList{"link", "mail", "picture", "title", "close", "escape", "enter"}));
    QCOMPARE(ui.opened, (QStringList{"https://www.corvena.org", "mailto:supporto@corvena.org"}));

    // shown again: the same texts, and a click on the version hides it
    QTimer::singleShot(0, about, [about] { QTest::mouseClick(about->panel.lblVersion, Qt::LeftButton); });
    about->showOver(nullptr);
    QCOMPARE(about->result(), int(QDialog::Accepted));
    QCOMPARE(about->panel.lblApplication->text(), QStringLiteral("Corvena"));
}

QTEST_MAIN(tst_AboutWindows)
#include "tst_AboutWindows.moc"
