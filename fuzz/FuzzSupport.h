#pragma once
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// What every fuzz target shares: one Qt application (offscreen), a throw-away
// program folder for the files the program reads from there, and the input as
// bytes.
namespace FuzzSupport {
// Creates the application once; the program folder (CORVENA_HOME) is a fresh
// temporary folder with its data/ subfolder, removed when the process exits.
void start(int* argc, char*** argv, bool widgets);
// The program folder, with a trailing "/".
QString home();
QByteArray bytes(const std::uint8_t* data, std::size_t size);
// Creates or empties the file and writes the bytes; aborts when it cannot.
void writeFile(const QString& path, const QByteArray& bytes);
}
