#pragma once

// The program's windows by name, registered by the program at start before the
// start procedure runs: the start procedure, the language keys and all other code
// that knows a window only by its name reach it through the window registry.
// A window of the program is added here with one line (WindowRegistry::add<frmX>()).
// The language keys are connected here too: to the windows' docking frames and to
// the item keys of their property grids; and the main window's contact imports.
class WindowCatalogue {
public:
    static void registerAll();
};
