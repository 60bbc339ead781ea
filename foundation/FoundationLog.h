#pragma once
#include <QLoggingCategory>

// The log of the application foundation: a failure that the program rightly goes past is written
// here as a warning (shown unless QT_LOGGING_RULES turns "corvena.foundation" off), never dropped unseen.
Q_DECLARE_LOGGING_CATEGORY(CORVENA_FOUNDATION)
