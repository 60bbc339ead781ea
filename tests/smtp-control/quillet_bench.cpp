// Measures the SMTP control in one run:
//  1. COUNT messages of about 5 KB against aiosmtpd on loopback, one Send (one connection)
//     each, against Python's smtplib sending the same number of messages the same way;
//  2. one message with a 20 MB attachment from Send to Sent against a discard sink (an
//     SMTP server in a thread of its own that reads as fast as it can and keeps nothing),
//     against the system's base64 command encoding the same file; and the control's peak
//     memory during that send, against the file's size.
// Each figure of part 2 is the best of RUNS runs (time) or the worst (memory).
// Usage: quillet_bench [COUNT [RUNS]]   (500 and 5 by default). Prints the figures; its
// last two lines are "time-ratio=X" (the send's time over base64's) and
// "memory-ratio=X" (the send's peak memory over the file's size).
#include "ControlRegistry.h"
#include "Dispatch.h"
#include "Failure.h"
#include "ProcessMemory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {
// Builds an absolute path from the CORVENA_SOURCE_DIR macro, pasted in as a literal, so the Python
// helpers are found from any working directory.
QString script(const char* name)
{
    return QStringLiteral(CORVENA_SOURCE_DIR "/tests/smtp-control/") + QLatin1String(name);
}

void say(const QString& line)
{
    // The output is flushed after each line, so the figures appear at once even when stdout is a
    // pipe.
    std::puts(qPrintable(line));
    std::fflush(stdout);
}

// An SMTP server on 127.0.0.1 that accepts every command and every message, reading the
// data as fast as it can and keeping none of it. One connection at a time.
class DiscardSink {
public:
    // Binds to port 0 on loopback so the system picks a free port, and reads that port back with
    // getsockname. If socket setup fails, the constructor returns early with m_port still 0 and no
    // thread started, which callers detect through port().
    DiscardSink()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 4) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        // The thread starts only after the listener is listening and m_port is set.
        m_thread = std::thread([this] { run(); });
    }
    // Shutting down the listener makes the thread's blocked accept fail, so run returns and join
    // can finish. If a connection is still being served, join also waits for the client to close
    // or send QUIT.
    ~DiscardSink()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        if (m_thread.joinable())
            m_thread.join();
    }
    quint16 port() const { return m_port; }
    // m_received is atomic because the sink thread adds to it while the main thread reads it
    // between sends.
    qint64 received() const { return m_received; }

