/*
 * Defines the imports logging category, which by default lets through warnings and more severe
 * messages only.
 */
#include "ImportsLog.h"

Q_LOGGING_CATEGORY(CORVENA_IMPORTS, "corvena.imports", QtWarningMsg)
