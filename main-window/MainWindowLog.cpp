#include "MainWindowLog.h"

Q_LOGGING_CATEGORY(CORVENA_MAINWINDOW, "corvena.mainwindow", QtWarningMsg)
