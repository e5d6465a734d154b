#pragma once
// Start-up, the engine frame and the pieces of the engine's own start-up
// that the host bridge drives.

// Starts the engine: service table, tick counter, CRC table, edition,
// memory and the default look of question dialogs. False, with nothing
// started, when the title's service table fails its checks.
bool NitroStartUp();
// Creates the engine services, reads the archive, string tables and resource
// archive, and starts the title's base game (the start state exists after it).
void NitroMain();
// One engine frame, between the host's clear and present, ending with the
// full-screen brightness overlay.
void NCT_RunFrame();

// The frame's last step: the full-screen quad that shows g_screenBrightness
// (white for positive, black for negative levels, |level| / 16 opaque,
// blended only below 0.87). Nothing is drawn at level 0.
void drawBrightnessOverlay();

namespace dslib {
void startup(unsigned int);
void initCommon();
} // namespace dslib
