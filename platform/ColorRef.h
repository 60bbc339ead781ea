#pragma once
#include <QColor>
#include <QtGlobal>

// Colour values are 0x00BBGGRR integers, red in the lowest byte.
namespace ColorRef {
inline QColor toQColor(qint32 value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}
inline qint32 fromRgb(int red, int green, int blue)
{
    return qint32(red | (green << 8) | (blue << 16));
}
inline qint32 fromQColor(const QColor& color)
{
    return fromRgb(color.red(), color.green(), color.blue());
}
}
