#pragma once

namespace bError {
// Rewrites "Error.txt" in the program folder with the start line; shows nothing.
void StartErrorLog();
}
