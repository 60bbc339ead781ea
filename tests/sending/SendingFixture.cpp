#include "SendingFixture.h"

#include "AccountFixture.h"

#include "WindowRegistry.h"
#include "bVAR.h"
#include "frmInvia.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

SendingFixture::SendingFixture()
{
    fx.home().addProgramParts();
    bVAR::goSecondi = QStringLiteral("secondi");
}

SendingFixture::~SendingFixture()
{
    WindowRegistry::closeAll();
}

AccountRecord SendingFixture::account(const QString& server, int port, bool useSmtp, const QString& user,
                                      const QString& password)
{
    AccountRecord a;
    a.displayName = QStringLiteral("Ufficio Vendite");
    a.email = QStringLiteral("vendite@example.org");
    a.serverSmtp = server;
    a.serverPort = QString::number(port);
    a.authentication = user.isEmpty() ? QStringLiteral("0") : QStringLiteral("1");
    a.userName = user;
    a.password = password;
    a.greeting = QStringLiteral("EHLO");
    a.localPort = QStringLiteral("0");
    a.useSmtp = useSmtp ? QStringLiteral("1") : QStringLiteral("0");
    return a;
}

void SendingFixture::writeAccounts(const QList<AccountRecord>& accounts) const
{
    fx.home().writeFile(QStringLiteral("data/Account.imp"), AccountFixture::file(accounts));
}

QString SendingFixture::writeMessage(const QString& subject, const QString& body, const QStringList& attachments,
                                     MessageFile::Priority priority, const QString& name) const
{
    const QString path = fx.home().path() + name;
    MessageFile::Content content;
    content.subject = subject;
    content.body = body;
    content.attachments = attachments;
    content.priority = priority;
    MessageFile::write(path, content);
    return path;
}

qint64 SendingFixture::addRecipient(const QString& rgs, const QString& email, const QString& nom, bool sel) const
{
    const qint64 id = fx.addRecipient(0, rgs, email, sel);
    if (!nom.isNull())
        fx.exec(QStringLiteral("UPDATE tb_destinatari SET nom = ? WHERE id = ?"), {nom, id});
    return id;
}

QStringList SendingFixture::tickedAddresses() const
{
    QStringList list;
    const qint64 n = fx.count(QStringLiteral("tb_destinatari"), QStringLiteral("sel <> 0"));
    for (qint64 i = 0; i < n; ++i)
        list << fx.scalar(QStringLiteral("SELECT email FROM tb_destinatari WHERE sel <> 0 ORDER BY email LIMIT 1 OFFSET ?"),
                          {i})
                    .toString();
    return list;
}

frmInvia* SendingFixture::window() const
{
    return WindowRegistry::get<frmInvia>();
}

frmInvia* SendingFixture::prepare(const QString& messagePath)
{
    frmInvia* w = window();
    w->SetPrgBar();
    w->CaricaDati();
    ui.fileNames.enqueue(messagePath);
    w->cmdFile->click();
    return w;
}

bool SendingFixture::runMailing(int timeoutMs)
{
    frmInvia* w = window();
    QSignalSpy ended(&w->mailing(), &Mailing::ended);
    w->cmdInvia->click();
    if (!w->mailing().isRunning())
        return false;
    return ended.wait(timeoutMs);
}

QString SendingFixture::sendhost()
{
    return qEnvironmentVariable("CORVENA_BUILD_DIR") + QStringLiteral("/sendhost");
}

QProcessEnvironment SendingFixture::hostEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CORVENA_HOME"), fx.home().path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}
