// The SMTP control's reply assembly on arbitrary bytes from a server, arriving in
// random chunks. The input is a list of chunks, each a length byte followed by
// that many bytes; a local server sends them one at a time over a real
// connection, and the replies assembled so far are taken after each.
#include "FuzzSupport.h"

#include "SmtpConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
QTcpServer* server = nullptr;

// Runs the event loop until `done` or `ms` have passed.
template <typename Done>
void settle(const Done& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A reply's code is its three digits, or 0 for a line that is no reply.
void check(const SmtpConnection::Reply& reply)
{
    if (reply.code < 0 || reply.code > 999) {
        std::fprintf(stderr, "reply code %d\n", reply.code);
        std::abort();
    }
}
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::start(argc, argv, false);
    server = new QTcpServer;
    if (!server->listen(QHostAddress::LocalHost))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SmtpConnection connection;
    int arrivals = 0;
    QObject::connect(&connection, &SmtpConnection::arrived, [&arrivals](const QString&) { ++arrivals; });
    connection.open(QStringLiteral("127.0.0.1"), server->serverPort(), 0, false);
    settle([] { return server->hasPendingConnections(); }, 10000);
    std::unique_ptr<QTcpSocket> peer(server->nextPendingConnection());
    if (!peer) {
        std::fprintf(stderr, "no connection within 10 seconds: %s\n", qPrintable(connection.errorText()));
        std::abort();
    }

    SmtpConnection::Reply reply;
    std::size_t at = 0;
    while (at < size && connection.errorNumber() == 0) {
        const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
        ++at;
        if (length == 0)
            continue;
        peer->write(reinterpret_cast<const char*>(data + at), qint64(length));
        peer->flush();
        at += length;
        const int before = arrivals;
        settle([&] { return arrivals > before || connection.errorNumber() != 0; }, 200);
        while (connection.takeArrivedReply(reply))
            check(reply);
    }
    peer->close();
    while (connection.nextReply(reply, 1))
        check(reply);
    connection.close();
    return 0;
}
