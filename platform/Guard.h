#pragma once
#include <functional>

class Failure;
class QLoggingCategory;

// The failure model of the program's handlers.
namespace Guard {
// A subsystem's log category, as Q_DECLARE_LOGGING_CATEGORY declares it.
using LogCategory = const QLoggingCategory& (*)();

// Runs one step that the program goes past when it fails: a Failure is discarded
// (the step has no effect and nothing is shown) and written as a warning under the
// caller's category, naming the step. Returns whether the step completed.
// ProgramEnd passes through.
bool discardFailure(LogCategory category, const char* step, const std::function<void()>& body);

// Runs an event handler: nothing escapes into the event loop. A Failure ends the
// handler quietly; ProgramEnd leaves the event loop and ends the program.
void handler(const std::function<void()>& body);

// True once a handler has asked the program to end.
bool endRequested();
}
