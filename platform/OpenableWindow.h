#pragma once

class QWidget;

// A program-wide window that a command of another window opens knowing only its
// name (WindowRegistry::openOver): it gets itself ready as that command needs and
// shows over the command's window.
class OpenableWindow {
public:
    virtual ~OpenableWindow() = default;
    virtual void openOver(QWidget* owner) = 0;
};
