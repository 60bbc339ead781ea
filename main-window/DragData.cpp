#include "DragData.h"

#include <QMimeData>
#include <QUuid>

namespace {
// The mark of this run, drawn once.
const QByteArray& runMark()
{
    static const QByteArray mark = QUuid::createUuid().toRfc4122();
    return mark;
}
}

QMimeData* DragData::marked(const QString& format, const QByteArray& bytes)
{
    auto* data = new QMimeData;
    data->setData(format, bytes);
    data->setData(RunFormat, runMark());
    return data;
}

bool DragData::ofThisRun(const QMimeData* data)
{
    return data && data->data(RunFormat) == runMark();
}

QMimeData* DragData::recipient(qint64 id)
{
    return marked(RecipientFormat, QByteArray::number(id));
}

QMimeData* DragData::group(const QString& key)
{
    return marked(GroupFormat, key.toUtf8());
}

std::optional<qint64> DragData::recipientOf(const QMimeData* data)
{
    if (!ofThisRun(data) || !data->hasFormat(RecipientFormat))
        return std::nullopt;
    bool ok = false;
    const qint64 id = data->data(RecipientFormat).toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

std::optional<QString> DragData::groupOf(const QMimeData* data)
{
    if (!ofThisRun(data) || !data->hasFormat(GroupFormat))
        return std::nullopt;
    return QString::fromUtf8(data->data(GroupFormat));
}
