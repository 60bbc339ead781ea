/*
 * Defines the foundation's log category; by default it passes warnings and above.
 */
#include "FoundationLog.h"

Q_LOGGING_CATEGORY(CORVENA_FOUNDATION, "corvena.foundation", QtWarningMsg)
