#pragma once
#include "LanguageKey.h"

#include <QString>
#include <functional>

class QWidget;

// Finds the target of a language key and sets its text.
//
// A window key reaches the window through the window registry by its name: a
// window that does not exist yet is created hidden and loaded first (a load that
// fails leaves the window registered and the key is still applied); a window that
// nobody registered is not built yet. On the window:
// - the title: setWindowTitle;
// - a control: the child object whose objectName is the key's control name, with
//   the array index in parentheses ("lbl(0)", "opt(1)", "cmdChiudi"); Caption sets
//   the text of a label, button, check box, option, action or the title of a menu
//   or group box, Text the text of a line edit;
// - a tab: the QTabBar named after the key's tab strip ("tb"), by index;
// - docking-frame tools and panes, property-grid items: through the resolver that
//   the component's owner registered (setDockingResolver, setGridResolver).
// Every text is set as plain text, never read as rich text.
class LanguageResolver {
public:
    enum class Outcome {
        Resolved,
        WindowNotBuilt,    // no window of that name is registered
        ComponentNotBuilt, // the window has no docking frame or grid, or none is connected
        TargetMissing,     // the window exists but lacks the key's target
    };
    struct Target {
        Outcome outcome = Outcome::TargetMissing;
        std::function<void(const QString&)> set; // valid when resolved
        QString reason;                          // why not, for the lists of unresolved keys
    };
    using ComponentResolver = std::function<Target(QWidget* window, const LanguageKey& key)>;

    // Finds the key's target; creates its window (hidden) when it does not exist yet.
    static Target resolve(const LanguageKey& key);
    // Sets the key's property to the text; false when its target cannot be had.
    static bool apply(const LanguageKey& key, const QString& text);

    // How the tool and pane keys reach the windows' docking frames.
    static void setDockingResolver(ComponentResolver resolver);
    // How the item keys reach the windows' property grids.
    static void setGridResolver(ComponentResolver resolver);

    static Target resolved(std::function<void(const QString&)> set);
    static Target missing(Outcome outcome, const QString& reason);
    // A tooltip that shows the text as it is, also when it looks like markup.
    static QString plainToolTip(const QString& text);
};
