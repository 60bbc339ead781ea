#include "HtmlEditBridge.h"

void HtmlEditBridge::receive(const QString& kind, const QVariantMap& detail, const QVariantMap& state)
{
    emit received(kind, detail, state);
}
