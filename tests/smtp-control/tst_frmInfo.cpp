#include "ScriptedUi.h"
#include "frmInfo.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <functional>

// The about box runs modally: each case acts on it from a timer while showModal waits.
class tst_frmInfo : public QObject {
    Q_OBJECT
private:
    const frmInfo::Identity identity{QStringLiteral("Quillet"), 1, 0, 1358, QStringLiteral("Notice")};
    ScriptedUi ui;

    // Runs showModal; `act` gets the box once it is up. Returns whether the box closed by itself
    // (the watchdog closes it otherwise after `act` ran).
    bool runBox(const std::function<void(QDialog*)>& act)
    {
        bool closedByItself = true;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(box);
            act(box);
            QTimer::singleShot(50, box, [&closedByItself, box] {
                closedByItself = false;
                box->done(0);
            });
        });
        QWidget owner;
        frmInfo::showModal(&owner, identity);
        return closedByItself;
    }
    static QLabel* child(QDialog* box, const char* name)
    {
        return box->findChild<QLabel*>(QLatin1String(name));
    }
    static void move(QWidget* w) { QTest::mouseMove(w, w->rect().center()); }
    static bool lit(QLabel* l)
    {
        return l->font().underline() && l->palette().color(QPalette::WindowText) == QColor(255, 0, 0);
    }

private slots:
    void texts()
    {
        for (int showing = 0; showing < 2; ++showing) {
            runBox([this](QDialog* box) {
                QCOMPARE(child(box, "lbl(0)")->text(), QStringLiteral("Quillet - Ver. 1.0.1358"));
                QCOMPARE(child(box, "lbl(1)")->text(), QStringLiteral("Notice"));
                QCOMPARE(box->size(), QSize(280, 155));
                QVERIFY(!lit(child(box, "lblWeb(0)")) && !lit(child(box, "lblWeb(1)")));
            });
        }
    }

    void closesOnClick_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("closes");
        QTest::newRow("background") << QString() << true;
        QTest::newRow("picture") << "Image1" << true;
        QTest::newRow("logo") << "logo" << true;
        QTest::newRow("version") << "lbl(0)" << true;
        QTest::newRow("notice") << "lbl(1)" << true;
        QTest::newRow("home page") << "lblWeb(0)" << false;
        QTest::newRow("mail") << "lblWeb(1)" << false;
    }
    void closesOnClick()
    {
        QFETCH(QString, target);
        QFETCH(bool, closes);
        ui.opened.clear();
        const bool closed = runBox([&](QDialog* box) {
            QWidget* w = target.isEmpty() ? static_cast<QWidget*>(box) : child(box, target.toLatin1());
            QTest::mouseClick(w, Qt::LeftButton, {}, target.isEmpty() ? QPoint(5, 90) : w->rect().center());
        });
        QCOMPARE(closed, closes);
        if (target == u"lblWeb(0)")
            QCOMPARE(ui.opened, QStringList{QStringLiteral("https://www.corvena.org")});
        else if (target == u"lblWeb(1)")
            QCOMPARE(ui.opened, QStringList{QStringLiteral("mailto:supporto@corvena.org")});
        else
            QVERIFY(ui.opened.isEmpty());
    }

    void keysDoNothing()
    {
        const bool closed = runBox([](QDialog* box) {
            QTest::keyClick(box, Qt::Key_Escape);
            QTest::keyClick(box, Qt::Key_Return);
            QTest::keyClick(box, Qt::Key_Enter);
        });
        QVERIFY(!closed);
    }

    void hoverHighlight()
    {
        runBox([](QDialog* box) {
            QLabel* web = child(box, "lblWeb(0)");
            QLabel* mail = child(box, "lblWeb(1)");
            move(web);
            QVERIFY(lit(web) && !lit(mail));
            move(mail);
            QVERIFY(!lit(web) && lit(mail));
            // Crossing the product picture keeps the link lit; the logo, a text or the background plain it.
            move(child(box, "Image1"));
            QVERIFY(lit(mail));
            move(child(box, "logo"));
            QVERIFY(!lit(mail));
            move(web);
            move(child(box, "lbl(1)"));
            QVERIFY(!lit(web));
            move(web);
            QTest::mouseMove(box, QPoint(5, 90));
            QVERIFY(!lit(web));
        });
    }
};

QTEST_MAIN(tst_frmInfo)
#include "tst_frmInfo.moc"
