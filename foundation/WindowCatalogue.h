#pragma once

// The program's windows by name, for the code that reaches a window by its name
// only (the language keys), and the connections of the language keys to the
// windows' docking frames and property grids. A window that a later part of the
// program builds is added here (WindowRegistry::add<frmX>()), and its language
// keys then resolve through the names of its controls; the property grid connects
// its item keys here with LanguageResolver::setGridResolver.
class WindowCatalogue {
public:
    static void registerAll();
};
