#pragma once
// The window's input (window builds only): the mouse becomes touches (pen
// down, move while held, up), keys become buttons.

namespace platform {

// True when the platform was built with window support.
bool HasWindowSupport();
struct WindowRequests {
    bool closed = false;  // the window was closed
    bool suspend = false; // the window was minimised
    bool resume = false;  // the window was restored
};

// Handles the window's pending events.
WindowRequests PumpWindowEvents();

// The window shows the frame enlarged by this whole factor: mouse positions
// are divided by it to become touches on the frame.
void SetWindowScale(int scale);

} // namespace platform
