#pragma once

// The application-wide mouse pointer: the hourglass over every window, or normal.
// Setting the same state twice changes nothing.
namespace Pointer {
void setBusy(bool busy);
bool isBusy();
}
