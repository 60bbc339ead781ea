#include "AccountFixture.h"

#include "bBinary.h"
#include "bVAR.h"

#include <sys/stat.h>
#include <QFile>

AccountRecord AccountFixture::account(const QString& name, const QString& user, const QString& password,
                                      const QString& server, const QString& port)
{
    return {QStringLiteral("0"),
            name,
            name.toLower() + QStringLiteral("@x.it"),
            server,
            port,
            QStringLiteral("1"),
            user,
            password,
            QStringLiteral("EHLO"),
            QStringLiteral("0"),
            QStringLiteral("1")};
}

QByteArray AccountFixture::line(const QStringList& fields)
{
    return bBinary::ToBitText(fields.join(u'|')).toLatin1() + "\r\n";
}

QByteArray AccountFixture::file(const QList<AccountRecord>& accounts)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < accounts.size(); ++i) {
        AccountRecord numbered = accounts.at(i);
        numbered.id = QString::number(i);
        bytes += line(numbered.fields());
    }
    return bytes;
}

int AccountFixture::mode(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

QByteArray AccountFixture::bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

AccountRecord AccountFixture::withoutPassword(AccountRecord account)
{
    account.password.clear();
    return account;
}

void AccountFixture::nameCheckTexts()
{
    bVAR::ImpossibileContinuare = QStringLiteral("ImpossibileContinuare");
    bVAR::accNomeVisual = QStringLiteral("accNomeVisual");
    bVAR::accEmailCorretta = QStringLiteral("accEmailCorretta");
    bVAR::accServerSMTP = QStringLiteral("accServerSMTP");
    bVAR::accPort = QStringLiteral("accPort");
    bVAR::accAutenticazione = QStringLiteral("accAutenticazione");
}