private:
    // Serves connections one after another. accept fails once the destructor shuts the listener,
    // and that failure ends the thread.
    void run()
    {
        while (true) {
            const int connection = ::accept(m_listener, nullptr, nullptr);
            if (connection < 0)
                return;
            serve(connection);
            ::close(connection);
        }
    }
    // MSG_NOSIGNAL keeps a peer that has already closed from raising SIGPIPE in this process; the
    // send's result is ignored.
    static void reply(int connection, const char* text) { ::send(connection, text, std::strlen(text), MSG_NOSIGNAL); }
    // Works as two modes. In command mode, bytes gather in line until '\n', and the first four
    // characters, uppercased, choose the reply. In data mode, bytes are only scanned for the CR LF
    // "." CR LF terminator, and one 250 is sent per message.
    void serve(int connection)
    {
        reply(connection, "220 sink ready\r\n");
        // A 1 MB buffer lets a large message arrive in few recv calls.
        std::vector<char> buffer(1024 * 1024);
        QByteArray line;
        bool inData = false;
        char tail[4] = {0, 0, 0, 0}; // the last bytes of the data, to find its end across reads
        while (true) {
            // recv returns 0 when the peer closes and a negative value on error; either ends the
            // connection.
            const ssize_t n = ::recv(connection, buffer.data(), buffer.size(), 0);
            if (n <= 0)
                return;
            // Every byte is counted, commands included, so received() is a little more than the
            // message data.
            m_received += n;
            const char* at = buffer.data();
            const char* end = at + n;
            while (at < end) {
                if (inData) {
                    // The end of the data is CR LF "." CR LF; it may straddle two reads.
                    const char* found = nullptr;
                    // joined holds the 4 saved tail bytes followed by up to 4 bytes of this read,
                    // so a terminator split across two reads can still be matched.
                    char joined[8];
                    std::memcpy(joined, tail, 4);
                    const qsizetype head = std::min<qsizetype>(4, end - at);
                    std::memcpy(joined + 4, at, head);
                    // k stays below 4, so a match here starts in the saved tail, and the bound
                    // keeps all 5 compared bytes within the filled part of joined. Example: tail
                    // "x\r\n." and a read starting "\r\n" match at k=1.
                    for (int k = 0; k < 4 && k + 5 <= 4 + head; ++k)
                        if (std::memcmp(joined + k, "\r\n.\r\n", 5) == 0) {
                            // This is the read's position just past the terminator: for k=1 it is
                            // at+2, because the terminator's last two bytes are the read's first
                            // two.
                            found = at + (k + 5 - 4);
                            break;
                        }
                    if (!found) {
                        // The joined check covers only matches that start in the tail; memmem (a
                        // GNU extension) finds one that lies wholly within this read, and found
                        // then points just past it.
                        const void* m = ::memmem(at, end - at, "\r\n.\r\n", 5);
                        if (m)
                            found = static_cast<const char*>(m) + 5;
                    }
                    if (!found) {
                        // Keeps the read's last bytes, at most 4, and shifts older tail bytes left
                        // when the read is shorter. Example: tail "wxyz" and a 2-byte read "ab"
                        // give "yzab".
                        const qsizetype keep = std::min<qsizetype>(4, end - at);
                        std::memmove(tail, tail + keep, 4 - keep);
                        std::memcpy(tail + 4 - keep, end - keep, keep);
                        at = end;
                        break;
                    }
                    inData = false;
                    // After the terminator, parsing goes on from just past it, so commands sent in
                    // the same read, such as QUIT, are still answered.
                    std::memset(tail, 0, 4);
                    reply(connection, "250 discarded\r\n");
                    at = found;
                    continue;
                }
                const char* eol = static_cast<const char*>(std::memchr(at, '\n', end - at));
                if (!eol) {
                    // An incomplete command line is kept in line until a later read supplies its
                    // '\n'.
                    line.append(at, end - at);
                    break;
                }
                line.append(at, eol - at);
                at = eol + 1;
                // Only the first four characters matter, and the trailing '\r' falls outside them,
                // so every command other than DATA and QUIT, EHLO, MAIL and RCPT included, gets
                // "250 ok".
                const QByteArray verb = line.left(4).toUpper();
                line.clear();
                if (verb == "DATA") {
                    inData = true;
                    // Example: if the data is ".\r\n" alone, joined becomes "\0\0\r\n.\r\n", which
                    // matches at k=2 with found at at+3.
                    std::memcpy(tail, "\0\0\r\n", 4); // the data begins at a line's start
                    reply(connection, "354 go ahead\r\n");
                } else if (verb == "QUIT") {
                    reply(connection, "221 bye\r\n");
                    // Returning ends serve; run then closes the connection and waits for the next
                    // one.
                    return;
                } else {
                    reply(connection, "250 ok\r\n");
                }
            }
        }
    }

    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::atomic<qint64> m_received{0};
};

}

