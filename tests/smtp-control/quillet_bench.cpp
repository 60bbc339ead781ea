// Measures the SMTP control against aiosmtpd on loopback, in one run:
//  1. COUNT messages of about 5 KB, one Send (one connection) each, against Python's
//     smtplib sending the same number of messages of the same size the same way;
//  2. one message with a 20 MB attachment from Send to Sent, against the system's
//     base64 command encoding the same file (and smtplib sending it, for scale: most of
//     the time is the server taking the data in).
// Usage: quillet_bench [COUNT]   (500 by default). Prints the figures and the ratios.
#include "ControlRegistry.h"
#include "Dispatch.h"
#include "Failure.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

#include <csignal>
#include <cstdio>

namespace {
QString script(const char* name)
{
    return QStringLiteral(CORVENA_SOURCE_DIR "/tests/smtp-control/") + QLatin1String(name);
}

void say(const QString& line)
{
    std::puts(qPrintable(line));
    std::fflush(stdout);
}

}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 500;
    QTemporaryDir dir;

    QProcess server;
    server.setProgram(QStringLiteral("/usr/bin/python3"));
    server.setArguments({script("smtp_server.py")});
    server.start();
    quint16 port = 0;
    while (server.canReadLine() || server.waitForReadyRead(10000)) {
        if (!server.canReadLine())
            continue;
        const QByteArray line = server.readLine().trimmed();
        if (line.startsWith("READY ")) {
            port = quint16(line.mid(6).toUInt());
            break;
        }
    }
    if (port == 0) {
        say(QStringLiteral("the SMTP server did not start"));
        return 1;
    }
    int status = 0;
    try {
        ControlRegistry registry(QStringLiteral(CORVENA_CONTROLS_DIR));
        QWidget* control = registry.create(QStringLiteral("QuilletLib.Quillet"), nullptr);
        QSignalSpy sent(control, SIGNAL(Sent()));
        const auto set = [control](const char* name, const QVariant& v) { Dispatch::set(control, QLatin1String(name), v); };
        set("ServerSMTP", QStringLiteral("127.0.0.1"));
        set("ServerPort", port);
        set("FromName", QStringLiteral("Mittente"));
        set("FromEmail", QStringLiteral("mittente@example.org"));
        set("MailToName", QStringLiteral("Destinatario"));
        set("MailToEmail", QStringLiteral("dest@example.org"));
        set("Subject", QStringLiteral("Misura"));
        const QString line = QStringLiteral("Gentile cliente, questa e' una riga del messaggio di prova per la misura.\n");
        set("BodyTXT", line.repeated(5000 / line.size() + 1).left(5000));

        // 1. Many small messages.
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < count; ++i)
            Dispatch::call(control, QStringLiteral("Send"));
        const double quilletSeconds = clock.elapsed() / 1000.0;
        if (sent.count() != count)
            throw Failure(1, QStringLiteral("only %1 of %2 messages were sent").arg(sent.count()).arg(count));

        QProcess smtplib;
        smtplib.start(QStringLiteral("/usr/bin/python3"),
                      {script("bench_smtplib.py"), QString::number(port), QString::number(count), QStringLiteral("5000")});
        smtplib.waitForFinished(600000);
        const double smtplibSeconds = smtplib.readAllStandardOutput().trimmed().toDouble();
        say(QStringLiteral("%1 messages of 5 KB: Quillet %2 s (%3 msg/s), smtplib %4 s (%5 msg/s), ratio %6")
                .arg(count)
                .arg(quilletSeconds, 0, 'f', 2)
                .arg(count / quilletSeconds, 0, 'f', 1)
                .arg(smtplibSeconds, 0, 'f', 2)
                .arg(count / smtplibSeconds, 0, 'f', 1)
                .arg(smtplibSeconds / quilletSeconds, 0, 'f', 2));

        // 2. One large attachment.
        const QString big = dir.filePath(QStringLiteral("big.bin"));
        {
            QFile file(big);
            file.open(QIODevice::WriteOnly);
            QByteArray block(1024 * 1024, Qt::Uninitialized);
            for (int m = 0; m < 20; ++m) {
                for (char& c : block)
                    c = char(QRandomGenerator::global()->generate());
                file.write(block);
            }
        }
        auto* list = Dispatch::get(control, QStringLiteral("Attachments")).value<QObject*>();
        Dispatch::call(list, QStringLiteral("Add"), {big, QStringLiteral("big.bin")});
        clock.restart();
        Dispatch::call(control, QStringLiteral("Send"));
        const double attachmentSeconds = clock.elapsed() / 1000.0;
        if (sent.count() != count + 1)
            throw Failure(1, QStringLiteral("the message with the attachment was not sent"));
        QProcess base64;
        base64.setStandardOutputFile(QProcess::nullDevice());
        clock.restart();
        base64.start(QStringLiteral("base64"), {big});
        base64.waitForFinished(600000);
        const double base64Seconds = clock.elapsed() / 1000.0;
        smtplib.start(QStringLiteral("/usr/bin/python3"),
                      {script("bench_smtplib.py"), QString::number(port), QStringLiteral("1"), QStringLiteral("0"), big});
        smtplib.waitForFinished(600000);
        const double smtplibAttachment = smtplib.readAllStandardOutput().trimmed().toDouble();
        say(QStringLiteral("20 MB attachment: Send to Sent %1 s, base64 of the file %2 s, ratio %3; smtplib %4 s")
                .arg(attachmentSeconds, 0, 'f', 3)
                .arg(base64Seconds, 0, 'f', 3)
                .arg(attachmentSeconds / base64Seconds, 0, 'f', 1)
                .arg(smtplibAttachment, 0, 'f', 3));
        delete control;
    } catch (const Failure& failure) {
        say(QStringLiteral("failure %1 %2").arg(failure.number()).arg(failure.description()));
        status = 1;
    }
    ::kill(pid_t(server.processId()), SIGTERM);
    server.waitForFinished(5000);
    return status;
}
