#pragma once
#include "Quillet.h"

#include <QStringList>

// The events a control raised, one line each: "Progress 37.5", "Sent", "xError 550 text".
class EventLog : public QObject {
public:
    explicit EventLog(Quillet* control)
    {
        connect(control, &Quillet::Progress, this, [this](float p) { lines.append(QStringLiteral("Progress %1").arg(p)); });
        connect(control, &Quillet::Sent, this, [this] { lines.append(QStringLiteral("Sent")); });
        connect(control, &Quillet::xError, this, [this](int n, const QString& text) {
            lines.append(QStringLiteral("xError %1 %2").arg(n).arg(text));
        });
        connect(control, &Quillet::DataArrival, this, [this](const QString& text) { arrivals.append(text); });
    }
    // The outcome events (Sent and xError), in order.
    QStringList outcomes() const
    {
        QStringList o;
        for (const QString& l : lines)
            if (!l.startsWith(u"Progress"))
                o.append(l);
        return o;
    }
    // The send ended with Progress 100 and then exactly one outcome.
    bool endedOnce() const
    {
        return lines.size() >= 2 && lines.at(lines.size() - 2) == u"Progress 100" && outcomes().size() == 1;
    }
    QStringList lines;
    QStringList arrivals;
};
