/*
 * Table-driven check of AccountForm::validationMessage. Each row gives the seven field texts, the
 * SMTP and authentication switches, and the keys expected to fail. validation builds an Input from
 * a row and compares the message with one built from those keys in row order. A row with no
 * failing keys expects an empty message.
 */
#include "AccountFixture.h"
#include "AccountForm.h"

#include <QTest>

class tst_AccountForm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { AccountFixture::nameCheckTexts(); }
    void validation_data();
    void validation();
};

void tst_AccountForm::validation_data()
{
    QTest::addColumn<QStringList>("texts"); // name, e-mail, server, port, user, password, local port
    QTest::addColumn<bool>("useSmtp");
    QTest::addColumn<bool>("authentication");
    QTest::addColumn<QStringList>("failing");
    // Passes every check. Server port 25 and local port "0" are the baseline each variant changes.
    const QStringList good = {"Anna", "anna@x.it", "smtp.x.it", "25", "", "", "0"};
    // Copies good and replaces the one field at the given index (0 name … 6 local port), so each
    // row changes a single field.
    auto with = [&good](int field, const QString& text) {
        QStringList t = good;
        t[field] = text;
        return t;
    };
    QTest::newRow("valid") << good << true << false << QStringList();
    // Empties the name, then swaps the address for one without a dot in its domain. The keys are
    // listed in the order the message must give them.
    QTest::newRow("empty name and bad address") << with(0, "").replaceInStrings("anna@x.it", "anna@x") << true
                                                << false << QStringList{"accNomeVisual", "accEmailCorretta"};
    // With SMTP off, the empty server and port pass, and so do the empty user and password despite
    // authentication being on.
    QTest::newRow("direct delivery: no server, no port, login missing")
        << QStringList{"Anna", "anna@x.it", "", "", "", "", "0"} << false << true << QStringList();
    QTest::newRow("empty port") << with(3, "") << true << false << QStringList{"accPort"};
    QTest::newRow("letters in the port") << with(3, "2a") << true << false << QStringList{"accPort"};
    QTest::newRow("fraction") << with(3, "2.5") << true << false << QStringList{"accPort"};
    QTest::newRow("negative") << with(3, "-1") << true << false << QStringList{"accPort"};
    QTest::newRow("above 65535") << with(3, "99999") << true << false << QStringList{"accPort"};
    QTest::newRow("server port 0") << with(3, "0") << true << false << QStringList{"accPort"};
    QTest::newRow("highest port") << with(3, "65535") << true << false << QStringList();
    // The local port is checked even when SMTP is off.
    QTest::newRow("local port, direct delivery") << with(6, "70000") << false << false << QStringList{"accPort"};
    QTest::newRow("empty local port") << with(6, "") << true << false << QStringList{"accPort"};
    // Both ports invalid still give accPort only once.
    QStringList both = with(3, "x");
    both[6] = QStringLiteral("y");
    QTest::newRow("both ports, one text") << both << true << false << QStringList{"accPort"};
    QTest::newRow("separator in the local port") << with(6, "1|0") << true << false << QStringList();
    QStringList noPassword = with(4, "u");
    QTest::newRow("login without password") << noPassword << true << true << QStringList{"accAutenticazione"};
    // Authentication on with an empty user fails like a missing password.
    QTest::newRow("login without user and password") << good << true << true << QStringList{"accAutenticazione"};
    QTest::newRow("every check") << QStringList{"", "", "", "", "", "", "0"} << true << true
                                 << QStringList{"accNomeVisual", "accEmailCorretta", "accServerSMTP", "accPort",
                                                "accAutenticazione"};
    QTest::newRow("name the file cannot hold") << with(0, QStringLiteral("Anna \u0141")) << true << false
                                               << QStringList{"accNomeVisual"};
    QTest::newRow("password the file cannot hold")
        << with(5, QStringLiteral("\U0001F511")) << false << false << QStringList{"accAutenticazione"};
}

void tst_AccountForm::validation()
{
    QFETCH(QStringList, texts);
    QFETCH(bool, useSmtp);
    QFETCH(bool, authentication);
    QFETCH(QStringList, failing);
    const AccountForm::Input input{texts[0], texts[1], texts[2], texts[3], texts[4],
                                   texts[5], texts[6], useSmtp,  authentication};
    QString expected;
    if (!failing.isEmpty()) {
        // For failing {"accPort"} the expected text is "ImpossibileContinuare\r\n\r\naccPort\r\n".
        expected = QStringLiteral("ImpossibileContinuare\r\n\r\n");
        for (const QString& key : failing)
            expected += key + QStringLiteral("\r\n");
    }
    QCOMPARE(AccountForm::validationMessage(input), expected);
}

QTEST_GUILESS_MAIN(tst_AccountForm)
#include "tst_AccountForm.moc"
