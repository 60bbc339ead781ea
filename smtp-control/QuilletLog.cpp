/*
 * Defines the logging category; by default only warnings and above appear.
 */
#include "QuilletLog.h"

Q_LOGGING_CATEGORY(CORVENA_QUILLET, "corvena.quillet", QtWarningMsg)
