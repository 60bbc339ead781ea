#pragma once

// The program's windows by name, for the code that reaches a window by its name
// only (the language keys), and the connections of the language keys to the
// windows' docking frames and property grids. A window that a later part of the
// program builds is added here, and its language keys then resolve.
class WindowCatalogue {
public:
    static void registerAll();
};
