#include "SanitizerReport.h"

#include <QFileInfo>
#include <QList>
#include <QRegularExpression>

// "    #3 0x7f9d79e6defc in mdb_read_catalog (/lib/x86_64-linux-gnu/libmdb.so.3+0x5efc)
// {/lib/x86_64-linux-gnu/libmdb.so.3} {<null>}" on one line: the sanitizers write
// "<null>" for a module or a source file they do not know.
const char SanitizerReport::FrameFormat[] = "    #%n %p %F %L {%m} {%s}";

SanitizerReport::SanitizerReport(const QByteArray& text, const QString& program)
{
    static const QRegularExpression frame(QStringLiteral(R"(^\s*#\d+ 0x[0-9a-f]+ .* \{([^{}]*)\} \{([^{}]*)\}\s*$)"));
    static const QString unknown = QStringLiteral("<null>");
    bool inStack = false;
    for (const QByteArray& line : text.split('\n')) {
        const QRegularExpressionMatch match = frame.match(QString::fromUtf8(line));
        if (!match.hasMatch()) {
            // The first stack ends at the first line that is no frame.
            if (inStack)
                return;
            continue;
        }
        inStack = true;
        const QString module = match.captured(1);
        const bool runtime = module == program && match.captured(2) == unknown;
        if (runtime || QFileInfo(module).fileName().startsWith(QLatin1String("libc.so")))
            continue;
        m_inProgram = module == program || module == unknown || module.isEmpty();
        return;
    }
}

bool SanitizerReport::inProgram() const
{
    return m_inProgram;
}
