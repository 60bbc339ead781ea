#pragma once
#include <QString>
#include <QtGlobal>
#include <array>

class QWidget;

// The palette of the program's windows: the colours of the current colour scheme
// and the system colours. One palette per user-interface thread.
namespace bTheme {
inline constexpr int SchemeColorCount = 25;
inline constexpr int SystemColorCount = 23;

// The scheme name comes from CORVENA_COLOR_SCHEME when set, otherwise "Classic".
QString DetectTheme(QWidget* window);
void LoadThemePalette(const QString& schemeName);
std::array<qint32, SchemeColorCount>& SchemeColors();
std::array<qint32, SystemColorCount>& SystemColors();
qint32 BlendColors(qint32 first, qint32 second, int weight);
// A plain colour value, or -1 when the value names nothing that can be translated.
qint32 TranslateColor(qint32 color, qint32 palette = 0);
// The current value of a system colour index (0 to 30), or -1 for any other index.
qint32 SystemColor(int index);
}
