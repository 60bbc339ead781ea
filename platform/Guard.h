#pragma once
#include <functional>

class Failure;

// The failure model of the program's handlers.
namespace Guard {
// Runs one step; a Failure skips it (nothing shown). Returns whether it completed.
// ProgramEnd passes through.
bool skip(const std::function<void()>& step);

// Runs an event handler: nothing escapes into the event loop. A Failure ends the
// handler quietly; ProgramEnd leaves the event loop and ends the program.
void handler(const std::function<void()>& body);

// True once a handler has asked the program to end.
bool endRequested();
}
