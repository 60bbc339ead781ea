#include "SmtpLog.h"

#include "RegularFile.h"

#include <QDateTime>
#include <QLocale>

bool SmtpLog::open(const QString& path, const QString& xMailer)
{
    if (!RegularFile::open(m_file, path, QIODevice::WriteOnly | QIODevice::Append))
        return false;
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
    m_file.write(line.toUtf8() + "\r\n");
    m_file.flush();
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
    lines.replace(QLatin1String("\r\n"), QStringLiteral("\r\n") + head);
    writeLine(head + lines);
}

void SmtpLog::failure(int number, const QString& text)
{
    QString oneLine = text;
    oneLine.replace(u'\r', u' ').replace(u'\n', u' ');
    writeLine(prefix("error") + QString::number(number) + u' ' + oneLine);
}

void SmtpLog::close()
{
    m_file.close();
}
