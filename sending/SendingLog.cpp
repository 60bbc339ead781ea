#include "SendingLog.h"

Q_LOGGING_CATEGORY(CORVENA_SENDING, "corvena.sending", QtWarningMsg)
