// Times a click on a group of 100,000 recipients until the main window's grid is
// filled, against the sqlite3 command-line tool selecting the same rows from the
// same file. Run from the build folder: ./bench_GroupClick [recipients]
#include "GroupClick.h"
#include "RecipientGridModel.h"
#include "ScriptedUi.h"
#include "StoreFixture.h"
#include "WindowRegistry.h"
#include "frmGruppi.h"
#include "frmMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <algorithm>
#include <cstdio>

namespace {
constexpr int kRuns = 5;

void fill(const QString& path, qint64 group, int count)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    db.setDatabaseName(path);
    db.open();
    db.transaction();
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO tb_destinatari (id_grp, rgs, nom, piva, ind, cap, loc, prov, tel, fax, "
                                  "email, campo1, campo2, sel) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const QStringList words = {"Àlfa", "beta", "Città", "Delta", "èco", "Fiori", "Gamma", "Hotel", "Isola", "Zeta"};
    auto* random = QRandomGenerator::global();
    for (int i = 0; i < count; ++i) {
        const QString rgs = words[random->bounded(words.size())] + u' ' + words[random->bounded(words.size())] +
                            QStringLiteral(" S.r.l. %1").arg(random->bounded(100000));
        insert.addBindValue(group);
        insert.addBindValue(rgs);
        insert.addBindValue(QStringLiteral("Mario Rossi %1").arg(i));
        insert.addBindValue(QStringLiteral("IT%1").arg(10000000000LL + i));
        insert.addBindValue(QStringLiteral("Via Roma %1").arg(i % 500));
        insert.addBindValue(QStringLiteral("%1").arg(10000 + i % 90000));
        insert.addBindValue(QStringLiteral("Milano"));
        insert.addBindValue(QStringLiteral("MI"));
        insert.addBindValue(QStringLiteral("02 %1").arg(i));
        insert.addBindValue(QStringLiteral("02 %1").arg(i + 1));
        insert.addBindValue(QStringLiteral("utente%1@esempio.it").arg(i));
        insert.addBindValue(QStringLiteral("libero"));
        insert.addBindValue(QString());
        insert.addBindValue(int(i % 2));
        insert.exec();
    }
    db.commit();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
}

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    if (qgetenv("CORVENA_SOURCE_DIR").isEmpty())
        qputenv("CORVENA_SOURCE_DIR", CORVENA_SOURCE);
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    StoreFixture fx;
    ScriptedUi ui;
    const qint64 group = fx.addGroup(0, QStringLiteral("Grande"));
    const qint64 other = fx.addGroup(0, QStringLiteral("Piccolo"));
    fx.addRecipient(other, QStringLiteral("Solo"), QStringLiteral("solo@esempio.it"));
    fill(fx.databasePath(), group, count);

    frmMain* main = WindowRegistry::get<frmMain>();
    main->show();
    QCoreApplication::processEvents();
    frmGruppi* tree = main->groupTree();

    QList<double> grid;
    for (int run = 0; run < kRuns; ++run) {
        GroupClick::click(tree, other);
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        GroupClick::click(tree, group);
        main->grd->viewport()->repaint();
        QCoreApplication::processEvents();
        grid << timer.nsecsElapsed() / 1e6;
        if (main->Adodc->rowCount() != count) {
            std::fprintf(stderr, "the grid shows %d rows, not %d\n", main->Adodc->rowCount(), count);
            return 1;
        }
    }

    QList<double> bare;
    QList<double> bareOrdered;
    const auto sqlite = [&](const QString& statement) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        process.start(QStringLiteral("sqlite3"), {fx.databasePath(), statement});
        process.waitForFinished(-1);
        return timer.nsecsElapsed() / 1e6;
    };
    for (int run = 0; run < kRuns; ++run) {
        bare << sqlite(QStringLiteral("SELECT * FROM tb_destinatari WHERE id_grp = %1;").arg(group));
        bareOrdered << sqlite(QStringLiteral("SELECT * FROM tb_destinatari WHERE id_grp = %1 ORDER BY rgs ASC;").arg(group));
    }
    const double g = median(grid);
    const double b = median(bare);
    const double o = median(bareOrdered);
    std::printf("recipients in the group:                 %d\n", count);
    std::printf("click to filled grid (median of %d):      %.1f ms\n", kRuns, g);
    std::printf("sqlite3 SELECT (median of %d):            %.1f ms   ratio %.2f\n", kRuns, b, g / b);
    std::printf("sqlite3 SELECT ... ORDER BY rgs (median): %.1f ms   ratio %.2f\n", o, g / o);
    WindowRegistry::closeAll();
    return 0;
}
