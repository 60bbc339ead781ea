#pragma once
#include <exception>

// Ends the program from wherever it is raised: Main returns before the event loop,
// a command handler's guard leaves the event loop.
class ProgramEnd : public std::exception {
public:
    explicit ProgramEnd(int exitCode = 0) : m_exitCode(exitCode) {}
    int exitCode() const { return m_exitCode; }
    const char* what() const noexcept override { return "program end"; }

private:
    int m_exitCode;
};
