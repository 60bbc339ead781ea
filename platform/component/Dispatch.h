#pragma once
#include <QString>
#include <QVariant>
#include <QVariantList>

class QObject;

// Late-bound calls on a control: properties and methods by name through the
// meta-object system, and by dispatch id through the control's own id table.
// An unknown name or id throws Failure 438; a value the member cannot take throws 13.
namespace Dispatch {
int idOf(const QObject* control, const QString& name);
QString nameOf(const QObject* control, int dispId);

QVariant get(const QObject* control, const QString& name);
QVariant get(const QObject* control, int dispId);
void set(QObject* control, const QString& name, const QVariant& value);
void set(QObject* control, int dispId, const QVariant& value);
QVariant call(QObject* control, const QString& name, const QVariantList& args = {});
QVariant call(QObject* control, int dispId, const QVariantList& args = {});
}
