/*
 * Keeps two colour arrays for each thread: the 25 colours of a named scheme, taken from a fixed
 * table, and 23 system colours read from the application palette. LoadThemePalette fills both, and
 * DetectTheme calls it with the scheme named by the environment; until then both arrays hold
 * zeros. SystemColor maps a system colour index from 0 to 30 onto a palette role and group.
 * TranslateColor and BlendColors build on it to turn coded colour values into plain ones.
 */
#include "bTheme.h"

#include "ColorRef.h"

#include <QApplication>
#include <QPalette>
#include <QStringList>
#include <cmath>

namespace {
using Rgb = std::array<int, 3>;
using Column = std::array<Rgb, bTheme::SchemeColorCount>;

// Classic, NormalColor, Metallic, HomeStead.
constexpr std::array<Column, 4> kSchemes = {{
    {{{212, 208, 200}, {255, 255, 255}, {128, 128, 128}, {128, 128, 128}, {128, 128, 128}, {212, 208, 200},
      {246, 244, 243}, {234, 232, 228}, {212, 208, 200}, {245, 244, 242}, {213, 210, 202}, {212, 213, 216},
      {212, 213, 216}, {10, 36, 106}, {249, 248, 247}, {215, 211, 204}, {249, 248, 247}, {182, 189, 210},
      {102, 102, 102}, {212, 213, 216}, {0, 0, 0}, {166, 166, 166}, {166, 166, 166}, {255, 255, 255},
      {128, 128, 128}}},
    {{{196, 218, 250}, {255, 255, 255}, {89, 135, 214}, {3, 56, 147}, {0, 45, 150}, {158, 190, 245},
      {196, 217, 249}, {221, 236, 254}, {74, 122, 201}, {221, 236, 254}, {129, 169, 226}, {255, 244, 204},
      {255, 208, 145}, {0, 0, 128}, {227, 239, 255}, {135, 173, 228}, {246, 246, 246}, {255, 238, 194},
      {0, 45, 150}, {255, 192, 111}, {0, 0, 0}, {141, 141, 141}, {106, 140, 203}, {241, 249, 255},
      {144, 153, 174}}},
    {{{243, 243, 247}, {255, 255, 255}, {168, 167, 191}, {112, 111, 145}, {124, 124, 148}, {215, 215, 229},
      {242, 242, 247}, {238, 238, 244}, {162, 162, 181}, {243, 244, 250}, {153, 151, 181}, {255, 244, 204},
      {255, 208, 145}, {75, 75, 111}, {249, 249, 255}, {159, 157, 185}, {253, 250, 255}, {255, 238, 194},
      {124, 124, 148}, {255, 192, 111}, {0, 0, 0}, {141, 141, 141}, {110, 109, 143}, {255, 255, 255},
      {155, 154, 179}}},
    {{{242, 241, 228}, {255, 255, 255}, {175, 192, 130}, {99, 122, 68}, {96, 128, 88}, {217, 217, 167},
      {241, 240, 227}, {243, 242, 231}, {159, 171, 128}, {244, 247, 222}, {183, 198, 145}, {255, 244, 204},
      {255, 208, 145}, {63, 93, 56}, {255, 255, 237}, {184, 199, 146}, {244, 244, 238}, {255, 238, 194},
      {117, 141, 94}, {255, 192, 111}, {0, 0, 0}, {141, 141, 141}, {96, 128, 88}, {244, 247, 222},
      {151, 160, 123}}},
}};

// A name's position in this list selects the column of kSchemes at the same position.
const QStringList kSchemeNames = {QStringLiteral("Classic"), QStringLiteral("NormalColor"),
                                  QStringLiteral("Metallic"), QStringLiteral("HomeStead")};

// The system colour read into each slot; 100 and -100 name no colour.
constexpr std::array<int, bTheme::SystemColorCount> kSystemIndexes = {
    100, -100, 12, 1, 10, 11, 15, 20, 16, 18, 2, 3, 9, 19, 17, 13, 14, 4, 7, 0, 5, 6, 8};

// Zero-initialised for each thread; SchemeColors and SystemColors hand out references to the
// calling thread's copy.
thread_local std::array<qint32, bTheme::SchemeColorCount> t_scheme{};
thread_local std::array<qint32, bTheme::SystemColorCount> t_system{};

// Maps a system colour index to a palette role and sets the group to Active, except for the few
// indices that need Inactive or Disabled; indices without a case give NoRole.
QPalette::ColorRole roleOf(int index, QPalette::ColorGroup* group)
{
    *group = QPalette::Active;
    switch (index) {
    case 0: return QPalette::Midlight;          // scroll bar
    case 1: return QPalette::Dark;              // desktop
    case 2: return QPalette::Highlight;         // active caption
    case 3: *group = QPalette::Inactive; return QPalette::Mid; // inactive caption
    case 4: return QPalette::Window;            // menu
    case 5: return QPalette::Base;              // window
    case 6: return QPalette::Shadow;            // window frame
    case 7: return QPalette::WindowText;        // menu text
    case 8: return QPalette::Text;              // window text
    case 9: return QPalette::HighlightedText;   // caption text
    case 10: return QPalette::Window;           // active border
    case 11: return QPalette::Window;           // inactive border
    case 12: return QPalette::Dark;             // application workspace
    case 13: return QPalette::Highlight;
    case 14: return QPalette::HighlightedText;
    case 15: return QPalette::Button;           // button face
    case 16: return QPalette::Dark;             // button shadow
    case 17: *group = QPalette::Disabled; return QPalette::Text; // grey text
    case 18: return QPalette::ButtonText;
    case 19: *group = QPalette::Disabled; return QPalette::WindowText; // inactive caption text
    case 20: return QPalette::Light;            // button highlight
    case 21: return QPalette::Shadow;           // 3D dark shadow
    case 22: return QPalette::Midlight;         // 3D light
    case 23: return QPalette::ToolTipText;
    case 24: return QPalette::ToolTipBase;
    case 26: return QPalette::Link;             // hot-tracking colour
    case 27: return QPalette::Highlight;        // gradient active caption
    case 28: *group = QPalette::Inactive; return QPalette::Midlight;
    case 29: return QPalette::Highlight;        // menu highlight
    case 30: return QPalette::Window;           // menu bar
    default: return QPalette::NoRole;           // 25 has no colour
    }
}
}

