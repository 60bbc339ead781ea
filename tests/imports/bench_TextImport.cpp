// Times the text import of 100,000 lines of 18 fields into a new group, against
// the sqlite3 command-line tool doing the same work on the same file: .import
// into a staging table of 18 text columns, then one INSERT ... SELECT into
// tb_destinatari with the group id, in one transaction. Prints the medians and,
// on its last line, ratio=X (the import's time over sqlite3's).
// Run from the build folder: ./bench_TextImport [lines]
#include "ScriptedUi.h"
#include "StoreFixture.h"
#include "WindowRegistry.h"
#include "frmImpTXT.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cstdio>

namespace {
// Runs for each side. With five runs, median returns the third of the sorted times, so one slow
// start-up of either side does not move the result.
constexpr int kRuns = 5;

QByteArray lines(int count)
{
    QByteArray bytes;
    // About 200 bytes a line, so the appends rarely reallocate.
    bytes.reserve(count * 200);
    for (int i = 0; i < count; ++i) {
        bytes += "Ditta " + QByteArray::number(i) + " S.r.l.;Mario Rossi;utente" + QByteArray::number(i) +
                 "@esempio.it;IT" + QByteArray::number(10000000000LL + i) + ";Via Roma " +
                 QByteArray::number(i % 500) + ";" + QByteArray::number(10000 + i % 90000) +
                 ";Milano;MI;02 1234567;02 7654321";
        for (int f = 11; f <= 18; ++f)
            bytes += ";libero " + QByteArray::number(f);
        bytes += "\r\n";
    }
    return bytes;
}

// Takes the list by value, so sorting leaves the caller's list unchanged; with an even count it
// returns the upper of the two middle values.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
}

int main(int argc, char* argv[])
{
    // Keeps any platform set in the environment and otherwise uses offscreen, so the windows need
    // no display.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    if (qgetenv("CORVENA_SOURCE_DIR").isEmpty())
        qputenv("CORVENA_SOURCE_DIR", CORVENA_SOURCE);
    QApplication app(argc, argv);
    // argv[1] overrides the line count; toInt gives 0 for text that is not a number.
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const QByteArray file = lines(count);

    QList<double> ours;
    QList<double> bare;
    // Each run gets a fresh StoreFixture and ScriptedUi. The count of every recipient below can
    // only match if the new store starts with none.
    for (int run = 0; run < kRuns; ++run) {
        StoreFixture fx;
        ScriptedUi ui;
        fx.home().writeFile(QStringLiteral("import.txt"), file);
        const QString path = fx.home().path() + QStringLiteral("import.txt");

        auto* window = WindowRegistry::get<frmImpTXT>();
        window->txtPath->setText(path);
        // Slots 0 to 17 take fields 1 to 18 (index slot + 1, since index 0 means no field), and
        // slot 18 takes none.
        for (int slot = 0; slot < 19; ++slot)
            window->cmbCmp[size_t(slot)]->setCurrentIndex(slot < 18 ? slot + 1 : 0);
        // opt[1] with a name in txtCartella sends the rows into a new group called Importati.
        window->opt[1]->click();
        window->txtCartella->setText(QStringLiteral("Importati"));
        QElapsedTimer timer;
        // Only the click on the import button is timed; the file is already written and the window
        // set up.
        timer.start();
        window->cmdImportaTXT->click();
        ours << timer.nsecsElapsed() / 1e6;
        const qint64 stored = fx.count(QStringLiteral("tb_destinatari"));
        if (stored != count || !ui.messages.isEmpty()) {
            std::fprintf(stderr, "the import stored %lld rows, not %d\n", stored, count);
            return 1;
        }
        WindowRegistry::closeAll();

        // sqlite3's rows go into a group of their own, so the check after its run can count them
        // by id_grp beside the rows the window stored.
        const qint64 group = fx.addGroup(0, QStringLiteral("sqlite3"));
        QStringList columns;
        for (int c = 1; c <= 18; ++c)
            columns << QStringLiteral("c%1 TEXT").arg(c);
        // The first arg fills %1 with the column list and %2 with the path; the second arg then
        // fills %3, the lowest marker left, with the group id.
        const QString script =
            QStringLiteral("BEGIN;\nCREATE TEMP TABLE staging (%1);\n.mode csv\n.separator ;\n.import '%2' staging\n"
                           "INSERT INTO tb_destinatari (id_grp, sel, email, rgs, nom, piva, ind, cap, loc, prov, tel, "
                           "fax, campo1, campo2, campo3, campo4, campo5, campo6, campo7, campo8, campo9) SELECT %3, 1, "
                           "c3, c1, c2, c4, c8, c5, c6, c7, c9, c10, c11, c12, c13, c14, c15, c16, c17, c18, '' "
                           "FROM staging;\nCOMMIT;\n")
                .arg(columns.join(QStringLiteral(", ")), path)
                .arg(group);
        QProcess sqlite;
        sqlite.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        timer.restart();
        // The timer covers starting sqlite3, feeding the script on stdin and waiting, with no
        // timeout, for it to exit; its errors pass straight to this process's stderr.
        sqlite.start(QStringLiteral("sqlite3"), {fx.databasePath()});
        sqlite.write(script.toUtf8());
        sqlite.closeWriteChannel();
        sqlite.waitForFinished(-1);
        bare << timer.nsecsElapsed() / 1e6;
        if (fx.count(QStringLiteral("tb_destinatari"), QStringLiteral("id_grp = %1").arg(group)) != count) {
            std::fprintf(stderr, "sqlite3 stored a different number of rows\n");
            return 1;
        }
    }
    const double o = median(ours);
    const double b = median(bare);
    std::printf("lines of 18 fields:                       %d\n", count);
    std::printf("text import into a new group (median of %d): %.1f ms\n", kRuns, o);
    std::printf("sqlite3 .import + INSERT ... SELECT (median): %.1f ms\n", b);
    std::printf("ratio=%.2f\n", o / b);
    return 0;
}
