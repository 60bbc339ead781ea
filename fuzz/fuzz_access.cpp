// The Access source reader on damaged database files: the password check of the
// helper program's header reading, in this process, then the whole reading the
// import does through the helper program corvena-mdb (its tables, and the rows
// of the first ones). A fault of the helper's own code is reported from the
// helper's sanitizer log; a fault inside libmdb (or another library the helper
// calls) is what the helper process is there to contain, so the reader must only
// turn it into a message, and its log is dropped.
#include "FuzzSupport.h"
#include "SanitizerReport.h"

#include "AccessSource.h"
#include "Failure.h"
#include "JetPassword.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace {
QString logFolder;
// The helper as its sanitizers name it.
QString helper;

// Aborts on a sanitizer report of the helper whose fault is in the helper's own
// code; the reports of faults inside the libraries it calls are dropped.
void checkHelperLogs()
{
    const QDir folder(logFolder);
    for (const QString& name : folder.entryList({QStringLiteral("helper.*")}, QDir::Files)) {
        QFile file(folder.filePath(name));
        file.open(QIODevice::ReadOnly);
        const QByteArray report = file.readAll();
        file.close();
        QFile::remove(folder.filePath(name));
        if (SanitizerReport(report, helper).inProgram()) {
            std::fwrite(report.constData(), 1, std::size_t(report.size()), stderr);
            std::abort();
        }
    }
}
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::start(argc, argv, false);
    AccessSource::setHelperPath(QStringLiteral(CORVENA_MDB_HELPER));
    helper = QFileInfo(QStringLiteral(CORVENA_MDB_HELPER)).canonicalFilePath();
    logFolder = FuzzSupport::home() + QStringLiteral("helper-logs");
    QDir().mkpath(logFolder);
    // The helper inherits this: its sanitizer reports go to files here, their
    // frames written so that SanitizerReport can place the fault.
    const QByteArray common = "log_path=" + QFile::encodeName(logFolder) + "/helper:stack_trace_format=\""
                              + SanitizerReport::FrameFormat + '"';
    qputenv("ASAN_OPTIONS", "detect_leaks=0:" + common);
    qputenv("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1:" + common);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = FuzzSupport::home() + QStringLiteral("damaged.mdb");
    FuzzSupport::writeFile(path, FuzzSupport::bytes(data, size));
    JetPassword::check(QFile::encodeName(path).toStdString(), "ucanaccess");
    try {
        const AccessSource source(path, QStringLiteral("ucanaccess"));
        const QStringList tables = source.tables();
        for (qsizetype i = 0; i < tables.size() && i < 2; ++i) {
            source.columns(tables.at(i));
            const std::unique_ptr<AccessSource::Rows> rows = source.rows(tables.at(i));
            QStringList values;
            for (int n = 0; n < 1000 && rows->next(values); ++n) {
                if (values.size() != rows->columns().size())
                    std::abort();
            }
        }
    } catch (const Failure&) {
    }
    checkHelperLogs();
    return 0;
}
