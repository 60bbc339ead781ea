/*
 * Prepares the process each fuzz target runs in: the offscreen Qt platform, a temporary program
 * folder with a data subfolder exported as CORVENA_HOME, and one widget or core application. home
 * reads the folder that start creates, so start must come first. Setup and file-write failures
 * abort rather than let inputs run against a half-built harness.
 */
#include "FuzzSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {
QTemporaryDir* folder = nullptr;
}

void FuzzSupport::start(int* argc, char*** argv, bool widgets)
{
    // Set before the application object is created, which reads it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    folder = new QTemporaryDir();
    if (!folder->isValid() || !QDir(folder->path()).mkpath(QStringLiteral("data")))
        std::abort();
    qputenv("CORVENA_HOME", QFile::encodeName(folder->path()));
    if (widgets)
        new QApplication(*argc, *argv);
    else
        new QCoreApplication(*argc, *argv);
    // Replaying the corpus in the test suite leaves nothing behind.
    std::atexit([] { delete folder; });
}

QString FuzzSupport::home()
{
    return folder->path() + u'/';
}

QByteArray FuzzSupport::bytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

void FuzzSupport::writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}
