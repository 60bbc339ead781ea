/*
 * Checks how EditorDocument reports its name, modified flag and path: each row may store a path
 * and may mark the document modified twice, then the name, flag, path presence and path are
 * compared. Afterwards setNew must bring any of these states back to an unnamed, unmodified
 * document with no path.
 */
#include "EditorDocument.h"

#include <QtTest>

class tst_EditorDocument : public QObject {
    Q_OBJECT
private slots:
    void states_data();
    void states();
};

void tst_EditorDocument::states_data()
{
    QTest::addColumn<QString>("stored"); // empty: a new message
    QTest::addColumn<bool>("marked");
    QTest::addColumn<QString>("name");
    QTest::newRow("new") << "" << false << "[NuovoFile.mss]";
    QTest::newRow("new, modified") << "" << true << "[NuovoFile.mss*]";
    QTest::newRow("stored") << "/tmp/lettere/saldi.mss" << false << "[saldi.mss]";
    QTest::newRow("stored, modified") << "/tmp/saldi.mss" << true << "[saldi.mss*]";
    // "*" is a legal character of a Linux file name: the name does not carry the state.
    QTest::newRow("a file named with a star") << "/tmp/a*" << false << "[a*]";
    // The modified mark is appended after the whole file name, star included, so one mark on "a*"
    // gives two stars.
    QTest::newRow("a file named with a star, modified") << "/tmp/a*" << true << "[a**]";
}

void tst_EditorDocument::states()
{
    QFETCH(QString, stored);
    QFETCH(bool, marked);
    QFETCH(QString, name);
    EditorDocument document;
    if (!stored.isEmpty())
        document.setStored(stored);
    if (marked) {
        document.MarkModified();
        document.MarkModified(); // one mark, never two
    }
    QCOMPARE(document.DocumentName(), name);
    QCOMPARE(document.IsModified(), marked);
    QCOMPARE(document.HasFilePath(), !stored.isEmpty());
    QCOMPARE(document.DocumentPath(), stored);
    // Every row ends by resetting, so the reset is checked from each starting state.
    document.setNew();
    QCOMPARE(document.DocumentName(), QStringLiteral("[NuovoFile.mss]"));
    QVERIFY(!document.IsModified() && !document.HasFilePath() && document.DocumentPath().isEmpty());
}

QTEST_MAIN(tst_EditorDocument)
#include "tst_EditorDocument.moc"
