#pragma once
// The window's input (window builds only): the mouse becomes touches (pen
// down, move while held, up), keys become buttons.

namespace platform {

// True when the platform was built with window support.
bool HasWindowSupport();
// Handles the window's pending events; true when the window was closed.
bool PumpWindowEvents();

} // namespace platform
