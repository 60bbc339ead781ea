#include "DesignedFonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace {
// Where fonts-wine puts its fonts (outside the folders the system searches).
const QString kWineFonts = QStringLiteral("/usr/share/wine/fonts/");

struct FontFile {
    const char* family;
    const char* file;
};
constexpr FontFile kFiles[] = {
    {"Tahoma", "tahoma.ttf"}, {"Tahoma", "tahomabd.ttf"}, {"MS Sans Serif", "ms_sans_serif.ttf"}};

struct Substitute {
    const char* family;
    const char* metricCopy;
};
constexpr Substitute kSubstitutes[] = {
    {"Arial", "Liberation Sans"}, {"Courier New", "Liberation Mono"}, {"Times New Roman", "Liberation Serif"}};
}

void DesignedFonts::install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    const QStringList present = QFontDatabase::families();
    for (const FontFile& font : kFiles) {
        if (!present.contains(QLatin1String(font.family)))
            QFontDatabase::addApplicationFont(kWineFonts + QLatin1String(font.file));
    }
    for (const Substitute& substitute : kSubstitutes) {
        if (!present.contains(QLatin1String(substitute.family)) && present.contains(QLatin1String(substitute.metricCopy)))
            QFont::insertSubstitution(QLatin1String(substitute.family), QLatin1String(substitute.metricCopy));
    }
}