std::array<qint32, bTheme::SchemeColorCount>& bTheme::SchemeColors()
{
    return t_scheme;
}

std::array<qint32, bTheme::SystemColorCount>& bTheme::SystemColors()
{
    return t_system;
}

qint32 bTheme::SystemColor(int index)
{
    QPalette::ColorGroup group;
    const QPalette::ColorRole role = roleOf(index, &group);
    // roleOf also sends negative indices to NoRole, so index 25, any index above 30 and every
    // negative index give -1.
    if (index < 0 || role == QPalette::NoRole)
        return -1;
    return ColorRef::fromQColor(QApplication::palette().color(group, role));
}

QString bTheme::DetectTheme(QWidget*)
{
    QString scheme = qEnvironmentVariable("CORVENA_COLOR_SCHEME");
    if (scheme.isEmpty())
        scheme = QStringLiteral("Classic");
    LoadThemePalette(scheme);
    return scheme;
}

void bTheme::LoadThemePalette(const QString& schemeName)
{
    const qsizetype scheme = kSchemeNames.indexOf(schemeName);
    // An unknown name leaves the scheme colours as they were, but the system colours are still
    // refreshed.
    if (scheme >= 0) {
        for (int slot = 0; slot < SchemeColorCount; ++slot) {
            const Rgb& rgb = kSchemes[scheme][slot];
            t_scheme[slot] = ColorRef::fromRgb(rgb[0], rgb[1], rgb[2]);
        }
    }
    for (int slot = 0; slot < SystemColorCount; ++slot) {
        const qint32 value = SystemColor(kSystemIndexes[slot]);
        // Slots whose index names no colour are stored as 0 rather than -1.
        t_system[slot] = value < 0 ? 0 : value;
    }
}

qint32 bTheme::TranslateColor(qint32 color, qint32)
{
    const quint32 value = quint32(color);
    // The top byte selects the kind: 0x00 is a plain colour returned unchanged, 0x80 is a system
    // colour whose index is the low byte, and anything else cannot be translated. For example
    // 0x8000000F gives SystemColor(15), the button face, while 0x8000010F gives -1 because a
    // middle byte is set.
    switch (value >> 24) {
    case 0x00: return qint32(value);
    case 0x80: return (value & 0x00FFFF00) ? -1 : SystemColor(int(value & 0xFF));
    default: return -1;
    }
}

qint32 bTheme::BlendColors(qint32 first, qint32 second, int weight)
{
    qint32 a = TranslateColor(first);
    qint32 b = TranslateColor(second);
    // A colour that cannot be translated is blended as white.
    if (a == -1)
        a = 0xFFFFFF;
    if (b == -1)
        b = 0xFFFFFF;
    qint32 result = 0;
    // Mixes the three 8-bit channels at shifts 0, 8 and 16 separately; weight 255 gives the first
    // colour and 0 the second. With weight 128, channels 200 and 100 give 200*128/255 +
    // 100*127/255 = 100.39 + 49.80 = 150.2, rounded to 150.
    for (int shift = 0; shift <= 16; shift += 8) {
        const double x1 = (a >> shift) & 0xFF;
        const double x2 = (b >> shift) & 0xFF;
        const double mixed = x1 * weight / 255.0 + x2 * (255 - weight) / 255.0;
        result |= qint32(std::nearbyint(mixed)) << shift;
    }
    return result;
}
