#include "ComposerLog.h"

Q_LOGGING_CATEGORY(CORVENA_COMPOSER, "corvena.composer", QtWarningMsg)
