#pragma once

// A wait the user sees, for a handler that turns the event loop until something
// comes (a page's answer): while one lives, the busy pointer shows over every window
// and the user's input is dropped (keys, shortcuts, buttons, drags, the wheel), so
// nothing given meanwhile acts later on a state the user did not see; the pointer
// itself moves on as ever. A key or button pressed during the wait has its release
// dropped too, also after the wait, and so have a held key's repeats; one pressed
// before the wait is released as usual. A window that turns modal during the wait
// (a message) takes its input as usual. Waits may nest: the outermost one's end
// ends them.
class BusyWait {
public:
    BusyWait();
    ~BusyWait();
    BusyWait(const BusyWait&) = delete;
    BusyWait& operator=(const BusyWait&) = delete;
};
