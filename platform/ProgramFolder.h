#pragma once
#include <QString>

namespace ProgramFolder {
// The folder of the program file, or CORVENA_HOME when that is set; no trailing "/".
QString path();
}
