#pragma once

// A program-wide window whose load runs when it is first touched.
class LoadableWindow {
public:
    virtual ~LoadableWindow() = default;
    virtual void load() = 0;
};
