#pragma once
#include <QByteArray>
#include <QString>

// A report that AddressSanitizer or UndefinedBehaviorSanitizer wrote for a program
// that a fuzz target runs as a child process, read for where the fault happened: in
// the program's own code, or in a library that it calls. The program is built with
// line information and its sanitizers write the frames of their stacks in FrameFormat
// (their option stack_trace_format), which names each frame's module and source file.
class SanitizerReport
{
public:
    static const char FrameFormat[];

    // program: the program's path as its sanitizers name it (symbolic links resolved).
    SanitizerReport(const QByteArray& text, const QString& program);

    // Whether the fault is the program's own: the faulting frame, the first frame of
    // the report's first stack that is neither the sanitizer runtime linked into the
    // program (its frames have no source file) nor the C library, is in the program.
    // Those two only carry out what their caller asked for, so the fault is the
    // caller's. True too when the report shows no frame to tell by, so that a report
    // that cannot be read is never passed over.
    bool inProgram() const;

private:
    bool m_inProgram = true;
};
