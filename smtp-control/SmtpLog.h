#pragma once
#include <QFile>
#include <QString>

// The log of the SMTP dialogue, appended to a file: one section per send, one line per
// command and per line of each arrival, each with the time. Credentials never reach it.
class SmtpLog {
public:
    // Opens the file for appending and writes the section start. False when it cannot.
    bool open(const QString& path, const QString& xMailer);
    bool isOpen() const { return m_file.isOpen(); }
    void command(const QString& text);
    // The end of the data: a command line with nothing after it, then a line holding ".".
    void endOfData();
    void arrival(const QString& text);
    // The failure that ends a send, with its number and text.
    void failure(int number, const QString& text);
    void close();
    QString errorString() const { return m_file.errorString(); }

private:
    void writeLine(const QString& line);
    static QString time();
    // The start of a dialogue line: "SMTP: ", the time and the kind in brackets.
    static QString prefix(const char* kind);

    QFile m_file;
    bool m_writeFailed = false;
};
