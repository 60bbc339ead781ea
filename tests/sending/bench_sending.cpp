// Measures the mailing, in one run (build/bench_sending, by hand):
//  (a) the sending step's own time (next recipient, merge, untick; no pause, no send)
//      with 100 and with 100,000 ticked recipients;
//  (b) 200 recipients sent by the real sending window to aiosmtpd on loopback at the
//      pause "0.0": the time per message beyond the 200 ms pause, against the SMTP
//      control's own time per message to the same server (the loop of quillet_bench),
//      and for scale the window's control sending back to back and the control alone
//      sending after the same 200 ms of idle event loop as each step of the mailing.
// The last lines are "step-ratio=X" (b over a: 100,000 over 100), "send-ratio=X" and
// "send-ratio-after-pause=X" (the mailing against the control after the same pause).
// However it ends (SIGINT, SIGTERM...), it leaves nothing behind: its temporary folders
// all lie in one private folder, removed once it has ended, and its SMTP server ends
// with it.
#include "ControlRegistry.h"
#include "DbMailingRecipients.h"
#include "Dispatch.h"
#include "Mailing.h"
#include "MailingFakes.h"
#include "SendingFixture.h"
#include "SmtpTestServer.h"
#include "HtmlEdit.h"
#include "frmInvia.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace {
// Removes `folder` once this process has ended, whatever ends it: a normal end, a signal
// (SIGINT, SIGTERM, even SIGKILL), a crash. A child made while the process has one thread
// only waits for the end of a pipe that only this process holds open, then removes it.
bool removeAtTheEnd(const QString& folder)
{
    int ends[2];
    if (::pipe(ends) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child > 0) {
        ::close(ends[0]);
        return true;
    }
    ::close(ends[1]);
    // A signal to the whole group (Ctrl+C in a terminal) is the benchmark's, not this one's.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        ::signal(signal, SIG_IGN);
    const int null = ::open("/dev/null", O_RDWR);
    for (const int stream : {0, 1, 2})
        ::dup2(null, stream);
    char byte;
    while (::read(ends[0], &byte, 1) != 0) {
    }
    // What the benchmark started may still write there for a moment.
    for (int i = 0; i < 250 && QFileInfo::exists(folder) && !QDir(folder).removeRecursively(); ++i)
        ::usleep(20000);
    ::_exit(0);
}

void say(const QString& line)
{
    std::puts(qPrintable(line));
    std::fflush(stdout);
}

class InstantSender : public MailSender {
public:
    bool send(const OutgoingMail&, const std::function<void()>& accepted) override
    {
        accepted();
        return true;
    }
    void stopSends() override {}
};

// Milliseconds per step over `steps` steps from the top of `ticked` ticked recipients;
// none when a step sent nothing.
std::optional<double> stepTime(int ticked, int steps)
{
    StoreFixture fx;
    fx.exec(QStringLiteral("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < ?) "
                           "INSERT INTO tb_destinatari (id_grp, rgs, nom, email, loc, ind, campo1, sel) "
                           "SELECT 0, 'Ditta ' || (n % 977), CASE WHEN n % 3 = 0 THEN NULL ELSE 'Nome' END, "
                           "'r' || n || '@example.org', NULL, CASE WHEN n % 2 = 0 THEN NULL ELSE 'Via' END, "
                           "'campo', 1 FROM c"),
            {ticked});
    FakeClock clock;
    InstantSender sender;
    FakeMx mx;
    DbMailingRecipients recipients;
    Mailing mailing(recipients, sender, mx, clock);
    Mailing::Settings settings;
    settings.htmlTemplate = QStringLiteral("<p>Gentile :::nom::: di :::rgs:::, :::email:::</p>").repeated(20);
    settings.textTemplate = QStringLiteral("Gentile :::nom::: di :::rgs:::\r\n").repeated(20);
    settings.subjectTemplate = QStringLiteral("Offerta per :::rgs:::");
    settings.pauseMs = 0;
    settings.account.useSmtp = true;
    settings.account.server = QStringLiteral("127.0.0.1");
    mailing.takeOrder();
    mailing.start(settings);
    QElapsedTimer timer;
    timer.start();
    clock.run(steps);
    const double ms = timer.nsecsElapsed() / 1e6 / steps;
    if (mailing.sent() != steps) {
        say(QStringLiteral("only %1 of %2 steps sent").arg(mailing.sent()).arg(steps));
        return std::nullopt;
    }
    return ms;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}
}

