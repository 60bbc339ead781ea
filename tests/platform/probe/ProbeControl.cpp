/*
 * Each setter stores its value and then emits propertyChanged with the property's name. Join
 * returns the repeated text and also sends it through Joined.
 */
#include "ProbeControl.h"

void ProbeControl::setCaption(const QString& caption)
{
    m_caption = caption;
    emit propertyChanged(QStringLiteral("Caption"));
}

void ProbeControl::setCount(int count)
{
    m_count = count;
    emit propertyChanged(QStringLiteral("Count"));
}

QString ProbeControl::Join(const QString& text, int times)
{
    const QString result = text.repeated(times);
    emit Joined(result);
    return result;
}

void ProbeControl::Information()
{
    // Goes through setCount, so this change is also announced as Count.
    setCount(-552);
}
