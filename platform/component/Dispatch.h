#pragma once
#include <QMetaMethod>
#include <QString>
#include <QVariant>
#include <QVariantList>

class QObject;

// Late-bound calls on a control: properties and methods by name through the
// meta-object system, and by dispatch id through the control's own id table (class
// information entries "dispid:<Name>" = "<id>", events among them).
// An unknown name or id throws Failure 438; a value the member cannot take throws 13; a
// number that does not fit an integer member (its type, or the range the control declares
// for it, see IntegerValue) throws 6 and changes nothing.
namespace Dispatch {
int idOf(const QObject* control, const QString& name);
// The member with the id, or else the event with it.
QString nameOf(const QObject* control, int dispId);
// An event (a signal declared with a dispatch id) by its id or its name, to bind a
// handler to. Events have ids of their own: an event's id may equal a member's.
QMetaMethod eventOf(const QObject* control, int dispId);
QMetaMethod eventOf(const QObject* control, const QString& name);

QVariant get(const QObject* control, const QString& name);
QVariant get(const QObject* control, int dispId);
void set(QObject* control, const QString& name, const QVariant& value);
void set(QObject* control, int dispId, const QVariant& value);
QVariant call(QObject* control, const QString& name, const QVariantList& args = {});
QVariant call(QObject* control, int dispId, const QVariantList& args = {});
}
