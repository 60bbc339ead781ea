#pragma once
#include <QMetaType>
#include <QVariant>

struct QMetaObject;

// Whole numbers for the integer properties of the controls. A property takes a value
// only when it is a whole number within its range: the range of its type, narrowed by
// the control's class information entry "range:<Name>" = "<low> <high>" where it has one.
namespace IntegerValue {
enum class Result { Taken, NotANumber, Overflow };
enum class Fraction { Round, Refuse };

// The range of the member `name` of type `type`; false when the type holds no integers.
bool range(const QMetaObject* control, const char* name, QMetaType type, qint64& low, qint64& high);
// `value` as a whole number within [low, high]. A fraction is rounded half to even
// (a value passed by a call) or refused as an overflow (a stored value, which the control
// wrote as a whole number).
Result take(const QVariant& value, qint64 low, qint64 high, Fraction fraction, qint64& out);
}
