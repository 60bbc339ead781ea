#pragma once
#include "Failure.h"
#include "MailSender.h"
#include "MailingClock.h"
#include "MailingRecipients.h"
#include "MxLookup.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <functional>

// A clock that moves only when told: run() jumps from one timer expiry to the next.
class FakeClock : public MailingClock {
public:
    qint64 nowMs() const override { return now; }
    void setTimeoutHandler(std::function<void()> h) override { handler = std::move(h); }
    void arm(qint64 ms) override { due = now + ms; }
    void disarm() override { due = -1; }
    bool isArmed() const { return due >= 0; }
    void yieldOnce() override
    {
        if (onYield)
            onYield();
    }
    // Runs the timer until it is no longer armed (at most `limit` expiries).
    void run(int limit = 10000)
    {
        while (due >= 0 && limit-- > 0) {
            now = due;
            due = -1;
            handler();
        }
    }

    qint64 now = 0;
    qint64 due = -1;
    std::function<void()> handler;
    std::function<void()> onYield;
};

// A sender whose sends take `sendMs` on the fake clock; addresses in `refused` and
// an empty server fail. An accepted message is reported as accepted, then the
// dialogue's goodbye runs (`atGoodbye`).
class FakeSender : public MailSender {
public:
    explicit FakeSender(FakeClock& clock) : clock(clock) {}
    bool send(const OutgoingMail& mail, const std::function<void()>& accepted) override
    {
        mails.append(mail);
        starts.append(clock.now);
        if (duringSend)
            duringSend(int(mails.size()));
        clock.now += sendMs;
        if (mail.server.host.isEmpty() || refused.contains(mail.toEmail))
            return false;
        accepted();
        if (atGoodbye)
            atGoodbye(int(mails.size()));
        return true;
    }
    void stopSends() override { ++stops; }

    QStringList addresses() const
    {
        QStringList list;
        for (const OutgoingMail& mail : mails)
            list << mail.toEmail;
        return list;
    }

    FakeClock& clock;
    qint64 sendMs = 0;
    QSet<QString> refused;
    QList<OutgoingMail> mails;
    QList<qint64> starts;
    int stops = 0;
    std::function<void(int)> duringSend; // the number of the send, from 1
    std::function<void(int)> atGoodbye;
};

// Recipients in memory, already in the sending order, of the database `file`: a walk
// takes those ticked at its start and passes over those unticked since. An untick in
// another database is only recorded.
class FakeRecipients : public MailingRecipients {
public:
    QString database() const override { return file; }
    qsizetype restart() override
    {
        order.clear();
        position = 0;
        for (const RecipientRecord& row : rows) {
            if (row.sel)
                order << row.id;
        }
        return order.size();
    }
    qsizetype remaining() const override { return order.size() - position; }
    std::optional<RecipientRecord> next() override
    {
        if (unreadable)
            throw Failure(-2147467259, QStringLiteral("unreadable"));
        while (position < order.size()) {
            const qint64 id = order.at(position++);
            for (const RecipientRecord& row : rows) {
                if (row.id == id && row.sel)
                    return row;
            }
        }
        return std::nullopt;
    }
    void release() override
    {
        order.clear();
        position = 0;
    }
    void untick(const QString& database, qint64 id) override
    {
        unticks << id;
        untickedIn << database;
        if (failingUnticks > 0) {
            --failingUnticks;
            throw Failure(-2147467259, QStringLiteral("locked"));
        }
        for (RecipientRecord& row : rows) {
            if (row.id == id && database == file)
                row.sel = false;
        }
    }
    QStringList ticked() const
    {
        QStringList list;
        for (const RecipientRecord& row : rows) {
            if (row.sel)
                list << row.text[RecipientRecord::Email];
        }
        return list;
    }
    void add(const QString& email, const QString& rgs = QStringLiteral("R"))
    {
        RecipientRecord row;
        row.id = rows.size() + 1;
        row.text[RecipientRecord::Rgs] = rgs;
        row.text[RecipientRecord::Email] = email;
        row.sel = true;
        rows.append(row);
    }

    QList<RecipientRecord> rows;
    QList<qint64> order; // the ids of the walk
    qsizetype position = 0;
    int failingUnticks = 0; // the next so many unticks fail
    bool unreadable = false;
    QList<qint64> unticks; // every id an untick was tried for, in order
    QStringList untickedIn; // the database of each
    QString file = QStringLiteral("/dati/data.db");
};

class FakeMx : public MxLookup {
public:
    QString bestHost(const QString& domain) override
    {
        queried << domain;
        return hosts.value(domain);
    }
    QHash<QString, QString> hosts;
    QStringList queried;
};
