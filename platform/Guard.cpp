#include "Guard.h"

#include "Failure.h"
#include "PlatformLog.h"
#include "ProgramEnd.h"

#include <QCoreApplication>

namespace {
bool g_endRequested = false;
}

bool Guard::discardFailure(LogCategory category, const char* step, const std::function<void()>& body)
{
    try {
        body();
        return true;
    } catch (const Failure& failure) {
        qCWarning(category).nospace().noquote()
            << "discarded the failure of " << step << ": " << failure.number() << ' ' << failure.description()
            << (failure.source().isEmpty() ? QString() : " (" + failure.source() + ')');
        return false;
    }
}

void Guard::handler(const std::function<void()>& body)
{
    try {
        body();
    } catch (const ProgramEnd& end) {
        g_endRequested = true;
        QCoreApplication::exit(end.exitCode());
    } catch (const Failure& failure) {
        qCWarning(CORVENA_PLATFORM) << "handler ended by failure" << failure.number() << failure.description();
    } catch (const std::exception& e) {
        qCWarning(CORVENA_PLATFORM) << "handler ended by exception" << e.what();
    }
}

bool Guard::endRequested()
{
    return g_endRequested;
}