int main(int argc, char** argv)
{
    // Every temporary folder of the run is made inside this one.
    const QTemporaryDir folder;
    if (!folder.isValid() || !removeAtTheEnd(folder.path()))
        return 1;
    qputenv("TMPDIR", QFile::encodeName(folder.path()));
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("CORVENA_BUILD_DIR"))
        qputenv("CORVENA_BUILD_DIR", QCoreApplication::applicationDirPath().toUtf8());
    if (qEnvironmentVariableIsEmpty("CORVENA_SOURCE_DIR"))
        qputenv("CORVENA_SOURCE_DIR", CORVENA_SOURCE_DIR);

    // (a) the step's own time.
    QList<double> small, large;
    for (int round = 0; round < 3; ++round) {
        const std::optional<double> smallStep = stepTime(100, 100);
        const std::optional<double> largeStep = stepTime(100000, 100);
        if (!smallStep || !largeStep)
            return 1;
        small << *smallStep;
        large << *largeStep;
    }
    const double smallMs = median(small);
    const double largeMs = median(large);
    say(QStringLiteral("step with 100 ticked: %1 ms; with 100,000 ticked: %2 ms")
            .arg(smallMs, 0, 'f', 3)
            .arg(largeMs, 0, 'f', 3));

    // (b) 200 messages to aiosmtpd.
    SmtpTestServer server;
    if (!server.isReady()) {
        say(QStringLiteral("the SMTP server did not start"));
        return 1;
    }
    constexpr int count = 200;
    const QString line = QStringLiteral("Gentile cliente, questa e' una riga del messaggio di prova per la misura.\n");
    const QString text = line.repeated(5000 / line.size() + 1).left(5000);
    double mailingMs = 0;
    {
        SendingFixture s;
        s.writeAccounts({SendingFixture::account(QStringLiteral("127.0.0.1"), server.port())});
        s.fx.exec(QStringLiteral("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < ?) "
                                 "INSERT INTO tb_destinatari (id_grp, rgs, email, sel) "
                                 "SELECT 0, 'Ditta ' || n, 'r' || n || '@example.org', 1 FROM c"),
                  {count});
        // The same 5 KB as the control's message: half as HTML, half as its text alternative.
        frmInvia* w = s.prepare(s.writeMessage(QStringLiteral("Misura per :::rgs:::"),
                                               QStringLiteral("<html><body><p>") + text.left(2500).toHtmlEscaped() +
                                                   QStringLiteral("</p></body></html>")));
        // The hidden document has read the file before the user can press "Invia".
        w->goDHTML->DocumentHTML();
        QElapsedTimer timer;
        timer.start();
        if (!s.runMailing(600000) || w->mailing().sent() != count) {
            say(QStringLiteral("the mailing did not send every message"));
            return 1;
        }
        mailingMs = double(timer.elapsed()) / count - 200;
        // For scale: the same window's control sending the mailing's last message again,
        // back to back without a pause (no idle time between the sends).
        timer.restart();
        for (int i = 0; i < count; ++i)
            Dispatch::call(w->SMTP, QStringLiteral("Send"));
        say(QStringLiteral("the sending window's control, the last message %1 times back to back: %2 ms per message")
                .arg(count)
                .arg(double(timer.elapsed()) / count, 0, 'f', 2));
    }
    double controlMs = 0;
    double controlPausedMs = 0;
    {
        const ControlRegistry registry(qEnvironmentVariable("CORVENA_BUILD_DIR") + QStringLiteral("/controls"));
        QWidget* control = registry.create(QStringLiteral("QuilletLib.Quillet"), nullptr);
        QSignalSpy sent(control, SIGNAL(Sent()));
        const auto set = [control](const char* name, const QVariant& v) { Dispatch::set(control, QLatin1String(name), v); };
        set("ServerSMTP", QStringLiteral("127.0.0.1"));
        set("ServerPort", server.port());
        set("FromName", QStringLiteral("Mittente"));
        set("FromEmail", QStringLiteral("mittente@example.org"));
        set("MailToName", QStringLiteral("Destinatario"));
        set("MailToEmail", QStringLiteral("dest@example.org"));
        set("Subject", QStringLiteral("Misura"));
        set("BodyTXT", text);
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < count; ++i)
            Dispatch::call(control, QStringLiteral("Send"));
        controlMs = double(timer.elapsed()) / count;
        // The same sends, each after 200 ms of idle event loop (both peers idle, as
        // between two steps of the mailing): only the send is timed.
        constexpr int paused = 50;
        qint64 sendNs = 0;
        for (int i = 0; i < paused; ++i) {
            QTest::qWait(200);
            timer.restart();
            Dispatch::call(control, QStringLiteral("Send"));
            sendNs += timer.nsecsElapsed();
        }
        controlPausedMs = sendNs / 1e6 / paused;
        if (sent.count() != count + paused) {
            say(QStringLiteral("the control did not send every message"));
            return 1;
        }
        delete control;
    }
    say(QStringLiteral("%1 messages: the mailing %2 ms per message beyond the pause; the control alone %3 ms")
            .arg(count)
            .arg(mailingMs, 0, 'f', 2)
            .arg(controlMs, 0, 'f', 2));
    say(QStringLiteral("the control alone after a 200 ms pause: %1 ms per message").arg(controlPausedMs, 0, 'f', 2));
    say(QStringLiteral("step-ratio=%1").arg(largeMs / smallMs, 0, 'f', 2));
    say(QStringLiteral("send-ratio=%1").arg(mailingMs / controlMs, 0, 'f', 2));
    say(QStringLiteral("send-ratio-after-pause=%1").arg(mailingMs / controlPausedMs, 0, 'f', 2));
    return 0;
}
