#include "PlatformLog.h"

Q_LOGGING_CATEGORY(CORVENA_PLATFORM, "corvena.platform", QtWarningMsg)