int main(int argc, char** argv)
{
    // A QApplication is needed because the control is created as a QWidget.
    QApplication app(argc, argv);
    // atoi gives 0 for text that is not a number; runs is raised to at least 1, so part 2 always
    // measures once.
    const int count = argc > 1 ? std::atoi(argv[1]) : 500;
    const int runs = std::max(1, argc > 2 ? std::atoi(argv[2]) : 5);
    // The temporary directory holds the 20 MB file and is removed when main returns.
    QTemporaryDir dir;

    QProcess server;
    server.setProgram(QStringLiteral("/usr/bin/python3"));
    server.setArguments({script("smtp_server.py")});
    server.start();
    quint16 port = 0;
    // Reads the server's output until a "READY <port>" line appears, skipping other lines. If no
    // output arrives within 10 s or the server exits, the loop ends and port stays 0.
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
        // The control is created by its ProgID with no parent and is deleted explicitly at the end
        // of the try block.
        ControlRegistry registry(QStringLiteral(CORVENA_CONTROLS_DIR));
        QWidget* control = registry.create(QStringLiteral("QuilletLib.Quillet"), nullptr);
        // The spy's count of Sent is how both parts check success. It is read without running an
        // event loop, so Sent has to be emitted within each Send call.
        QSignalSpy sent(control, SIGNAL(Sent()));
        const auto set = [control](const char* name, const QVariant& v) { Dispatch::set(control, QLatin1String(name), v); };
        set("ServerSMTP", QStringLiteral("127.0.0.1"));
        set("ServerPort", port);
        set("FromName", QStringLiteral("Mittente"));
        set("FromEmail", QStringLiteral("mittente@example.org"));
        set("MailToName", QStringLiteral("Destinatario"));
        set("MailToEmail", QStringLiteral("dest@example.org"));
        set("Subject", QStringLiteral("Misura"));
        // Repeating the line (5000 / size + 1) times always yields more than 5000 characters, and
        // left then cuts the body to exactly 5000.
        const QString line = QStringLiteral("Gentile cliente, questa e' una riga del messaggio di prova per la misura.\n");
        set("BodyTXT", line.repeated(5000 / line.size() + 1).left(5000));

        // 1. Many small messages.
        QElapsedTimer clock;
        // The timing covers count Send calls, each its own connection.
        clock.start();
        for (int i = 0; i < count; ++i)
            Dispatch::call(control, QStringLiteral("Send"));
        const double quilletSeconds = clock.elapsed() / 1000.0;
        if (sent.count() != count)
            throw Failure(1, QStringLiteral("only %1 of %2 messages were sent").arg(sent.count()).arg(count));

        // The script gets the port, the message count and the body size of 5000; the single number
        // it prints is taken as its elapsed seconds.
        QProcess smtplib;
        smtplib.start(QStringLiteral("/usr/bin/python3"),
                      {script("bench_smtplib.py"), QString::number(port), QString::number(count), QStringLiteral("5000")});
        smtplib.waitForFinished(600000);
        const double smtplibSeconds = smtplib.readAllStandardOutput().trimmed().toDouble();
        // The ratio is smtplib's time over Quillet's, so a value above 1 means Quillet was faster.
        say(QStringLiteral("%1 messages of 5 KB: Quillet %2 s (%3 msg/s), smtplib %4 s (%5 msg/s), ratio %6")
                .arg(count)
                .arg(quilletSeconds, 0, 'f', 2)
                .arg(count / quilletSeconds, 0, 'f', 1)
                .arg(smtplibSeconds, 0, 'f', 2)
                .arg(count / smtplibSeconds, 0, 'f', 1)
                .arg(smtplibSeconds / quilletSeconds, 0, 'f', 2));

        // 2. One large attachment, against the discard sink.
        const QString big = dir.filePath(QStringLiteral("big.bin"));
        constexpr qint64 kFileBytes = 20 * 1024 * 1024;
        {
            // The file is written as 20 blocks of 1 MiB, each freshly filled with random bytes,
            // and the scope closes it before any send.
            QFile file(big);
            file.open(QIODevice::WriteOnly);
            QByteArray block(1024 * 1024, Qt::Uninitialized);
            for (qint64 m = 0; m < kFileBytes / block.size(); ++m) {
                for (char& c : block)
                    c = char(QRandomGenerator::global()->generate());
                file.write(block);
            }
        }
        // The sink is created only now, and sends are pointed at its port in place of the Python
        // server's.
        DiscardSink sink;
        if (sink.port() == 0)
            throw Failure(1, QStringLiteral("the discard sink did not start"));
        set("ServerPort", sink.port());
        // The attachment stays on the control, so every run of the loop below sends the same file.
        auto* list = Dispatch::get(control, QStringLiteral("Attachments")).value<QObject*>();
        Dispatch::call(list, QStringLiteral("Add"), {big, QStringLiteral("big.bin")});
        // The starting value of 1e9 s lets the first real run become the minimum.
        double sendSeconds = 1e9;
        qint64 peakBytes = 0;
        for (int run = 0; run < runs; ++run) {
            const int before = sent.count();
            const qint64 receivedBefore = sink.received();
            // Resetting the peak makes VmHWM reflect only this send; subtracting the resident size
            // read just before gives the growth during the send, and the worst run is kept.
            if (!ProcessMemory::resetPeak())
                throw Failure(1, QStringLiteral("cannot reset the peak memory count"));
            const qint64 resident = ProcessMemory::statusBytes("VmRSS:");
            clock.restart();
            Dispatch::call(control, QStringLiteral("Send"));
            sendSeconds = std::min(sendSeconds, clock.nsecsElapsed() / 1e9);
            peakBytes = std::max(peakBytes, ProcessMemory::statusBytes("VmHWM:") - resident);
            if (sent.count() != before + 1)
                throw Failure(1, QStringLiteral("the message with the attachment was not sent"));
            // Base64 makes 4 bytes of every 3, so the sink must have received at least 20971520 *
            // 4 / 3 = 27962026 bytes; line ends and headers come on top of that.
            if (sink.received() - receivedBefore < kFileBytes * 4 / 3)
                throw Failure(1, QStringLiteral("the sink received less than the encoded file"));
        }
        double base64Seconds = 1e9;
        for (int run = 0; run < runs; ++run) {
            // Output goes to the null device, so the time covers starting the process, reading the
            // file and encoding it.
            QProcess base64;
            base64.setStandardOutputFile(QProcess::nullDevice());
            clock.restart();
            base64.start(QStringLiteral("base64"), {big});
            base64.waitForFinished(600000);
            base64Seconds = std::min(base64Seconds, clock.nsecsElapsed() / 1e9);
        }
        say(QStringLiteral("20 MB attachment to a discard sink: Send to Sent %1 s, base64 of the file %2 s (best of %3)")
                .arg(sendSeconds, 0, 'f', 4)
                .arg(base64Seconds, 0, 'f', 4)
                .arg(runs));
        // The resident size printed here is read after all the runs.
        say(QStringLiteral("peak memory of the send: %1 MB above the resident %2 MB, file %3 MB")
                .arg(peakBytes / 1048576.0, 0, 'f', 1)
                .arg(ProcessMemory::statusBytes("VmRSS:") / 1048576.0, 0, 'f', 1)
                .arg(kFileBytes / 1048576.0, 0, 'f', 1));
        // time-ratio is the best send time over the best base64 time.
        say(QStringLiteral("time-ratio=%1").arg(sendSeconds / base64Seconds, 0, 'f', 2));
        // memory-ratio is the worst peak growth over the file's size.
        say(QStringLiteral("memory-ratio=%1").arg(double(peakBytes) / double(kFileBytes), 0, 'f', 2));
        delete control;
    } catch (const Failure& failure) {
        // A Failure thrown anywhere in the try block prints its number and description and sets
        // exit status 1.
        say(QStringLiteral("failure %1 %2").arg(failure.number()).arg(failure.description()));
        status = 1;
    }
    ::kill(pid_t(server.processId()), SIGTERM);
    // The Python server is given up to 5 s to exit after SIGTERM.
    server.waitForFinished(5000);
    return status;
}
