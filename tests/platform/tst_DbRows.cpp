#include "DbConnection.h"
#include "Failure.h"
#include "TestHome.h"
#include "bGlobal.h"

#include <QTest>

// Rows read straight from SQLite: texts, missing values, bound values, failures.
class tst_DbRows : public QObject {
    Q_OBJECT
private slots:
    void rowsKeepTextsAndMissingValues();
    void boundValuesSelect_data();
    void boundValuesSelect();
    void badStatementIsAFailure();
};

namespace {
QString connection(const TestHome& home)
{
    return bGlobal::ProviderText + home.addDatabase();
}
}

void tst_DbRows::rowsKeepTextsAndMissingValues()
{
    TestHome home;
    DbConnection db(connection(home));
    db.run(QStringLiteral("INSERT INTO tb_destinatari (id_grp, rgs, nom, email) VALUES (7, ?, '', NULL)"),
           {QStringLiteral("Città d'Àlfa \U0001F600")});
    QList<QStringList> rows;
    QList<qint64> groups;
    db.readRows(QStringLiteral("SELECT id_grp, rgs, nom, email FROM tb_destinatari"), {}, [&](const DbConnection::Row& row) {
        groups << row.integer(0);
        rows << QStringList{row.text(1), row.text(2), row.text(3)};
    });
    QCOMPARE(groups, QList<qint64>{7});
    QCOMPARE(rows[0][0], QStringLiteral("Città d'Àlfa \U0001F600"));
    QVERIFY(!rows[0][1].isNull());
    QVERIFY(rows[0][1].isEmpty());
    QVERIFY(rows[0][2].isNull());
}

void tst_DbRows::boundValuesSelect_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("count");
    QTest::newRow("whole number") << QVariant(7) << 1;
    QTest::newRow("long number") << QVariant(qint64(7)) << 1;
    QTest::newRow("text") << QVariant(QStringLiteral("Rossi")) << 1;
    QTest::newRow("text like a statement") << QVariant(QStringLiteral("7 OR 1 = 1")) << 0;
    QTest::newRow("no value") << QVariant() << 0;
}

void tst_DbRows::boundValuesSelect()
{
    QFETCH(QVariant, value);
    QFETCH(int, count);
    TestHome home;
    DbConnection db(connection(home));
    db.run(QStringLiteral("INSERT INTO tb_destinatari (id_grp, rgs) VALUES (7, 'Rossi')"));
    const QString column = value.typeId() == QMetaType::QString && value.toString() == u"Rossi" ? "rgs" : "id_grp";
    int seen = 0;
    db.readRows(QStringLiteral("SELECT id FROM tb_destinatari WHERE %1 = ?").arg(column), {value},
                [&](const DbConnection::Row&) { ++seen; });
    QCOMPARE(seen, count);
}

void tst_DbRows::badStatementIsAFailure()
{
    TestHome home;
    DbConnection db(connection(home));
    QVERIFY_THROWS_EXCEPTION(Failure, db.readRows(QStringLiteral("SELECT nessuna FROM tb_destinatari"), {},
                                                  [](const DbConnection::Row&) {}));
    QVERIFY_THROWS_EXCEPTION(Failure, db.readRows(QStringLiteral("SELECT id FROM tb_destinatari WHERE id = ?"), {1, 2},
                                                  [](const DbConnection::Row&) {}));
}

QTEST_MAIN(tst_DbRows)
#include "tst_DbRows.moc"
