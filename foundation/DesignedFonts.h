#pragma once

// The fonts the windows are designed in. Tahoma and MS Sans Serif come from Wine's
// fonts (Debian fonts-wine, metric copies of the originals), registered with the
// application where the system lists no such family; Arial, Courier New and Times
// New Roman are drawn in the Liberation families (fonts-liberation), which have
// their metrics. A designed text then takes the room it was designed in.
namespace DesignedFonts {
// Once per run, before the first window; later calls do nothing.
void install();
}
