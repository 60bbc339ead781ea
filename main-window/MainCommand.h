#pragma once
#include <functional>

class QWidget;

// A command the user gives the main window, whatever starts it: a tool of its
// bars and menus, a click, a double-click or a drag in the recipient grid or the
// group tree. Nothing escapes into the event loop. A Failure ends the command: it
// is written to the log and told to the user once, over owner, with its reason, as
// soon as the event that ran the command is done (a press or a drop ends before a
// message box takes the mouse). ProgramEnd passes on as in Guard::handler.
namespace MainCommand {
void run(QWidget* owner, const std::function<void()>& body);
}
