#pragma once
#include <QObject>
#include <QVariantMap>

// The object the page script talks to over the web channel: every message carries
// its kind ("display", "mouseup", "dblclick", "mouseover"), its details
// and the editing state at that moment.
class HtmlEditBridge : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

public slots:
    void receive(const QString& kind, const QVariantMap& detail, const QVariantMap& state);

signals:
    void received(const QString& kind, const QVariantMap& detail, const QVariantMap& state);
};
