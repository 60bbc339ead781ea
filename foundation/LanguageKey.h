#pragma once
#include <QString>

// One row of the language loader's key table: the exact key of the language file
// and the one text property that it sets.
struct LanguageKey {
    // What the key reaches on its window (or the named text for "bVAR").
    enum class Target {
        NamedText,   // a text of bVAR
        Window,      // the window's title
        Control,     // a child object by name: "cmdChiudi", or "lbl(0)" for an array member
        ToolButton,  // the docking-frame tools by kind and key
        PopupMenu,
        ComboBox,
        CustomPopup,
        Edit,
        Static,
        DockPane,    // a dock pane of the docking frame by key
        Tab,         // a tab of the tab strip by index
        GridItem,    // an item of the property grid by item key
    };
    // The property that receives the text.
    enum class Property { Value, Caption, Text, Description, Label, TabCaption, TabToolTip };

    QString key;       // exactly as in the file: "frmAccount.lbl(0).Caption"
    QString object;    // "bVAR" or the window's name
    Target target;
    QString component; // the docking frame "Dks", the tab strip "tb" or the grid "prp"; empty otherwise
    QString name;      // named text, control, tool, pane or grid item; empty for titles and tabs
    int index;         // tab index; -1 otherwise
    Property property;
    QString* namedText; // the variable of a named text; nullptr otherwise
};
