#pragma once
#include <optional>

// The lock keys as the X server reports them (XKB indicators, asked over the
// connection the application already has). Nothing when the program does not run
// on an X server or the server does not answer.
namespace LockKeys {
std::optional<bool> capsLock();
std::optional<bool> numLock();
}
