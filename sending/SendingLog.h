#pragma once
#include <QLoggingCategory>

// The log of the sending window and the mailing: a failure that the program rightly goes past is written
// here as a warning (shown unless QT_LOGGING_RULES turns "corvena.sending" off), never dropped unseen.
Q_DECLARE_LOGGING_CATEGORY(CORVENA_SENDING)
