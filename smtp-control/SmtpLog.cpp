/*
 * Appends the SMTP dialogue to a file as UTF-8 lines ending in CR LF. open starts a section with
 * an empty line, the given mailer name and a date and time stamp. Every later line goes through
 * prefix, which adds "SMTP: ", the time and a kind (tx, rx or error). writeLine ignores calls
 * while the file is closed.
 */
#include "SmtpLog.h"

#include "QuilletLog.h"
#include "RegularFile.h"

#include <QDateTime>
#include <QLocale>

bool SmtpLog::open(const QString& path, const QString& xMailer)
{
    if (!RegularFile::open(m_file, path, QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // Reset here so that a failing write is warned about once in this section.
    m_writeFailed = false;
    writeLine(QString());
    writeLine(xMailer);
    writeLine(QStringLiteral("SMTP Log started at ") + QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat) +
              u' ' + time());
    return m_file.error() == QFileDevice::NoError;
}

QString SmtpLog::time()
{
    return QLocale::system().toString(QTime::currentTime(), QStringLiteral("HH:mm:ss")).replace(u'.', u':');
}

QString SmtpLog::prefix(const char* kind)
{
    return QStringLiteral("SMTP: ") + time() + QStringLiteral(" [") + QLatin1String(kind) + QStringLiteral("] ");
}

void SmtpLog::writeLine(const QString& line)
{
    if (!m_file.isOpen())
        return;
    const QByteArray bytes = line.toUtf8() + "\r\n";
    // Each line is flushed as soon as it is written. A short write or a failed flush both count as
    // a failure.
    if ((m_file.write(bytes) != bytes.size() || !m_file.flush()) && !m_writeFailed) {
        // The send goes on; the log misses lines from here, which is said once per send.
        m_writeFailed = true;
        qCWarning(CORVENA_QUILLET) << "the SMTP log cannot be written:" << m_file.fileName() << m_file.errorString();
    }
}

void SmtpLog::command(const QString& text)
{
    writeLine(prefix("tx") + text);
}

void SmtpLog::endOfData()
{
    command(QString());
    writeLine(QStringLiteral("."));
}

void SmtpLog::arrival(const QString& text)
{
    const QString head = prefix("rx");
    QString lines = text;
    // Every line of a multi-line arrival gets its own prefix: "250-a\r\n250 b" gives two log
    // lines, each starting with "SMTP: <time> [rx] ".
    lines.replace(QLatin1String("\r\n"), QStringLiteral("\r\n") + head);
    writeLine(head + lines);
}

void SmtpLog::failure(int number, const QString& text)
{
    QString oneLine = text;
    // CR and LF become spaces, so a failure always takes exactly one log line.
    oneLine.replace(u'\r', u' ').replace(u'\n', u' ');
    writeLine(prefix("error") + QString::number(number) + u' ' + oneLine);
}

void SmtpLog::close()
{
    m_file.close();
}
